// GraphEx's drawing helpers, read back from the pixels they drew.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/renderer/GraphEx.h"
#include "platform/tests/gdi/ResourceModule.h"
#include "tests/foundation/renderer/DibCanvas.h"

namespace graph_ex_drawing_test {

namespace {

using namespace renderer_test;

class GraphExDrawing : public testing::Test {
protected:
    void SetUp() override { GraphEx_Init(); }
    void TearDown() override { GraphEx_Exit(); }
};

int Blue(COLORREF c) { return GetBValue(c); }
int Red(COLORREF c) { return GetRValue(c); }

TEST_F(GraphExDrawing, ThemedSelectionOfAColourThatCannotBrightenEnds) {
    // Dark window text asks for a colour of luminance 200 or more; a grey of
    // the shell's luminance 8 gains saturation 1 once (RGB(9, 9, 9)) and then
    // no longer changes: the loop ends there.
    ASSERT_LE(GraphEx_GetLuminance(GetSysColor(COLOR_WINDOWTEXT)), 127);
    DibCanvas canvas(20, 12);
    RECT rect{2, 2, 12, 8};
    // The four numbers after the rectangle move its edges outwards: left 2 - 1, top 2 - 1, right
    // 12 + 2, bottom 8 + 3. The caller's rectangle is changed to the enlarged one.
    EXPECT_TRUE(GraphEx_DrawThemedSelection(&canvas.dc, &rect, 1, 1, 2, 3, RGB(8, 8, 8), 4));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 1);
    EXPECT_EQ(rect.right, 14);
    EXPECT_EQ(rect.bottom, 11);
    EXPECT_EQ(canvas.Pixel(0, 0), kWhiteRef);
    // The fill RGB(9, 9, 9) has the shell's luminance 8, and 8 * 0.85 = 6.8 is cut to 6. Right and
    // bottom are exclusive, so (13, 10) is the last frame pixel and (14, 11) is already outside.
    EXPECT_EQ(canvas.Pixel(1, 1), RGB(6, 6, 6)) << "frame: luminance 85 %";
    EXPECT_EQ(canvas.Pixel(13, 10), RGB(6, 6, 6));
    EXPECT_EQ(canvas.Pixel(2, 2), RGB(9, 9, 9));
    EXPECT_EQ(canvas.Pixel(12, 9), RGB(9, 9, 9));
    EXPECT_EQ(canvas.Pixel(14, 11), kWhiteRef);
}

TEST_F(GraphExDrawing, ThemedSelectionBrightensAColourUntilItStandsOutFromDarkText) {
    DibCanvas canvas(10, 10);
    RECT rect{0, 0, 10, 10};
    ASSERT_TRUE(GraphEx_DrawThemedSelection(&canvas.dc, &rect, 0, 0, 0, 0, RGB(0, 90, 160), 4));
    const COLORREF fill = canvas.Pixel(5, 5);
    EXPECT_GE(GraphEx_GetLuminance(fill), 200);
    // Dividing by 1.05 takes back one brightening step. The colour before that step must still be
    // under 200, which proves that the loop stopped at the first colour to reach it.
    EXPECT_LT(GraphEx_GetLuminance(GraphEx_AdjustColorHLS(fill, 1 / 1.05, 1.0)), 200) << "no further than needed";
    EXPECT_GT(Blue(fill), Red(fill)) << "the hue stays";
    EXPECT_EQ(canvas.Pixel(0, 0), GraphEx_AdjustColorHLS(fill, 0.85, 1.0));
}

// Does without the fixture because the library has to be hidden before GraphEx_Init runs. The
// refused call must leave both the rectangle and the pixels as they were.
TEST(GraphExDrawingWithoutThemes, ThemedSelectionDrawsNothingWithoutTheThemedLook) {
    platform::testing::HiddenSystemExport noComposition("dwmapi.dll");
    GraphEx_Init();
    DibCanvas canvas(10, 10);
    RECT rect{2, 2, 8, 8};
    EXPECT_FALSE(GraphEx_DrawThemedSelection(&canvas.dc, &rect, 1, 1, 1, 1, kRedRef, 2));
    EXPECT_EQ(rect.left, 2) << "the rectangle stays";
    EXPECT_EQ(canvas.Pixel(4, 4), kWhiteRef);
    GraphEx_Exit();
}

TEST_F(GraphExDrawing, SunkenBorderIsFlatInTheThemedLook) {
    for (bool themed : {true, false}) {
        // Declared outside the if so that the library stays hidden until the end of this pass,
        // through the drawing. The themed pass has to come first, because the other one restarts
        // GraphEx without themes.
        std::unique_ptr<platform::testing::HiddenSystemExport> hidden;
        if (!themed) {
            hidden = std::make_unique<platform::testing::HiddenSystemExport>("uxtheme.dll");
            GraphEx_Exit();
            GraphEx_Init();
        }
        DibCanvas drawn(8, 8), expected(8, 8);
        RECT rect{1, 1, 7, 7}, same = rect;
        GraphEx_DrawSunkenBorder(&drawn.dc, &rect);
        // The reference is drawn by DrawEdge itself, and the flat flag is the only difference
        // between the two looks. Comparing pixels keeps the test independent of the system
        // colours.
        expected.dc.DrawEdge(&same, BDR_SUNKENOUTER, BF_RECT | (themed ? BF_FLAT : 0));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(drawn.Pixel(x, y), expected.Pixel(x, y)) << (themed ? "themed " : "plain ") << x << ", " << y;
    }
}

// The canvas is one row taller than the rectangle, which leaves row 2 to show where the fill ends.
// Blue must rise from each column to the next, so a fill in a few coarse bands would fail.
TEST_F(GraphExDrawing, GradientFillRectRunsFromTheFirstColourAcrossTheRectangle) {
    DibCanvas canvas(8, 3);
    const RECT rect{0, 0, 8, 2};
    EXPECT_TRUE(GraphEx_GradientFillRect(&canvas.dc, &rect, kBlackRef, kBlueRef, true));
    EXPECT_EQ(canvas.Pixel(0, 0), kBlackRef);
    for (int x = 1; x < 8; ++x) {
        EXPECT_GT(Blue(canvas.Pixel(x, 0)), Blue(canvas.Pixel(x - 1, 0))) << x;
        EXPECT_EQ(canvas.Pixel(x, 1), canvas.Pixel(x, 0)) << "horizontal: columns alike";
    }
    EXPECT_EQ(canvas.Pixel(3, 2), kWhiteRef) << "the bottom edge is exclusive";
    DibCanvas vertical(3, 8);
    const RECT tall{0, 0, 3, 8};
    EXPECT_TRUE(GraphEx_GradientFillRect(&vertical.dc, &tall, kBlackRef, kBlueRef, false));
    EXPECT_EQ(vertical.Pixel(0, 0), kBlackRef);
    EXPECT_GT(Blue(vertical.Pixel(0, 7)), Blue(vertical.Pixel(0, 3)));
    EXPECT_EQ(vertical.Pixel(2, 5), vertical.Pixel(0, 5)) << "vertical: rows alike";
}

TEST(GraphExDrawingWithoutThemes, GradientFillRectNeedsMsimg32sFunction) {
    // Hides a single function and leaves the rest of the library available. Without it the call
    // reports failure and draws nothing.
    platform::testing::HiddenSystemExport noGradient("msimg32.dll", "GradientFill");
    GraphEx_Init();
    DibCanvas canvas(4, 4);
    const RECT rect{0, 0, 4, 4};
    EXPECT_FALSE(GraphEx_GradientFillRect(&canvas.dc, &rect, kBlackRef, kBlueRef, true));
    EXPECT_EQ(canvas.Pixel(0, 0), kWhiteRef);
    GraphEx_Exit();
}

TEST_F(GraphExDrawing, RoundRectGradientRunsFromTheBlendedWindowColourDownToTheColour) {
    DibCanvas canvas(20, 20);
    const RECT rect{0, 0, 20, 20};
    GraphEx_FillRoundRectGradient(&canvas.dc, &rect, kBlueRef, 4, 1, true);
    EXPECT_EQ(canvas.Pixel(0, 0), kWhiteRef) << "the corners are round";
    EXPECT_EQ(canvas.Pixel(19, 0), kWhiteRef);
    EXPECT_EQ(canvas.Pixel(0, 19), kWhiteRef);
    // The top starts at the window colour blended once towards blue.
    const COLORREF top = canvas.Pixel(10, 1), middle = canvas.Pixel(10, 10), bottom = canvas.Pixel(10, 18);
    // Blending halves the red of the window colour, as the target blue has none. The tolerance is
    // there because row 1 already lies a little way into the gradient.
    EXPECT_NEAR(Red(top), Red(GraphEx_BlendColor(GetSysColor(COLOR_WINDOW), kBlueRef, 1)), 16);
    // Red measures how far the gradient has come: it has to fall from the top through the middle
    // to the bottom, where the colour is almost pure blue.
    EXPECT_GT(Red(top), Red(middle));
    EXPECT_GT(Red(middle), Red(bottom));
    EXPECT_GE(Blue(bottom), 250);
}

TEST_F(GraphExDrawing, RoundRectPathIsOneClosedFigureWithRoundCorners) {
    using namespace Gdiplus::DllExports;
    for (bool exact : {true, false}) {
        // The path belongs to the caller, who releases it with GdipDeletePath. It is filled here
        // because the shape is easier to check in pixels than in path points.
        Gdiplus::GpPath* path = GraphEx_CreateRoundRectPath(0, 0, 40, 40, 5, exact);
        ASSERT_NE(path, nullptr);
        // One pixel larger than the path's 40, so that the corners at 40 can be read as well.
        DibCanvas canvas(41, 41);
        Gdiplus::GpGraphics* graphics = nullptr;
        GdipCreateFromHDC(canvas.dc.GetSafeHdc(), &graphics);
        Gdiplus::GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(0xFF000000, &brush);
        GdipFillPath(graphics, brush, path);
        GdipDeleteBrush(brush);
        GdipDeleteGraphics(graphics);
        GdipDeletePath(path);
        for (POINT inside : {POINT{20, 20}, POINT{20, 1}, POINT{1, 20}, POINT{39, 20}, POINT{20, 39}})
            EXPECT_EQ(canvas.Pixel(inside.x, inside.y), kBlackRef) << inside.x << ", " << inside.y;
        // The top left corner has its centre at (5, 5). Pixel (1, 1) is 4 pixels away from that in
        // both directions, about 5.66 in all, and so lies beyond the radius of 5.
        for (POINT corner : {POINT{0, 0}, POINT{40, 0}, POINT{0, 40}, POINT{40, 40}, POINT{1, 1}})
            EXPECT_EQ(canvas.Pixel(corner.x, corner.y), kWhiteRef) << corner.x << ", " << corner.y;
    }
}

TEST_F(GraphExDrawing, RoundRectOutlineIsSolidOrDashed) {
    // Indexed by dashed: 0 for the solid outline, 1 for the dashed one. Only x 6 to 22 of the top
    // edge is counted, which keeps clear of the round corners. Pure red has no green and white has
    // 255, so green tells how much of the background shows through.
    int lightOnTopEdge[2] = {};
    for (bool dashed : {false, true}) {
        DibCanvas canvas(30, 20);
        const RECT rect{0, 0, 29, 19};
        GraphEx_DrawRoundRect(&canvas.dc, &rect, kRedRef, 3, 1.0f, dashed, true);
        EXPECT_EQ(canvas.Pixel(15, 10), kWhiteRef) << "only the outline";
        EXPECT_EQ(canvas.Pixel(0, 0), kWhiteRef) << "a round corner";
        // Gaps show as pixels that are less than half covered.
        for (int x = 6; x < 23; ++x)
            lightOnTopEdge[dashed] += GetGValue(canvas.Pixel(x, 0)) > 0x80;
    }
    EXPECT_EQ(lightOnTopEdge[0], 0);
    EXPECT_GE(lightOnTopEdge[1], 3) << "gaps between the dashes";
}

TEST_F(GraphExDrawing, GradientPolygonFillsAndOutlinesTheOpenPath) {
    // The slanted side runs from (19, 0) to (0, 19). That puts (3, 3) inside, (10, 0) on the top
    // edge and (18, 18) well outside.
    const POINT triangle[] = {{0, 0}, {19, 0}, {0, 19}};
    struct Case {
        const char* what;
        int count;
        COLORREF from, to, outline;
        bool filled, outlined;
    };
    // 0xFFFFFFFF in place of a colour switches that part off: as the start colour the fill, as the
    // outline colour the outline. With only two points even the outline is left out.
    const Case cases[] = {
        {"fill and outline", 3, kRedRef, kBlueRef, kBlackRef, true, true},
        {"fill only", 3, kRedRef, kBlueRef, 0xFFFFFFFF, true, false},
        {"outline only", 3, 0xFFFFFFFF, kBlueRef, kBlackRef, false, true},
        {"two points: nothing", 2, kRedRef, kBlueRef, kBlackRef, false, false},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(20, 20);
        // The gradient runs along the top edge from x 0 to x 19. At x 3 it has covered about a
        // sixth of the way, so red still outweighs blue.
        GraphEx_DrawGradientPolygon(&canvas.dc, triangle, c.count, c.from, c.to, {0, 0}, {19, 0}, c.outline);
        const COLORREF inside = canvas.Pixel(3, 3);
        EXPECT_EQ(inside != kWhiteRef, c.filled) << c.what;
        if (c.filled) {
            EXPECT_GT(Red(inside), Blue(inside)) << c.what << ": red at the start";
        }
        EXPECT_EQ(canvas.Pixel(10, 0) == kBlackRef, c.outlined) << c.what;
        EXPECT_EQ(canvas.Pixel(18, 18), kWhiteRef) << c.what;
    }
}

TEST_F(GraphExDrawing, HalftoneRectIsTheMeanOfTrackAndHighlightOrTheirPattern) {
    COLORREF track = GetSysColor(COLOR_SCROLLBAR);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    // The track is normally the scroll bar colour. The button face replaces it when it equals the
    // active border, or when it equals both the highlight and the window colour.
    if (track == GetSysColor(COLOR_ACTIVEBORDER) || (track == highlight && track == GetSysColor(COLOR_WINDOW)))
        track = GetSysColor(COLOR_BTNFACE);
    DibCanvas solid(4, 4, kRedRef);
    const RECT rect{0, 0, 4, 4};
    GraphEx_FillHalftoneRect(&solid.dc, &rect, false);
    // Each colour is halved before adding, so two channels of 255 give 127 + 127 = 254. Averaging
    // the sum would be off by one here.
    const COLORREF mean = RGB(GetRValue(track) / 2 + GetRValue(highlight) / 2, GetGValue(track) / 2 + GetGValue(highlight) / 2,
                              GetBValue(track) / 2 + GetBValue(highlight) / 2);
    EXPECT_EQ(solid.Pixel(0, 0), mean);
    EXPECT_EQ(solid.Pixel(3, 3), mean);

    DibCanvas dithered(4, 4, kRedRef);
    // Blue is set as a marker in the device context, so the last check can tell whether the helper
    // restored the background colour it found.
    const COLORREF background = dithered.dc.SetBkColor(kBlueRef);
    GraphEx_FillHalftoneRect(&dithered.dc, &rect, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const COLORREF pixel = dithered.Pixel(x, y);
            EXPECT_TRUE(pixel == track || pixel == highlight) << x << ", " << y;
        }
    // With equal colours the pattern cannot be seen, so neighbours are compared only when the two
    // differ.
    if (track != highlight) {
        EXPECT_NE(dithered.Pixel(0, 0), dithered.Pixel(1, 0)) << "every other pixel";
    }
    // SetBkColor returns the colour it replaces. The same call therefore checks for the marker and
    // puts the original background back.
    EXPECT_EQ(dithered.dc.SetBkColor(background), kBlueRef) << "the colours are put back";
}

TEST_F(GraphExDrawing, BitmapResourceIsCopiedAtItsOwnSize) {
    gdi_test::ResourceModule resources;
    resources.Write("two.bmp", gdi_test::BmpFile(2, 1, 24, {0xFF0000, 0x0000FF}));
    HMODULE module = resources.Compile("40 BITMAP \"two.bmp\"\n");
    // The helper gets no module, only a resource number, so the compiled module is made the
    // current resource source for both calls and taken out again afterwards.
    AfxSetResourceHandle(module);
    DibCanvas canvas(6, 3);
    EXPECT_TRUE(GraphEx_DrawBitmapResource(&canvas.dc, 40, 3, 1, SRCCOPY));
    // Number 41 is not in the module, and the call has to report that.
    EXPECT_FALSE(GraphEx_DrawBitmapResource(&canvas.dc, 41, 0, 0, SRCCOPY));
    AfxSetResourceHandle(nullptr);
    // The bitmap is 2 x 1 and is drawn at (3, 1), so it covers x 3 and 4 of that row. The pixels
    // to its right and above it stay white.
    EXPECT_EQ(canvas.Pixel(3, 1), kRedRef);
    EXPECT_EQ(canvas.Pixel(4, 1), kBlueRef);
    EXPECT_EQ(canvas.Pixel(5, 1), kWhiteRef);
    EXPECT_EQ(canvas.Pixel(3, 0), kWhiteRef);
}

}  // namespace

}  // namespace graph_ex_drawing_test
