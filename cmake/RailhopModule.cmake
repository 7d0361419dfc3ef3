# Shared build settings for every railhop target. (Not -Wnull-dereference: g++ 12 raises it
# falsely through inlined standard-library and GoogleTest code in optimised builds.)
add_library(railhop_settings INTERFACE)
target_compile_options(railhop_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough
  # Nothing reads errno after a maths call: sqrt and friends become single instructions that
  # the optimiser may share. Results are the same bits either way.
  -fno-math-errno)
if(RAILHOP_WERROR)
  target_compile_options(railhop_settings INTERFACE -Werror)
endif()
target_include_directories(railhop_settings INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(railhop_settings INTERFACE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)
target_link_libraries(railhop_settings INTERFACE glm::glm)
if(RAILHOP_SANITIZE)
  # float-cast-overflow (a double too large for the int or float it is converted to) is not
  # part of -fsanitize=undefined in either compiler; both g++ 12 and clang 14 have it on its own.
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fsanitize=float-cast-overflow RAILHOP_HAS_FLOAT_CAST_CHECK)
  set(railhop_sanitizers address,undefined)
  if(RAILHOP_HAS_FLOAT_CAST_CHECK)
    set(railhop_sanitizers ${railhop_sanitizers},float-cast-overflow)
  endif()
  target_compile_options(railhop_settings INTERFACE -fsanitize=${railhop_sanitizers} -fno-omit-frame-pointer
    -fno-sanitize-recover=${railhop_sanitizers})
  target_link_options(railhop_settings INTERFACE -fsanitize=${railhop_sanitizers})
endif()
if(EMSCRIPTEN)
  # C++ exceptions are caught in the browser too (a broken file is an error message, not an
  # abort): emscripten's JavaScript-based catching, the kind its prebuilt libraries offer.
  target_compile_options(railhop_settings INTERFACE -sDISABLE_EXCEPTION_CATCHING=0)
  target_link_options(railhop_settings INTERFACE -sDISABLE_EXCEPTION_CATCHING=0)
  # Its libc++ 13 has coroutines under std::experimental only (platform/time/coroutine_support.h).
  target_compile_options(railhop_settings INTERFACE -Wno-deprecated-experimental-coroutine)
endif()
if(RAILHOP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "RAILHOP_FUZZ needs clang (libFuzzer): use the fuzz preset, which picks clang++-14")
  endif()
  # Coverage for the fuzzer in every library; the fuzz targets link libFuzzer itself.
  target_compile_options(railhop_settings INTERFACE -fsanitize=fuzzer-no-link)
endif()

# railhop_module(NAME SOURCES ... DEPENDS ... [PRIVATE_DEPENDS ...]): one static library per
# engine folder. DEPENDS are what its public headers need and reach every module that links it;
# PRIVATE_DEPENDS (SQLite, OpenGL, ...) are used by its sources only and go no further.
function(railhop_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(railhop_${name} STATIC ${ARG_SOURCES})
  target_link_libraries(railhop_${name} PUBLIC railhop_settings ${ARG_DEPENDS})
  if(ARG_PRIVATE_DEPENDS)
    target_link_libraries(railhop_${name} PRIVATE ${ARG_PRIVATE_DEPENDS})
  endif()
endfunction()

# railhop_test(NAME SOURCES ... DEPENDS ... [TIMEOUT SECONDS]): one GoogleTest executable,
# registered with ctest; each of its tests may take TIMEOUT seconds (120 by default).
function(railhop_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE railhop_settings ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Shared test helpers (tests/support) are reachable from every test.
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(railhop_add_subfolders dir)
  file(GLOB entries LIST_DIRECTORIES true "${dir}/*")
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}" AND EXISTS "${entry}/CMakeLists.txt")
      add_subdirectory("${entry}")
    endif()
  endforeach()
endfunction()

# railhop_bench(NAME SOURCES ... DEPENDS ...): one Google Benchmark executable (bench_NAME).
function(railhop_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE railhop_settings ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
