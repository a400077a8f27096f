// The window manager's drawing helpers: 3-D edges in the system colours,
// frame controls, focus rectangles, icons and disabled images.
#include "Canvas.h"
#include "platform/gdi/scrollarrow.h"

#include <cstring>

namespace platform_edge_test {

using namespace gdi_test;

namespace {

using Picture = std::vector<std::string>;

// A 4 x 4 icon: a black square in the middle of a transparent mask.
HICON SquareIcon() {
    // Rows of a one-bit bitmap are padded to 16 bits, so each row takes two bytes and the second
    // is filler. 0x90 is 1001 in its upper four bits, which leaves the two middle pixels opaque.
    const BYTE maskRows[8] = {0xF0, 0, 0x90, 0, 0x90, 0, 0xF0, 0};  // 1: transparent
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, maskRows);
    // The canvas is here for its device context, which gives the compatible bitmap a colour
    // format.
    Canvas colour(4, 4, kBlack);
    HBITMAP pixels = CreateCompatibleBitmap(colour.dc, 4, 4);  // black, no alpha
    ICONINFO info{TRUE, 0, 0, mask, pixels};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so the originals are deleted here and the caller has
    // just the icon to destroy.
    DeleteObject(mask);
    DeleteObject(pixels);
    return icon;
}

}  // namespace

