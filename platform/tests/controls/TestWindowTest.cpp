// A window with one control of each kind, driven by simulated mouse and keys
// as a person would, checked by the notifications its parent hears and by
// the pixels the controls drew against the desktop style's own drawing.
#include "ControlTest.h"

#include "platform/controls/internal/tooltiptimers.h"

#include <cstdio>
#include <cstdlib>

namespace platform_test_window_test {

using namespace controls_test;

namespace {

// The ids start at 1 and serve both to fetch a control through Item and to name the sender in the
// expected notices.
enum Id { kPush = 1, kCheck, kRadioA, kRadioB, kGroup, kEdit, kMemo, kLabel, kIcon, kLine, kList, kCombo, kBar, kProgress };

class TestWindow : public ControlTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the controls below are made as children of
        // parent_.
        ControlTest::SetUp();
        MakeQuietly(WC_BUTTONW, L"&Push", BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{10, 10, 100, 36}, kPush);
        MakeQuietly(WC_BUTTONW, L"&Check", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 44, 120, 64}, kCheck);
        MakeQuietly(WC_BUTTONW, L"Group", BS_GROUPBOX, RECT{130, 4, 260, 76}, kGroup);
        // WS_GROUP on the first radio button opens the group that the second one joins, so
        // checking one clears the other.
        MakeQuietly(WC_BUTTONW, L"&One", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, RECT{140, 22, 250, 42}, kRadioA);
        MakeQuietly(WC_BUTTONW, L"&Two", BS_AUTORADIOBUTTON, RECT{140, 46, 250, 66}, kRadioB);
        MakeQuietly(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, RECT{10, 84, 180, 106}, kEdit, WS_EX_CLIENTEDGE);
        MakeQuietly(WC_EDITW, L"A multi-line\r\nedit control", ES_MULTILINE | ES_READONLY | WS_VSCROLL, RECT{190, 84, 390, 140},
             kMemo, WS_EX_CLIENTEDGE);
        MakeQuietly(WC_STATICW, L"Label:", SS_LEFT, RECT{10, 114, 120, 130}, kLabel);
        // One pixel is enough here, as an SS_ICON control takes the size of the icon set on it.
        MakeQuietly(WC_STATICW, L"", SS_ICON, RECT{350, 10, 351, 11}, kIcon);
        SendMessageW(GetDlgItem(parent_, kIcon), STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_QUESTION)), 0);
        MakeQuietly(WC_STATICW, L"", SS_ETCHEDHORZ, RECT{10, 146, 390, 148}, kLine);
        HWND list = MakeQuietly(WC_LISTBOXW, L"", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, RECT{10, 156, 180, 240}, kList,
                         WS_EX_CLIENTEDGE);
        for (const wchar_t* s : {L"Alpha", L"Beta", L"Gamma", L"Delta", L"Epsilon", L"Zeta", L"Eta"})
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        HWND combo = MakeQuietly(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP, RECT{190, 156, 390, 300}, kCombo);
        for (const wchar_t* s : {L"Circle", L"Square", L"Triangle"})
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // With the first entry chosen beforehand, a single Down in the open list leads to index 1.
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        HWND bar = MakeQuietly(WC_SCROLLBARW, L"", SBS_HORZ, RECT{190, 190, 390, 207}, kBar);
        // The range is 0 to 99 with a page of 20, so the thumb can reach 99 - 20 + 1 = 80 at most,
        // and position 30 lies well inside.
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 30, 0};
        SetScrollInfo(bar, SB_CTL, &si, TRUE);
        HWND progress = MakeQuietly(PROGRESS_CLASSW, L"", 0, RECT{190, 216, 390, 236}, kProgress);
        // A progress bar runs from 0 to 100 unless told otherwise, so 60 fills three fifths of it.
        SendMessageW(progress, PBM_SETPOS, 60, 0);
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                               0, 0, parent_, nullptr, nullptr, nullptr);
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        // With this flag uId holds a window handle in place of a number, and the tool covers that
        // whole window without needing a rectangle.
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = parent_;
        ti.uId = reinterpret_cast<UINT_PTR>(Item(kPush));
        ti.lpszText = const_cast<LPWSTR>(L"Pushes & tells");
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        // Notices caused by creating and filling the controls are dropped, so a test's list begins
        // with its own first action.
        Pump();
        Forget();
    }
    HWND Item(int id) { return GetDlgItem(parent_, id); }
    HWND tip_ = nullptr;
};

