// The program's document window after Window, Cascade, worked by a person
// on an X server (also at 144 dots per inch: CTest's x11_tests.high_dpi):
// by its caption it moves, by its frame's corner it sizes, as far as the
// pointer went; its minimise button leaves a caption bar along the bottom
// of the main window's client area, whose restore button brings it back;
// minimised from maximised, it comes back to the maximised rectangle.
#include "ProgramPerson.h"
#include "X11Test.h"

#include <functional>
#include <optional>

#include "app/CMDIClientWnd.h"
#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "document/Cursors.h"
#include "document/Flag.h"

namespace document_window_on_x11_test {
namespace {

using x11_test::Key;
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

// The first point of the window's caption row (screen) where its frame has
// this hit, a few pixels in.
std::optional<POINT> CaptionPoint(Person& at, HWND window, LRESULT hit) {
    std::optional<POINT> found;
    at.OnUiThread([&] {
        RECT r{};
        ::GetWindowRect(window, &r);
        const int y = r.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
        for (int x = r.left; x < r.right && !found; ++x)
            if (::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit)
                found = POINT{x + 3, y};
    });
    return found;
}

// The screen's pixel there (0x00RRGGBB).
std::uint32_t PixelAt(Person& at, POINT p) { return at.Capture(RECT{p.x, p.y, p.x + 1, p.y + 1}).At(0, 0); }

bool Iconic(Person& at, HWND window) {
    bool iconic = false;
    at.OnUiThread([&] { iconic = ::IsIconic(window) != FALSE; });
    return iconic;
}

// Window, Cascade; false when the window was still maximised at the deadline.
bool Cascade(Person& at, HWND window) {
    at.Menu('w', 'c');
    return Person::Within(x11_test::kShowsWithinMs, [&] {
        bool zoomed = true;
        at.OnUiThread([&] { zoomed = ::IsZoomed(window) != FALSE; });
        return !zoomed;
    });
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
        return ::EqualRect(&r, &expected) != FALSE;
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
            ASSERT_TRUE(Cascade(at, child)) << "Cascade restores the window";
            RECT r = RectOf(at, child);
            const POINT caption{r.left + (r.right - r.left) / 3, r.top + captionMiddle};  // clear of icon and buttons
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

// After Cascade the document window's minimise button leaves a caption bar
// at the bottom left of the client area: where the graph was, the client's
// background shows and a click there places no cursor. The bar's restore
// button brings the window back where it was.
TEST_F(DocumentWindowOnX11, ItsMinimiseButtonLeavesACaptionBarAlongTheBottom) {
    HWND child = nullptr;
    COrvalenDoc* document = nullptr;
    const int code = x11_test::RunProgramWithPerson(
        [&](CMainFrame* frame) {
            document = OpenMaximised(frame);
            ASSERT_NE(document, nullptr);
            child = frame->MDIGetActive()->m_hWnd;
        },
        [&](Person& at) {
            ASSERT_NE(child, nullptr);
            ASSERT_TRUE(Cascade(at, child)) << "Cascade restores the window";
            const RECT before = RectOf(at, child);
            RECT area{};
            POINT inside{};  // the middle of what the window shows: its graph
            std::int64_t timeOfR = -2;
            at.OnUiThread([&] {
                ::GetClientRect(::GetParent(child), &area);
                ::MapWindowPoints(::GetParent(child), nullptr, reinterpret_cast<POINT*>(&area), 2);
                RECT shown{};
                ::GetClientRect(child, &shown);
                inside = POINT{shown.right / 2, shown.bottom / 2};
                ::ClientToScreen(child, &inside);
                const doc::Flag* r = document->GetFlagList().GetCursor(doc::Cursor::Red);
                timeOfR = r ? r->GetTime() : -1;
            });
            const std::optional<POINT> minimise = CaptionPoint(at, child, HTMINBUTTON);
            ASSERT_TRUE(minimise);
            at.Click(*minimise);
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return Iconic(at, child); }))
                << "minimised by its button";
            const int cx = ::GetSystemMetrics(SM_CXMINIMIZED);
            const int cy = ::GetSystemMetrics(SM_CYMINIMIZED);
            EXPECT_TRUE(PlacedAt(at, child, RECT{area.left, area.bottom - cy, area.left + cx, area.bottom}))
                << "a caption bar at the bottom left of the client area";
            const COLORREF background = CMDIClientWnd::BackgroundColor();
            const std::uint32_t shown =
                (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
            EXPECT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return PixelAt(at, inside) == shown; }))
                << "the client's background where the graph was";
            at.Click(inside);
            std::int64_t after = -2;
            at.OnUiThread([&] {
                const doc::Flag* r = document->GetFlagList().GetCursor(doc::Cursor::Red);
                after = r ? r->GetTime() : -1;
            });
            EXPECT_EQ(after, timeOfR) << "the click placed no cursor";

