// A top-level window's menu bar: its place in the frame and its drawing.
#include "MenuWindow.h"

namespace {

using menus_test::MenuWindowTest;

class MenuBars : public MenuWindowTest {};

HMENU TwoItemBar() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 1, L"&Open");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_STRING, 2, L"&Help");
    return bar;
}

TEST_F(MenuBars, SettingAMenuMakesRoomForTheBarBelowTheCaption) {
    RECT before{};
    GetClientRect(window_, &before);
    HMENU bar = TwoItemBar();
    ASSERT_TRUE(SetMenu(window_, bar));
    EXPECT_EQ(GetMenu(window_), bar);
    RECT after{};
    GetClientRect(window_, &after);
    EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));

    // The bar answers HTMENU between the caption and the client area.
    POINT client{10, 0};
    ClientToScreen(window_, &client);
    POINT onBar{client.x, client.y - GetSystemMetrics(SM_CYMENU) / 2};
    EXPECT_EQ(SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y)), HTMENU);

    // Removing the menu gives the room back, and the menu lives on.
    ASSERT_TRUE(SetMenu(window_, nullptr));
    GetClientRect(window_, &after);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(IsMenu(bar));
    DestroyMenu(bar);
}

TEST_F(MenuBars, AChildWindowHasNoMenuBar) {
    HWND child = CreateWindowExW(0, L"MenuTestWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, window_,
                                 reinterpret_cast<HMENU>(7), nullptr, nullptr);
    HMENU bar = TwoItemBar();
    EXPECT_FALSE(SetMenu(child, bar));
    EXPECT_EQ(GetLastError(), ERROR_CHILD_WINDOW_MENU);
    EXPECT_EQ(GetMenu(child), nullptr);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    DestroyMenu(bar);
}

TEST_F(MenuBars, TheBarIsDrawnInTheMenuColourWithItsTexts) {
    ASSERT_TRUE(SetMenu(window_, TwoItemBar()));
    DrawMenuBar(window_);
    UpdateWindow(window_);
    Pump();
    RECT window{}, client{};
    GetWindowRect(window_, &window);
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    int barTop = origin.y - window.top - GetSystemMetrics(SM_CYMENU);
    int barBottom = origin.y - window.top;
    COLORREF menuBar = GetSysColor(COLOR_MENUBAR);
    int x0 = origin.x - window.left;
    // Far right of the bar: nothing but the bar's colour.
    GetClientRect(window_, &client);
    EXPECT_EQ(platform::GetWindowPixel(window_, x0 + client.right - 3, barTop + 2, true), menuBar);
    // Over the first item's text some pixels are in the text colour.
    int inked = 0;
    for (int y = barTop; y < barBottom; ++y)
        for (int x = x0; x < x0 + 40; ++x)
            if (platform::GetWindowPixel(window_, x, y, true) != menuBar)
                ++inked;
    EXPECT_GT(inked, 5);
}

}  // namespace
