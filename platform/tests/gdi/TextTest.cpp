// Text: metrics, extents, DrawTextW's formats and calculation, text output,
// and the Marlett symbols.
#include "Canvas.h"

#include "platform/win32/utf8.h"

#include <cstring>

namespace gdi_platform_text_test {

using namespace gdi_test;

namespace {

// A negative height asks for the em height, a positive one for the height of the whole cell. The
// caller owns the font that comes back.
HFONT InterfaceFont(int height, LONG weight = FW_NORMAL, const wchar_t* face = L"MS Shell Dlg") {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 characters are copied into a zeroed structure, so the name stays
    // terminated even when it is cut.
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

// Measures the text without its terminator. An empty text passes a length of 0, and the size
// starts at zero.
SIZE Extent(HDC dc, const wchar_t* text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
    return size;
}

// With DT_CALCRECT nothing is drawn and the rectangle is changed instead, here the function's own
// copy. The default one is empty and sits at (10, 20), so a test can see that the origin stays
// while right and bottom grow.
RECT Calc(HDC dc, const wchar_t* text, UINT format, RECT r = RECT{10, 20, 10, 20}) {
    DrawTextW(dc, text, -1, &r, format | DT_CALCRECT);
    return r;
}

// The columns and rows where anything but the background was drawn.
RECT Inked(const Canvas& canvas, COLORREF background) {
    // Starts inside out, so the first inked pixel sets all four sides. Right and bottom are
    // exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}. A canvas without ink returns the
    // starting values, with left greater than right.
    RECT r{canvas.width, canvas.height, 0, 0};
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (canvas.Pixel(x, y) != background) {
                // The explicit LONG lets the int coordinate be compared with the rectangle's
                // field.
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

}  // namespace

TEST(GdiText, MetricsDescribeTheCellAndMatchExtentsAndCalculatedRectangles) {
    Canvas canvas(8, 8);
    for (int height : {-12, -16, -23}) {
        Use font(canvas.dc, InterfaceFont(height));
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // The height is negative here, so adding it subtracts the em: a cell of 15 for a height of
        // -12 has an internal leading of 3.
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight + height);  // the cell less the em height
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        for (const wchar_t* text : {L"W", L"Hello, world", L"1.234 ms", L"Ä ß €"}) {
            SIZE size = Extent(canvas.dc, text);
            EXPECT_EQ(size.cy, tm.tmHeight);
            // Extents know nothing of "&" prefixes or line breaks, so both are switched off to
            // make the two widths comparable.
            RECT calc = Calc(canvas.dc, text, DT_SINGLELINE | DT_NOPREFIX);
            EXPECT_EQ(calc.left, 10);
            EXPECT_EQ(calc.top, 20);
            EXPECT_EQ(calc.right - calc.left, size.cx) << height;
            EXPECT_EQ(calc.bottom - calc.top, tm.tmHeight);
        }
        // Holds for a proportional face only; with a fixed pitch both would be equally wide.
        EXPECT_GT(Extent(canvas.dc, L"WWWW").cx, Extent(canvas.dc, L"iiii").cx);
        EXPECT_EQ(Extent(canvas.dc, L"").cx, 0);
    }
    // A positive height asks for the cell height.
    Use cell(canvas.dc, InterfaceFont(20));
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.dc, &tm);
    // One pixel of tolerance, because scaling a face to a cell height has to round.
    EXPECT_NEAR(tm.tmHeight, 20, 1);
}

TEST(GdiText, CalculatedRectanglesOfLinesBreaksPrefixesAndEllipses) {
    Canvas canvas(8, 8);
    Use font(canvas.dc, InterfaceFont(-13));
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.dc, &tm);
    // The expectations are built from measurements with the same font, so they hold whichever face
    // the system supplies.
    const LONG line = tm.tmHeight;
    const LONG word = Extent(canvas.dc, L"alpha").cx;
    const LONG pair = Extent(canvas.dc, L"alpha beta").cx;

