// CWnd::CenterWindow puts a window in the middle of its owner and keeps it
// within the work area of the owner's monitor, so that a dialog opened from a
// small window at the screen's corner shows its caption and all of its
// controls; one larger than the work area keeps its top-left corner, its
// caption, there. A child stays within its parent's client area alike.
#include "platform/afxwin/afxwin.h"

#include <gtest/gtest.h>

namespace center_window_test {
namespace {

RECT WorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    return info.rcWork;
}

RECT RectOf(const CWnd& window) {
    RECT r{};
    window.GetWindowRect(&r);
    return r;
}

// A plain top-level window of the class library, at a rectangle on the screen.
bool Make(CWnd& window, DWORD style, const RECT& r, HWND owner) {
    return window.CreateEx(0, AfxRegisterWndClass(0), L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           owner, nullptr) != FALSE;
}

TEST(CenterWindow, CentresOnTheOwnerAndKeepsTheWindowOnTheWorkArea) {
    const RECT work = WorkArea();
    const LONG width = work.right - work.left, height = work.bottom - work.top;
    ASSERT_GT(width, 600);
    ASSERT_GT(height, 400);
    const POINT middle{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    enum class Expected { OnTheOwner, InTheWorkArea, AtTheTopLeft, AtTheBottomRight };
    struct Case {
        const char* what;
        RECT owner;
        bool ownerShows;
        SIZE dialog;
        Expected expected;
    };
    const Case cases[] = {
        {"owner in the middle", RECT{middle.x - 200, middle.y - 150, middle.x + 200, middle.y + 150}, true,
         SIZE{200, 100}, Expected::OnTheOwner},
        // The main window of a first start, at the screen's corner, and the
        // options sheet taller and wider than the room above and left of it.
        {"owner at the top-left corner", RECT{work.left, work.top, work.left + 200, work.top + 150}, true,
         SIZE{500, 400}, Expected::AtTheTopLeft},
        {"owner at the bottom-right corner", RECT{work.right - 200, work.bottom - 150, work.right, work.bottom}, true,
         SIZE{500, 400}, Expected::AtTheBottomRight},
        {"larger than the work area", RECT{work.right - 200, work.bottom - 150, work.right, work.bottom}, true,
         SIZE{width + 100, height + 100}, Expected::AtTheTopLeft},
        {"owner hidden: on the work area", RECT{work.left, work.top, work.left + 200, work.top + 150}, false,
         SIZE{300, 200}, Expected::InTheWorkArea},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWnd owner, dialog;
        ASSERT_TRUE(Make(owner, WS_POPUP | (c.ownerShows ? WS_VISIBLE : 0), c.owner, nullptr));
        ASSERT_TRUE(Make(dialog, WS_POPUP | WS_CAPTION, RECT{0, 0, c.dialog.cx, c.dialog.cy}, owner.m_hWnd));
        const RECT before = RectOf(dialog);
        const SIZE size{before.right - before.left, before.bottom - before.top};

        dialog.CenterWindow();

        const RECT after = RectOf(dialog);
        EXPECT_EQ(after.right - after.left, size.cx) << "the size stays";
        EXPECT_EQ(after.bottom - after.top, size.cy);
        const RECT& around = c.expected == Expected::OnTheOwner ? c.owner : work;
        switch (c.expected) {
        case Expected::OnTheOwner:
        case Expected::InTheWorkArea:
            EXPECT_EQ(after.left, (around.left + around.right - size.cx) / 2);
            EXPECT_EQ(after.top, (around.top + around.bottom - size.cy) / 2);
            break;
        case Expected::AtTheTopLeft:
            EXPECT_EQ(after.left, work.left);
            EXPECT_EQ(after.top, work.top);
            break;
        case Expected::AtTheBottomRight:
            EXPECT_EQ(after.right, work.right);
            EXPECT_EQ(after.bottom, work.bottom);
            break;
        }
        if (size.cx <= width && size.cy <= height) {
            EXPECT_GE(after.left, work.left) << "within the work area";
            EXPECT_GE(after.top, work.top);
            EXPECT_LE(after.right, work.right);
            EXPECT_LE(after.bottom, work.bottom);
        }
        dialog.DestroyWindow();
        owner.DestroyWindow();
    }
}

TEST(CenterWindow, AChildStaysWithinItsParentsClientArea) {
    CWnd parent, child;
    ASSERT_TRUE(Make(parent, WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 300}, nullptr));
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(50, 50, 150, 100), &parent, 1));
    child.CenterWindow();
    RECT r = RectOf(child);
    parent.ScreenToClient(&r);
    EXPECT_EQ(r.left, (300 - 100) / 2);
    EXPECT_EQ(r.top, (200 - 50) / 2);

    // Wider and taller than the parent: its top-left corner at the client's.
    child.SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    child.CenterWindow();
    r = RectOf(child);
    parent.ScreenToClient(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    parent.DestroyWindow();
}

}  // namespace
}  // namespace center_window_test
