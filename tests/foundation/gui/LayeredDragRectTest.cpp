// The drag rectangle: what it paints for each style, its transparency, and
// the window flash.
#include "foundation/gui/LayeredDragRectWnd.h"

#include <gtest/gtest.h>

#include "foundation/renderer/GraphEx.h"
#include "platform/user/simulate.h"

namespace layered_drag_rect_test {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

// Gives each test a window of its own. The window is created after GraphEx_Init and destroyed
// before GraphEx_Exit, so it exists only while GraphEx is set up.
class LayeredDragRect : public testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        ASSERT_TRUE(m_window.Create());
    }
    void TearDown() override {
        m_window.DestroyWindow();
        GraphEx_Exit();
    }
    // Shows the window with a client of width x height and the style.
    void Show(int width, int height, int style) { m_window.ShowAt({100, 100, 100 + width, 100 + height}, style); }
    COLORREF Pixel(int x, int y) const { return platform::GetWindowPixel(m_window.GetSafeHwnd(), x, y); }

    CLayeredDragRectWnd m_window;
};

TEST_F(LayeredDragRect, IsAHalfTransparentTopmostPopupShownWithoutActivation) {
    // Both start at 0, so the values compared below can only come from the call. An alpha of 128
    // out of 255 is about half.
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(m_window.GetSafeHwnd(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
    EXPECT_TRUE(m_window.GetExStyle() & WS_EX_LAYERED);
    Show(40, 30, 0);
    EXPECT_TRUE(m_window.IsWindowVisible());
    EXPECT_TRUE(m_window.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_NE(GetActiveWindow(), m_window.GetSafeHwnd());
    m_window.Hide();
    EXPECT_FALSE(m_window.IsWindowVisible());
}

TEST_F(LayeredDragRect, PaintsTheStylesArea) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    // The first row of the ring when the area starts below a caption. The last two cases probe
    // this row and the one above it, so they hold for any caption height the system reports.
    const int captionInset = GetSystemMetrics(SM_CYCAPTION) + 2;
    struct Case {
        const char* what;
        // The style is a set of bits: 1 draws the frame and its area, 2 moves the area below the
        // caption, 4 adds the hint. So 3 is framed with the caption inset and 5 is framed with the
        // hint, while 0 is the plain fill.
        int width, height, style;
        POINT at;
        COLORREF expected;
    };
    // Several cases sit on both sides of a limit: 15 pixels in either direction still give an area
    // inside the black frame, 14 leave only black. At a height of 15, row 6 is already the ring
    // and row 7 the shadow.
    const Case cases[] = {
        {"plain: the highlight colour", 40, 30, 0, {20, 15}, GetSysColor(COLOR_HIGHLIGHT)},
        {"framed: black frame", 40, 30, 1, {3, 3}, kBlack},
        {"framed: face-coloured ring", 40, 30, 1, {6, 6}, face},
        {"framed: shadow area", 40, 30, 1, {20, 15}, shadow},
        {"framed: the frame on the right", 40, 30, 1, {34, 15}, kBlack},
        {"15 high with hint: the area is there", 100, 15, 5, {50, 6}, face},
        {"15 high with hint: and its shadow row", 100, 15, 5, {50, 7}, shadow},
        {"14 high: only the black fill", 100, 14, 5, {50, 6}, kBlack},
        {"14 wide: never an area", 14, 40, 1, {6, 20}, kBlack},
        {"15 wide: the area", 15, 40, 1, {6, 20}, face},
        {"caption inset: black above the area", 40, 60, 3, {20, captionInset - 1}, kBlack},
        {"caption inset: the ring below the caption", 40, 60, 3, {20, captionInset}, face},
    };
    for (const Case& c : cases) {
        // One window serves all cases, so each call must repaint it completely for the new size
        // and style; leftovers of the previous case would show up in the next one.
        Show(c.width, c.height, c.style);
        EXPECT_EQ(Pixel(c.at.x, c.at.y), c.expected) << c.what;
    }
}

TEST_F(LayeredDragRect, HintTextIsDrawnInTheShadowArea) {
    // Counts black pixels 18 or more in from each edge of a 300 x 100 window, which is 264 x 64
    // pixels. The margin keeps the black frame out of the count, so black found here belongs to
    // the text.
    auto blackInArea = [this] {
        int count = 0;
        for (int y = 18; y < 82; ++y)
            for (int x = 18; x < 282; ++x)
                count += Pixel(x, y) == kBlack;
        return count;
    };
    Show(300, 100, 1);
    // Without the hint the area holds no black at all, which makes the count below meaningful.
    EXPECT_EQ(blackInArea(), 0);
    Show(300, 100, 5);
    // A low bound instead of an exact count, since the pixels of a text depend on the font.
    EXPECT_GT(blackInArea(), 20) << "\"Press the CTRL key to avoid docking.\"";
}

TEST(LayeredDragRectGlobal, ShowAndHideTheGlobalRectangle) {
    GraphEx_Init();
    const RECT rect{10, 10, 60, 40};
    // The probe point lies two pixels inside the rectangle. CLR_INVALID there means that no window
    // covers it, so the later checks can tell shown from hidden.
    ASSERT_EQ(platform::GetScreenPixel({12, 12}), CLR_INVALID) << "no window there yet";
    EXPECT_TRUE(GraphEx_ShowDragRect(&rect, 1, false));
    EXPECT_NE(platform::GetScreenPixel({12, 12}), CLR_INVALID);
    // Hiding needs no rectangle, so null is passed.
    EXPECT_TRUE(GraphEx_ShowDragRect(nullptr, 0, true));
    EXPECT_EQ(platform::GetScreenPixel({12, 12}), CLR_INVALID) << "hidden";
    EXPECT_TRUE(GraphEx_ShowDragRect(&rect, 1, false)) << "the same window again";
    EXPECT_NE(platform::GetScreenPixel({12, 12}), CLR_INVALID);
    GraphEx_Exit();
}

TEST(LayeredDragRectGlobal, FlashFocusesTheWindowAndRestoresTheDpiAwareness) {
    GraphEx_Init();
    CWnd target;
    ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), L"target", WS_POPUP | WS_VISIBLE, 200, 200, 50, 40,
                                nullptr, nullptr));
    GraphEx_FlashWindowRect(&target);
    EXPECT_EQ(GetFocus(), target.GetSafeHwnd());
    // The call returns the context that was in force before it. Getting the unaware one back shows
    // that the flash left the thread with it, whatever it used in between.
    EXPECT_EQ(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE), DPI_AWARENESS_CONTEXT_UNAWARE);
    target.DestroyWindow();
    GraphEx_Exit();
}

}  // namespace

}  // namespace layered_drag_rect_test
