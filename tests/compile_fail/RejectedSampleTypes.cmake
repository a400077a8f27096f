# Sample types that the data types refuse at compile time: each test compiles
# RejectedSampleType.cpp for one type and one use, and passes when the
# compiler gives the reason.
function(orv_rejected_sample_type_test name type use reason)
  add_test(NAME ${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
            -I${PROJECT_SOURCE_DIR}
            "-I$<JOIN:$<TARGET_PROPERTY:absl::int128,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
            -DORV_SAMPLE_TYPE=${type} -DORV_SAMPLE_USE=${use}
            ${CMAKE_CURRENT_LIST_DIR}/RejectedSampleType.cpp
    COMMAND_EXPAND_LISTS)
  set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${reason}" TIMEOUT 120)
endfunction()

orv_rejected_sample_type_test(RejectedSampleTypes.WideCharCompare wchar_t ORV_COMPARE "use WideCharSample")
orv_rejected_sample_type_test(RejectedSampleTypes.WideCharConversion wchar_t ORV_CONVERSION "use WideCharSample")
orv_rejected_sample_type_test(RejectedSampleTypes.BoolCompare bool ORV_COMPARE "use BoolSample")
orv_rejected_sample_type_test(RejectedSampleTypes.BoolConversion bool ORV_CONVERSION "use BoolSample")
orv_rejected_sample_type_test(RejectedSampleTypes.CharCompare char ORV_COMPARE "use CharSample")
