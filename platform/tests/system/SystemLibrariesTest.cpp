#include "platform/system/testing.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemLibraries, LoadByFileNameInAnyCaseAndOfferTheirFunctions) {
    for (const wchar_t* name : {L"kernel32.dll", L"KERNEL32.DLL", L"kernel32"}) {
        HMODULE module = LoadLibraryW(name);
        ASSERT_NE(module, nullptr) << name;
        EXPECT_EQ(module, LoadLibraryW(L"kernel32.dll")) << "one handle per library";
        auto precise = reinterpret_cast<void (*)(LPFILETIME)>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "GetSystemTimePreciseAsFileTime")));
        ASSERT_NE(precise, nullptr);
        FILETIME time{};
        precise(&time);
        EXPECT_NE(time.dwHighDateTime, 0u);
        EXPECT_TRUE(FreeLibrary(module));
        EXPECT_NE(GetProcAddress(module, "GetSystemTimePreciseAsFileTime"), nullptr) << "never unloaded";
    }
}

TEST(SystemLibraries, MissingLibrariesAndFunctionsFailAsOnWindows) {
    HMODULE kernel = LoadLibraryW(L"kernel32.dll");
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(kernel, "getsystemtimepreciseasfiletime"), nullptr) << "names are exact";
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(nullptr, "GetSystemTimePreciseAsFileTime"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(LoadLibraryW(L"nosuchlibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(SystemLibraries, TestsCanHideALibraryOrOneOfItsFunctions) {
    {
        platform::testing::HiddenSystemExport hidden(L"kernel32.dll", "GetSystemTimePreciseAsFileTime");
        EXPECT_EQ(GetProcAddress(LoadLibraryW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime"), nullptr);
    }
    {
        platform::testing::HiddenSystemExport hidden(L"Kernel32");
        EXPECT_EQ(LoadLibraryW(L"kernel32.dll"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    EXPECT_NE(GetProcAddress(LoadLibraryW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime"), nullptr);
}

}  // namespace
