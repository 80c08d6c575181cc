# Shared compile settings and helpers for every target of the project.

# Program text is GBK; sources are UTF-8.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=GBK)
endif()
add_compile_options(-Wall -Wextra)
# GCC builds (debug and release) are kept free of warnings: any new one stops the build.
option(VRAK_WERROR "Treat compiler warnings as errors under GCC" ON)
if(VRAK_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Werror)
  # GCC 12's optimiser reports these three in inlined std::string code that is correct
  # (assigning a literal, "x" + std::to_string(n)); with optimisation they stay warnings.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-error=maybe-uninitialized>)
endif()

if(VRAK_FUZZ)
  # Undefined behaviour stops the run like a crash, so that the fuzzer keeps the input.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1)
  # clang's own warnings on the class library's deliberate shapes (a Create that hides the
  # window's, fields kept for their layout); the GCC builds hold the line on warnings.
  add_compile_options(-Wno-overloaded-virtual -Wno-unused-private-field -Wno-mismatched-tags -Wno-char-subscripts
                      -Wno-string-plus-int -Wno-ambiguous-reversed-operator)
  add_link_options(-fsanitize=address,undefined)
elseif(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# vrak_library(<name> <sources>...): one static library per folder, named after its path.
# Its folder's include/ (when present) and the project root are public include paths.
function(vrak_library name)
  add_library(${name} STATIC ${ARGN})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# vrak_test(<name> SOURCES <files>... LIBS <targets>... [ENV <VAR=value>...])
# A GoogleTest executable whose cases are discovered one by one for ctest.
function(vrak_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The environment goes in through the launcher: a list in the ENVIRONMENT property would be
  # split on its way through gtest_discover_tests, and discovery sees the same variables.
  if(T_ENV)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR /usr/bin/env ${T_ENV})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# vrak_fuzz(<name> SOURCES <files>... LIBS <targets>... CORPUS <dir>)
# Fuzz build: a libFuzzer binary. Normal build: a short run over the corpus is a ctest case,
# driven by the fuzz build that test.sh makes beside the main one.
function(vrak_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(VRAK_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # scripts/fuzz-long.sh finds each target's corpus here.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets/${name} "${F_CORPUS}\n")
  elseif(VRAK_FUZZ_BIN_DIR)
    add_test(NAME fuzz.${name}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-fuzz.sh ${VRAK_FUZZ_BIN_DIR}/${name} ${F_CORPUS})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 120)
  endif()
endfunction()
