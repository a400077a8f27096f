# What the layering check reads of the build (tools/LayerCheck.h): CMake's
# own target graph through its file API, and for each library the link line
# of a program that links that library alone.

# The file API answers a query only when the query exists as CMake starts, so
# a build tree's first run writes the query and has the build run CMake once
# more; later runs answer it themselves.
set(ORV_TARGET_GRAPH_QUERY ${CMAKE_BINARY_DIR}/.cmake/api/v1/query/client-orvalen/codemodel-v2)
if(NOT EXISTS ${ORV_TARGET_GRAPH_QUERY})
  file(WRITE ${ORV_TARGET_GRAPH_QUERY} "")
  add_custom_target(orv_target_graph ALL
                    COMMAND ${CMAKE_COMMAND} --regenerate-during-build -S ${PROJECT_SOURCE_DIR} -B ${CMAKE_BINARY_DIR}
                    COMMENT "Writing CMake's target graph for the layering check" USES_TERMINAL VERBATIM)
endif()

set(ORV_LINK_PROBE_SOURCE ${CMAKE_BINARY_DIR}/orv_link_probe.cpp)
if(NOT EXISTS ${ORV_LINK_PROBE_SOURCE})
  file(WRITE ${ORV_LINK_PROBE_SOURCE} "// A program that links one library alone: never built, only its link line is read.\nint main() { return 0; }\n")
endif()

#   orv_link_probe(<library>)
# A program <library>_link_probe, never built, whose link line CMake computes
# as for any program: every library, ours and outside, that <library> brings.
function(orv_link_probe library)
  add_executable(${library}_link_probe EXCLUDE_FROM_ALL ${ORV_LINK_PROBE_SOURCE})
  target_link_libraries(${library}_link_probe PRIVATE ${library})
endfunction()
