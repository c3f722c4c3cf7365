# Build rules shared by every folder of tethrix.

# --- compiler flags -----------------------------------------------------------
# Unity builds read the headers once per batch instead of once per file, which is most of the
# compile time; a source with flags of its own is compiled alone. Names local to a file must
# therefore differ from those of the other files of its target.
if(TETHRIX_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TETHRIX_UNITY_BATCH})
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports std::string appends as overlapping copies (a false -Wrestrict) and
  # std::vector inserts after a reserve as overflows (a false -Wstringop-overflow) at -O2 and
  # above, which would break the optimised builds. The sanitizer build checks the real ones.
  add_compile_options(-Wno-restrict)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-Wno-stringop-overflow)
  endif()
endif()
# Our code builds without warnings under both compilers.
add_compile_options(-Werror)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# lld links the many test executables several times faster than the default linker.
find_program(TETHRIX_LLD ld.lld)
if(TETHRIX_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(TETHRIX_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TETHRIX_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()

# The checking build: AddressSanitizer and UndefinedBehaviorSanitizer on everything; with
# TETHRIX_FUZZ every library also carries libFuzzer's coverage, so that the fuzz targets link
# the same objects as the tests. The libraries are lightly optimised, since the tests spend
# their time in image work, while the test sources themselves compile at -O0 (see
# tethrix_gtest): they are many and cost far more to optimise than to run. Line tables are all
# the debug information the sanitizers' reports need.
if(TETHRIX_SANITIZE OR TETHRIX_FUZZ)
  set(TETHRIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${TETHRIX_SANITIZER_FLAGS})
  add_link_options(${TETHRIX_SANITIZER_FLAGS})
  if(TETHRIX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      set(tethrix_check_flags "-O1 -gline-tables-only")
    else()
      set(tethrix_check_flags "-O1 -g1")
    endif()
    set(CMAKE_C_FLAGS_DEBUG "${tethrix_check_flags}")
    set(CMAKE_CXX_FLAGS_DEBUG "${tethrix_check_flags}")
  endif()
endif()

# clang links its sanitizer runtimes into executables only: a shared library or module of a
# sanitized clang build has undefined sanitizer symbols by design.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (TETHRIX_SANITIZE OR TETHRIX_FUZZ OR TETHRIX_TSAN))
  set(TETHRIX_NO_UNDEFINED_LINK_OPTION "")
else()
  set(TETHRIX_NO_UNDEFINED_LINK_OPTION "-Wl,--no-undefined")
endif()

# ThreadSanitizer cannot share a build with AddressSanitizer; it is a separate, local build
# (`make test-tsan`), not part of CI.
if(TETHRIX_TSAN)
  if(TETHRIX_SANITIZE OR TETHRIX_FUZZ)
    message(FATAL_ERROR "TETHRIX_TSAN excludes TETHRIX_SANITIZE and TETHRIX_FUZZ: use separate build folders")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# How long one test suite may run: ThreadSanitizer runs the threaded suites several times slower.
if(TETHRIX_TSAN)
  set(TETHRIX_TEST_TIMEOUT 1500)
else()
  set(TETHRIX_TEST_TIMEOUT 300)
endif()

# The project root is the include root: #include "foundation/OrxError.h".
include_directories(${PROJECT_SOURCE_DIR})

# Environment every test runs in: fixed time zone, modules and profiles from the build; the
# simulated studio keeps its pictures in the build and moves data without a bus's delay.
set(TETHRIX_TEST_ENV
  "TZ=UTC"
  "LC_ALL=C"
  "QT_QPA_PLATFORM=offscreen"
  "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache"
  "TETHRIX_SIMULATE_RATE=unlimited"
  "TETHRIX_MODULE_PATH=${CMAKE_BINARY_DIR}/bin"
  "TETHRIX_COLOR_DIR=${CMAKE_BINARY_DIR}/bin/color"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
)

find_package(Threads REQUIRED)

# --- folders ------------------------------------------------------------------

# Every folder strictly below DIR that has a CMakeLists.txt of its own.
function(tethrix_nested_cmake_dirs out dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS LIST_DIRECTORIES false "${dir}/*/CMakeLists.txt")
  set(dirs "")
  foreach(l IN LISTS lists)
    get_filename_component(d "${l}" DIRECTORY)
    list(APPEND dirs "${d}")
  endforeach()
  list(SORT dirs)
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()

# Adds every folder below DIR (at any depth) that has a CMakeLists.txt.
# Such a CMakeLists.txt never adds its own subfolders.
function(tethrix_add_subfolders dir)
  set(abs "${PROJECT_SOURCE_DIR}/${dir}")
  if(NOT IS_DIRECTORY "${abs}")
    return()
  endif()
  if(EXISTS "${abs}/CMakeLists.txt")
    add_subdirectory("${abs}" "${CMAKE_BINARY_DIR}/${dir}")
  endif()
  tethrix_nested_cmake_dirs(dirs "${abs}")
  foreach(d IN LISTS dirs)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${d}")
    add_subdirectory("${d}" "${CMAKE_BINARY_DIR}/${rel}")
  endforeach()
endfunction()

macro(tethrix_add_area area)
  tethrix_add_subfolders(${area})
endmacro()

# Sources (*.cpp, *.c) below DIR, leaving out every subtree that has a CMakeLists.txt of its own.
function(tethrix_glob_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  tethrix_nested_cmake_dirs(nested "${dir}")
  foreach(n IN LISTS nested)
    list(FILTER srcs EXCLUDE REGEX "^${n}/")
  endforeach()
  list(SORT srcs)
  set(${out} "${srcs}" PARENT_SCOPE)
endfunction()

# A static library from every source of the current folder tree but those of EXCEPT (which
# another library of the folder builds).
# tethrix_library(NAME <target> [DIRS <extra folders>] [EXCEPT <sources>] [LIBS <deps>])
function(tethrix_library)
  cmake_parse_arguments(A "" "NAME" "DIRS;EXCEPT;LIBS" ${ARGN})
  tethrix_glob_sources(srcs "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(d IN LISTS A_DIRS)
    tethrix_glob_sources(more "${d}")
    list(APPEND srcs ${more})
  endforeach()
  foreach(source IN LISTS A_EXCEPT)
    get_filename_component(source "${source}" ABSOLUTE)
    list(REMOVE_ITEM srcs "${source}")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${A_NAME} STATIC ${srcs})
  if(A_LIBS)
    target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
  endif()
endfunction()

# A loadable module (lib<OUTPUT_NAME>.so) that exports only the names of EXPORTS, in the
# build's bin/ or in OUTPUT_DIR.
# tethrix_module(<target> OUTPUT_NAME <name> SOURCES <files> EXPORTS <names> [OUTPUT_DIR <dir>])
function(tethrix_module target)
  cmake_parse_arguments(A "" "OUTPUT_NAME;OUTPUT_DIR" "SOURCES;EXPORTS" ${ARGN})
  add_library(${target} MODULE ${A_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  if(A_OUTPUT_DIR)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIR})
  endif()
  list(JOIN A_EXPORTS "; " names)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(WRITE ${script} "{\n  global: ${names};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# --- tests --------------------------------------------------------------------

# The GoogleTest and GoogleMock headers cost more to parse than most test files themselves:
# every test executable reuses one precompiled copy of them, made for an empty test program
# with the same flags. The Qt tests compile position-independent code and get a copy of their
# own. (C sources of test executables are marked SKIP_PRECOMPILE_HEADERS.)
function(tethrix_use_test_pch target label)
  if(label STREQUAL "ui")
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    return()
  endif()
  if(NOT TARGET tethrix_test_pch)
    file(WRITE "${CMAKE_BINARY_DIR}/tethrix_test_pch.cpp" "// Carries the shared test headers.\n")
    add_executable(tethrix_test_pch "${CMAKE_BINARY_DIR}/tethrix_test_pch.cpp")
    target_link_libraries(tethrix_test_pch PRIVATE GTest::gmock GTest::gtest_main)
    target_precompile_headers(tethrix_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    tethrix_test_compile_options(tethrix_test_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM tethrix_test_pch)
endfunction()

# In the checking build the test sources compile at -O0 and without libFuzzer's coverage:
# optimising them costs more than it saves, and the code under test keeps its own flags.
function(tethrix_test_compile_options target)
  if(TETHRIX_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(TETHRIX_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# One GoogleTest executable from the given sources; CTest runs each of its test suites as one
# test (see TethrixGTestSuites.cmake), named "LABEL.<suite>" and labelled LABEL (and
# MORE_LABELS). EACH_CASE runs each case as a test of its own instead, for cases that need a
# process of their own.
# tethrix_gtest(NAME <exe> LABEL <label> SOURCES <files> [LIBS <deps>] [ENV <VAR=value>...]
#               [MORE_LABELS <label>...] [EACH_CASE])
function(tethrix_gtest)
  cmake_parse_arguments(A "EACH_CASE" "NAME;LABEL" "SOURCES;LIBS;ENV;MORE_LABELS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  # What tethrix_gtest_folder of the same folder leaves to this executable.
  foreach(source IN LISTS A_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY TETHRIX_GTEST_SOURCES "${source}")
  endforeach()
  # Every test may reach the platform's test seams (platform/testing), which the product lacks.
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} platform_testing GTest::gmock GTest::gtest_main)
  tethrix_test_compile_options(${A_NAME})
  tethrix_use_test_pch(${A_NAME} "${A_LABEL}")
  set(labels ${A_LABEL} ${A_MORE_LABELS})
  set(environment ${TETHRIX_TEST_ENV} ${A_ENV})
  set(listing "${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_tests.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(TETHRIX_EXE [==[$<TARGET_FILE:${A_NAME}>]==])
set(TETHRIX_PREFIX [==[${A_LABEL}.]==])
set(TETHRIX_LABELS [==[${labels}]==])
set(TETHRIX_ENV [==[${environment}]==])
set(TETHRIX_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(TETHRIX_CACHE [==[${listing}]==])
set(TETHRIX_EACH_CASE ${A_EACH_CASE})
set(TETHRIX_TIMEOUT ${TETHRIX_TEST_TIMEOUT})
include([==[${PROJECT_SOURCE_DIR}/cmake/TethrixGTestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# The tests of one folder: every *.cpp directly in the current folder, one executable
# named after the folder path (tests/camera_sdk/fire -> camera_sdk_fire_tests). Sources that a
# tethrix_gtest of the folder named before (the tests of another label) are left out.
# tethrix_gtest_folder(LABEL <label> [LIBS <deps>] [ENV ...] [MORE_LABELS ...])
function(tethrix_gtest_folder)
  cmake_parse_arguments(A "" "LABEL" "LIBS;ENV;MORE_LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  get_property(taken DIRECTORY PROPERTY TETHRIX_GTEST_SOURCES)
  if(taken)
    list(REMOVE_ITEM srcs ${taken})
  endif()
  if(NOT srcs)
    return()
  endif()
  list(SORT srcs)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" name "${rel}")
  tethrix_gtest(NAME ${name}_tests LABEL ${A_LABEL} SOURCES ${srcs} LIBS ${A_LIBS} ENV ${A_ENV}
                MORE_LABELS ${A_MORE_LABELS})
endfunction()

# --- fuzzing ------------------------------------------------------------------

# A libFuzzer target with a short smoke run in CTest (label "fuzz"). With MALLOC_LIMIT_MB a single
# allocation above that many MiB fails the run, so that memory sized by what an input claims shows.
# tethrix_fuzzer(NAME <exe> SOURCES <files> [LIBS <deps>] [SEEDS <folder>] [SECONDS <n>]
#                [MALLOC_LIMIT_MB <n>])
function(tethrix_fuzzer)
  cmake_parse_arguments(A "" "NAME;SEEDS;SECONDS;MALLOC_LIMIT_MB" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SECONDS)
    set(A_SECONDS 5)
  endif()
  set(limits -rss_limit_mb=2048)
  if(A_MALLOC_LIMIT_MB)
    list(APPEND limits -malloc_limit_mb=${A_MALLOC_LIMIT_MB})
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  # `fuzzers` builds the targets and what they need, not the whole tree.
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${A_NAME})
  set(corpus "${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_corpus")
  file(MAKE_DIRECTORY "${corpus}")
  set(dirs "${corpus}")
  if(A_SEEDS)
    list(APPEND dirs "${A_SEEDS}")
  endif()
  add_test(NAME fuzz.${A_NAME}
    COMMAND ${A_NAME} -max_total_time=${A_SECONDS} -timeout=10 ${limits} -print_final_stats=1 ${dirs})
  set_tests_properties(fuzz.${A_NAME} PROPERTIES LABELS fuzz ENVIRONMENT "${TETHRIX_TEST_ENV}" TIMEOUT 120)
endfunction()

# --- layers -------------------------------------------------------------------

# What `make layers` reads of a build beside CMake's code model.
include(${CMAKE_CURRENT_LIST_DIR}/TethrixLayers.cmake)
