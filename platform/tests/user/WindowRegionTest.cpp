// Window regions: a shaped window is hit, painted and shown only within its
// region, and owns the region it was given.
#include "RecordingWindows.h"

#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/user/windowregion.h"
#include "platform/user/simulate.h"

namespace platform_window_region_test {

using recording::Messages;

namespace {

class WindowRegion : public recording::Test {};

HBRUSH SystemBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1)); }

// The lower right triangle of a square: row r holds x = side - r to side.
HRGN Triangle(int side) {
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    for (int r = 0; r < side; ++r) {
        HRGN row = CreateRectRgn(side - r, r, side, r + 1);
        CombineRgn(shape, shape, row, RGN_OR);
        DeleteObject(row);
    }
    return shape;
}

recording::Handler FillOnPaint(HWND child) {
    return [=](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT client;
        GetClientRect(h, &client);
        FillRect(dc, &client, SystemBrush(h == child ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        EndPaint(h, &ps);
        return 0;
    };
}

}  // namespace

TEST_F(WindowRegion, ShapedChildIsHitPaintedAndShownOnlyWithinItsRegion) {
    HWND parent = recording::Popup(RECT{100, 100, 200, 200});
    HWND child = recording::Child(parent, 1, RECT{20, 20, 40, 40});
    recording::SetHandler(FillOnPaint(child));
    HRGN triangle = Triangle(20);
    ASSERT_EQ(SetWindowRgn(child, triangle, TRUE), 1);
    // The window owns the region now: it is gone as a handle of the caller's.
    EXPECT_EQ(GetObjectType(triangle), 0u);
    recording::Pump();

    struct Case {
        POINT child;  // child window coordinates
        bool inside;
    };
    const Case cases[] = {
        {{19, 19}, true},  // the corner
        {{19, 1}, true},   // row 1 holds only the last pixel
        {{1, 19}, true},   // the last row all but its first pixel
        {{0, 19}, false},
        {{10, 9}, false},  // just above the diagonal
        {{10, 10}, true},
        {{0, 0}, false},
        {{18, 0}, false},  // row 0 is empty
    };
    const COLORREF parentColour = GetSysColor(COLOR_WINDOW);
    const COLORREF childColour = GetSysColor(COLOR_HIGHLIGHT);
    for (const Case& c : cases) {
        POINT screen{120 + c.child.x, 120 + c.child.y};
        EXPECT_EQ(WindowFromPoint(screen), c.inside ? child : parent) << c.child.x << "," << c.child.y;
        EXPECT_EQ(platform::GetScreenPixel(screen), c.inside ? childColour : parentColour)
            << c.child.x << "," << c.child.y;
        // Painting outside the region leaves the child's own pixels untouched.
        EXPECT_EQ(platform::GetWindowPixel(child, c.child.x, c.child.y) == childColour, c.inside)
            << c.child.x << "," << c.child.y;
    }

    // A click outside the triangle reaches the parent, one inside the child.
    recording::Log().clear();
    platform::SimulateMouseButton(platform::MouseButton::Left, true, POINT{121, 121});
    platform::SimulateMouseButton(platform::MouseButton::Left, false, POINT{121, 121});
    platform::SimulateMouseButton(platform::MouseButton::Left, true, POINT{138, 138});
    platform::SimulateMouseButton(platform::MouseButton::Left, false, POINT{138, 138});
    recording::Pump();
    EXPECT_EQ(Messages(parent, {WM_LBUTTONDOWN}).size(), 1u);
    EXPECT_EQ(Messages(child, {WM_LBUTTONDOWN}).size(), 1u);

    // Without a region the whole window is hit and painted again.
    ASSERT_EQ(SetWindowRgn(child, nullptr, TRUE), 1);
    recording::Pump();
    EXPECT_EQ(WindowFromPoint(POINT{120, 120}), child);
    EXPECT_EQ(platform::GetScreenPixel(POINT{120, 120}), childColour);
}

TEST_F(WindowRegion, ShapedTopLevelWindowAndWindowContextFollowTheRegion) {
    HWND popup = recording::Popup(RECT{300, 300, 340, 340});
    recording::Pump();
    ASSERT_EQ(SetWindowRgn(popup, CreateRectRgn(10, 10, 30, 30), FALSE), 1);
    EXPECT_EQ(WindowFromPoint(POINT{305, 305}), nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{315, 315}), popup);

    HDC dc = GetWindowDC(popup);
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, SystemBrush(COLOR_INFOBK));
    ReleaseDC(popup, dc);
    EXPECT_EQ(platform::GetWindowPixel(popup, 15, 15, true), GetSysColor(COLOR_INFOBK));
    EXPECT_NE(platform::GetWindowPixel(popup, 5, 5, true), GetSysColor(COLOR_INFOBK));
}

TEST_F(WindowRegion, UnknownWindowOrRegionIsRefusedAndTheRegionKept) {
    HWND popup = recording::Popup(RECT{0, 0, 40, 40});
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    EXPECT_EQ(SetWindowRgn(reinterpret_cast<HWND>(0x7777), region, FALSE), 0);
    EXPECT_EQ(GetObjectType(region), static_cast<DWORD>(OBJ_REGION));  // still the caller's
    EXPECT_EQ(SetWindowRgn(popup, reinterpret_cast<HRGN>(GetStockObject(WHITE_BRUSH)), FALSE), 0);
    EXPECT_EQ(WindowFromPoint(POINT{30, 30}), popup);
    DeleteObject(region);
}

}  // namespace platform_window_region_test