// Each click also moves the focus, so the keys that follow reach the control clicked last. The
// order of the steps is therefore part of the test.
TEST_F(TestWindow, SimulatedUseSendsTheNotificationsInOrder) {
    Click(Item(kPush), POINT{20, 10});
    Click(Item(kCheck), POINT{5, 10}, 2000);
    Click(Item(kRadioB), POINT{5, 10}, 4000);
    Click(Item(kEdit), POINT{10, 10}, 6000);
    Type(L"abc");
    Click(Item(kList), POINT{10, 5}, 8000);
    Key(VK_DOWN);
    Click(Item(kCombo), POINT{10, 5}, 10000);
    // In the open list Down only moves the highlight; Enter then accepts it and closes the list.
    Key(VK_DOWN);
    Key(VK_RETURN);
    // Three typed letters give three pairs of EN_UPDATE and EN_CHANGE. The list reports two
    // changes, one for the click on row 0 and one for Down to row 1. The control losing the focus
    // speaks before the one gaining it, and the buttons report only clicks, as they lack
    // BS_NOTIFY.
    const std::vector<Notice> expected{
        {kPush, BN_CLICKED},
        {kCheck, BN_CLICKED},
        {kRadioB, BN_CLICKED},
        {kEdit, EN_SETFOCUS},
        {kEdit, EN_UPDATE}, {kEdit, EN_CHANGE}, {kEdit, EN_UPDATE}, {kEdit, EN_CHANGE},
        {kEdit, EN_UPDATE}, {kEdit, EN_CHANGE},
        {kEdit, EN_KILLFOCUS},
        {kList, LBN_SETFOCUS}, {kList, LBN_SELCHANGE}, {kList, LBN_SELCHANGE},
        {kList, LBN_KILLFOCUS},
        {kCombo, CBN_SETFOCUS}, {kCombo, CBN_DROPDOWN},
        {kCombo, CBN_SELENDOK}, {kCombo, CBN_CLOSEUP}, {kCombo, CBN_SELCHANGE},
    };
    EXPECT_EQ(notices_, expected);
    EXPECT_EQ(SendMessageW(Item(kCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(Item(kRadioB), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(Item(kList), LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(Item(kCombo), CB_GETCURSEL, 0, 0), 1);
    wchar_t text[8] = {};
    GetWindowTextW(Item(kEdit), text, 8);
    EXPECT_EQ(std::wstring(text), L"abc");

    // The tool tip of the push button, relayed.
    MSG move{Item(kPush), WM_MOUSEMOVE, 0, MAKELPARAM(20, 10), 0, {}};
    SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    // The relayed move only starts the delay; sending the timer message by hand ends it at once,
    // so the test does not have to wait.
    SendMessageW(tip_, WM_TIMER, platform::controls::kInitialTimer, 0);
    EXPECT_TRUE(IsWindowVisible(tip_));
    Pump();
    SaveScreenshot(parent_);
}

// The part as the desktop's style draws it, in a memory bitmap of its own.
std::vector<COLORREF> StylePart(LPCWSTR themeClass, int part, int state, int width, int height, COLORREF background) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory context holds a single monochrome pixel, so a 32-bit bitmap has to be selected
    // before colours can be drawn and read back.
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT r{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(background);
    // A theme part may leave some of its pixels clear. Filling with the control's background first
    // makes those pixels match as well.
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    HTHEME theme = OpenThemeData(nullptr, themeClass);
    DrawThemeBackground(theme, dc, part, state, &r, nullptr);
    CloseThemeData(theme);
    // Pixels are gathered row by row from the top left, the same order the check box test uses, so
    // two vectors compare place by place.
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

TEST_F(TestWindow, GroupBoxLetsTheControlsItFramesShow) {
    // The group box was made before its radio buttons, yet they show on the screen.
    RECT radio{};
    GetWindowRect(Item(kRadioA), &radio);
    // Counts along a line of 40 pixels, 10 below the button's top and starting 20 in, to look at
    // the label and not the round indicator. Had the group box painted over the button, the line
    // would be plain face colour and the count 0.
    int differing = 0;
    for (int x = radio.left + 20; x < radio.left + 60; ++x)
        differing += platform::GetScreenPixel(POINT{x, radio.top + 10}) != GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(differing, 3);
}

TEST_F(TestWindow, CheckBoxesDrawTheDesktopStylesIndicator) {
    HWND check = Item(kCheck);
    HTHEME theme = OpenThemeData(check, L"Button");
    SIZE box{};
    GetThemePartSize(theme, nullptr, BP_CHECKBOX, CBS_UNCHECKEDNORMAL, nullptr, TS_DRAW, &box);
    CloseThemeData(theme);
    RECT client{};
    GetClientRect(check, &client);
    // The indicator sits at the left edge, centred in height: in a client area 20 high, a box of
    // 13 starts at (20 - 13) / 2 = 3.
    const int top = (client.bottom - box.cy) / 2;
    // Each call reads the control afresh, so the same function serves before and after the check
    // mark is set.
    auto drawn = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < box.cy; ++y)
            for (int x = 0; x < box.cx; ++x)
                pixels.push_back(Pixel(check, x, top + y));
        return pixels;
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(drawn(), StylePart(L"Button", BP_CHECKBOX, CBS_UNCHECKEDNORMAL, box.cx, box.cy, face));
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(drawn(), StylePart(L"Button", BP_CHECKBOX, CBS_CHECKEDNORMAL, box.cx, box.cy, face));
}

}  // namespace

}  // namespace platform_test_window_test
