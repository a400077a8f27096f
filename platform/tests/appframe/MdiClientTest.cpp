// The "MDICLIENT" window on its own: document windows made through it,
// which one is active and whether it is maximised, what the windows hear of
// their activation, the Window menu's list and arranging, minimising, and
// their system menu.
#include "platform/user/mdi.h"
#include "platform/user/simulate.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform_mdi_client_test {

namespace {

constexpr UINT kFirstChild = 0xFF00;
constexpr int kChildColour = COLOR_HIGHLIGHT;  // what a document window's client shows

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
    if (message == WM_LBUTTONDOWN)
        g_log.push_back(TextOf(hwnd) + L" clicked");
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
            child.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(kChildColour + 1));
            RegisterClassW(&child);
            registered = true;
        }
        g_log.clear();
        // 600 x 400 at 96 dots per inch, larger on a display of more, as
        // the caption bars are.
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        if (const char* expected = std::getenv("ORVALEN_TEST_DPI"))
            ASSERT_EQ(dpi, std::atoi(expected));
        m_frame = CreateWindowExW(0, L"MdiTestFrame", L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  MulDiv(600, dpi, 96), MulDiv(400, dpi, 96), nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_frame, nullptr);
        m_windowMenu = CreatePopupMenu();
        AppendMenuW(m_windowMenu, MF_STRING, 57650, L"&Cascade");
        CLIENTCREATESTRUCT ccs{m_windowMenu, kFirstChild};
        g_client = CreateWindowExW(0, MDICLIENT_CLASS, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600,
                                   400, m_frame, nullptr, nullptr, &ccs);
        ASSERT_NE(g_client, nullptr);
        // It fills the frame's client area, as the frame's WM_SIZE has it.
        RECT inside{};
        GetClientRect(m_frame, &inside);
        MoveWindow(g_client, 0, 0, inside.right, inside.bottom, TRUE);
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

    static RECT ClientArea() {
        RECT r{};
        GetClientRect(g_client, &r);
        return r;
    }
    // The window's rectangle in the client's coordinates.
    static RECT InClient(HWND child) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, g_client, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // A screen point of the window's caption row where the frame has this hit.
    static std::optional<POINT> CaptionPoint(HWND child, LRESULT hit) {
        RECT r{};
        GetWindowRect(child, &r);
        const int y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
        for (int x = r.left; x < r.right; ++x)
            if (SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit)
                return POINT{x + 3, y};
        return std::nullopt;
    }
    // Handles what is waiting, keys typed as characters, as the program's loop does.
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // A person's click (twice: a double click) there, well apart from the last.
    void Click(POINT at, platform::MouseButton button = platform::MouseButton::Left, bool twice = false) {
        m_time += 1000;
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            platform::SimulateMouseButton(button, true, at, m_time + 20 * i);
            platform::SimulateMouseButton(button, false, at, m_time + 20 * i + 10);
        }
        Pump();
    }
    void AltMinus() {
        m_time += 100;
        platform::SimulateKey(VK_MENU, true, {}, m_time);
        platform::SimulateKey(VK_OEM_MINUS, true, L"-", m_time + 10);
        platform::SimulateKey(VK_OEM_MINUS, false, L"-", m_time + 20);
        platform::SimulateKey(VK_MENU, false, {}, m_time + 30);
    }
    void Keys(const std::vector<int>& keys) {
        for (int vk : keys) {
            m_time += 100;
            platform::SimulateKey(vk, true, {}, m_time);
            platform::SimulateKey(vk, false, {}, m_time + 10);
        }
    }
    static bool Same(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    HWND m_frame = nullptr;
    HMENU m_windowMenu = nullptr;
    DWORD m_time = 50000;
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
    const RECT cascaded = InClient(one);
    DWORD time = 10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowPos(one, nullptr, cascaded.left, cascaded.top, cascaded.right - cascaded.left,
                     cascaded.bottom - cascaded.top, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT start{};
        GetWindowRect(one, &start);
        const POINT pressed = c.grip == Grip::Caption       ? POINT{start.left + 60, start.top + caption}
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

// A window's minimise button leaves a caption bar at the bottom of the
// client: where the window was, the client (or the window behind) shows and
// takes the click, and the window in front becomes the active one. Arrange
// Icons lines the bars up in their order, and Cascade leaves them in view; a
// double click on the caption or the bar's restore button puts a window
// back where it was, in front.
TEST_F(MdiClient, AMinimisedWindowIsACaptionBarAlongTheBottomUntilItIsRestored) {
    HWND one = Create(L"One");
    HWND two = Create(L"Two");
    HWND three = Create(L"Three");
    ASSERT_TRUE(one && two && three);
    SendMessageW(g_client, WM_MDICASCADE, 0, 0);
    Pump();
    const RECT area = ClientArea();
    const int cx = GetSystemMetrics(SM_CXMINIMIZED);
    const int cy = GetSystemMetrics(SM_CYMINIMIZED);
    const RECT before = InClient(three);
    RECT shownThree{};
    GetClientRect(three, &shownThree);
    MapWindowPoints(three, nullptr, reinterpret_cast<POINT*>(&shownThree), 2);
    // Inside Three, clear of Two, which lies a cascade step up and left.
    const POINT onlyThree{shownThree.right - 5, shownThree.bottom - 5};
    ASSERT_EQ(WindowFromPoint(onlyThree), three);
    ASSERT_EQ(platform::GetScreenPixel(onlyThree), GetSysColor(kChildColour));

    const std::optional<POINT> minimise = CaptionPoint(three, HTMINBUTTON);
    ASSERT_TRUE(minimise);
    g_log.clear();
    Click(*minimise);
    EXPECT_TRUE(IsIconic(three));
    EXPECT_TRUE(Same(InClient(three), RECT{0, area.bottom - cy, cx, area.bottom}));
    EXPECT_EQ(Active(), two) << "the window in front takes over";
    RECT inner{};
    GetClientRect(three, &inner);
    EXPECT_TRUE(IsRectEmpty(&inner));
    EXPECT_NE(WindowFromPoint(onlyThree), three);
    EXPECT_FALSE(IsChild(three, WindowFromPoint(onlyThree)));
    EXPECT_NE(platform::GetScreenPixel(onlyThree), GetSysColor(kChildColour)) << "what it showed is gone";
    Click(onlyThree);
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"Three -Two", L"Two +Three"}))
        << "the click went to no document window";

    // The next one takes the next place; Arrange Icons lines them up in their order.
    SendMessageW(two, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(Same(InClient(two), RECT{cx, area.bottom - cy, 2 * cx, area.bottom}));
    SetWindowPos(three, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(g_client, WM_MDIICONARRANGE, 0, 0);
    EXPECT_TRUE(Same(InClient(two), RECT{0, area.bottom - cy, cx, area.bottom}));
    EXPECT_TRUE(Same(InClient(three), RECT{cx, area.bottom - cy, 2 * cx, area.bottom}));
    SendMessageW(g_client, WM_MDICASCADE, 0, 0);
    EXPECT_LE(InClient(one).bottom, area.bottom - cy) << "the bars stay in view";

    // A double click on the caption brings Three back where it was, in front;
    // the restore button on Two's bar brings Two back.
    const std::optional<POINT> caption = CaptionPoint(three, HTCAPTION);
    ASSERT_TRUE(caption);
    Click(*caption, platform::MouseButton::Left, true);
    EXPECT_FALSE(IsIconic(three));
    EXPECT_TRUE(Same(InClient(three), before));
    EXPECT_EQ(GetTopWindow(g_client), three);
    Pump();
    EXPECT_EQ(platform::GetScreenPixel(onlyThree), GetSysColor(kChildColour));
    const RECT twoBar = InClient(two);
    const std::optional<POINT> restore = CaptionPoint(two, HTMINBUTTON);
    ASSERT_TRUE(restore);
    Click(*restore);
    EXPECT_FALSE(IsIconic(two));
    EXPECT_FALSE(Same(InClient(two), twoBar));
}

// A maximised window minimised comes back maximised, by the Window menu too.
TEST_F(MdiClient, AWindowMinimisedFromMaximisedIsRestoredMaximised) {
    HWND one = Create(L"One");
    SendMessageW(g_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(one), 0);
    SendMessageW(one, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(one));
    EXPECT_FALSE(IsZoomed(one));
    SendMessageW(m_frame, WM_COMMAND, kFirstChild, 0);  // "&1 One"
    EXPECT_FALSE(IsIconic(one));
    EXPECT_TRUE(IsZoomed(one));
}

// However a window minimised from maximised is restored, it comes back to
// the very rectangle and client area it had maximised: its client covers
// the client's, no more, and shows to the client's right and bottom edges.
TEST_F(MdiClient, AWindowMinimisedFromMaximisedComesBackToTheMaximisedRectangleByEveryRoute) {
    HWND one = Create(L"One");
    HWND two = Create(L"Two");
    ASSERT_TRUE(one && two);
    const RECT area = ClientArea();
    struct Route {
        const char* name;
        std::function<void()> restore;
    };
    const Route routes[] = {
        {"the bar's restore button",
         [&] {
             const std::optional<POINT> restore = CaptionPoint(two, HTMINBUTTON);
             ASSERT_TRUE(restore);
             Click(*restore);
         }},
        {"a double click on the bar's caption",
         [&] {
             const std::optional<POINT> caption = CaptionPoint(two, HTCAPTION);
             ASSERT_TRUE(caption);
             Click(*caption, platform::MouseButton::Left, true);
         }},
        {"the Window menu", [&] { SendMessageW(m_frame, WM_COMMAND, kFirstChild + 1, 0); }},
        {"the bar's system menu",
         [&] {
             const std::optional<POINT> icon = CaptionPoint(two, HTSYSMENU);
             ASSERT_TRUE(icon);
             platform::SetPopupMenuAnswerer([](const platform::PopupMenuRequest&) { return UINT{SC_RESTORE}; });
             Click(*icon);
             platform::SetPopupMenuAnswerer({});
         }},
        {"the client's restore message", [&] { SendMessageW(g_client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(two), 0); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        SendMessageW(g_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(two), 0);
        Pump();
        ASSERT_TRUE(IsZoomed(two));
        const RECT maximised = InClient(two);
        RECT maximisedInner{};
        GetClientRect(two, &maximisedInner);
        ASSERT_EQ(maximisedInner.right, area.right);
        ASSERT_EQ(maximisedInner.bottom, area.bottom);

        SendMessageW(two, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        Pump();
        ASSERT_TRUE(IsIconic(two));
        route.restore();
        Pump();
        EXPECT_FALSE(IsIconic(two));
        EXPECT_TRUE(IsZoomed(two));
        const RECT now = InClient(two);
        EXPECT_EQ(now.left, maximised.left);
        EXPECT_EQ(now.top, maximised.top);
        EXPECT_EQ(now.right, maximised.right);
        EXPECT_EQ(now.bottom, maximised.bottom);
        RECT inner{};
        GetClientRect(two, &inner);
        EXPECT_EQ(inner.right, area.right);
        EXPECT_EQ(inner.bottom, area.bottom);
        POINT origin{0, 0};
        MapWindowPoints(two, g_client, &origin, 1);
        EXPECT_EQ(origin.x, 0);
        EXPECT_EQ(origin.y, 0);
        // What it shows reaches the client's bottom right corner.
        POINT corner{area.right - 1, area.bottom - 1};
        MapWindowPoints(g_client, nullptr, &corner, 1);
        EXPECT_EQ(WindowFromPoint(corner), two);
        EXPECT_EQ(platform::GetScreenPixel(corner), GetSysColor(kChildColour));
        SendMessageW(g_client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(two), 0);
    }
}

// The system menu of a document window opens by Alt+minus and by a click on
// its icon (both below the icon) and by a right click on its caption (at
// the pointer), with the commands that fit a window that is neither
// minimised nor maximised.
TEST_F(MdiClient, TheSystemMenuOpensByAltMinusByItsIconAndByARightClickOnItsCaption) {
    HWND one = Create(L"One");
    ASSERT_NE(one, nullptr);
    SendMessageW(g_client, WM_MDICASCADE, 0, 0);
    Pump();
    RECT r{};
    GetWindowRect(one, &r);
    const int border = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
    const POINT belowIcon{r.left + border, r.top + border + GetSystemMetrics(SM_CYCAPTION)};
    const std::optional<POINT> icon = CaptionPoint(one, HTSYSMENU);
    const std::optional<POINT> caption = CaptionPoint(one, HTCAPTION);
    ASSERT_TRUE(icon && caption);
    const POINT onCaption{caption->x + 40, caption->y};
    struct Way {
        const char* name;
        std::function<void()> open;
        POINT at;
    };
    const Way ways[] = {
        {"Alt+minus",
         [&] {
             AltMinus();
             Pump();
         },
         belowIcon},
        {"a click on its icon", [&] { Click(*icon); }, belowIcon},
        {"a right click on its caption", [&] { Click(onCaption, platform::MouseButton::Right); }, onCaption},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::vector<std::wstring> items;
        std::optional<platform::PopupMenuRequest> shown;
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) -> UINT {
            shown = request;
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
                wchar_t text[64] = {};
                GetMenuStringW(request.menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                const UINT state = GetMenuState(request.menu, static_cast<UINT>(i), MF_BYPOSITION);
                items.push_back(std::wstring(text) + ((state & MF_GRAYED) ? L" -" : L""));
            }
            return 0;
        });
        way.open();
        platform::SetPopupMenuAnswerer({});
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->systemMenu);
        EXPECT_EQ(shown->owner, one);
        EXPECT_EQ(shown->at.x, way.at.x);
        EXPECT_EQ(shown->at.y, way.at.y);
        EXPECT_EQ(items, (std::vector<std::wstring>{L"&Restore -", L"&Move", L"&Size", L"Mi&nimize", L"Ma&ximize",
                                                    L"", L"&Close\tCtrl+F4", L"", L"Nex&t\tCtrl+F6"}));
    }
}

// Move and Size from the system menu: the arrow keys move the window, or
// the side the first arrow picks (an arrow across it makes a corner), a
// step at a time, within its smallest size and the client; Return leaves
// it there, Escape puts it back.
TEST_F(MdiClient, MoveAndSizeFromTheSystemMenuGoByTheArrowKeys) {
    HWND one = Create(L"One");
    ASSERT_NE(one, nullptr);
    const RECT placed{60, 50, 360, 250};
    constexpr int kStep = 8;  // pixels a press moves
    const int minWidth = GetSystemMetrics(SM_CXMINTRACK);
    const int captionMiddle = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER) +
                              GetSystemMetrics(SM_CYCAPTION) / 2;
    std::vector<int> leftSide(40, VK_RIGHT);
    leftSide.front() = VK_LEFT;  // picks the side
    struct Case {
        const char* name;
        UINT command;
        std::vector<int> keys;  // Return follows unless they end it
        RECT expected;          // in the client
    };
    const Case cases[] = {
        {"moved right and down", SC_MOVE, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN},
         RECT{placed.left + 3 * kStep, placed.top + 2 * kStep, placed.right + 3 * kStep, placed.bottom + 2 * kStep}},
        {"put back by Escape", SC_MOVE, {VK_LEFT, VK_UP, VK_ESCAPE}, placed},
        {"sized by the right side, then the bottom right corner", SC_SIZE,
         {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_LEFT},
         RECT{placed.left, placed.top, placed.right + kStep, placed.bottom + kStep}},
        {"sized by the left side no smaller than it may be", SC_SIZE, leftSide,
         RECT{placed.right - minWidth, placed.top, placed.right, placed.bottom}},
        {"moved up no further than its caption stays in the client", SC_MOVE, std::vector<int>(20, VK_UP),
         RECT{placed.left, -captionMiddle, placed.right, -captionMiddle + (placed.bottom - placed.top)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowPos(one, nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest&) { return c.command; });
        AltMinus();
        Keys(c.keys);
        if (c.keys.back() != VK_ESCAPE)
            Keys({VK_RETURN});
        g_log.clear();
        Pump();
        platform::SetPopupMenuAnswerer({});
        const RECT now = InClient(one);
        EXPECT_EQ(now.left, c.expected.left);
        EXPECT_EQ(now.top, c.expected.top);
        EXPECT_EQ(now.right, c.expected.right);
        EXPECT_EQ(now.bottom, c.expected.bottom);
        EXPECT_EQ(g_log, (std::vector<std::wstring>{L"One drag", L"One dropped"}));
    }
}

}  // namespace platform_mdi_client_test
