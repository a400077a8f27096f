// Turns one of the log's categories on for a test, as the program's setting
// of that name does, with the debugger output on standard error (for
// CapturedStandardError) and the log file in the given folder. The log starts
// fresh before and after.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/Log.h"
#include "platform/mfc/registry_profile.h"
#include "tests/support/ScopedEnvironment.h"

namespace test {

class EnabledLogCategory {
public:
    // setting: the category's value in the section "Settings", e.g. "LogImportEvents";
    // nullptr leaves only the general lines, which are always written.
    EnabledLogCategory(const wchar_t* setting, const std::string& folder) {
        ResetLogForTests();
        m_environment.Set("TMPDIR", folder);
        m_environment.Set("ORVALEN_DEBUG_OUTPUT", "1");
        CRegistryProfile profile;
        profile.SetApplicationName(L"Orvalen");
        profile.SetRegistryKey(L"Vantreol");
        if (setting != nullptr)
            EXPECT_TRUE(profile.WriteProfileInt(L"Settings", setting, 1));
        LoadLogSettings(profile);
    }
    ~EnabledLogCategory() { ResetLogForTests(); }
    EnabledLogCategory(const EnabledLogCategory&) = delete;
    EnabledLogCategory& operator=(const EnabledLogCategory&) = delete;

private:
    ScopedEnvironment m_environment;
};

}  // namespace test
