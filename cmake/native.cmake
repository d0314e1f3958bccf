# Linux side: native unit tests of the portable core and the builder, the end-to-end tests
# (which drive the Windows build under Wine), and the fuzz targets.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB ONDRIX_UNIT_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/*.cpp)
if(ONDRIX_UNIT_TESTS)
  add_executable(ondrix_unit_tests ${ONDRIX_UNIT_TESTS})
  target_link_libraries(ondrix_unit_tests PRIVATE ondrix_pack_lib GTest::gtest GTest::gtest_main)
  gtest_discover_tests(ondrix_unit_tests DISCOVERY_TIMEOUT 60)
endif()

# End-to-end scenarios: python3 scripts that build setups with ondrix-pack and run them under
# Wine. They need the win32 build (ONDRIX_WIN32_BUILD) and the Wine session of scripts/test.
set(ONDRIX_WIN32_BUILD "${PROJECT_SOURCE_DIR}/build/win32" CACHE PATH "win32 build folder")
file(GLOB ONDRIX_E2E_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/test_*.py)
foreach(t ${ONDRIX_E2E_TESTS})
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME e2e_${name} COMMAND python3 ${t})
  set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 900 LABELS e2e RUN_SERIAL TRUE
    ENVIRONMENT "ONDRIX_WIN32_BUILD=${ONDRIX_WIN32_BUILD};ONDRIX_NATIVE_BUILD=${CMAKE_BINARY_DIR};ONDRIX_SOURCE=${PROJECT_SOURCE_DIR}")
endforeach()

if(ONDRIX_FUZZ)
  file(GLOB ONDRIX_FUZZERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
  foreach(src ${ONDRIX_FUZZERS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ondrix_pack_lib)
    # Repeated after the target's own -fsanitize (which would turn the check back on), in SHELL:
    # form so that the option is not merged away as a duplicate of the global one.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined
                           "SHELL:-fno-sanitize=vptr")
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
endif()
