# Run by CTest before the tests: turns one GoogleTest executable into one test per test suite.
# A suite's cases share one process, so the fixed cost of a sanitized process (start-up, the
# leak check at its end) is paid once per suite instead of once per case.
#
# Set by the including file: TETHRIX_EXE (the executable), TETHRIX_PREFIX (name prefix),
# TETHRIX_LABELS, TETHRIX_ENV (the tests' environment, a list), TETHRIX_WORKDIR, TETHRIX_CACHE
# (where the listed tests are kept until the executable changes).

if(NOT EXISTS "${TETHRIX_EXE}")
  add_test("${TETHRIX_PREFIX}NOT_BUILT" "${TETHRIX_EXE}")
  set_tests_properties("${TETHRIX_PREFIX}NOT_BUILT" PROPERTIES LABELS "${TETHRIX_LABELS}")
  return()
endif()

if(NOT EXISTS "${TETHRIX_CACHE}" OR "${TETHRIX_EXE}" IS_NEWER_THAN "${TETHRIX_CACHE}")
  foreach(assignment IN LISTS TETHRIX_ENV)
    if(assignment MATCHES "^([^=]+)=(.*)$")
      set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  execute_process(COMMAND "${TETHRIX_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${TETHRIX_WORKDIR}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TETHRIX_EXE} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    # "Suite." or "Prefix/Suite/0.  # TypeParam = int"; the cases follow, indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(text "")
  foreach(suite IN LISTS suites)
    set(name "${TETHRIX_PREFIX}${suite}")
    string(APPEND text
      "add_test([==[${name}]==] [==[${TETHRIX_EXE}]==] [==[--gtest_filter=${suite}.*]==] --gtest_also_run_disabled_tests)\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${TETHRIX_LABELS}]==] TIMEOUT 300\n"
      "  WORKING_DIRECTORY [==[${TETHRIX_WORKDIR}]==] ENVIRONMENT [==[${TETHRIX_ENV}]==])\n")
  endforeach()
  file(WRITE "${TETHRIX_CACHE}" "${text}")
endif()
include("${TETHRIX_CACHE}")