    struct Case {
        const wchar_t* text;
        UINT format;
        LONG width;  // of the rectangle given
        // A width of zero or more must match exactly. -1 means the width is not checked, and -2
        // that it must not exceed the width given.
        LONG expectedWidth, expectedHeight;
    } cases[] = {
        {L"alpha\r\nbeta gamma\nx", 0, 0, Extent(canvas.dc, L"beta gamma").cx, 3 * line},
        {L"alpha\r\nbeta", DT_SINGLELINE, 0, -1, line},
        {L"alpha beta gamma", DT_WORDBREAK, pair + 2, pair, 2 * line},
        {L"alpha beta gamma", DT_WORDBREAK, word, Extent(canvas.dc, L"gamma").cx, 3 * line},
        {L"&alpha", 0, 0, word, line},
        {L"&alpha", DT_NOPREFIX, 0, Extent(canvas.dc, L"&alpha").cx, line},
        {L"a&&lpha", 0, 0, Extent(canvas.dc, L"a&lpha").cx, line},
        {L"alpha beta gamma", DT_SINGLELINE | DT_END_ELLIPSIS, word, -2, line},
        {L"", 0, 100, 0, 0},
    };
    // For "alpha beta gamma" with DT_WORDBREAK, a width of pair + 2 takes "alpha beta" on the
    // first line and shrinks to pair. With the width of "alpha" each word gets its own line, and
    // the rectangle grows to "gamma", since a single word is not broken.
    for (const Case& c : cases) {
        // The rectangle starts with no height, so the height found afterwards comes from the
        // calculation alone. For the empty text even the 100 pixels given must shrink to nothing.
        RECT r{10, 20, 10 + c.width, 20};
        // A single "&" marks a prefix and takes no width, "&&" counts as one "&", and DT_NOPREFIX
        // measures every "&" as it stands.
        int height = DrawTextW(canvas.dc, c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(height, c.expectedHeight) << c.format;
        EXPECT_EQ(r.bottom - r.top, c.expectedHeight) << c.format;
        if (c.expectedWidth >= 0) {
            EXPECT_EQ(r.right - r.left, c.expectedWidth) << c.format;
        } else if (c.expectedWidth == -2) {
            EXPECT_LE(r.right - r.left, c.width) << "ellipsis";
        }
    }
}

TEST(GdiText, DrawTextPlacesAlignsAndClipsItsLines) {
    Canvas canvas(120, 40);
    Use font(canvas.dc, InterfaceFont(-13));
    SetTextColor(canvas.dc, kBlack);
    SetBkMode(canvas.dc, TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.dc, &tm);
    const LONG width = Extent(canvas.dc, L"Mm").cx;

    struct Case {
        UINT format;
        // Where the cell of "Mm" is expected. The offsets come from the measured width and height,
        // as in 120 - width for right alignment.
        LONG left, top;  // of the text's cell in the rectangle (0, 0, 120, 40)
    } cases[] = {
        {DT_SINGLELINE, 0, 0},
        {DT_SINGLELINE | DT_RIGHT, 120 - width, 0},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, (120 - width) / 2, (40 - tm.tmHeight) / 2},
        {DT_SINGLELINE | DT_BOTTOM, 0, 40 - tm.tmHeight},
        {DT_VCENTER, 0, 0},  // centring needs a single line
    };
    for (const Case& c : cases) {
        // Inked takes whatever is not white for text, so the previous case's drawing has to go
        // first.
        canvas.Fill(kWhite);
        RECT r{0, 0, 120, 40};
        int result = DrawTextW(canvas.dc, L"Mm", -1, &r, c.format);
        RECT ink = Inked(canvas, kWhite);
        // Glyphs need not reach the edges of their cell, so the ink is only bounded by it. The one
        // extra pixel on the right allows for a glyph that leans out of its advance.
        EXPECT_GE(ink.left, c.left) << c.format;
        EXPECT_LE(ink.right, c.left + width + 1) << c.format;
        EXPECT_GE(ink.top, c.top) << c.format;
        EXPECT_LE(ink.bottom, c.top + tm.tmHeight) << c.format;
        // The result counts from the rectangle's top to the bottom of the text, not just the
        // text's height: with DT_BOTTOM it is the full 40.
        EXPECT_EQ(result, c.top + tm.tmHeight) << c.format;
    }