            const std::optional<POINT> restore = CaptionPoint(at, child, HTMINBUTTON);
            ASSERT_TRUE(restore) << "the bar's restore button";
            at.Click(*restore);
            EXPECT_TRUE(PlacedAt(at, child, before)) << "restored where it was";
            EXPECT_FALSE(Iconic(at, child));
        });
    EXPECT_EQ(code, 0);
}

bool Zoomed(Person& at, HWND window) {
    bool zoomed = false;
    at.OnUiThread([&] { zoomed = ::IsZoomed(window) != FALSE; });
    return zoomed;
}

// The window's client area (its size) and where it stands on the screen.
RECT ClientAreaOnScreen(Person& at, HWND window) {
    RECT r{};
    at.OnUiThread([&] {
        ::GetClientRect(window, &r);
        ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    });
    return r;
}

// The maximised document window minimised from its system menu (Alt+minus,
// Minimize) comes back as it was, however it is restored: its rectangle and
// client area those it had maximised, which cover the main window's client
// area, no more.
TEST_F(DocumentWindowOnX11, AWindowMinimisedFromMaximisedComesBackToTheMaximisedRectangle) {
    HWND child = nullptr;
    const int code = x11_test::RunProgramWithPerson(
        [&](CMainFrame* frame) {
            ASSERT_NE(OpenMaximised(frame), nullptr);
            child = frame->MDIGetActive()->m_hWnd;
        },
        [&](Person& at) {
            ASSERT_NE(child, nullptr);
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return Zoomed(at, child); }));
            const RECT maximised = RectOf(at, child);
            const RECT client = ClientAreaOnScreen(at, child);
            RECT area{};
            at.OnUiThread([&] {
                ::GetClientRect(::GetParent(child), &area);
                ::MapWindowPoints(::GetParent(child), nullptr, reinterpret_cast<POINT*>(&area), 2);
            });
            ASSERT_TRUE(::EqualRect(&client, &area)) << "maximised, its client area is the main window's";
            struct Way {
                const char* name;
                std::function<void()> restore;
            };
            const Way ways[] = {
                {"the bar's restore button",
                 [&] {
                     const std::optional<POINT> restore = CaptionPoint(at, child, HTMINBUTTON);
                     ASSERT_TRUE(restore);
                     at.Click(*restore);
                 }},
                {"a double click on the bar's caption",
                 [&] {
                     const std::optional<POINT> caption = CaptionPoint(at, child, HTCAPTION);
                     ASSERT_TRUE(caption);
                     at.Click(*caption);
                     at.Click(*caption);
                 }},
                {"the Window menu", [&] { at.Menu('w', '1'); }},
            };
            for (const Way& way : ways) {
                SCOPED_TRACE(way.name);
                at.With(Key::Alt, '-');
                ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return at.MenuShown(); }))
                    << "its system menu";
                at.Type("n");  // Minimize
                ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return Iconic(at, child); }))
                    << "minimised";
                way.restore();
                ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs,
                                           [&] { return !Iconic(at, child) && Zoomed(at, child); }))
                    << "restored to maximised";
                EXPECT_TRUE(PlacedAt(at, child, maximised)) << "its maximised rectangle";
                const RECT restored = ClientAreaOnScreen(at, child);
                EXPECT_TRUE(::EqualRect(&restored, &client)) << "its maximised client area";
            }
        });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace document_window_on_x11_test
