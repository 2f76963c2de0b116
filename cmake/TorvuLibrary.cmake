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

# torvu_test(<name> SOURCES ... DEPENDS ...)
# A GoogleTest executable whose cases are registered with ctest one by one.
function(torvu_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} TorvuTestSupport GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
