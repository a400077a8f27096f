// Painting: WM_PAINT and its update region, erasing, device contexts of
// windows, the frame, and the pixels the surfaces keep.
#include "RecordingWindows.h"

#include "platform/user/simulate.h"
#include "platform/win32/thread.h"

#include <functional>
#include <thread>
#include <vector>

namespace platform_paint_test {

using recording::Messages;

namespace {

// Checks painting by comparing pixels, update rectangles and the log of received messages.
// Handlers paint windows in known system colours, and recording::Pump or UpdateWindow delivers the
// pending WM_PAINT. The tests then read pixels back from a window's surface or from the composed
// screen. Repainting in a second colour shows which part was really redrawn, so the first colour
// has to be pumped out before the window is changed. System colours are read through GetSysColor,
// so no colour value is fixed here.
class Painting : public recording::Test {};

// Win32 accepts a system colour index plus one in place of a brush handle, both as a class
// background and in FillRect. The added one keeps index 0 from looking like a null brush.
HBRUSH SystemBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1)); }

// A procedure that paints the whole client area with one system colour.
recording::Handler FillOnPaint(int colour, RECT* painted = nullptr) {
    // Captures by value because the handler outlives this call. The painted pointer is copied too,
    // so its target must live for as long as the handler may run.
    return [=](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        // Limits drawing to the update region and validates the window. The fill below covers the
        // whole client area on purpose, so that this clipping shows in the pixels.
        HDC dc = BeginPaint(h, &ps);
        if (painted)
            *painted = ps.rcPaint;
        RECT client;
        GetClientRect(h, &client);
        FillRect(dc, &client, SystemBrush(colour));
        EndPaint(h, &ps);
        return 0;
    };
}

}  // namespace

TEST_F(Painting, WmPaintDrawingReachesTheSurfaceWithinTheUpdateRegion) {
    HWND hwnd = recording::Popup(RECT{100, 100, 200, 180}, WS_POPUP | WS_VISIBLE | WS_BORDER);
    recording::SetHandler(FillOnPaint(COLOR_HIGHLIGHT));
    recording::Pump();
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 0, 0), GetSysColor(COLOR_HIGHLIGHT));
    // The one-pixel border leaves 98 by 78 of the 100 by 80 window as client area, so this is its
    // last pixel, and client (0, 0) lies at (101, 101) on the screen.
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 97, 77), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(platform::GetScreenPixel(POINT{101, 101}), GetSysColor(COLOR_HIGHLIGHT));

    // Only the invalid part is painted again, though the procedure fills it all.
    RECT painted{};
    recording::SetHandler(FillOnPaint(COLOR_INFOBK, &painted));
    RECT part{10, 20, 30, 40};
    InvalidateRect(hwnd, &part, FALSE);
    recording::Pump();
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.bottom, 40);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 10, 20), GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 29, 39), GetSysColor(COLOR_INFOBK));
    // The right and bottom edges of a rectangle are exclusive: the part covers x from 10 to 29 and
    // y from 20 to 39, so the pixels at x = 30 and x = 9 keep the first colour.
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 30, 39), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 9, 20), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(Painting, BackgroundIsErasedWithTheClassBrushBeforeWmPaint) {
    HWND hwnd = recording::Create(0, WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 40}, nullptr, 0, 0,
                                  SystemBrush(COLOR_APPWORKSPACE));
    recording::Pump();
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 5, 5), GetSysColor(COLOR_APPWORKSPACE));
    // WM_PAINT is logged first because the frame and erase messages are sent from within its
    // handling, when painting begins.
    EXPECT_EQ(Messages(hwnd, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
              (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));

    // Without a class brush nothing erases, and BeginPaint says so.
    HWND bare = recording::Popup(RECT{50, 0, 90, 40});
    BOOL fErase = FALSE;
    recording::SetHandler([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT || h != bare)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        // True means that WM_ERASEBKGND was not answered as erased, which leaves the background to
        // the painting code.
        fErase = ps.fErase;
        EndPaint(h, &ps);
        return 0;
    });
    recording::Pump();
    EXPECT_TRUE(fErase);
}

TEST_F(Painting, UpdateWindowPaintsNowAndValidatedWindowsGetNoPaint) {
    HWND hwnd = recording::Popup(RECT{0, 0, 40, 40});
    recording::Pump();
    // Drops the first paint from the log, so that the counts below cover only what this test
    // causes.
    recording::Log().clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.right, 40);
    // Sends WM_PAINT straight to the procedure, so the log already has it although no message loop
    // ran.
    UpdateWindow(hwnd);
    EXPECT_EQ(Messages(hwnd, {WM_PAINT}), (std::vector<UINT>{WM_PAINT}));
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));

    InvalidateRect(hwnd, nullptr, TRUE);
    ValidateRect(hwnd, nullptr);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    UpdateWindow(hwnd);
    // Still the one paint from before: with an empty update region UpdateWindow sends nothing.
    EXPECT_EQ(Messages(hwnd, {WM_PAINT}).size(), 1u);
}

