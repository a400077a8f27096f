# Fuzz targets of the custom controls: the reader of the captions in a page's
# dialog template, built from its own source so that no windows come along.
orv_fuzz_target(fuzz_dialog_captions ${CMAKE_CURRENT_LIST_DIR}/dialog_captions.cpp DEPS orv_mfc orv_win32)
target_sources(fuzz_dialog_captions PRIVATE ${PROJECT_SOURCE_DIR}/controls/DialogTemplateCaptions.cpp)
