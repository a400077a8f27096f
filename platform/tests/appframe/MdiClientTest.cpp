// The "MDICLIENT" window on its own: document windows made through it,
// which one is active and whether it is maximised, what the windows hear of
// their activation, the Window menu's list and arranging.
#include "platform/user/mdi.h"
#include "platform/user/simulate.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform_mdi_client_test {

namespace {

constexpr UINT kFirstChild = 0xFF00;

std::vector<std::wstring> g_log;
HWND g_client = nullptr;

std::wstring TextOf(HWND hwnd) {
    wchar_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    return text;
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefFrameProcW(hwnd, g_client, message, wParam, lParam);
}

// A document window that records its activations as "name +from" / "name -to",
// and the start and end of a drag of its frame.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERSIZEMOVE || message == WM_EXITSIZEMOVE)
        g_log.push_back(TextOf(hwnd) + (message == WM_ENTERSIZEMOVE ? L" drag" : L" dropped"));
    if (message == WM_MDIACTIVATE) {
        const bool activated = reinterpret_cast<HWND>(lParam) == hwnd;
        HWND other = activated ? reinterpret_cast<HWND>(wParam) : reinterpret_cast<HWND>(lParam);
        g_log.push_back(TextOf(hwnd) + (activated ? L" +" : L" -") + (other ? TextOf(other) : L"none"));
    }
    return DefMDIChildProcW(hwnd, message, wParam, lParam);
}

class MdiClient : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            WNDCLASSW frame{};
            frame.lpfnWndProc = FrameProc;
            frame.lpszClassName = L"MdiTestFrame";
            RegisterClassW(&frame);
            WNDCLASSW child{};
            child.lpfnWndProc = ChildProc;
            child.lpszClassName = L"MdiTestChild";
            RegisterClassW(&child);
            registered = true;
        }
        g_log.clear();
        m_frame = CreateWindowExW(0, L"MdiTestFrame", L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_frame, nullptr);
        m_windowMenu = CreatePopupMenu();
        AppendMenuW(m_windowMenu, MF_STRING, 57650, L"&Cascade");
        CLIENTCREATESTRUCT ccs{m_windowMenu, kFirstChild};
        g_client = CreateWindowExW(0, MDICLIENT_CLASS, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600,
                                   400, m_frame, nullptr, nullptr, &ccs);
        ASSERT_NE(g_client, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_frame);
        DestroyMenu(m_windowMenu);
        g_client = nullptr;
    }

    HWND Create(const wchar_t* title, DWORD style = WS_VISIBLE) {
        MDICREATESTRUCTW mcs{L"MdiTestChild", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, style, 0};
        return reinterpret_cast<HWND>(SendMessageW(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    HWND Active(BOOL* maximised = nullptr) {
        return reinterpret_cast<HWND>(SendMessageW(g_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximised)));
    }
    std::vector<std::wstring> WindowMenu() {
        std::vector<std::wstring> items;
        for (int i = 0; i < GetMenuItemCount(m_windowMenu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(m_windowMenu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            UINT state = GetMenuState(m_windowMenu, static_cast<UINT>(i), MF_BYPOSITION);
            items.push_back(std::wstring(text) + ((state & MF_CHECKED) ? L" *" : L""));
        }
        return items;
    }

    HWND m_frame = nullptr;
    HMENU m_windowMenu = nullptr;
};

}  // namespace

TEST_F(MdiClient, ActivationMovesBetweenWindowsAndEachHearsOfIt) {
    HWND one = Create(L"One");
    HWND two = Create(L"Two");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(GetDlgCtrlID(one), static_cast<int>(kFirstChild));
    EXPECT_EQ(GetDlgCtrlID(two), static_cast<int>(kFirstChild + 1));
    EXPECT_EQ(Active(), two);
    SendMessageW(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(one), 0);
    EXPECT_EQ(Active(), one);
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"One +none", L"One -Two", L"Two +One", L"Two -One", L"One +Two"}));
    EXPECT_EQ(WindowMenu(), (std::vector<std::wstring>{L"&Cascade", L"", L"&1 One *", L"&2 Two"}));

    // A Window-menu command of the frame activates its window.
    SendMessageW(m_frame, WM_COMMAND, kFirstChild + 1, 0);
    EXPECT_EQ(Active(), two);
    EXPECT_EQ(WindowMenu().back(), L"&2 Two *");
}

