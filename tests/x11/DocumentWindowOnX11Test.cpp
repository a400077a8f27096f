// The program's document window after Window, Cascade, dragged by a person
// on an X server (also at 144 dots per inch: CTest's x11_tests.high_dpi):
// by its caption it moves, by its frame's corner it sizes, as far as the
// pointer went.
#include "ProgramPerson.h"
#include "X11Test.h"

#include "app/CMainFrame.h"

namespace document_window_on_x11_test {
namespace {

using x11_test::Person;

class DocumentWindowOnX11 : public x11_test::TraceOnX11 {
protected:
    DocumentWindowOnX11() : TraceOnX11("document-window", 2) {}
};

RECT RectOf(Person& at, HWND window) {
    RECT r{};
    at.OnUiThread([&] { ::GetWindowRect(window, &r); });
    return r;
}

LRESULT HitAt(Person& at, HWND window, POINT screen) {
    LRESULT hit = HTNOWHERE;
    at.OnUiThread([&] { hit = ::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)); });
    return hit;
}

// Pressed at `from`, the pointer glides by (dx, dy) in a few steps, as a
// hand moves, and lets go there.
void Drag(Person& at, POINT from, int dx, int dy) {
    constexpr int kSteps = 5;
    at.Press(from);
    for (int step = 1; step <= kSteps; ++step)
        at.MoveMouse(POINT{from.x + dx * step / kSteps, from.y + dy * step / kSteps});
    at.Release();
}

// Until the layer has the window there; false at the deadline.
bool PlacedAt(Person& at, HWND window, const RECT& expected) {
    return Person::Within(x11_test::kShowsWithinMs, [&] {
        const RECT r = RectOf(at, window);
        return r.left == expected.left && r.top == expected.top && r.right == expected.right &&
               r.bottom == expected.bottom;
    });
}

TEST_F(DocumentWindowOnX11, AfterCascadeItMovesByItsCaptionAndSizesByItsCorner) {
    HWND child = nullptr;
    int captionMiddle = 0;  // from the window's top, in pixels
    const int code = x11_test::RunProgramWithPerson(
        [&](CMainFrame* frame) {
            ASSERT_NE(OpenMaximised(frame), nullptr);
            child = frame->MDIGetActive()->m_hWnd;
            captionMiddle = ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
        },
        [&](Person& at) {
            ASSERT_NE(child, nullptr);
            at.Menu('w', 'c');  // Window, Cascade
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] {
                bool zoomed = true;
                at.OnUiThread([&] { zoomed = ::IsZoomed(child) != FALSE; });
                return !zoomed;
            })) << "Cascade restores the window";
            RECT r = RectOf(at, child);
            const POINT caption{r.left + 2 * captionMiddle, r.top + captionMiddle};
            ASSERT_EQ(HitAt(at, child, caption), HTCAPTION);
            Drag(at, caption, 60, 40);
            OffsetRect(&r, 60, 40);
            EXPECT_TRUE(PlacedAt(at, child, r)) << "moved by the caption's drag";

            r = RectOf(at, child);
            const POINT corner{r.right - 2, r.bottom - 2};
            ASSERT_EQ(HitAt(at, child, corner), HTBOTTOMRIGHT);
            Drag(at, corner, -50, -30);
            r.right -= 50;
            r.bottom -= 30;
            EXPECT_TRUE(PlacedAt(at, child, r)) << "sized by the corner's drag";
        });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace document_window_on_x11_test
