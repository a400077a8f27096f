# Headers that most sources include, precompiled once per target (ORV_PCH).
# Only headers that never change with the tree: the standard library, the
# test framework, Qt inside the platform layer, and the class library's
# umbrella for the layers that show windows.
set(ORV_PCH_STD
    <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <cwchar>
    <functional> <limits> <map> <memory> <mutex> <optional> <set> <string> <string_view> <unordered_map>
    <utility> <vector>)
set(ORV_PCH_QT <QtCore/QObject> <QtCore/QString> <QtGui/QColor> <QtGui/QFont> <QtGui/QImage> <QtGui/QPainter>
    <QtWidgets/QWidget>)
set(ORV_PCH_WINDOWS <platform/afxwin/afxwin.h>)
set(ORV_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h> <filesystem>)

#   orv_precompile(<target> <headers>...)
function(orv_precompile target)
  if(ORV_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# One static library per folder, built from the folder's sources.
#   orv_folder_library(<target> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [PCH <headers>...])
# A folder without sources yet becomes an interface library, so that the
# layers above can already link it. Without PCH the standard headers are
# precompiled.
function(orv_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;PCH" ${ARGN})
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
    list(LENGTH sources count)
    # A precompiled header pays only where several sources share it.
    if(count GREATER 2)
      if(ARG_PCH)
        orv_precompile(${target} ${ORV_PCH_STD} ${ARG_PCH})
      else()
        orv_precompile(${target} ${ORV_PCH_STD})
      endif()
    endif()
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
  if(COMMAND orv_link_probe)
    orv_link_probe(${target})
  endif()
endfunction()

# The test programs' shared precompiled header, made once.
function(orv_shared_test_pch)
  if(NOT TARGET orv_test_pch)
    file(WRITE ${CMAKE_BINARY_DIR}/orv_test_pch.cpp "// The shared precompiled header of the test programs.\n")
    add_library(orv_test_pch OBJECT ${CMAKE_BINARY_DIR}/orv_test_pch.cpp)
    target_link_libraries(orv_test_pch PRIVATE GTest::gmock GTest::gtest)
    target_precompile_headers(orv_test_pch PRIVATE ${ORV_PCH_TESTS} ${ORV_PCH_STD})
  endif()
endfunction()

# One test executable per folder of tests. Sub-folders with a CMakeLists.txt
# of their own build their own executable.
#   orv_test_executable(<target> DIR <folder> DEPS <targets>... [SHARDS <n>]
#                       [LAUNCHER <command>...] [LABELS <labels>...] [TIMEOUT <s>])
# CTest runs the program as <n> processes (tests <target>.0 to <target>.<n-1>),
# each running every n-th test through Google Test's sharding, so that a
# process start is paid per shard rather than per test. A failing shard's
# output names the failing tests; one test alone runs with
# <program> --gtest_filter=<Suite>.<Test>. A launcher runs each shard (the
# program and its arguments follow it); labels come beside the target's name.
function(orv_test_executable target)
  cmake_parse_arguments(ARG "" "DIR;SHARDS;TIMEOUT" "DEPS;LAUNCHER;LABELS" ${ARGN})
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
  # Test programs share one precompiled header; those that link Qt themselves
  # compile as position-independent code and precompile their own.
  if(ORV_PCH AND "${ARG_DEPS}" MATCHES "Qt6::")
    orv_precompile(${target} ${ORV_PCH_TESTS} ${ORV_PCH_STD})
  elseif(ORV_PCH)
    orv_shared_test_pch()
    target_precompile_headers(${target} REUSE_FROM orv_test_pch)
  endif()
  # Several test sources compile as one: their headers are read and their
  # shared templates generated once per batch. Each test source keeps its own
  # names in a namespace named after the file.
  if(ORV_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  set(labels ${target} ${ARG_LABELS})
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${target}.${index} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${target}> --gtest_brief=1)
    # The test main sets the locale and the sanitizers' options itself.
    set_tests_properties(${target}.${index} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
      LABELS "${labels}"
      TIMEOUT ${ARG_TIMEOUT})
  endforeach()
endfunction()
