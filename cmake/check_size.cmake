# Fails the build when FILE is larger than MAX bytes: cmake -DFILE=... -DMAX=... -P check_size.cmake
file(SIZE "${FILE}" size)
if(size GREATER MAX)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${FILE} is ${size} bytes, over its ceiling of ${MAX} bytes "
                      "(ONDRIX_STUB_MAX_BYTES in cmake/win32.cmake; bench/size shows what grew)")
endif()
