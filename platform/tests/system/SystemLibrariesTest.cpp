// The system libraries of the window side, as code finds them at run time.
#include "platform/gdi/wingdi.h"
#include "platform/user/winuser.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

namespace platform_system_libraries_test {

namespace {

TEST(SystemLibraries, WindowSideLibrariesOfferTheirFunctions) {
    struct Case {
        const wchar_t* library;
        const char* function;
        FARPROC expected;
    };
    // The expected value is the address the program itself is linked to, so a function looked up
    // at run time must be the very one that a direct call reaches. The "UxTheme" row checks that a
    // library is found without its extension and in other letter case.
    const Case cases[] = {
        {L"msimg32.dll", "GradientFill", reinterpret_cast<FARPROC>(&GradientFill)},
        {L"uxtheme.dll", "IsThemeActive", reinterpret_cast<FARPROC>(&IsThemeActive)},
        {L"UxTheme", "GetThemeBackgroundContentRect", reinterpret_cast<FARPROC>(&GetThemeBackgroundContentRect)},
        {L"dwmapi.dll", "DwmGetColorizationColor", reinterpret_cast<FARPROC>(&DwmGetColorizationColor)},
        {L"user32.dll", "SetThreadDpiAwarenessContext", reinterpret_cast<FARPROC>(&SetThreadDpiAwarenessContext)},
        {L"user32.dll", "SetLayeredWindowAttributes", reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes)},
    };
    for (const Case& c : cases) {
        HMODULE module = LoadLibraryW(c.library);
        ASSERT_NE(module, nullptr) << c.function;
        EXPECT_EQ(GetProcAddress(module, c.function), c.expected) << c.function;
        // Each successful load is paired with one release.
        EXPECT_TRUE(FreeLibrary(module));
    }
    // Both spellings must give the same module handle.
    EXPECT_EQ(LoadLibraryW(L"kernel32.dll"), LoadLibraryW(L"KERNEL32")) << "the kernel's library stays one";
}

TEST(SystemLibraries, TestsCanHideALibraryOrOneOfItsFunctions) {
    {
        // Hides one export for as long as the object lives, which is why each case has a block of
        // its own. The library still loads, and its other functions are still found.
        platform::testing::HiddenSystemExport hidden("user32.dll", "SetThreadDpiAwarenessContext");
        HMODULE user32 = LoadLibraryW(L"user32.dll");
        ASSERT_NE(user32, nullptr);
        EXPECT_EQ(GetProcAddress(user32, "SetThreadDpiAwarenessContext"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        EXPECT_NE(GetProcAddress(user32, "SetLayeredWindowAttributes"), nullptr);
    }
    {
        // Without a function name the whole library is hidden, and "DwmApi" also covers a load of
        // "dwmapi.dll".
        platform::testing::HiddenSystemExport hidden("DwmApi");
        EXPECT_EQ(LoadLibraryW(L"dwmapi.dll"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    // Both objects are gone here, so the function and the library must be found again.
    EXPECT_NE(GetProcAddress(LoadLibraryW(L"user32.dll"), "SetThreadDpiAwarenessContext"), nullptr);
    EXPECT_NE(LoadLibraryW(L"dwmapi.dll"), nullptr);
}

}  // namespace

}  // namespace platform_system_libraries_test
