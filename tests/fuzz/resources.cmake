orv_fuzz_target(fuzz_resource_module ${CMAKE_CURRENT_LIST_DIR}/resource_module.cpp DEPS orv_win32)