TEST_F(Painting, GrowingInvalidatesOnlyTheNewStripsUnlessTheClassRedrawsAll) {
    HWND parent = recording::Popup(RECT{0, 0, 300, 300});
    struct Case {
        UINT classStyle;
        bool oldPixelsInvalid;
    };
    for (Case c : {Case{0, false}, Case{CS_HREDRAW, true}, Case{CS_VREDRAW, true}}) {
        HWND child = recording::Create(0, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 50}, parent, 1, c.classStyle);
        recording::Pump();
        // Grows from 100 by 50 to 120 by 80, in both directions, so either redraw style alone is
        // enough to invalidate everything.
        MoveWindow(child, 0, 0, 120, 80, TRUE);
        // Validating the new strips leaves the old pixels, invalid or not.
        RECT right{100, 0, 120, 80};
        // The two strips overlap in the corner and together cover all of the new area except the
        // old 100 by 50 pixels.
        RECT bottom{0, 50, 120, 80};
        ValidateRect(child, &right);
        ValidateRect(child, &bottom);
        RECT left{};
        // With both strips validated, what remains is either nothing or exactly the old area, and
        // GetUpdateRect returns FALSE for an empty region.
        EXPECT_EQ(GetUpdateRect(child, &left, FALSE) != FALSE, c.oldPixelsInvalid) << c.classStyle;
        if (c.oldPixelsInvalid) {
            EXPECT_EQ(left.right, 100);
            EXPECT_EQ(left.bottom, 50);
        }
        DestroyWindow(child);
    }
}

