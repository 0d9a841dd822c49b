# Fuzz targets. Each tests/fuzz/<Name>Fuzz.cpp defines LLVMFuzzerTestOneInput
# and becomes the executable fuzz_<name>:
#  - with CORVANE_FUZZ=ON (clang only; scripts/fuzz sets it, together with
#    -fsanitize=fuzzer-no-link,address,undefined for everything compiled) it
#    links clang's libFuzzer;
#  - otherwise it links a small main() (tests/fuzz/FuzzMain.cpp) that runs the
#    files and folders it is given once each, so any compiler builds it.
# Either way CTest gets a "fuzz"-labelled smoke test that runs the committed
# seed corpus tests/fuzz/corpus/<name>/ through the target once.
option(CORVANE_FUZZ "Link the fuzz targets with libFuzzer (needs clang)" OFF)

if(CORVANE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "CORVANE_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
endif()

# corvane_fuzz_target(<name> <source>...)
function(corvane_fuzz_target name)
  set(target fuzz_${name})
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE corvane_testing)
  if(CORVANE_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/FuzzMain.cpp)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(CORVANE_FUZZ)
    # -runs=0 runs the given corpus once and does not add to it.
    add_test(NAME fuzz.${name}.seeds COMMAND ${target} -runs=0 ${corpus})
  else()
    add_test(NAME fuzz.${name}.seeds COMMAND ${target} ${corpus})
  endif()
  set_tests_properties(fuzz.${name}.seeds PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
