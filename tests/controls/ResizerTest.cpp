// CResizer's anchor rules on the children of a plain window, and the size
// grip in a window's corner.
#include <gtest/gtest.h>

#include "controls/CResizer.h"
#include "controls/CSizeGrip.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

#include <vector>

namespace resizer_test {

namespace {

// The places in the child table are measured against this client size, and the expected movement
// is the new size less these constants.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Dispatches the queue without translating keys.
void Pump() { test::PumpMessages(test::KeyMessages::DispatchOnly); }

// GetWindowRect answers in screen coordinates. Mapping both corners from the null window gives the
// parent's client coordinates, the ones the children were created with.
RECT PlaceIn(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A top-level window with a client area of kWidth x kHeight.
HWND MakeParent(DWORD style = WS_POPUP | WS_VISIBLE) {
    // A class name can be registered once in a process, so the static keeps the first result for
    // later calls.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = L"ResizerTestWindow";
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered)
        return nullptr;
    // The frame is added around the client area. With the overlapped style left and top become
    // negative, so the outer size must be taken as right - left and bottom - top.
    RECT r{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return CreateWindowExW(0, L"ResizerTestWindow", L"", style, 50, 50, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                           nullptr, nullptr);
}

// What a rule does to one axis of a rectangle after the window grew by delta.
void Apply(LONG& nearEdge, LONG& farEdge, int rule, int delta) {
    // Rule 1 matches neither branch and leaves both edges where they are.
    if (rule == 2)
        farEdge += delta;
    if (rule == 3) {
        nearEdge += delta;
        farEdge += delta;
    }
}

class Resizer : public ::testing::Test {
protected:
    // Destroying the parent takes its child windows with it, and pumping then empties the queue
    // for the next test. The handle is still null if no window was made.
    void TearDown() override {
        if (m_parent)
            DestroyWindow(m_parent);
        Pump();
    }
    HWND m_parent = nullptr;
};

}  // namespace

TEST_F(Resizer, ChildrenFollowTheirAnchorRulesThroughSizesAndBack) {
    m_parent = MakeParent();
    ASSERT_NE(m_parent, nullptr);
    struct Child {
        const char* what;
        const wchar_t* cls;
        DWORD style;
        RECT place;
        BYTE explicitAnchor;
        int horizontal;  // the rule expected: 1 keep, 2 stretch, 3 move
        int vertical;
    };
    // An explicitAnchor of 0 leaves the choice to the resizer, which goes by control kind and
    // place: a left edge at 80 of 400 keeps, one at 120 moves. Otherwise the low four bits are the
    // horizontal rule and the high four the vertical one: 0x21 is keep and stretch, while 0x45
    // holds 5 and 4, which both count as keep.
    const std::vector<Child> children = {
        {"button at 20 %", L"Button", BS_PUSHBUTTON, {80, 250, 140, 270}, 0, 1, 3},
        {"button at 30 %", L"Button", BS_PUSHBUTTON, {120, 250, 180, 270}, 0, 3, 3},
        {"button in the top quarter", L"Button", BS_CHECKBOX, {300, 20, 380, 40}, 0, 3, 1},
        {"wide static", L"Static", SS_LEFT, {5, 5, 390, 20}, 0, 2, 1},
        {"short static", L"Static", SS_LEFT, {5, 100, 105, 115}, 0, 1, 3},
        {"edit in the top quarter", L"Edit", ES_LEFT, {10, 40, 210, 60}, 0, 2, 1},
        {"list box", L"ListBox", LBS_NOINTEGRALHEIGHT, {10, 130, 210, 230}, 0, 2, 2},
        {"group box", L"Button", BS_GROUPBOX, {250, 100, 350, 200}, 0, 2, 1},
        {"list box kept wide", L"ListBox", LBS_NOINTEGRALHEIGHT, {360, 100, 390, 200}, 0x21, 1, 2},
        {"explicit keep above 3", L"ListBox", LBS_NOINTEGRALHEIGHT, {220, 100, 240, 120}, 0x45, 1, 1},
    };
    CResizer resizer;
    std::vector<HWND> handles;
    for (const Child& c : children) {
        handles.push_back(CreateWindowExW(0, c.cls, L"x", WS_CHILD | WS_VISIBLE | c.style, c.place.left, c.place.top,
                                          c.place.right - c.place.left, c.place.bottom - c.place.top, m_parent,
                                          nullptr, nullptr, nullptr));
        ASSERT_NE(handles.back(), nullptr) << c.what;
        if (c.explicitAnchor)
            resizer.SetAnchor(handles.back(), c.explicitAnchor);
    }
    EXPECT_FALSE(resizer.IsInitialized());
    resizer.Init(m_parent);
    EXPECT_TRUE(resizer.IsInitialized());

    // Two growing sizes, a smaller one and the starting size. Expected places are worked out from
    // the original ones, so an error that builds up from step to step shows.
    const SIZE sizes[] = {{500, 350}, {640, 480}, {450, 320}, {kWidth, kHeight}};
    for (SIZE size : sizes) {
        ASSERT_TRUE(resizer.Resize(m_parent, size.cx, size.cy));
        for (std::size_t i = 0; i < children.size(); ++i) {
            const Child& c = children[i];
            RECT expected = c.place;
            // At 500 x 350 the deltas are 100 and 50, so the plain list box {10, 130, 210, 230}
            // must become {10, 130, 310, 280}.
            Apply(expected.left, expected.right, c.horizontal, size.cx - kWidth);
            Apply(expected.top, expected.bottom, c.vertical, size.cy - kHeight);
            RECT actual = PlaceIn(m_parent, handles[i]);
            EXPECT_TRUE(EqualRect(&actual, &expected))
                << c.what << " at " << size.cx << "x" << size.cy << ": " << actual.left << "," << actual.top << ","
                << actual.right << "," << actual.bottom;
        }
    }

    // Without its explicit anchor the list box stretches both ways again.
    resizer.SetAnchor(handles[8], 0);
    // The loop ended at the starting size, so the deltas count from the table's place {360, 100,
    // 390, 200}: right becomes 390 + 30 and bottom 200 + 40.
    ASSERT_TRUE(resizer.Resize(m_parent, kWidth + 30, kHeight + 40));
    RECT list = PlaceIn(m_parent, handles[8]);
    EXPECT_EQ(list.left, 360);
    EXPECT_EQ(list.right, 420);
    EXPECT_EQ(list.bottom, 240);
}

TEST_F(Resizer, SizeGripSitsInTheCornerAsATriangleAndHidesWhileMaximised) {
    m_parent = MakeParent(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CWnd* parent = CWnd::FromHandle(m_parent);
    CSizeGrip grip;
    ASSERT_TRUE(grip.Create(parent));
    Pump();
    const int side = GetSystemMetrics(SM_CXVSCROLL);
    RECT place = PlaceIn(m_parent, grip.GetSafeHwnd());
    EXPECT_EQ(place.left, kWidth - side);
    EXPECT_EQ(place.top, kHeight - side);
    EXPECT_EQ(place.right, kWidth);
    EXPECT_EQ(place.bottom, kHeight);
    EXPECT_EQ(GetDlgCtrlID(grip.GetSafeHwnd()), 0);

    // Only the lower right triangle belongs to the grip.
    POINT origin{place.left, place.top};
    ClientToScreen(m_parent, &origin);
    struct Spot {
        int x, y;
        bool grip;
    };
    // A spot belongs to the grip when x + y is at least side: (side - 1, 1) just reaches it, (side
    // - 1, 0) falls one short.
    for (Spot s : {Spot{side - 1, side - 1, true}, Spot{side - 1, 0, false}, Spot{side - 1, 1, true},
                   Spot{0, side - 1, false}, Spot{1, side - 1, true}, Spot{2, 2, false}}) {
        HWND hit = WindowFromPoint(POINT{origin.x + s.x, origin.y + s.y});
        EXPECT_EQ(hit == grip.GetSafeHwnd(), s.grip) << s.x << "," << s.y;
    }

    // Over the grip the cursor is the diagonal sizing one.
    SetCursor(nullptr);
    // The cursor was cleared first, so a shape left from earlier cannot satisfy the check.
    SendMessageW(grip.GetSafeHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(grip.GetSafeHwnd()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENWSE));

    // The parent runs DefWindowProcW, so the test calls UpdatePosition itself after changing the
    // window's state or size.
    ShowWindow(m_parent, SW_MAXIMIZE);
    grip.UpdatePosition();
    EXPECT_FALSE(grip.IsWindowVisible());
    ShowWindow(m_parent, SW_RESTORE);
    // These are outer sizes, so the corner is compared with the client rectangle read back, not
    // with constants.
    MoveWindow(m_parent, 50, 50, 300, 200, TRUE);
    grip.UpdatePosition();
    EXPECT_TRUE(grip.IsWindowVisible());
    RECT client{};
    GetClientRect(m_parent, &client);
    place = PlaceIn(m_parent, grip.GetSafeHwnd());
    EXPECT_EQ(place.right, client.right);
    EXPECT_EQ(place.bottom, client.bottom);
    EXPECT_EQ(place.right - place.left, side);
    grip.DestroyWindow();
}

}  // namespace resizer_test
