# Run after a test program is linked (cmake -P): lists its cases and writes
# the ctest file that registers the program in shards, each a process running
# every Nth case through GoogleTest's own sharding (GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX).
#
# Expects TEST_EXECUTABLE, TEST_NAME, WORKING_DIR, CASES_PER_SHARD,
# DEFAULT_CASES_PER_SHARD and CTEST_FILE.

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  # No stale list stays behind to run an older set of cases.
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the cases of ${TEST_EXECUTABLE} failed (${result}):\n${listing}${listing_errors}")
endif()

# Cases are the indented lines under each "Suite." line; disabled ones
# (DISABLED_ case or suite) do not run and do not count.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(cases 0)
set(suite_disabled FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ #]+)")
    if(NOT suite_disabled AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR cases "${cases} + 1")
    endif()
  elseif(line MATCHES "^([^ #]+)\\.")
    if(CMAKE_MATCH_1 MATCHES "(^|/)DISABLED_")
      set(suite_disabled TRUE)
    else()
      set(suite_disabled FALSE)
    endif()
  endif()
endforeach()

if(cases LESS_EQUAL CASES_PER_SHARD)
  set(shards 1)
else()
  math(EXPR shards "(${cases} + ${CASES_PER_SHARD} - 1) / ${CASES_PER_SHARD}")
endif()
# A program that takes fewer cases a shard than the default has slower
# cases: its shards weigh as much as a default one. The weight orders a first
# run (ctest has no times yet), and sets the time limit: a hung case still
# ends its shard.
math(EXPR shard_cases "(${cases} + ${shards} - 1) / ${shards}")
math(EXPR cost "${shard_cases} * ${DEFAULT_CASES_PER_SHARD} / ${CASES_PER_SHARD}")
math(EXPR timeout "120 + 10 * ${cost}")

set(content "# ${cases} cases of ${TEST_NAME} in ${shards} shard(s); written after each link.\n")
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  if(shards EQUAL 1)
    set(test "${TEST_NAME}")
  else()
    set(test "${TEST_NAME}/${number}of${shards}")
  endif()
  string(APPEND content
    "add_test([==[${test}]==] [==[${TEST_EXECUTABLE}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] TIMEOUT ${timeout} COST ${cost}"
    " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}]==])\n")
endforeach()

# Written only when it changes, so that ctest's view stays as it was after a
# relink that kept the cases.
set(previous "")
if(EXISTS "${CTEST_FILE}")
  file(READ "${CTEST_FILE}" previous)
endif()
if(NOT previous STREQUAL content)
  file(WRITE "${CTEST_FILE}" "${content}")
endif()
