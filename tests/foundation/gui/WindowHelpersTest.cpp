/*
 * Checks the window helpers on real windows: the shield request sent to a button, the class name
 * of a window, and enabling dialog items by id. A probe window class notes shield messages in a
 * global list, so the first test can tell exactly which calls reached a window. Handles are lent
 * to CWnd objects by Attach and taken back by Detach before the test destroys the windows itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/gui/WindowHelpers.h"

namespace window_helpers_test {

namespace {

// The shield requests a probe window received (lParam of each BCM_SETSHIELD).
std::vector<LPARAM> g_shieldRequests;

LRESULT CALLBACK ShieldProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BCM_SETSHIELD) {
        g_shieldRequests.push_back(lParam);
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeShieldProbe() {
    // The static is initialised on the first call only, because registering the same class name a
    // second time would fail and give 0.
    static const ATOM registered = [] {
        WNDCLASSW cls{};
        cls.lpfnWndProc = ShieldProbeProc;
        cls.lpszClassName = L"OrvalenShieldProbe";
        return RegisterClassW(&cls);
    }();
    EXPECT_NE(registered, 0);
    return CreateWindowExW(0, L"OrvalenShieldProbe", L"", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(WindowHelpers, SetButtonShieldSendsOnlyToAButtonThatIsAWindow) {
    // The list is global and would keep requests from an earlier run of the test in the same
    // process.
    g_shieldRequests.clear();
    EXPECT_FALSE(SetButtonShield(nullptr, true));

    CWnd unattached;  // a button object without a window
    EXPECT_FALSE(SetButtonShield(&unattached, true));

    HWND probe = MakeShieldProbe();
    ASSERT_NE(probe, nullptr);
    CWnd button;
    button.Attach(probe);
    EXPECT_TRUE(SetButtonShield(&button, true));
    EXPECT_TRUE(SetButtonShield(&button, false));
    button.Detach();
    DestroyWindow(probe);

    CWnd gone;  // a handle whose window was destroyed
    gone.m_hWnd = probe;
    EXPECT_FALSE(SetButtonShield(&gone, true));
    // Cleared so that the destructor of gone does not act on a handle whose window no longer
    // exists.
    gone.m_hWnd = nullptr;

    // Exactly two entries means that the null, unattached and destroyed cases sent nothing.
    EXPECT_EQ(g_shieldRequests, (std::vector<LPARAM>{TRUE, FALSE}));
}

TEST(WindowHelpers, ClassNamesAndEnablingDialogItems) {
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    const UINT childIds[] = {101, 102, 103};
    for (UINT id : childIds)
        CreateWindowExW(0, L"Button", L"b", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    CWnd parentWnd;
    parentWnd.Attach(parent);

    EXPECT_EQ(GetWindowClassName(nullptr), L"");
    EXPECT_EQ(GetWindowClassName(&parentWnd), L"Static");
    EXPECT_EQ(GetWindowClassName(CWnd::FromHandle(GetDlgItem(parent, 101))), L"Button");

    auto enabled = [&](UINT id) { return IsWindowEnabled(GetDlgItem(parent, static_cast<int>(id))) != FALSE; };
    // The missing id stands in the middle, so 103 being disabled shows that the loop goes on after
    // it.
    const UINT some[] = {101, 999, 103};  // 999 has no window
    EnableDlgItems(&parentWnd, some, 3, false);
    EXPECT_FALSE(enabled(101));
    EXPECT_TRUE(enabled(102));
    EXPECT_FALSE(enabled(103));
    EnableDlgItems(&parentWnd, some, 1, true);  // only the first of the count
    EXPECT_TRUE(enabled(101));
    EXPECT_FALSE(enabled(103));
    // Either call would enable 103 if it did anything, so the check below covers both a null
    // window and a null list.
    EnableDlgItems(nullptr, some, 3, true);
    EnableDlgItems(&parentWnd, nullptr, 3, true);
    EXPECT_FALSE(enabled(103));

    parentWnd.Detach();
    DestroyWindow(parent);
}

}  // namespace window_helpers_test
