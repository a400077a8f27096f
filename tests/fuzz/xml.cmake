orv_fuzz_target(xml_string_fuzzer ${CMAKE_CURRENT_LIST_DIR}/XmlStringFuzzer.cpp DEPS orv_foundation
                ARGS -dict=${CMAKE_CURRENT_LIST_DIR}/xml.dict)