TEST_F(MdiClient, TheMaximisedStateGoesOverToTheNextActiveWindow) {
    HWND one = Create(L"One");
    SendMessageW(g_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(one), 0);
    BOOL maximised = FALSE;
    EXPECT_EQ(Active(&maximised), one);
    EXPECT_TRUE(maximised);
    // Its client area covers the client's; caption and borders lie outside.
    RECT area{};
    GetClientRect(g_client, &area);
    RECT inner{};
    GetClientRect(one, &inner);
    POINT origin{0, 0};
    MapWindowPoints(one, g_client, &origin, 1);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(inner.right, area.right);
    EXPECT_EQ(inner.bottom, area.bottom);

    // A new window comes maximised; the one before is restored behind it.
    HWND two = Create(L"Two");
    EXPECT_EQ(Active(&maximised), two);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(IsZoomed(two));
    EXPECT_FALSE(IsZoomed(one));

    // Closing the maximised active window leaves the other one active and maximised.
    SendMessageW(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(two), 0);
    EXPECT_FALSE(IsWindow(two));
    EXPECT_EQ(Active(&maximised), one);
    EXPECT_TRUE(maximised);
    EXPECT_EQ(GetDlgCtrlID(one), static_cast<int>(kFirstChild));

    SendMessageW(g_client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(one), 0);
    EXPECT_EQ(Active(&maximised), one);
    EXPECT_FALSE(maximised);
}

TEST_F(MdiClient, ClosingWindowsRenumbersThemAndTheLastLeavesNoneActive) {
    HWND one = Create(L"One");
    HWND two = Create(L"Two");
    HWND three = Create(L"Three");
    // A window closed by its system command goes through the client.
    SendMessageW(one, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(one));
    EXPECT_EQ(Active(), three);
    EXPECT_EQ(GetDlgCtrlID(two), static_cast<int>(kFirstChild));
    EXPECT_EQ(GetDlgCtrlID(three), static_cast<int>(kFirstChild + 1));
    DestroyWindow(three);  // directly, without the client
    EXPECT_EQ(Active(), two);
    g_log.clear();
    SendMessageW(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(two), 0);
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"Two -none"}));
    EXPECT_EQ(WindowMenu(), (std::vector<std::wstring>{L"&Cascade"}));
}

TEST_F(MdiClient, TileAndCascadeArrangeTheVisibleWindows) {
    HWND one = Create(L"One");
    HWND two = Create(L"Two");
    HWND hidden = Create(L"Hidden", 0);
    RECT area{};
    GetClientRect(g_client, &area);
    struct Case {
        UINT message;
        WPARAM how;
        RECT first;
        RECT second;
    };
    const int w = area.right;
    const int h = area.bottom;
    const Case cases[] = {
        {WM_MDITILE, MDITILE_VERTICAL, {0, 0, w / 2, h}, {w / 2, 0, w, h}},
        {WM_MDITILE, MDITILE_HORIZONTAL, {0, 0, w, h / 2}, {0, h / 2, w, h}},
    };
    for (const Case& c : cases) {
        SendMessageW(g_client, c.message, c.how, 0);
        RECT r1{};
        RECT r2{};
        GetWindowRect(one, &r1);
        GetWindowRect(two, &r2);
        MapWindowPoints(nullptr, g_client, reinterpret_cast<POINT*>(&r1), 2);
        MapWindowPoints(nullptr, g_client, reinterpret_cast<POINT*>(&r2), 2);
        EXPECT_EQ(r1.left, c.first.left) << c.how;
        EXPECT_EQ(r1.right, c.first.right) << c.how;
        EXPECT_EQ(r1.bottom, c.first.bottom) << c.how;
        EXPECT_EQ(r2.left, c.second.left) << c.how;
        EXPECT_EQ(r2.top, c.second.top) << c.how;
    }
    // Cascading steps each window down and right; the active one ends on top.
    SendMessageW(g_client, WM_MDICASCADE, 0, 0);
    RECT r1{};
    RECT r2{};
    GetWindowRect(one, &r1);
    GetWindowRect(two, &r2);
    EXPECT_LT(r1.left, r2.left);
    EXPECT_LT(r1.top, r2.top);
    EXPECT_FALSE(IsWindowVisible(hidden));
}