    // The rectangle clips, unless DT_NOCLIP.
    for (UINT noclip : {0u, DT_NOCLIP}) {
        canvas.Fill(kWhite);
        RECT r{0, 0, 6, 40};
        DrawTextW(canvas.dc, L"MMMM", -1, &r, DT_SINGLELINE | noclip);
        // Compares two truths: clipped, the ink must end by column 6; with DT_NOCLIP it must run
        // past it, so a text that merely happened to be narrow would fail.
        EXPECT_EQ(Inked(canvas, kWhite).right <= 6, noclip == 0u);
    }
}

TEST(GdiText, OpaqueBackgroundFillsTheCellAndTextOutFollowsTheAlignment) {
    Canvas canvas(100, 30);
    Use font(canvas.dc, InterfaceFont(-12));
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.dc, &tm);
    const SIZE size = Extent(canvas.dc, L"abc");
    SetBkColor(canvas.dc, kBlue);
    SetTextColor(canvas.dc, kRed);
    SetBkMode(canvas.dc, OPAQUE);
    // In OPAQUE mode the whole cell is painted, so the inked area is exactly the cell: from (5,
    // 3), as wide as the extent and as high as the font.
    ASSERT_TRUE(TextOutW(canvas.dc, 5, 3, L"abc", 3));
    EXPECT_EQ(Inked(canvas, kWhite).left, 5);
    EXPECT_EQ(Inked(canvas, kWhite).top, 3);
    EXPECT_EQ(Inked(canvas, kWhite).right, 5 + size.cx);
    EXPECT_EQ(Inked(canvas, kWhite).bottom, 3 + tm.tmHeight);
    EXPECT_GT(canvas.Count(kBlue), 0);

    // Right and baseline alignment put the reference point at the cell's right and baseline.
    canvas.Fill(kWhite);
    SetBkMode(canvas.dc, OPAQUE);
    SetTextAlign(canvas.dc, TA_RIGHT | TA_BASELINE);
    TextOutW(canvas.dc, 90, 25, L"abc", 3);
    EXPECT_EQ(Inked(canvas, kWhite).right, 90);
    // The reference point lies on the baseline, so the cell begins one ascent above row 25.
    EXPECT_EQ(Inked(canvas, kWhite).top, 25 - tm.tmAscent);

