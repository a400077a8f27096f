// Graphics: the pixel offset modes, fills, dash patterns, clipping,
// gradients, paths and device contexts lent out.
#include "Surface.h"

#include "platform/gdi/wingdi.h"

namespace platform_drawing_test {

using namespace gdiplus_test;

namespace {

using Picture = std::vector<std::string>;

// Owns a brush for the length of a scope. The pointer is null until creation succeeds, and callers
// pass it to the flat functions themselves.
struct SolidBrush {
    explicit SolidBrush(ARGB colour) { GdipCreateSolidFill(colour, &brush); }
    ~SolidBrush() { GdipDeleteBrush(brush); }
    GpSolidFill* brush = nullptr;
};

// Owns a pen in the same way. Its width is in pixels, which the dash tests below rely on when they
// turn pen widths into pixel counts.
struct Pen {
    Pen(ARGB colour, REAL width) { GdipCreatePen1(colour, width, UnitPixel, &pen); }
    ~Pen() { GdipDeletePen(pen); }
    GpPen* pen = nullptr;
};

}  // namespace

TEST(GdiplusDrawing, StartupTakesVersionOneOnly) {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    EXPECT_NE(token, 0u);
    // The token of a successful start is handed back once. The second start fails, so nothing has
    // to be shut down after it.
    GdiplusShutdown(token);
    // The input's constructor fills in version 1, so this is the only thing that differs from the
    // call that succeeded.
    input.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
}

TEST(GdiplusDrawing, PixelOffsetModesPlaceTheCentresOfPixels) {
    // A rectangle covers whole pixels when its edges lie between centres.
    struct Case {
        PixelOffsetMode mode;
        // With Default and None the centres lie on whole coordinates, so pixel 1 reaches from 0.5
        // to 1.5. With Half and HighQuality they lie at halves, so pixel 1 reaches from 1 to 2.
        // Each pair is thus the upper left corner of pixel (1, 1) in its mode.
        REAL x, y;
    } cases[] = {
        {PixelOffsetModeDefault, 0.5f, 0.5f},
        {PixelOffsetModeNone, 0.5f, 0.5f},
        {PixelOffsetModeHalf, 1.0f, 1.0f},
        {PixelOffsetModeHighQuality, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Surface s(6, 4);
        // Smoothing is on so that a misplaced edge shows up: it would cover pixels partly and
        // blend their colour.
        GdipSetSmoothingMode(s.graphics, SmoothingModeAntiAlias8x8);
        GdipSetPixelOffsetMode(s.graphics, c.mode);
        SolidBrush red(kRed);
        ASSERT_EQ(GdipFillRectangle(s.graphics, red.brush, c.x, c.y, 3, 2), Ok);
        EXPECT_EQ(s.Picture(kRed), (Picture{"......", ".###..", ".###..", "......"})) << c.mode;
        // Red and white together account for every pixel, so none is a mixture.
        EXPECT_EQ(s.Picture(kWhite), (Picture{"######", "#...##", "#...##", "######"})) << c.mode;
    }
    // With the default offset, a one-pixel outline through whole coordinates is crisp.
    Surface s(6, 5);
    GdipSetSmoothingMode(s.graphics, SmoothingModeAntiAlias);
    Pen pen(kBlue, 1);
    GdipDrawRectangle(s.graphics, pen.pen, 1, 1, 3, 2);
    // At whole coordinates the pen reaches half a pixel to either side, 0.5 to 1.5 for the left
    // edge, which is pixel 1 exactly. The edges lie at x = 1 and 4 and at y = 1 and 3, so right
    // and bottom are drawn too.
    EXPECT_EQ(s.Picture(kBlue), (Picture{"......", ".####.", ".#..#.", ".####.", "......"}));
}

TEST(GdiplusDrawing, DashPatternsCountInPenWidthsAndTheOffsetShiftsThem) {
    struct Case {
        DashStyle style;
        std::vector<REAL> custom;
        REAL offset;
        // Lengths in pixels, dash and gap by turns, 40 in all. With a pen of width 2, {5, 4} means
        // 10 on and 8 off, and the last dash is cut to 4. An offset of 2 starts 4 pixels into the
        // pattern, so the first dash has 6 left.
        std::vector<int> runs;  // along the line, from its start
    } cases[] = {
        {DashStyleCustom, {5, 4}, 0, {10, 8, 10, 8, 4}},
        {DashStyleDash, {}, 0, {6, 2, 6, 2, 6, 2, 6, 2, 6, 2}},
        {DashStyleDot, {}, 0, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {DashStyleCustom, {5, 4}, 2, {6, 8, 10, 8, 8}},
    };
    for (const Case& c : cases) {
        Surface s(40, 4);
        GdipSetSmoothingMode(s.graphics, SmoothingModeAntiAlias);
        GdipSetPixelOffsetMode(s.graphics, PixelOffsetModeHalf);
        Pen pen(kRed, 2);
        // Setting the array makes the pen's style custom by itself; the other styles bring their
        // own pattern, 3 on and 1 off for dashes and 1 and 1 for dots.
        if (c.style == DashStyleCustom)
            ASSERT_EQ(GdipSetPenDashArray(pen.pen, c.custom.data(), static_cast<INT>(c.custom.size())), Ok);
        else
            GdipSetPenDashStyle(pen.pen, c.style);
        GdipSetPenDashOffset(pen.pen, c.offset);
        // Centred on y = 2 with a width of 2, the line reaches from 1 to 3. With the half offset
        // those are whole rows, so the runs are not blurred across the line.
        GdipDrawLine(s.graphics, pen.pen, 0, 2, 40, 2);
        // The pen covers rows 1 and 2 exactly.
        EXPECT_EQ(s.Row(1, kRed), s.Row(2, kRed));
        EXPECT_EQ(s.Row(0, kRed), std::string(40, '.'));
        std::vector<int> runs = Runs(s.Row(1, kRed));
        EXPECT_EQ(runs, c.runs) << c.style << " offset " << c.offset;
    }

    // Round dash caps keep the period: dots stay one pen width apart from each other's centres.
    Surface s(40, 8);
    GdipSetSmoothingMode(s.graphics, SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(s.graphics, PixelOffsetModeHalf);
    Pen pen(kRed, 4);
    // With a width of 4 this is 4 pixels on and 8 off, a period of 12. The first dash runs from 0
    // to 4 with its centre at 2, and the first gap from 4 to 12 with its middle at 8.
    const REAL dots[] = {1, 2};
    GdipSetPenDashArray(pen.pen, dots, 2);
    GdipSetPenDashCap197819(pen.pen, DashCapRound);
    GdipDrawLine(s.graphics, pen.pen, 0, 4, 40, 4);
    INT count = 0;
    GdipGetPenDashCount(pen.pen, &count);
    // The count is of the array's entries, not of the dashes drawn.
    EXPECT_EQ(count, 2);
    // The dots' centres lie at 2, 14, 26, 38; the middles of the gaps stay free.
    for (int x : {2, 14, 26, 38})
        EXPECT_NE(s.At(x, 4), kWhite) << x;
    for (int x : {8, 20, 32})
        EXPECT_EQ(s.At(x, 4), kWhite) << x;
}

TEST(GdiplusDrawing, ClipsCombineAndTurnIntoGdiRegions) {
    Surface s(8, 4);
    SolidBrush red(kRed);
    ASSERT_EQ(GdipSetClipRect(s.graphics, 1, 0, 6, 4, CombineModeReplace), Ok);
    // Cuts a 2 x 2 hole at (3, 1) out of the columns 1 to 6 set above, so filling the whole
    // surface leaves a ring.
    ASSERT_EQ(GdipSetClipRect(s.graphics, 3, 1, 2, 2, CombineModeExclude), Ok);
    GdipFillRectangleI(s.graphics, red.brush, 0, 0, 8, 4);
    EXPECT_EQ(s.Picture(kRed), (Picture{".######.", ".##..##.", ".##..##.", ".######."}));

    GpRegion* region = nullptr;
    GdipCreateRegion(&region);
    // Fills an existing region, so the same one is used again for the later clips.
    GdipGetClip(s.graphics, region);
    HRGN gdiRegion = nullptr;
    ASSERT_EQ(GdipGetRegionHRgn(region, s.graphics, &gdiRegion), Ok);
    ASSERT_NE(gdiRegion, nullptr);
    RECT box{};
    // A rectangle with a hole cannot be a simple region. The box spans the outer edge, while the
    // point test below finds the hole.
    EXPECT_EQ(GetRgnBox(gdiRegion, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 7);
    EXPECT_FALSE(PtInRegion(gdiRegion, 3, 1));
    // The handle belongs to the caller, separately from the region it was made from.
    DeleteObject(gdiRegion);
    RectF bounds{};
    GdipGetClipBounds(s.graphics, &bounds);
    EXPECT_EQ(bounds.X, 1.0f);
    EXPECT_EQ(bounds.Width, 6.0f);

    // Without a clip the region is infinite, and infinite regions have no GDI region.
    GdipResetClip(s.graphics);
    GdipGetClip(s.graphics, region);
    ASSERT_EQ(GdipGetRegionHRgn(region, s.graphics, &gdiRegion), Ok);
    // The call succeeds and gives a null handle, so a caller has to tell "no clip" from an error
    // by the status.
    EXPECT_EQ(gdiRegion, nullptr);
    GdipGetClipBounds(s.graphics, &bounds);
    // An infinite region still has bounds, a huge rectangle that begins far to the left of any
    // surface.
    EXPECT_LT(bounds.X, -1e6f);

    // A saved region restores the clip.
    GdipSetClipRect(s.graphics, 0, 0, 2, 2, CombineModeReplace);
    GdipGetClip(s.graphics, region);
    // Resetting the graphics does not touch the region fetched before, so the next line can bring
    // the 2 x 2 clip back.
    GdipResetClip(s.graphics);
    GdipSetClipRegion(s.graphics, region, CombineModeReplace);
    // Clearing keeps to the clip as well, which makes it a quick way to see where the clip lies.
    GdipGraphicsClear(s.graphics, kBlue);
    EXPECT_EQ(s.Picture(kBlue), (Picture{"##......", "##......", "........", "........"}));
    GdipDeleteRegion(region);
}

// The clips change while the graphics is drawing (nothing reads the pixels
// in between): each drawing keeps to the clip set before it.
TEST(GdiplusDrawing, AClipChangedBetweenDrawingsHoldsForTheNextDrawing) {
    Surface s(8, 2);
    SolidBrush red(kRed);
    SolidBrush blue(kBlue);
    SolidBrush black(0xFF000000);
    GdipSetClipRect(s.graphics, 0, 0, 4, 2, CombineModeReplace);
    GdipFillRectangleI(s.graphics, red.brush, 0, 0, 8, 2);
    // Replacing drops the first clip altogether, so blue may enter columns 4 and 5, where red
    // could not go.
    GdipSetClipRect(s.graphics, 4, 0, 2, 2, CombineModeReplace);
    GdipFillRectangleI(s.graphics, blue.brush, 0, 0, 8, 2);
    GdipSetClipRect(s.graphics, 4, 0, 2, 2, CombineModeReplace);  // the same clip again
    // Of the clip on columns 4 and 5 only row 1 is left, so black covers the lower half of the
    // blue.
    GdipSetClipRect(s.graphics, 0, 1, 8, 1, CombineModeIntersect);
    GdipFillRectangleI(s.graphics, black.brush, 0, 0, 8, 2);
    GdipResetClip(s.graphics);
    // After the reset the clip is everything, and this takes away column 7 alone. The last fill
    // asks for columns 6 and 7 of row 0 and reaches only column 6.
    GdipSetClipRect(s.graphics, 7, 0, 1, 2, CombineModeExclude);
    GdipFillRectangleI(s.graphics, red.brush, 6, 0, 2, 1);
    EXPECT_EQ(s.Picture(kRed), (Picture{"####..#.", "####...."}));
    EXPECT_EQ(s.Picture(kBlue), (Picture{"....##..", "........"}));
    EXPECT_EQ(s.Picture(0xFF000000), (Picture{"........", "....##.."}));
    EXPECT_EQ(s.Picture(kWhite), (Picture{".......#", "......##"}));
}

TEST(GdiplusDrawing, LineGradientsRunBetweenTheirPointsAndRepeat) {
    Surface s(20, 1);
    PointF from{0, 0}, to{10, 0};
    GpLineGradient* gradient = nullptr;
    ASSERT_EQ(GdipCreateLineBrush(&from, &to, kBlack, kWhite, WrapModeTile, &gradient), Ok);
    // Puts the centre of pixel x at x + 0.5, so pixel 0 samples the gradient at 0.05 and pixel 9
    // at 0.95: near black and near white, but not quite either.
    GdipSetPixelOffsetMode(s.graphics, PixelOffsetModeHalf);
    GdipFillRectangleI(s.graphics, gradient, 0, 0, 20, 1);
    // Both end colours are grey, so the red byte of the ARGB value stands for the brightness.
    auto red = [&](int x) { return static_cast<int>((s.At(x, 0) >> 16) & 0xFF); };
    EXPECT_LT(red(0), 20);
    EXPECT_GT(red(9), 230);
    EXPECT_LT(red(1), red(5));
    EXPECT_LT(red(5), red(8));
    // Pixel 12 lies at 12.5, which is 2.5 into the second tile, as pixel 2 is in the first.
    EXPECT_NEAR(red(12), red(2), 2);  // tiled
    GdipDeleteBrush(gradient);
    // Two equal points give the gradient no direction or length, and that is reported as
    // OutOfMemory.
    EXPECT_EQ(GdipCreateLineBrush(&from, &from, kBlack, kWhite, WrapModeTile, &gradient), OutOfMemory);
}

TEST(GdiplusDrawing, PathsOfArcsAndLinesFillAndPolygonsFollowTheirFillMode) {
    Surface s(20, 20);
    GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    // A rounded rectangle of four arcs, clockwise from the top right.
    GdipAddPathArc(path, 12, 2, 6, 6, 270, 90);
    // Each arc goes on clockwise from where the last one ended, angles counted from the x axis.
    // The path draws the straight side between two arcs by itself, so their order matters.
    GdipAddPathArc(path, 12, 12, 6, 6, 0, 90);
    GdipAddPathArc(path, 2, 12, 6, 6, 90, 90);
    GdipAddPathArc(path, 2, 2, 6, 6, 180, 90);
    // Adds the one side still open, from the end of the top left arc back to the start of the
    // first.
    GdipClosePathFigure(path);
    SolidBrush red(kRed);
    ASSERT_EQ(GdipFillPath(s.graphics, red.brush, path), Ok);
    EXPECT_EQ(s.At(10, 10), kRed);
    EXPECT_EQ(s.At(10, 3), kRed);
    // This corner turns around (5, 5) with a radius of 3, and (2, 2) is about 4.2 away from there.
    EXPECT_EQ(s.At(2, 2), kWhite);   // a rounded corner
    EXPECT_EQ(s.At(18, 18), kWhite);
    GdipDeletePath(path);

    // A square drawn twice around: alternate leaves it empty, winding fills it.
    const PointF twice[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}, {8, 2}, {8, 8}, {2, 8}};
    for (FillMode mode : {FillModeAlternate, FillModeWinding}) {
        Surface p(10, 10);
        // Both laps run the same way, so an edge is crossed twice on the way out of the square: an
        // even count for alternate, a winding number of 2 for winding.
        GdipFillPolygon(p.graphics, red.brush, twice, 8, mode);
        EXPECT_EQ(p.At(5, 5), mode == FillModeAlternate ? kWhite : kRed);
    }

    GpPath* lines = nullptr;
    GdipCreatePath(FillModeAlternate, &lines);
    // The long side is the line x + y = 10, which has (2, 2) on the filled side and (8, 8) beyond
    // it.
    const PointF triangle[] = {{1, 1}, {9, 1}, {1, 9}};
    GdipAddPathLine2(lines, triangle, 3);
    GdipClosePathFigure(lines);
    Surface t(10, 10);
    GdipFillPath(t.graphics, red.brush, lines);
    EXPECT_EQ(t.At(2, 2), kRed);
    EXPECT_EQ(t.At(8, 8), kWhite);
    GdipDeletePath(lines);
}

TEST(GdiplusDrawing, DeviceContextsOfGraphicsDrawWithGdiAndKeepTheGraphicsBusy) {
    Surface s(30, 20);
    HDC dc = nullptr;
    ASSERT_EQ(GdipGetDC(s.graphics, &dc), Ok);
    SolidBrush red(kRed);
    // From GdipGetDC to GdipReleaseDC the graphics refuses to draw, so the two kinds of drawing
    // cannot mix. The same call succeeds again after the release.
    EXPECT_EQ(GdipFillRectangleI(s.graphics, red.brush, 0, 0, 5, 5), ObjectBusy);
    // GDI wants a COLORREF, whose bytes run the other way from the ARGB constants, so the colour
    // is spelled out with RGB.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT r{2, 3, 6, 5};
    FillRect(dc, &r, blue);
    DeleteObject(blue);
    EXPECT_EQ(GdipReleaseDC(s.graphics, dc), Ok);
    EXPECT_EQ(s.At(2, 3), kBlue);
    // GDI leaves out the right edge, so column 6 is the first one not filled.
    EXPECT_EQ(s.At(6, 3), kWhite);
    EXPECT_EQ(GdipFillRectangleI(s.graphics, red.brush, 0, 0, 1, 1), Ok);

    // A graphics on a device context gives that context back, and draws within its clip.
    HDC memory = CreateCompatibleDC(nullptr);
    // The bitmap must be compatible with the screen: the fresh memory context is monochrome and
    // would give a bitmap without colours.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Set before the graphics is made, which then has to respect it although its own clip is
    // empty.
    IntersectClipRect(memory, 0, 0, 5, 10);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(memory, &graphics), Ok);
    GdipGraphicsClear(graphics, kRed);
    HDC lent = nullptr;
    GdipGetDC(graphics, &lent);
    EXPECT_EQ(lent, memory);
    GdipReleaseDC(graphics, lent);
    GdipDeleteGraphics(graphics);
    // With the clip still in place GetPixel could not read column 5. Once it is gone, the black
    // there shows that the clearing stopped at the clip.
    SelectClipRgn(memory, nullptr);
    EXPECT_EQ(GetPixel(memory, 4, 4), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(memory, 5, 4), RGB(0, 0, 0));
    // The graphics is already gone here. What remains goes in order: bitmap out of the context,
    // then the bitmap, then the context.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

TEST(GdiplusDrawing, TextThroughTheLentContextFollowsTheGraphicsClipAndLeavesNoClipBehind) {
    // Shapes with GDI+, text with GDI on the same context, the clip handed over.
    HDC memory = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(memory, &graphics), Ok);
    GdipGraphicsClear(graphics, kWhite);
    GdipSetClipRect(graphics, 0, 0, 10, 20, CombineModeIntersect);

    GpRegion* clip = nullptr;
    GdipCreateRegion(&clip);
    GdipGetClip(graphics, clip);
    HRGN gdiClip = nullptr;
    // The clip is turned into a GDI region before the context is borrowed, because the graphics is
    // busy from then on.
    GdipGetRegionHRgn(clip, graphics, &gdiClip);
    HDC dc = nullptr;
    ASSERT_EQ(GdipGetDC(graphics, &dc), Ok);
    // SelectClipRgn takes a copy, so the region can be deleted at once.
    SelectClipRgn(dc, gdiClip);
    DeleteObject(gdiClip);
    GdipDeleteRegion(clip);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT all{0, 0, 40, 20};
    DrawTextW(dc, L"MMMMMMMM", -1, &all, DT_SINGLELINE | DT_NOPREFIX);
    // The lent context is the caller's own, so a clip left in it would outlast the graphics.
    SelectClipRgn(dc, nullptr);
    GdipReleaseDC(graphics, dc);
    GdipDeleteGraphics(graphics);

    // GetClipRgn needs an existing region to write to. It returns 0 when the context has no clip,
    // which is what must hold here.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(memory, probe), 0);
    DeleteObject(probe);
    bool inside = false;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The background was cleared to white, so any other colour is text, including the
            // blended edges of its letters.
            if (GetPixel(memory, x, y) != RGB(255, 255, 255)) {
                EXPECT_LT(x, 10) << x << "," << y;
                inside = true;
            }
        }
    }
    // Without this the test would also pass if no text had been drawn at all.
    EXPECT_TRUE(inside);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

TEST(GdiplusDrawing, PathGradientsRiseFromTheOutlineToTheFocus) {
    // A 100 x 60 rounded outline on transparent premultiplied pixels, as a
    // shadow: transparent up to 0.2, then darker black towards the focus.
    std::vector<DWORD> pixels(100 * 60, 0);
    GpBitmap* bitmap = nullptr;
    // The stride is 100 pixels of 4 bytes. The bitmap draws straight into the vector's memory, so
    // the vector must not be resized or destroyed before the bitmap is disposed of.
    ASSERT_EQ(GdipCreateBitmapFromScan0(100, 60, 400, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels.data()),
                                        &bitmap),
              Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    GpPath* path = nullptr;
    GdipCreatePath(FillModeAlternate, &path);
    GdipAddPathArc(path, 0, 0, 20, 20, 180, 90);
    GdipAddPathArc(path, 80, 0, 20, 20, 270, 90);
    GdipAddPathArc(path, 80, 40, 20, 20, 0, 90);
    GdipAddPathArc(path, 0, 40, 20, 20, 90, 90);
    GdipClosePathFigure(path);
    GpPathGradient* gradient = nullptr;
    ASSERT_EQ(GdipCreatePathGradientFromPath(path, &gradient), Ok);
    const ARGB colours[] = {0x00FFFFFF, 0x00FFFFFF, 0x10000000, 0x20000000, 0x40000000};
    // Position 0 is the outline and 1 the focus, one position for each colour. They must not go
    // backwards, which is why the unordered set is refused.
    const REAL positions[] = {0, 0.2f, 0.6f, 0.9f, 1};
    const REAL unordered[] = {0, 0.6f, 0.2f, 0.9f, 1};
    EXPECT_EQ(GdipSetPathGradientPresetBlend(gradient, colours, unordered, 5), InvalidParameter);
    ASSERT_EQ(GdipSetPathGradientPresetBlend(gradient, colours, positions, 5), Ok);
    GpPointF centre{50, 30};
    ASSERT_EQ(GdipSetPathGradientCenterPoint(gradient, &centre), Ok);
    // The focus becomes an area of 0.6 x 100 by 0.4 x 60 pixels around (50, 30): columns 20 to 80
    // and rows 18 to 42.
    ASSERT_EQ(GdipSetPathGradientFocusScales(gradient, 0.6f, 0.4f), Ok);
    ASSERT_EQ(GdipFillPath(graphics, gradient, path), Ok);
    GdipDeleteGraphics(graphics);
    // The rows follow each other without gaps, 100 pixels each, and the top byte of a pixel is its
    // alpha.
    auto alpha = [&](int x, int y) { return static_cast<int>(pixels[static_cast<std::size_t>(y * 100 + x)] >> 24); };
    EXPECT_EQ(alpha(0, 0), 0);    // outside the rounded corner
    // Along row 30 the gradient takes 20 pixels from the outline to the focus. Column 1 is less
    // than a tenth of the way in, below the first stop at 0.2.
    EXPECT_EQ(alpha(1, 30), 0);   // the outer fifth stays clear
    // The last colour's alpha is 0x40, which is 64.
    EXPECT_EQ(alpha(50, 30), 64); // the focus holds the last colour
    EXPECT_EQ(alpha(25, 30), 64); // ... to 0.6 x the half width
    int previous = 0;
    for (int x = 1; x <= 20; ++x) {  // rising from the outline towards the focus
        EXPECT_GE(alpha(x, 30), previous) << x;
        previous = alpha(x, 30);
    }
    // The loop ends at the edge of the focus. More than 16, the alpha at 0.6, shows that the rise
    // went on past that stop and that the loop did not just see zeros.
    EXPECT_GT(previous, 16);
    GdipDeleteBrush(gradient);
    GdipDeletePath(path);
    GdipDisposeImage(bitmap);
}

}  // namespace platform_drawing_test
