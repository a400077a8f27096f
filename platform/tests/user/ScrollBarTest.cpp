// The standard scroll bars: their place in the frame, their state, and the
// WM_VSCROLL/WM_HSCROLL requests that presses on them make.
#include "RecordingWindows.h"

#include "platform/user/simulate.h"

namespace platform_scroll_bar_test {

using platform::MouseButton;

namespace {

class ScrollBars : public recording::Test {
protected:
    // A 200 x 200 top-level window at (100, 100) with a vertical scroll bar
    // along its right edge (x 283..299 on the screen).
    HWND MakeScrolled(DWORD extraStyle = 0) {
        HWND hwnd = recording::Popup(RECT{100, 100, 300, 300}, WS_POPUP | WS_VISIBLE | WS_VSCROLL | extraStyle);
        recording::Pump();
        return hwnd;
    }

    static int ClientWidth(HWND hwnd) {
        RECT r;
        GetClientRect(hwnd, &r);
        return r.right;
    }

    // The requests (code, position) a press and release made.
    static std::vector<std::pair<WORD, WORD>> Requests(HWND hwnd) {
        std::vector<std::pair<WORD, WORD>> out;
        for (const auto& r : recording::Records(hwnd, {WM_VSCROLL}))
            out.emplace_back(LOWORD(r.wParam), HIWORD(r.wParam));
        return out;
    }

    static void Press(POINT at, POINT releaseAt, DWORD time) {
        platform::SimulateMouseButton(MouseButton::Left, true, at, time);
        if (at.x != releaseAt.x || at.y != releaseAt.y)
            platform::SimulateMouseMove(releaseAt, time + 1);
        platform::SimulateMouseButton(MouseButton::Left, false, releaseAt, time + 2);
        recording::Pump();
    }
};

}  // namespace

TEST_F(ScrollBars, VerticalBarTakesItsWidthFromTheClientArea) {
    HWND hwnd = MakeScrolled();
    EXPECT_EQ(ClientWidth(hwnd), 200 - GetSystemMetrics(SM_CXVSCROLL));
    int position = 0;
    int maxPosition = 0;
    GetScrollRange(hwnd, SB_VERT, &position, &maxPosition);
    EXPECT_EQ(maxPosition, 100);  // the default range

    // A page that covers the range hides the bar and gives the client area back.
    recording::Log().clear();
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, 99, 100, 0, 0};
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    EXPECT_EQ(ClientWidth(hwnd), 200);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL);
    auto sizes = recording::Records(hwnd, {WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 200);

    // More to scroll shows it again; with SIF_DISABLENOSCROLL it stays, disabled.
    info.nMax = 199;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    EXPECT_EQ(ClientWidth(hwnd), 183);
    info.nMax = 99;
    info.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    EXPECT_EQ(ClientWidth(hwnd), 183);
}

TEST_F(ScrollBars, PageAndPositionAreClampedToTheRange) {
    HWND hwnd = MakeScrolled();
    struct Case {
        int min, max;
        UINT page;
        int pos;
        UINT expectedPage;
        int expectedPos;
    };
    const Case cases[] = {
        {0, 99, 10, 95, 10, 90},   // the last page ends at the maximum
        {0, 99, 10, -5, 10, 0},
        {10, 20, 50, 15, 11, 10},  // the page is at most the range
        {0, 99, 0, 99, 0, 99},     // without a page the position reaches the maximum
    };
    for (const Case& c : cases) {
        SCROLLINFO info{sizeof(info), SIF_ALL, c.min, c.max, c.page, c.pos, 0};
        EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &info, FALSE), c.expectedPos) << c.pos;
        SCROLLINFO back{sizeof(back), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &back));
        EXPECT_EQ(back.nPage, c.expectedPage);
        EXPECT_EQ(back.nPos, c.expectedPos);
        EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), c.expectedPos);
    }
}

TEST_F(ScrollBars, PressesOnTheBarSendTheirRequestsThenEndScroll) {
    HWND hwnd = MakeScrolled();
    // Range 0..99, page 20: the track of 200 - 2 * 17 = 166 pixels holds a thumb of
    // 166 * 20 / 100 = 33 pixels, at the top for position 0 (y 117..149 on the screen).
    struct Case {
        POINT at;
        POINT releaseAt;
        std::vector<std::pair<WORD, WORD>> expected;
    };
    const Case cases[] = {
        {{290, 290}, {290, 290}, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {{290, 105}, {290, 105}, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {{290, 200}, {290, 200}, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        // The thumb dragged 67 pixels down: 67 * 80 / 133 = 40.3, to position 40.
        {{290, 130}, {290, 197}, {{SB_THUMBTRACK, 40}, {SB_THUMBPOSITION, 40}, {SB_ENDSCROLL, 0}}},
    };
    DWORD time = 1000;
    for (const Case& c : cases) {
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 20, 0, 0};
        SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
        recording::Log().clear();
        Press(c.at, c.releaseAt, time);
        time += 10000;
        EXPECT_EQ(Requests(hwnd), c.expected) << c.at.y << " to " << c.releaseAt.y;
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(ScrollBars, TrackPositionIsReportedWhileTheThumbIsDragged) {
    HWND hwnd = MakeScrolled();
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 20, 0, 0};
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    int trackDuringDrag = -1;
    recording::SetHandler([&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_VSCROLL && LOWORD(w) == SB_THUMBTRACK) {
            SCROLLINFO now{sizeof(now), SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
            GetScrollInfo(h, SB_VERT, &now);
            trackDuringDrag = now.nTrackPos;
            EXPECT_EQ(now.nPos, 0);  // the position changes only when the window sets it
        }
        return std::nullopt;
    });
    Press(POINT{290, 130}, POINT{290, 197}, 1000);
    EXPECT_EQ(trackDuringDrag, 40);
}

}  // namespace platform_scroll_bar_test
