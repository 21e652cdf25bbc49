include(GoogleTest)

# velmora_add_gtest_program(NAME SOURCES src... LIBS lib...)
# A GoogleTest executable that ctest does not run (scripts/screens runs
# one). VELMORA_TEST_DATA points at tests/data and VELMORA_PROGRAM_DIR at
# the build's program folder.
function(velmora_add_gtest_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/common/qt_gtest_printers.h)
  target_compile_definitions(${name} PRIVATE
    VELMORA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    VELMORA_PROGRAM_DIR="${VELMORA_PROGRAM_DIR}")
endfunction()

# velmora_discover_tests(TARGET [TEST_PREFIX p] [TEST_FILTER f] [ENVIRONMENT var=value...])
# Registers the tests of a GoogleTest executable with ctest, each run
# offscreen in a UTF-8 locale with the variables given, for at most 300 s.
# gtest_discover_tests passes a property's list items as separate words, so
# the environment is set by a script ctest reads after the discovered list.
function(velmora_discover_tests target)
  cmake_parse_arguments(ARG "" "TEST_PREFIX;TEST_FILTER" "ENVIRONMENT" ${ARGN})
  string(MAKE_C_IDENTIFIER "${target}_${ARG_TEST_PREFIX}tests" list)
  set(options TEST_LIST ${list} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  if(ARG_TEST_PREFIX)
    list(APPEND options TEST_PREFIX "${ARG_TEST_PREFIX}")
  endif()
  if(ARG_TEST_FILTER)
    list(APPEND options TEST_FILTER "${ARG_TEST_FILTER}")
  endif()
  gtest_discover_tests(${target} ${options})
  set(environment QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 ${ARG_ENVIRONMENT})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${list}_properties.cmake")
  file(WRITE "${script}"
    "foreach(test IN LISTS ${list})\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${environment}\" TIMEOUT 300)\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# velmora_add_test(NAME SOURCES src... LIBS lib...)
# One GoogleTest executable; every test in it is registered with ctest.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  velmora_add_gtest_program(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  velmora_discover_tests(${name})
endfunction()
