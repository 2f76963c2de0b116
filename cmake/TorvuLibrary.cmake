# torvu_library(<Folder> SOURCES ... [DEPENDS ...])
# One static library per Runtime folder, named Torvu<Folder> with the alias Runtime::<Folder>.
# Includes are rooted at the repository root.
function(torvu_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  string(REPLACE "/" "" target_suffix "${folder}")
  set(target Torvu${target_suffix})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(Runtime::${target_suffix} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()

set(TORVU_TEST_SHARDS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TorvuTestShards.cmake)
# Cases per ctest entry unless a test program names its own.
set(TORVU_TEST_CASES_PER_SHARD 40 CACHE STRING "GoogleTest cases per ctest entry (a process each)")

# torvu_test(<name> SOURCES ... DEPENDS ... [CASES_PER_SHARD <n>])
# A GoogleTest executable registered with ctest in shards: each ctest entry is
# one process running its share of the cases (GoogleTest's sharding), about
# CASES_PER_SHARD of them. Processes are what the tests cost: a program whose
# cases start the embedded runtime or a child program each would otherwise
# pay for that once per case. The cases are listed after each link, so the
# shards follow what the program holds; one case runs alone with
#   <program> --gtest_filter=Suite.Case
# from the program's build folder. A program whose cases take seconds each
# (whole player runs) names a smaller CASES_PER_SHARD, so that ctest -j can
# spread them.
function(torvu_test name)
  cmake_parse_arguments(ARG "" "CASES_PER_SHARD" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_CASES_PER_SHARD)
    set(ARG_CASES_PER_SHARD ${TORVU_TEST_CASES_PER_SHARD})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # A test program's sources compile as one: GoogleTest's header and the
  # engine headers they share are read once instead of once a source.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # Each test source holds its own helpers and cases in a namespace named after
  # the file, so that they do not meet the other sources' ones. gcc warns of a
  # case class whose fixture is file-local only when the source is not the one
  # compiled, which in a combined source is every one of them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} TorvuTestSupport GTest::gtest GTest::gtest_main)
  # The tests' own code (GoogleTest's expansions, mostly) is built for a
  # quicker compile: less optimisation and line tables only; with the
  # sanitizers (clang), unoptimised, which halves its compile there. The
  # engine they link is built as everywhere else.
  if(TORVU_SANITIZE OR TORVU_FUZZ)
    target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O0;-g1>")
  else()
    target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
  endif()
  # GoogleTest's header is a third of such a source's compile. clang reads a
  # precompiled one lazily, so a program of a few sources gains from making
  # one; gcc loads the whole of it each time, which gains little.
  list(LENGTH ARG_SOURCES source_count)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND source_count GREATER_EQUAL 3)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()

  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_shards.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "TEST_EXECUTABLE=$<TARGET_FILE:${name}>" -D "TEST_NAME=${name}"
            -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "CASES_PER_SHARD=${ARG_CASES_PER_SHARD}"
            -D "DEFAULT_CASES_PER_SHARD=${TORVU_TEST_CASES_PER_SHARD}"
            -D "CTEST_FILE=${ctest_file}" -P ${TORVU_TEST_SHARDS_SCRIPT}
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  # A change to the script writes the lists anew.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${TORVU_TEST_SHARDS_SCRIPT})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
