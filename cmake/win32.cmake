# Windows side: the Win32 code, stub.exe, ondrix-pack.exe, the test support programs and the
# Win32 tests, which CTest runs under Wine (CMAKE_CROSSCOMPILING_EMULATOR).

set(ONDRIX_STATIC_LINK -static -static-libgcc -static-libstdc++)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
# Small code: the stub is downloaded by every user. (The targets made before this file, the
# core and the builder's library, get the same through their own options below.)
add_compile_options(-ffunction-sections -fdata-sections)
target_compile_options(ondrix_core PRIVATE -ffunction-sections -fdata-sections)
target_compile_options(ondrix_pack_lib PRIVATE -ffunction-sections -fdata-sections)
target_link_options(ondrix-pack PRIVATE ${ONDRIX_STATIC_LINK})
# The builder reads its arguments from the wide command line (CommandLineToArgvW) and
# decomposes characters for code page 1258 (NormalizeString: normaliz.dll on Windows 7).
target_link_libraries(ondrix_pack_lib PUBLIC shell32 normaliz)

set(ONDRIX_WIN32_SOURCES ${ONDRIX_ALL_SOURCES})
list(FILTER ONDRIX_WIN32_SOURCES INCLUDE REGEX "_win32\\.cpp$")
# The entry and the replaced run-time pieces belong to the stub alone (runtime_win32.cpp turns
# what the library would throw into the stub's fatal end: no test or builder may get that).
list(FILTER ONDRIX_WIN32_SOURCES EXCLUDE REGEX "/src/stub/(main|runtime)_win32\\.cpp$")
# The library holds the portable core once more, compiled for the stub: no unwind tables either,
# as nothing unwinds through the stub's code. Its members come first in every link, so ondrix_core
# itself serves only the builder, whose worker threads catch an out-of-memory thrown through the
# core's chunk encoding and so need its frames unwindable.
add_library(ondrix_win32 STATIC ${ONDRIX_WIN32_SOURCES} ${ONDRIX_CORE_SOURCES}
                                ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(ondrix_win32 PUBLIC ondrix_core
  gdi32 user32 kernel32 advapi32 shell32)

# Beyond the lean flags: no unwind tables (nothing unwinds); no lock around a function's static
# on its first use (the stub has one thread); and the objects carry their optimisation-ready form
# beside their machine code ("fat"), so that the stub is optimised whole at its link while the
# tests and support programs link the machine code as before, at no extra link time.
set(ONDRIX_STUB_CXX_FLAGS ${ONDRIX_LEAN_CXX_FLAGS}
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics
    -flto -ffat-lto-objects)
# What links ondrix_win32 besides the stub takes the machine code only: left to the linker
# plugin, it would mix both forms of the same inline functions and find them defined twice.
set(ONDRIX_MACHINE_CODE_LINK -fno-use-linker-plugin)
target_compile_options(ondrix_win32 PRIVATE ${ONDRIX_STUB_CXX_FLAGS})

add_executable(stub WIN32 ${PROJECT_SOURCE_DIR}/src/stub/main_win32.cpp
                          ${PROJECT_SOURCE_DIR}/src/stub/runtime_win32.cpp
                          ${PROJECT_SOURCE_DIR}/src/stub/stub.rc)
target_link_libraries(stub PRIVATE ondrix_win32)
target_compile_options(stub PRIVATE ${ONDRIX_STUB_CXX_FLAGS})
# zlib's objects carry unwind tables that only an unwinder would read, and the stub links none
# (nothing in it throws; its failures end in FatalExit): it takes a copy of the library without
# them. Debian builds the library without function sections, so a used function would bring
# every other of its object (deflateCopy, deflateParams, inflateSync...): the copy gives each
# function a section of its own, its code byte for byte as built (cmake/split_text.py says how).
# The other programs keep the library as it is.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ONDRIX_ZLIB_NO_UNWIND ${CMAKE_BINARY_DIR}/libz_no_unwind.a)
add_custom_command(OUTPUT ${ONDRIX_STUB_ZLIB}
  COMMAND ${CMAKE_OBJCOPY} --remove-section=.eh_frame ${ONDRIX_ZLIB} ${ONDRIX_ZLIB_NO_UNWIND}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/split_text.py
          --objdump ${CMAKE_OBJDUMP} --ar ${CMAKE_AR} ${ONDRIX_ZLIB_NO_UNWIND} ${ONDRIX_STUB_ZLIB}
  DEPENDS ${ONDRIX_ZLIB} ${PROJECT_SOURCE_DIR}/cmake/split_text.py
  VERBATIM)
add_custom_target(stub_zlib DEPENDS ${ONDRIX_STUB_ZLIB})
add_dependencies(stub stub_zlib)
set_target_properties(stub PROPERTIES ONDRIX_STUB_ZLIB ON)
# The C runtime's and libgcc's unwind tables are left out of the stub too (the script says why).
target_link_options(stub PRIVATE -Wl,-T,${PROJECT_SOURCE_DIR}/cmake/stub_no_unwind.ld)
set_target_properties(stub PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/stub_no_unwind.ld)
# The link map says what every byte of the stub is for (bench/size reads it).
target_link_options(stub PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/stub.map)
# Link-time optimisation in one partition: GCC 12 for this target stops with an internal
# compiler error (binds_to_current_def_p, while compiling a partition) whenever the program is
# split into several, at whichever function lands first in a second partition.
target_link_options(stub PRIVATE -flto -flto-partition=one -Os)

# The stub's ceiling: every user downloads it, so the build fails (and removes the file) when it
# grows past this. Raise it only on purpose, saying in the commit what the bytes buy. It kept
# within 256 KiB until the second round of elevated safety (6.6 KB past it, trimmed) and the
# agent's delta updates: 301,568 buys those with zlib's deflate (deflate.o and trees.o, 25 KB
# placed), the streaming patcher, the kept base and the delta step, 32 KiB above the 268,800
# before them, once zlib's functions are linked one by one and the C runtime's unwind tables
# left out. Coming back towards 256 KiB is open work; bench/size says where the bytes are.
# Beyond that: the continuing of cut agent downloads (5.5 KB), the base a first setup leaves
# (2 KB) and the patcher's one-buffer rebuild (0.5 KB); the patcher reading stretches of old
# chunks, so that a piece of a file is patched from where its content moved (0.5 KB).
# The agent's settings file written whole by rename instead of in place (2 KB).
# Those last two patcher KiB took the delta work 1 KiB past its 32 KiB; one FailureText for the
# failure texts that name a file gave them back (-1,024), so the delta work is within 32 KiB again.
set(ONDRIX_STUB_MAX_BYTES 311296)
add_custom_command(TARGET stub POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:stub> -DMAX=${ONDRIX_STUB_MAX_BYTES}
          -P ${PROJECT_SOURCE_DIR}/cmake/check_size.cmake
  VERBATIM)
target_link_options(stub PRIVATE ${ONDRIX_STATIC_LINK} -Wl,--gc-sections -s)

# Test support programs: one executable per tests/support/*_win32.cpp.
file(GLOB ONDRIX_SUPPORT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*_win32.cpp)
list(FILTER ONDRIX_SUPPORT_SOURCES EXCLUDE REGEX "_dll_win32\\.cpp$")
# A library that records its own loading, planted beside a setup under a system library's name.
add_library(planted_dll SHARED ${PROJECT_SOURCE_DIR}/tests/support/planted_dll_win32.cpp)
set_target_properties(planted_dll PROPERTIES PREFIX "")
target_link_options(planted_dll PRIVATE ${ONDRIX_STATIC_LINK} -Wl,--kill-at)
foreach(src ${ONDRIX_SUPPORT_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  string(REGEX REPLACE "_win32$" "" name ${name})
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ondrix_win32)
  target_link_options(${name} PRIVATE ${ONDRIX_STATIC_LINK} ${ONDRIX_MACHINE_CODE_LINK} -mwindows)
endforeach()
# The fatal probe ends its run the way the stub does.
target_sources(fatal_probe PRIVATE ${PROJECT_SOURCE_DIR}/src/stub/runtime_win32.cpp)
# The zlib probe takes the stub's copy of zlib, linked as the stub links it.
set_target_properties(zlib_probe PROPERTIES ONDRIX_STUB_ZLIB ON)
add_dependencies(zlib_probe stub_zlib)
target_link_options(zlib_probe PRIVATE -Wl,--gc-sections)

# Bench programs: one console executable per bench/*/*_win32.cpp, run under Wine by the bench
# scripts. Built with the other Windows programs so that they keep compiling; the stub never
# links them.
file(GLOB ONDRIX_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*/*_win32.cpp)
foreach(src ${ONDRIX_BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  string(REGEX REPLACE "_win32$" "" name ${name})
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ondrix_win32 psapi)
  target_link_options(${name} PRIVATE ${ONDRIX_STATIC_LINK} ${ONDRIX_MACHINE_CODE_LINK})
endforeach()

# GoogleTest, built from the Debian sources with the cross toolchain.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# The win32 thread model's libstdc++ lacks std::mutex, which GoogleTest's Notification uses.
set(ONDRIX_GTEST_NOTIFICATION -include ${PROJECT_SOURCE_DIR}/cmake/gtest_notification_win32.h)
foreach(t gtest gtest_main)
  target_compile_definitions(${t} PUBLIC GTEST_HAS_NOTIFICATION_=1)
  target_compile_options(${t} PUBLIC ${ONDRIX_GTEST_NOTIFICATION})
endforeach()

file(GLOB ONDRIX_WIN32_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win32/*.cpp)
if(ONDRIX_WIN32_TESTS)
  add_executable(ondrix_win32_tests ${ONDRIX_WIN32_TESTS})
  # The tests register the progress bar themselves; the stub binds it at run time.
  target_link_libraries(ondrix_win32_tests PRIVATE ondrix_win32 ondrix_pack_lib gtest gtest_main
                        comctl32)
  target_link_options(ondrix_win32_tests PRIVATE ${ONDRIX_STATIC_LINK} ${ONDRIX_MACHINE_CODE_LINK})
  add_test(NAME win32_tests COMMAND ondrix_win32_tests)
  set_tests_properties(win32_tests PROPERTIES TIMEOUT 600)
endif()