// Where a visible child no longer is after it moved, shrank or hid, its
// parent is invalid (to be erased) and paints again; nothing else of the
// parent is, and a child that grows in place, is hidden or is placed
// without redrawing leaves the parent alone.
TEST_F(Painting, TheAreaAChildLeavesIsRepaintedInItsParent) {
    HWND parent = recording::Popup(RECT{0, 0, 200, 200});
    // The child covers 20 to 60 both ways. Moved right to 50, it still covers 50 to 60 and
    // uncovers only x from 20 to 50; shrunk to a width of 20, it uncovers x from 40 to 60; moved
    // to (100, 100), it uncovers the whole rectangle.
    const RECT start{20, 20, 60, 60};
    const struct Case {
        const char* what;
        std::function<void(HWND)> change;
        RECT left;  // the parent's update rectangle after it; empty for none
        bool visible = true;
    } cases[] = {
        {"moved right", [](HWND c) { MoveWindow(c, 50, 20, 40, 40, TRUE); }, RECT{20, 20, 50, 60}},
        {"moved down and right", [](HWND c) { MoveWindow(c, 100, 100, 40, 40, TRUE); }, start},
        {"shrunk", [](HWND c) { MoveWindow(c, 20, 20, 20, 40, TRUE); }, RECT{40, 20, 60, 60}},
        {"hidden", [](HWND c) { ShowWindow(c, SW_HIDE); }, start},
        {"destroyed", [](HWND c) { DestroyWindow(c); }, start},
        {"grown in place", [](HWND c) { MoveWindow(c, 20, 20, 80, 80, TRUE); }, RECT{}},
        {"moved without redrawing", [](HWND c) { MoveWindow(c, 100, 100, 40, 40, FALSE); }, RECT{}},
        {"moved while hidden", [](HWND c) { MoveWindow(c, 100, 100, 40, 40, TRUE); }, RECT{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since the changes move, hide or even destroy it.
        HWND child = recording::Child(parent, 1, start, WS_CHILD | (c.visible ? WS_VISIBLE : 0));
        recording::SetHandler(FillOnPaint(COLOR_WINDOW));
        recording::Pump();
        // The parent paints a new colour, but only where it is invalid.
        recording::SetHandler([&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
            return h == parent ? FillOnPaint(COLOR_HIGHLIGHT)(h, m, w, l) : std::nullopt;
        });
        c.change(child);
        RECT update{};
        const bool invalid = GetUpdateRect(parent, &update, FALSE) != FALSE;
        // An empty rectangle in the table has equal left and right sides, which stands for a
        // parent that must stay valid.
        EXPECT_EQ(invalid, c.left.right > c.left.left);
        if (invalid) {
            EXPECT_EQ(std::vector<LONG>({update.left, update.top, update.right, update.bottom}),
                      std::vector<LONG>({c.left.left, c.left.top, c.left.right, c.left.bottom}));
            recording::Pump();
            EXPECT_EQ(platform::GetWindowPixel(parent, c.left.left, c.left.top), GetSysColor(COLOR_HIGHLIGHT));
            // This point lies outside every place the child takes in the table, so a change of
            // colour here would mean that too much of the parent was repainted.
            EXPECT_EQ(platform::GetWindowPixel(parent, 150, 10), GetSysColor(COLOR_WINDOW)) << "the rest as it was";
        }
        if (IsWindow(child))
            DestroyWindow(child);
        // Destroying a visible child invalidates the parent again; clearing that keeps it out of
        // the next case.
        ValidateRect(parent, nullptr);
    }
}

TEST_F(Painting, ChildSurfacesShowOverTheirParentAndGetDcDrawsAtOnce) {
    HWND parent = recording::Popup(RECT{10, 10, 110, 110});
    HWND child = recording::Child(parent, 1, RECT{20, 20, 60, 60});
    recording::SetHandler([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        return FillOnPaint(h == child ? COLOR_HIGHLIGHT : COLOR_WINDOW)(h, m, 0, 0);
    });
    recording::Pump();
    EXPECT_EQ(platform::GetScreenPixel(POINT{15, 15}), GetSysColor(COLOR_WINDOW));
    // Child client coordinates start at (30, 30) on the screen: 10 for the parent plus 20 for the
    // child. This point is therefore inside the child, while (15, 15) shows the parent.
    EXPECT_EQ(platform::GetScreenPixel(POINT{35, 35}), GetSysColor(COLOR_HIGHLIGHT));
    // No window covers this point, so there is no colour to report.
    EXPECT_EQ(platform::GetScreenPixel(POINT{5, 5}), 0xFFFFFFFFu);

    HDC dc = GetDC(child);
    ASSERT_TRUE(dc);
    EXPECT_EQ(WindowFromDC(dc), child);
    RECT spot{0, 0, 5, 5};
    FillRect(dc, &spot, SystemBrush(COLOR_INFOBK));
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    // Read without pumping, so the fill must have reached the surface directly and not by way of a
    // WM_PAINT.
    EXPECT_EQ(platform::GetScreenPixel(POINT{30, 30}), GetSysColor(COLOR_INFOBK));
    ShowWindow(child, SW_HIDE);
    // Again nothing is pumped after hiding, so this colour is what the parent's surface already
    // held underneath the child.
    EXPECT_EQ(platform::GetScreenPixel(POINT{35, 35}), GetSysColor(COLOR_WINDOW));
}

TEST_F(Painting, FrameIsDrawnAroundTheClientArea) {
    HWND hwnd = recording::Create(WS_EX_CLIENTEDGE, WS_POPUP | WS_VISIBLE | WS_BORDER, RECT{0, 0, 60, 60});
    recording::Pump();
    struct Case {
        int x, y;
        int colour;
    };
    // Border, then the sunken client edge: shadow outside, dark shadow inside on the top and left.
    const Case cases[] = {
        {0, 0, COLOR_WINDOWFRAME},  {59, 30, COLOR_WINDOWFRAME}, {1, 5, COLOR_BTNSHADOW},
        {2, 5, COLOR_3DDKSHADOW},   {58, 30, COLOR_BTNHIGHLIGHT}, {57, 30, COLOR_3DLIGHT},
    };
    // The last argument makes the coordinates count from the window's corner instead of the client
    // area's, so that the frame can be read at all.
    for (const Case& c : cases)
        EXPECT_EQ(platform::GetWindowPixel(hwnd, c.x, c.y, true), GetSysColor(c.colour)) << c.x << "," << c.y;
}

TEST_F(Painting, OtherThreadsInvalidateAndMoveWindowsOnTheirOwnersThread) {
    HWND hwnd = recording::Popup(RECT{0, 0, 40, 40});
    recording::Pump();
    recording::Log().clear();
    DWORD owner = GetCurrentThreadId();
    DWORD movedOn = 0;
    recording::SetHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // This message is sent in the course of the move itself, so the thread that handles it is
        // the one that carries out the move.
        if (m == WM_WINDOWPOSCHANGING)
            movedOn = GetCurrentThreadId();
        return std::nullopt;
    });
    std::thread worker([&] {
        MoveWindow(hwnd, 5, 5, 50, 50, FALSE);  // waits until the owner has moved it
        InvalidateRect(hwnd, nullptr, FALSE);
        PostMessageW(hwnd, WM_NULL, 0, 0);
    });
    MSG msg;
    // Posted messages rank above painting, so WM_NULL is dispatched if it is already queued. The
    // loop has to run before the join, as the worker's MoveWindow waits for this thread to do the
    // move.
    while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != WM_PAINT)
        DispatchMessageW(&msg);
    // The loop stops with WM_PAINT retrieved but not dispatched, so it is delivered here, giving
    // the single paint counted below.
    DispatchMessageW(&msg);
    worker.join();
    EXPECT_EQ(movedOn, owner);
    RECT r;
    GetWindowRect(hwnd, &r);
    // The new left edge of 5 plus the new width of 50.
    EXPECT_EQ(r.right, 55);
    EXPECT_EQ(Messages(hwnd, {WM_PAINT}), (std::vector<UINT>{WM_PAINT}));
}

}  // namespace platform_paint_test
