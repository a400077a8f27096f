// The name of a crash dump and the run time's parameter errors.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <stdexcept>

#include "app/CrashHandlers.h"

namespace crash_handlers_test {

namespace {

TEST(CrashHandlers, TheDumpIsNamedAfterProgramBuildAndTime) {
    struct Case {
        const wchar_t* name;
        unsigned build;
        const wchar_t* time;
        const wchar_t* path;
    };
    const Case cases[] = {
        {L"Orvalen viewer", 4639, L"20260112093005", L"/tmp/Orvalen_viewer_4639_20260112093005.dmp"},
        {L"Orvalen viewer 1.2", 0, L"20260112093005", L"/tmp/Orvalen_viewer_12_0_20260112093005.dmp"},
        {L"Orvalen viewer", 7, L"", L"/tmp/Orvalen_viewer_7_.dmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashDumpPath(L"/tmp/", c.name, c.build, c.time), CString(c.path));
}

TEST(CrashHandlers, AParameterErrorInARunTimeCallBecomesAnException) {
    InstallInvalidParameterHandler();
    EXPECT_THROW(_invalid_parameter(nullptr, nullptr, nullptr, 0, 0), std::invalid_argument);
    _set_invalid_parameter_handler(nullptr);
}

}  // namespace

}  // namespace crash_handlers_test
