# Run by CTest before the tests: turns one GoogleTest executable into one test per test suite.
# A suite's cases share one process, so the fixed cost of a sanitized process (start-up, the
# leak check at its end) is paid once per suite instead of once per case.
#
# Set by the including file: TETHRIX_EXE (the executable), TETHRIX_PREFIX (name prefix),
# TETHRIX_LABELS, TETHRIX_ENV (the tests' environment, a list), TETHRIX_WORKDIR, TETHRIX_TIMEOUT
# (the seconds a suite may run, read each time), TETHRIX_CACHE (where the listed tests are kept
# until the executable or these settings change), TETHRIX_EACH_CASE (true: one test per case instead, for cases
# that need a process of their own).

if(NOT EXISTS "${TETHRIX_EXE}")
  add_test("${TETHRIX_PREFIX}NOT_BUILT" "${TETHRIX_EXE}")
  set_tests_properties("${TETHRIX_PREFIX}NOT_BUILT" PROPERTIES LABELS "${TETHRIX_LABELS}")
  return()
endif()

# The including file is written again only when a setting (the labels, say) changed.
if(NOT EXISTS "${TETHRIX_CACHE}" OR "${TETHRIX_EXE}" IS_NEWER_THAN "${TETHRIX_CACHE}"
   OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${TETHRIX_CACHE}")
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
  set(filters "")
  set(suite "")
  foreach(line IN LISTS lines)
    # "Suite." or "Prefix/Suite/0.  # TypeParam = int"; the cases follow, indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT TETHRIX_EACH_CASE)
        list(APPEND filters "${suite}.*")
      endif()
    elseif(TETHRIX_EACH_CASE AND suite AND line MATCHES "^  ([^ ]+)")
      list(APPEND filters "${suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES filters)
  set(text "")
  foreach(filter IN LISTS filters)
    string(REGEX REPLACE "\\.\\*$" "" name "${TETHRIX_PREFIX}${filter}")
    string(APPEND text
      "add_test([==[${name}]==] [==[${TETHRIX_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${TETHRIX_LABELS}]==] TIMEOUT \${TETHRIX_TIMEOUT}\n"
      "  WORKING_DIRECTORY [==[${TETHRIX_WORKDIR}]==] ENVIRONMENT [==[${TETHRIX_ENV}]==])\n")
  endforeach()
  file(WRITE "${TETHRIX_CACHE}" "${text}")
endif()
include("${TETHRIX_CACHE}")