    // ExtTextOut with ETO_OPAQUE fills the rectangle whatever the text (the class library's FillSolidRect).
    canvas.Fill(kWhite);
    SetTextAlign(canvas.dc, TA_LEFT | TA_TOP);
    RECT r{10, 10, 20, 15};
    // Neither text nor font matters here: the rectangle is filled with the background colour set
    // above, 10 x 5 = 50 pixels.
    ASSERT_TRUE(ExtTextOutW(canvas.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_EQ(canvas.Count(kBlue), 50);

    // Transparent text leaves the background alone.
    canvas.Fill(kWhite);
    SetBkMode(canvas.dc, TRANSPARENT);
    TextOutW(canvas.dc, 5, 3, L"abc", 3);
    EXPECT_EQ(canvas.Count(kBlue), 0);
    EXPECT_GT(canvas.Count(kRed), 0);
}

TEST(GdiText, MarlettLettersDrawTheirSymbols) {
    Canvas canvas(40, 40);
    Use font(canvas.dc, InterfaceFont(-24, FW_NORMAL, L"Marlett"));
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, kBlack);
    // Each symbol must leave some white and cover some, which rules out both a missing glyph and a
    // solid block.
    for (const wchar_t* letter : {L"6", L"b", L"e"}) {
        canvas.Fill(kWhite);
        TextOutW(canvas.dc, 4, 4, letter, 1);
        EXPECT_GT(canvas.Count(kWhite), 0);
        EXPECT_LT(canvas.Count(kWhite), 40 * 40) << static_cast<int>(letter[0]);
        EXPECT_GT(Extent(canvas.dc, letter).cx, 0);
    }
    // The down arrow is wider at its top than at its bottom.
    canvas.Fill(kWhite);
    TextOutW(canvas.dc, 4, 4, L"6", 1);
    RECT ink = Inked(canvas, kWhite);
    // Counts the inked pixels of one row. The canvas is captured by reference, so it reads what is
    // drawn at the time of the call.
    auto rowWidth = [&](int y) {
        int n = 0;
        for (int x = 0; x < 40; ++x)
            n += canvas.Pixel(x, y) != kWhite;
        return n;
    };
    // The ink's bottom is exclusive, so bottom - 2 is the last row but one. Comparing the second
    // row from each end keeps the shape's outermost rows, where edges are ragged, out of it.
    EXPECT_GT(rowWidth(ink.top + 1), rowWidth(ink.bottom - 2));
    // "f" draws nothing of its own: its half of the box is in "e".
    canvas.Fill(kWhite);
    TextOutW(canvas.dc, 4, 4, L"f", 1);
    // All 1600 pixels are still white.
    EXPECT_EQ(canvas.Count(kWhite), 40 * 40);
}

// A file name that is not UTF-8 shows each of its bytes as "\xFF", where it is
// drawn, measured or laid out, character by character too.
TEST(GdiText, BytesOfANameThatIsNotUtf8AreDrawnAsHexadecimalEscapes) {
    // The bytes 0xFF and 0xFE occur in no valid UTF-8 text. The full stop after them also ends the
    // second hexadecimal escape, which would otherwise swallow any following hexadecimal digit.
    const std::wstring kept = platform::NativeToWide("tr\xff\xfe.ovtrace");
    const std::wstring shown = L"tr\\xFF\\xFE.ovtrace";
    Canvas drawnKept(200, 24), drawnShown(200, 24);
    for (Canvas* canvas : {&drawnKept, &drawnShown}) {
        Use font(canvas->dc, InterfaceFont(-13));
        // One canvas gets the converted name and the other the escapes spelled out, with the same
        // font and box, so their pictures can be compared pixel by pixel.
        const std::wstring& text = canvas == &drawnKept ? kept : shown;
        EXPECT_EQ(Extent(canvas->dc, text.c_str()).cx, Extent(canvas->dc, shown.c_str()).cx);
        RECT box{2, 2, 198, 22};
        DrawTextW(canvas->dc, text.c_str(), -1, &box, DT_SINGLELINE | DT_NOPREFIX);
    }
    EXPECT_EQ(drawnKept.Picture(kBlack), drawnShown.Picture(kBlack));
    // Without this, two blank canvases would pass the comparison above.
    EXPECT_LT(drawnKept.Count(kWhite), drawnKept.width * drawnKept.height);

    // With advances, a kept byte's escape is drawn in that byte's own cell.
    Canvas advanced(200, 24), plain(200, 24);
    const std::wstring one = platform::NativeToWide("a\xff");
    // One advance for each of the two characters passed: "a" takes 20 pixels and the kept byte 40.
    // The escape therefore begins at 2 + 20 = 22, where the plain canvas draws it as a text of its
    // own.
    const INT advances[] = {20, 40};
    {
        Use font(advanced.dc, InterfaceFont(-13));
        ExtTextOutW(advanced.dc, 2, 2, 0, nullptr, one.c_str(), 2, advances);
    }
    {
        Use font(plain.dc, InterfaceFont(-13));
        TextOutW(plain.dc, 2, 2, L"a", 1);
        TextOutW(plain.dc, 22, 2, L"\\xFF", 4);
    }
    EXPECT_EQ(advanced.Picture(kBlack), plain.Picture(kBlack));
}

}  // namespace gdi_platform_text_test