// A document window that is not maximised moves by a drag of its caption and
// sizes by a drag of its frame, within its tracking limits and with the
// pointer held inside the client's area; Escape puts it back.
TEST_F(MdiClient, ADragOfTheCaptionOrFrameMovesOrSizesTheWindowInsideTheClient) {
    HWND one = Create(L"One");
    ASSERT_NE(one, nullptr);
    SendMessageW(g_client, WM_MDICASCADE, 0, 0);
    RECT area{};
    GetClientRect(g_client, &area);
    MapWindowPoints(g_client, nullptr, reinterpret_cast<POINT*>(&area), 2);
    const int minWidth = GetSystemMetrics(SM_CXMINTRACK);
    const int minHeight = GetSystemMetrics(SM_CYMINTRACK);
    const int caption = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    enum class Grip { Caption, BottomRight, TopLeft };
    struct Case {
        const char* name;
        Grip grip;
        POINT by;     // the pointer's travel
        bool escape;  // pressed before the release
        // Where the window ends, from where it started and where it was pressed.
        std::function<RECT(const RECT& start, POINT pressed)> expected;
    };
    const Case cases[] = {
        {"moved by the caption", Grip::Caption, {40, 30}, false,
         [](const RECT& r, POINT) { return RECT{r.left + 40, r.top + 30, r.right + 40, r.bottom + 30}; }},
        {"sized by the bottom right corner", Grip::BottomRight, {50, 20}, false,
         [](const RECT& r, POINT) { return RECT{r.left, r.top, r.right + 50, r.bottom + 20}; }},
        {"sized by the top left corner down to the smallest size", Grip::TopLeft, {1000, 1000}, false,
         [&](const RECT& r, POINT) {
             return RECT{r.right - minWidth, r.bottom - minHeight, r.right, r.bottom};
         }},
        {"put back by Escape", Grip::BottomRight, {50, 20}, true, [](const RECT& r, POINT) { return r; }},
        {"moved no further than the pointer stays inside the client", Grip::Caption, {-1000, -1000}, false,
         [&](const RECT& r, POINT p) {
             const int dx = area.left - p.x;
             const int dy = area.top - p.y;
             return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
         }},
    };
    DWORD time = 10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT start{};
        GetWindowRect(one, &start);
        const POINT pressed = c.grip == Grip::Caption       ? POINT{start.left + 12, start.top + caption}
                              : c.grip == Grip::BottomRight ? POINT{start.right - 2, start.bottom - 2}
                                                            : POINT{start.left + 1, start.top + 1};
        const LRESULT hit = c.grip == Grip::Caption       ? HTCAPTION
                            : c.grip == Grip::BottomRight ? HTBOTTOMRIGHT
                                                          : HTTOPLEFT;
        ASSERT_EQ(SendMessageW(one, WM_NCHITTEST, 0, MAKELPARAM(pressed.x, pressed.y)), hit);
        const POINT to{pressed.x + c.by.x, pressed.y + c.by.y};
        g_log.clear();
        time += 1000;  // no double click
        platform::SimulateMouseButton(platform::MouseButton::Left, true, pressed, time);
        platform::SimulateMouseMove(POINT{(pressed.x + to.x) / 2, (pressed.y + to.y) / 2}, time + 10);
        platform::SimulateMouseMove(to, time + 20);
        if (c.escape) {
            platform::SimulateKey(VK_ESCAPE, true, {}, time + 30);
            platform::SimulateKey(VK_ESCAPE, false, {}, time + 40);
        }
        platform::SimulateMouseButton(platform::MouseButton::Left, false, to, time + 50);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        RECT now{};
        GetWindowRect(one, &now);
        const RECT expected = c.expected(start, pressed);
        EXPECT_EQ(now.left, expected.left);
        EXPECT_EQ(now.top, expected.top);
        EXPECT_EQ(now.right, expected.right);
        EXPECT_EQ(now.bottom, expected.bottom);
        EXPECT_EQ(g_log, (std::vector<std::wstring>{L"One drag", L"One dropped"}));
    }
}

}  // namespace platform_mdi_client_test
