# One static library per folder, built from the folder's sources.
#   orv_folder_library(<target> [DEPS <targets>...])
# A folder without sources yet becomes an interface library, so that the
# layers above can already link it.
function(orv_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # Sub-folders with a CMakeLists.txt of their own build their own target.
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file IN LISTS nested)
    get_filename_component(sub_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${sub_dir}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# One test executable per folder of tests, each test run by CTest on its own.
# Sub-folders with a CMakeLists.txt of their own build their own executable.
#   orv_test_executable(<target> DIR <folder> DEPS <targets>...)
function(orv_test_executable target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${ARG_DIR}/*/CMakeLists.txt)
  foreach(list_file IN LISTS nested)
    get_filename_component(sub_dir ${list_file} DIRECTORY)
    if(NOT sub_dir STREQUAL ARG_DIR)
      list(FILTER sources EXCLUDE REGEX "^${sub_dir}/")
    endif()
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} orv_test_support GTest::gmock)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One value per property: the properties travel as one list, so a list
    # of variables here would set only its first. The test main sets the
    # locale and the sanitizers' options itself.
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 300)
endfunction()
