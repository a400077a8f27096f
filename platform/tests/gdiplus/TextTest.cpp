// Fonts and strings: sizes and family metrics, layout in rectangles,
// measuring.
#include "Surface.h"

#include "platform/gdi/wingdi.h"

#include <cstring>

namespace gdiplus_platform_text_test {

using namespace gdiplus_test;

namespace {

// Checks the flat GDI+ text functions against fonts built from logical fonts: the size, style and
// design metrics a font reports, the box a string measures to, and the pixels a drawn string
// leaves on a Surface. FontOfHeight and Measure expect success from the calls they wrap and hand
// back the result. Whoever calls FontOfHeight must delete the font. Most expectations are
// relations or bounds rather than exact pixel positions, since glyph shapes depend on the
// installed face.
GpFont* FontOfHeight(LONG height, LONG weight = FW_NORMAL) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    // The structure is zeroed, so copying at most LF_FACESIZE - 1 characters leaves the name
    // terminated.
    std::wcsncpy(lf.lfFaceName, L"MS Shell Dlg", LF_FACESIZE - 1);
    GpFont* font = nullptr;
    EXPECT_EQ(GdipCreateFontFromLogfontW(nullptr, &lf, &font), Ok);
    return font;
}

// The default layout has no width or height, which leaves the text unwrapped and unclipped. The
// length of -1 passed below means the text ends at its null character.
RectF Measure(Surface& s, GpFont* font, const wchar_t* text, RectF layout = RectF{0, 0, 0, 0},
              GpStringFormat* format = nullptr) {
    RectF box{};
    INT fitted = 0, lines = 0;
    EXPECT_EQ(GdipMeasureString(s.graphics, text, -1, font, &layout, format, &box, &fitted, &lines), Ok);
    return box;
}

}  // namespace

TEST(GdiplusText, FontsTakeTheirSizeStyleAndFamilyMetricsFromTheLogicalFont) {
    GpFont* font = FontOfHeight(-16, FW_BOLD);
    REAL size = 0;
    GdipGetFontSize(font, &size);
    EXPECT_EQ(size, 16.0f);
    // -1 is no font style, so a call that writes nothing fails the check; 0 would read as regular.
    INT style = -1;
    GdipGetFontStyle(font, &style);
    EXPECT_EQ(style, FontStyleBold);
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipGetFamily(font, &family), Ok);
    UINT16 em = 0, ascent = 0, descent = 0;
    GdipGetEmHeight(family, style, &em);
    GdipGetCellAscent(family, style, &ascent);
    GdipGetCellDescent(family, style, &descent);
    EXPECT_GT(em, 0);
    // Family metrics are in design units, not pixels, so they are compared with the em height
    // rather than with 16.
    EXPECT_GT(ascent, em / 2);
    EXPECT_GT(descent, 0);
    EXPECT_GE(ascent + descent, em);  // the cell holds the em square
    GdipDeleteFontFamily(family);
    GdipDeleteFont(font);

    // From a device context: its selected font.
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    HFONT hfont = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, hfont);
    ASSERT_EQ(GdipCreateFontFromDC(dc, &font), Ok);
    GdipGetFontSize(font, &size);
    EXPECT_EQ(size, 20.0f);
    GdipDeleteFont(font);
    // A font still selected into a device context must not be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(hfont);
    DeleteDC(dc);
}

TEST(GdiplusText, MeasuringPadsTheTextAndCountsLines) {
    Surface s(10, 10);
    GpFont* font = FontOfHeight(-12);
    const RectF one = Measure(s, font, L"Hello");
    const RectF two = Measure(s, font, L"Hello\nHello");
    const RectF wider = Measure(s, font, L"Hello, world");
    EXPECT_GT(one.Width, 12.0f / 3);  // at least the padding of a sixth of the em on each side
    EXPECT_NEAR(two.Height, 2 * one.Height, 0.01);
    // The box is as wide as the longest line, and both lines are the same word.
    EXPECT_EQ(two.Width, one.Width);
    EXPECT_GT(wider.Width, one.Width);
    const RectF empty = Measure(s, font, L"");
    // Only the padding is left: 12 / 6 = 2 on each side, 4 in all.
    EXPECT_NEAR(empty.Width, 4.0f, 0.01);

    // A rectangle with a width wraps at spaces and never measures wider than itself.
    RectF narrow{5, 7, one.Width + 2, 0};
    // The rectangle is 2 wider than one padded word, too narrow for two, so each of the three
    // words takes its own line. Its height of 0 sets no limit on the lines.
    INT lines = 0;
    RectF box{};
    GdipMeasureString(s.graphics, L"Hello Hello Hello", -1, font, &narrow, nullptr, &box, nullptr, &lines);
    EXPECT_EQ(lines, 3);
    EXPECT_LE(box.Width, narrow.Width);
    EXPECT_EQ(box.X, 5.0f);
    EXPECT_EQ(box.Y, 7.0f);
    GdipDeleteFont(font);
}

TEST(GdiplusText, StringsAlignInTheirRectangleAndAreClippedByIt) {
    GpFont* font = FontOfHeight(-14);
    GpSolidFill* black = nullptr;
    GdipCreateSolidFill(kBlack, &black);
    GpStringFormat* format = nullptr;
    ASSERT_EQ(GdipCreateStringFormat(0, 0, &format), Ok);

    // Where the ink lies for each horizontal alignment.
    int lefts[3] = {};
    // The alignments have the values 0, 1 and 2, so each also serves as the index into lefts.
    for (StringAlignment align : {StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar}) {
        Surface s(120, 30);
        GdipSetStringFormatAlign(format, align);
        GdipSetStringFormatLineAlign(format, StringAlignmentCenter);
        RectF rect{0, 0, 120, 30};
        ASSERT_EQ(GdipDrawString(s.graphics, L"Mm", -1, font, &rect, format, black), Ok);
        // Each bound starts at the far end, so the first inked pixel replaces it. If nothing were
        // drawn, every left would stay 120 and the strict comparisons after the loop would fail.
        int left = 120, top = 30, bottom = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                if (s.At(x, y) != kWhite) {
                    // Any pixel that isn't pure white counts, so the faint edges of antialiased
                    // glyphs are included.
                    left = std::min(left, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        lefts[align] = left;
        EXPECT_GT(top, 2) << align;  // centred lines
        EXPECT_LT(bottom, 27) << align;
    }
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);
    // A sixth of the em of 14 is about 2.3, so ink starts no further left than pixel 2.
    EXPECT_GE(lefts[0], 2);  // the padding

    // Nothing outside a rectangle with a size.
    Surface s(60, 30);
    // Six capitals at an em of 14 need far more than 8 pixels, so the text would run over the edge
    // if it weren't clipped.
    RectF small{0, 0, 8, 30};
    GdipDrawString(s.graphics, L"MMMMMM", -1, font, &small, nullptr, black);
    // Column 8 is the first one outside the rectangle, which covers 0 to 7.
    for (int y = 0; y < 30; ++y)
        for (int x = 8; x < 60; ++x)
            ASSERT_EQ(s.At(x, y), kWhite) << x << "," << y;
    GdipDeleteStringFormat(format);
    GdipDeleteBrush(black);
    GdipDeleteFont(font);
}

}  // namespace gdiplus_platform_text_test
