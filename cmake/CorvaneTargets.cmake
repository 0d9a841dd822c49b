# Helpers that turn the source tree into targets: one static library per core
# area, and one GoogleTest executable per *_test.cpp file.

# corvane_library(<name> AREAS a b ... DEPS ...): src/<area>/**.cpp of every
# area, minus tests, as the static library corvane_<name>.
function(corvane_library area)
  cmake_parse_arguments(ARG "" "" "AREAS;DEPS" ${ARGN})
  set(sources)
  foreach(a ${ARG_AREAS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${a}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/testing/")
  add_library(corvane_${area} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(corvane_${area} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(corvane_${area} PUBLIC ${ARG_DEPS})
endfunction()

# The CTest label of a test file: a "// ctest-label: x" line near its top wins,
# else the folder decides.
function(corvane_test_label file out)
  file(STRINGS ${file} marker LIMIT_COUNT 20 REGEX "^// ctest-label: ")
  if(marker)
    string(REGEX REPLACE "^// ctest-label: *([a-z-]+).*$" "\\1" label "${marker}")
  elseif(file MATCHES "/src/db/access/sqlite/")
    set(label sqlite)
  elseif(file MATCHES "/src/db/access/oracle/")
    set(label oracle-thin)
  elseif(file MATCHES "/src/(app|db)/")
    set(label core)
  elseif(file MATCHES "/src/schema/")
    set(label schema)
  elseif(file MATCHES "/src/dataflow/")
    set(label dataflow)
  elseif(file MATCHES "/src/model/")
    set(label session)
  elseif(file MATCHES "/src/engine/")
    set(label engine)
  elseif(file MATCHES "/src/ui/")
    set(label ui)
  else()
    set(label core)
  endif()
  set(${out} ${label} PARENT_SCOPE)
endfunction()

# The exit code of a test program whose test skipped (src/testing/TestMain.cpp);
# CTest reports it as "Skipped", never as passed.
set(CORVANE_SKIP_EXIT_CODE 77)

# corvane_gtest(<target> <label> [TIMEOUT s]): the GoogleTest program
# <target>, linked with our main(), one CTest test per test. A skip shows as
# "Skipped" by its exit code, and by the "[  SKIPPED ]" pattern that
# gtest_discover_tests always adds (CTest appends patterns, so it cannot be
# taken away here). GoogleTest prints that line only for a test that failed
# nothing; scripts/test lists every skip.
function(corvane_gtest target label)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  include(GoogleTest)
  target_link_libraries(${target} PRIVATE corvane_test_main)
  set(timeout)
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label} ${timeout}
    SKIP_RETURN_CODE ${CORVANE_SKIP_EXIT_CODE})
endfunction()

# Shared test support (src/testing/*.cpp): temp folders, fixtures, the Oracle
# test server launcher; and the main() of the GoogleTest programs.
function(corvane_unit_tests)
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/testing/*.cpp)
  list(FILTER support EXCLUDE REGEX "/TestMain\\.cpp$")
  add_library(corvane_testing STATIC ${support} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(corvane_testing PUBLIC ${CORVANE_CORE_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(corvane_testing PRIVATE
    CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_library(corvane_test_main STATIC ${CMAKE_SOURCE_DIR}/src/testing/TestMain.cpp)
  target_link_libraries(corvane_test_main PUBLIC GTest::gtest)

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*_test.cpp)
  list(FILTER tests EXCLUDE REGEX "/src/ui/")
  foreach(file ${tests})
    get_filename_component(name ${file} NAME_WE)
    corvane_test_label(${file} label)
    add_executable(${name} ${file})
    target_link_libraries(${name} PRIVATE corvane_testing)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    corvane_gtest(${name} ${label})
  endforeach()
endfunction()