// Each case names the four system colours expected on a two-pixel edge, the outer ring first and
// then the inner one. The colours are looked up with GetSysColor, so the test does not depend on
// the colour scheme.
TEST(GdiEdges, DrawEdgeColoursEachBorderAsItsKindWants) {
    struct Case {
        UINT edge, flags;
        int outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;  // system colour indices
    } cases[] = {
        {EDGE_RAISED, BF_RECT, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW},
        {EDGE_SUNKEN, BF_RECT, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
        {EDGE_ETCHED, BF_RECT, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW},
        {EDGE_BUMP, BF_RECT, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
        {EDGE_SUNKEN, BF_RECT | BF_FLAT, COLOR_3DSHADOW, COLOR_3DSHADOW, COLOR_3DFACE, COLOR_3DFACE},
        {EDGE_SUNKEN, BF_RECT | BF_MONO, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, COLOR_WINDOW, COLOR_WINDOW},
    };
    for (const Case& c : cases) {
        // Red shows which pixels were left alone. A fresh canvas for each case keeps one edge from
        // hiding a missing line of the next.
        Canvas canvas(8, 8, kRed);
        RECT r{0, 0, 8, 8};
        ASSERT_TRUE(DrawEdge(canvas.dc, &r, c.edge, c.flags));
        const std::string what = std::to_string(c.edge) + "/" + std::to_string(c.flags);
        EXPECT_EQ(canvas.Pixel(0, 0), GetSysColor(c.outerTopLeft)) << what;
        // Row 6 is the last one of the left side in the top-left colour, as the corner in row 7
        // goes to the bottom side.
        EXPECT_EQ(canvas.Pixel(0, 6), GetSysColor(c.outerTopLeft)) << what;
        EXPECT_EQ(canvas.Pixel(7, 7), GetSysColor(c.outerBottomRight)) << what;
        // The corners at the bottom left and top right belong to the bottom-right colour.
        EXPECT_EQ(canvas.Pixel(0, 7), GetSysColor(c.outerBottomRight)) << what;
        EXPECT_EQ(canvas.Pixel(7, 0), GetSysColor(c.outerBottomRight)) << what;
        EXPECT_EQ(canvas.Pixel(1, 1), GetSysColor(c.innerTopLeft)) << what;
        EXPECT_EQ(canvas.Pixel(6, 6), GetSysColor(c.innerBottomRight)) << what;
        // The edge is two pixels wide and BF_MIDDLE is not given, so (2, 2) keeps the red. Without
        // BF_ADJUST the rectangle stays as it was too.
        EXPECT_EQ(canvas.Pixel(2, 2), kRed) << what;
        EXPECT_EQ(r.left, 0) << what;
    }
}

TEST(GdiEdges, PartialSidesMiddleAndAdjust) {
    Canvas canvas(6, 4, kRed);
    RECT r{0, 0, 6, 4};
    // A single outer border is one pixel wide. BF_MIDDLE fills what remains with the face colour,
    // and BF_ADJUST moves in just the side that was drawn: left goes from 0 to 1 while right stays
    // 6.
    DrawEdge(canvas.dc, &r, BDR_SUNKENOUTER, BF_LEFT | BF_MIDDLE | BF_ADJUST);
    EXPECT_EQ(canvas.Picture(GetSysColor(COLOR_3DSHADOW)), (Picture{"#.....", "#.....", "#.....", "#....."}));
    EXPECT_EQ(canvas.Picture(GetSysColor(COLOR_3DFACE)), (Picture{".#####", ".#####", ".#####", ".#####"}));
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 6);
}

TEST(GdiEdges, FocusRectangleInvertsEveryOtherPixelAndTwiceRemovesIt) {
    Canvas canvas(6, 5, RGB(10, 20, 30));
    SetTextColor(canvas.dc, kBlack);
    SetBkColor(canvas.dc, kWhite);
    RECT r{0, 0, 6, 5};
    ASSERT_TRUE(DrawFocusRect(canvas.dc, &r));
    // Each channel is 255 minus the original: 255 - 10 = 245, 255 - 20 = 235 and 255 - 30 = 225.
    const COLORREF inverted = RGB(245, 235, 225);
    // On the one-pixel outline, the inverted pixels are those where x + y is even. The pattern
    // therefore runs on around the corners, as at (5, 1) and (0, 2).
    EXPECT_EQ(canvas.Picture(inverted), (Picture{"#.#.#.", ".....#", "#.....", ".....#", "#.#.#."}));
    // Drawing is an XOR, so the same rectangle a second time gives back all 6 x 5 = 30 pixels.
    DrawFocusRect(canvas.dc, &r);
    EXPECT_EQ(canvas.Count(RGB(10, 20, 30)), 30);
}

TEST(GdiEdges, FrameControlsDrawPushButtonsAndTheMenuCheck) {
    Canvas canvas(10, 10, kRed);
    RECT r{0, 0, 10, 10};
    ASSERT_TRUE(DrawFrameControl(canvas.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_EQ(canvas.Pixel(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(canvas.Pixel(9, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.Pixel(5, 5), GetSysColor(COLOR_3DFACE));
    // The pushed button is drawn over the raised one, and its top-left corner turns from the light
    // to the shadow colour.
    DrawFrameControl(canvas.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    EXPECT_EQ(canvas.Pixel(0, 0), GetSysColor(COLOR_3DSHADOW));

    Canvas check(16, 16, kRed);
    RECT box{0, 0, 16, 16};
    ASSERT_TRUE(DrawFrameControl(check.dc, &box, DFC_MENU, DFCS_MENUCHECK));
    // Black on white only, with some of each.
    EXPECT_EQ(check.Count(kBlack) + check.Count(kWhite), 256);
    // The limits are loose on purpose of shape: they ask for a visible mark on a mostly white
    // ground without fixing its exact pixels.
    EXPECT_GT(check.Count(kBlack), 5);
    EXPECT_GT(check.Count(kWhite), 100);
    // A caption control is refused, and the result is how the caller learns of it.
    EXPECT_FALSE(DrawFrameControl(check.dc, &box, DFC_CAPTION, 0));
}

// Scroll arrows: raised, flat when pushed, the triangle embossed when inactive.
TEST(GdiEdges, ScrollArrowsPointTheirWayAndShowTheirState) {
    Canvas up(16, 16, kRed);
    RECT r{0, 0, 16, 16};
    ASSERT_TRUE(DrawFrameControl(up.dc, &r, DFC_SCROLL, DFCS_SCROLLUP));
    EXPECT_EQ(up.Pixel(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(up.Pixel(15, 15), GetSysColor(COLOR_3DDKSHADOW));
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // The tip above the centre, the base below it and wider.
    EXPECT_EQ(up.Pixel(8, 7), ink);
    EXPECT_EQ(up.Pixel(6, 9), ink);
    // Row 9 reaches out to column 6 but row 8 does not, so the triangle widens downwards.
    EXPECT_NE(up.Pixel(6, 8), ink);

    Canvas down(16, 16, kRed);
    // Pushed, the border is the same shadow colour at both corners, and the triangle moves with
    // the button face.
    DrawFrameControl(down.dc, &r, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED);
    EXPECT_EQ(down.Pixel(0, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(down.Pixel(15, 15), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(down.Pixel(9, 10), ink);  // the tip, one pixel down and right
    EXPECT_EQ(down.Pixel(7, 8), ink);
    // Column 7 is inked in row 8 but not in row 9, so this triangle narrows downwards.
    EXPECT_NE(down.Pixel(7, 9), ink);

    Canvas left(16, 16, kRed);
    DrawFrameControl(left.dc, &r, DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_INACTIVE);
    // An inactive arrow uses no text colour at all. The shadow colour draws the triangle and the
    // highlight shows at its lower right.
    EXPECT_EQ(left.Count(ink), 0);
    EXPECT_EQ(left.Pixel(7, 8), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(left.Pixel(10, 11), GetSysColor(COLOR_3DHIGHLIGHT));
}

TEST(GdiEdges, IconsDrawThroughTheirMaskAndDisabledImagesEmboss) {
    HICON icon = SquareIcon();
    ASSERT_NE(icon, nullptr);
    Canvas canvas(6, 6, kRed);
    // Zero width and height without DI_DEFAULTSIZE mean the icon's own size. Drawn at (1, 1), its
    // middle pixels 1 and 2 land on columns and rows 2 and 3.
    ASSERT_TRUE(DrawIconEx(canvas.dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.Picture(kBlack), (Picture{"......", "......", "..##..", "..##..", "......", "......"}));

    ICONINFO info{};
    // GetIconInfo hands out new bitmaps, which the caller must delete, as is done below.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmMask, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 4);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);

    // Disabled: the dark pixels in the highlight colour one pixel down and
    // right, then in the shadow colour in place.
    canvas.Fill(kRed);
    ASSERT_TRUE(DrawStateW(canvas.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 1, 1, 0, 0,
                           DST_ICON | DSS_DISABLED));
    EXPECT_EQ(canvas.Picture(GetSysColor(COLOR_3DSHADOW)),
              (Picture{"......", "......", "..##..", "..##..", "......", "......"}));
    // The highlight square covers columns and rows 3 and 4, but the shadow drawn afterwards takes
    // (3, 3), so three of its four pixels remain. The reverse order would leave the highlight
    // whole.
    EXPECT_EQ(canvas.Picture(GetSysColor(COLOR_3DHIGHLIGHT)),
              (Picture{"......", "......", "......", "....#.", "...##.", "......"}));
    EXPECT_TRUE(DestroyIcon(icon));
    // The first call ended the handle, so a second destroy has to fail.
    EXPECT_FALSE(DestroyIcon(icon));
}

}  // namespace platform_edge_test
