# Fuzz targets of the trace storage.
orv_fuzz_target(BlockFileOpenFuzzer ${CMAKE_CURRENT_LIST_DIR}/BlockFileOpenFuzzer.cpp DEPS orv_storage)
target_sources(BlockFileOpenFuzzer PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/MemoryFile.cpp)
orv_fuzz_target(RepairerFuzzer ${CMAKE_CURRENT_LIST_DIR}/RepairerFuzzer.cpp DEPS orv_storage orv_trace_writer)
target_sources(RepairerFuzzer PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/MemoryFile.cpp)
