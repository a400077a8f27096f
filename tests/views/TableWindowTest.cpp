// The table pane's layout and painting on generated traces: geometry of the
// columns and children, flag rows filled across, control characters and the
// tool tips of shortened texts, and the range strip of a one-row document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "foundation/TextHelpers.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "tests/views/PictureFile.h"
#include "tests/views/TableWindowSupport.h"

namespace table_test {
namespace {

// Opens a generated trace in a real window, changes one thing (column widths, a range command,
// flags or the selection), repaints, and compares the pane's getters and window pixels with values
// worked out from system metrics, font height and row times. Row times come from the row model
// through Step, and the matching pixels are found with RowTop. Flags go straight into the
// document's list, so Redraw has to run before pixels or tool tips are read. The label setting
// belongs to the whole program, so the test that changes it also puts it back.
struct LayoutCase {
    std::string name;
    int width;
    int timeWanted;
    int flagWanted;
    bool oneLineHeader;
};

class TableLayout : public TableTest, public ::testing::WithParamInterface<LayoutCase> {};

// Takes scroll bar metrics of 17 as an example: the minimum area is 68 and the strip 30, so a 260
// wide window leaves 152 for both side columns. Wanted widths of 150 and 150 become 76 and 76,
// while 200 and 100 become 101 and 51. At 640 there are 532 to share, so both keep their 150.
TEST_P(TableLayout, SideColumnsShrinkInProportionAndTheSignalAreaKeepsItsMinimum) {
    const LayoutCase& c = GetParam();
    vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    const int secondary = settings.GetSecondaryHdrText();
    // Set before Show, because the pane takes its header height while it is created and laid out.
    if (c.oneLineHeader)
        settings.SetSecondaryHdrText(vis::Settings::kLabelNone);
    Show(3, 300, c.width, kHeight);
    table->SetColumnWidths(c.timeWanted, c.flagWanted);
    // Put back before the checks so that later tests find the old label. The header height checked
    // below is thus the one the pane kept from its layout.
    settings.SetSecondaryHdrText(secondary);

    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int h = metrics.tmHeight;
    const int minArea = 4 * ::GetSystemMetrics(SM_CXHSCROLL);
    const int strip = std::max(::GetSystemMetrics(SM_CXVSCROLL), 20) + 10;
    const int available = c.width - minArea - strip - 10;
    // Integer division rounds the time column down, and the flag column may use the pixel left
    // over.
    const int t = c.timeWanted * available / (c.timeWanted + c.flagWanted);
    EXPECT_EQ(table->GetTimeColumnShown(), std::min(c.timeWanted, t));
    EXPECT_EQ(table->GetFlagColumnShown(), std::min(c.flagWanted, available - t));
    EXPECT_GE(table->GetSignalAreaWidth(), minArea);
    // Whatever the side columns give up goes to the signal area: with 17 pixel metrics, 150 + 150
    // + 300 = 640 - 30 - 10.
    EXPECT_EQ(table->GetTimeColumnShown() + table->GetFlagColumnShown() + table->GetSignalAreaWidth(),
              c.width - strip - 10);
    EXPECT_EQ(table->GetHeaderHeight(), c.oneLineHeader ? h + 6 : 2 * h + 6);
    EXPECT_EQ(table->GetRowHeight(), h + 4);
    // The division drops a partly visible last row: with a font height of 16 and a bar 17 high,
    // (400 - 17 - 38 - 8) / 20 gives 16 rows.
    EXPECT_EQ(table->GetRowsPerPage(),
              (kHeight - table->GetHScrollHeight() - table->GetHeaderHeight() - 8) / table->GetRowHeight());
    // The horizontal bar lies under the signal area.
    CRect bar;
    table->GetHorzScrollBar().GetWindowRect(&bar);
    table->ScreenToClient(&bar);
    // The bar starts 3 pixels right of the time column and is 4 wider than the signal area, so 150
    // and 300 give 153 to 457.
    EXPECT_EQ(bar, CRect(table->GetTimeColumnShown() + 3, kHeight - table->GetHScrollHeight(),
                         table->GetTimeColumnShown() + 7 + table->GetSignalAreaWidth(), kHeight));
}

// The case name becomes the suffix of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Widths, TableLayout,
                         ::testing::Values(LayoutCase{"WideKeepsTheWantedWidths", 640, 150, 150, false},
                                           LayoutCase{"NarrowShrinksBothEqually", 260, 150, 150, false},
                                           LayoutCase{"NarrowShrinksInProportion", 260, 200, 100, false},
                                           LayoutCase{"OneLineHeaderWithoutSecondaryLabel", 640, 150, 150, true}),
                         [](const auto& info) { return info.param.name; });

// The room for the side columns is negative at this width, as is the height left for rows, so each
// must be clamped to 0 instead of going below it.
TEST_F(TableTest, AWindowSmallerThanItsColumnsHasNoNegativeWidthsOrRows) {
    Show(3, 300, 60, 30);
    EXPECT_EQ(table->GetTimeColumnShown(), 0);
    EXPECT_EQ(table->GetFlagColumnShown(), 0);
    EXPECT_GE(table->GetSignalAreaWidth(), 0);
    EXPECT_LE(table->GetSignalAreaWidth(), 60);
    EXPECT_EQ(table->GetRowsPerPage(), 0);
    EXPECT_EQ(table->GetRowsDrawn(), 0);
    // Growing again brings the wanted widths back.
    table->SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    // No widths were set in this test, so the 150 checked next is the width the pane starts with,
    // kept while 0 was shown.
    Paint();
    EXPECT_EQ(table->GetTimeColumnShown(), 150);
    EXPECT_GT(table->GetRowsPerPage(), 0);
}

// In the whole document range the scroller runs from top to bottom. In the second range it leaves
// 36 pixels at each end, room for two page buttons 18 high.
TEST_F(TableTest, TheScrollerTakesTheFullHeightOnlyInTheWholeDocumentRange) {
    Show();
    // The window rectangle is in screen coordinates and is converted so that it can be compared
    // with positions inside the pane.
    auto toolRect = [&] {
        CRect rect;
        table->GetScrollTool().GetWindowRect(&rect);
        table->ScreenToClient(&rect);
        return rect;
    };
    const int strip = table->GetRightStripWidth();
    EXPECT_EQ(toolRect(), CRect(kWidth - strip, 0, kWidth - 10, kHeight));
    // The loop relies on the button ids being consecutive from kIdLargeForward to kIdSmallBack.
    for (UINT id = CVisTable::kIdLargeForward; id <= CVisTable::kIdSmallBack; ++id)
        EXPECT_FALSE(table->GetPageButton(id).IsWindowVisible()) << id;
    Command(CVisTable::kCmdRangeSecond);
    EXPECT_EQ(table->GetSpanKind(), CVisTable::kSecond);
    EXPECT_EQ(toolRect(), CRect(kWidth - strip, 36, kWidth - 10, kHeight - 36));
    for (UINT id = CVisTable::kIdLargeForward; id <= CVisTable::kIdSmallBack; ++id) {
        CGlyphButton& button = table->GetPageButton(id);
        EXPECT_TRUE(button.IsWindowVisible()) << id;
        // Each shows its step's glyph in the button text colour.
        button.UpdateWindow();
        bool glyph = false;
        // One pixel in the text colour is enough. The ranges leave out 3 pixels on each side of a
        // button that is 18 high and 10 narrower than the right strip, since the edge has colours
        // of its own.
        for (int y = 3; y < 15; ++y)  // inside the raised edge
            for (int x = 3; x < table->GetRightStripWidth() - 13; ++x)
                glyph = glyph || platform::GetWindowPixel(button.m_hWnd, x, y) == ::GetSysColor(COLOR_BTNTEXT);
        EXPECT_TRUE(glyph) << id;
    }
    // The buttons from the top: -large, -small, ..., +small, +large.
    CRect top;
    table->GetPageButton(CVisTable::kIdSmallBack).GetWindowRect(&top);
    table->ScreenToClient(&top);
    // Second from the top, below the large step back that takes the first 18 pixels.
    EXPECT_EQ(top, CRect(kWidth - strip, 18, kWidth - 10, 36));
    CRect bottom;
    table->GetPageButton(CVisTable::kIdLargeForward).GetWindowRect(&bottom);
    table->ScreenToClient(&bottom);
    EXPECT_EQ(bottom, CRect(kWidth - strip, kHeight - 18, kWidth - 10, kHeight));
}

TEST_F(TableTest, TheCaptionsAndTheScrollRangeNameComeFromTheResources) {
    Show();
    EXPECT_EQ(table->GetCaption(), CString(L"Table"));
    // Each range's name stands in the corner under the flag column; it is
    // drawn in text colour, so the corner holds more than the bar's colours.
    auto cornerColours = [&] {
        // A set counts distinct colours, so the result doesn't depend on the shape or place of the
        // letters.
        std::set<COLORREF> colours;
        const int x1 = kWidth - table->GetRightStripWidth();
        for (int y = kHeight - table->GetHScrollHeight(); y < kHeight; ++y)
            for (int x = x1 - table->GetFlagColumnShown(); x < x1; ++x)
                colours.insert(Pixel(x, y));
        return colours.size();
    };
    const std::size_t named = cornerColours();
    // The second string selects the range kind. With 5 no name is drawn, so the corner must lose
    // at least the text colour.
    table->SetViewState({L"Table", L"5", L"0", L"0", L"0"});
    Paint();
    EXPECT_LT(cornerColours(), named) << "kind 5 has no name";
}

// --- Rows

TEST_F(TableTest, AFlagRowIsFilledAcrossWithTextInContrastColour) {
    Show();
    const std::int64_t first = document->GetStartTime();
    // Rows are addressed by time, so the flags are placed on the times found one and two rows
    // below the first.
    const std::int64_t second = Step(first, 1);
    const std::int64_t third = Step(first, 2);
    AddFlag(L"dark", second, RGB(0, 0, 0x80));     // navy: white text
    AddFlag(L"light", third, RGB(0xFF, 0xFF, 0x80));  // pale yellow: black text
    Redraw();
    // The pixels of rows 0 to 2 are read below, which means nothing unless all three were drawn.
    ASSERT_GE(table->GetRowsDrawn(), 3);
    const COLORREF navy = RGB(0, 0, 0x80);
    const COLORREF yellow = RGB(0xFF, 0xFF, 0x80);
    // The three probes lie in the time column, the first signal column and the flag column, so a
    // fill that stops at a column border fails.
    const int signalX = table->GetColumnX(0) + 3;
    const int flagX = kWidth - table->GetRightStripWidth() - 3;
    for (int x : {1, signalX, flagX}) {
        EXPECT_EQ(Pixel(x, RowTop(1) + 1), navy) << x;
        EXPECT_EQ(Pixel(x, RowTop(2) + 1), yellow) << x;
        EXPECT_NE(Pixel(x, RowTop(0) + 1), navy) << x;
    }
    // Looks for one exact match of the colour in the time column, from the row's top up to the
    // next row's top.
    auto rowHas = [&](int row, COLORREF colour) {
        for (int y = RowTop(row); y < RowTop(row + 1); ++y)
            for (int x = 5; x < table->GetTimeColumnShown(); ++x)
                if (Pixel(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(rowHas(1, RGB(255, 255, 255))) << "the time in white on navy";
    EXPECT_TRUE(rowHas(2, RGB(0, 0, 0))) << "the time in black on yellow";
    EXPECT_FALSE(rowHas(2, RGB(255, 255, 255)));
}

// The cell draws replacement characters, while its tip must keep the real tab and line feed.
TEST_F(TableTest, TabsAndLineFeedsShowAsArrowsAndKeepTheirFullTextInATip) {
    Show();
    AddFlag(L"a\tb\nc", document->GetStartTime(), 0xFFFFFF);
    Redraw();
    // Signal columns are numbered from 0, so the signal count is the flag column's number: 3 here.
    const int flagColumn = static_cast<int>(document->GetSignals().size());
    bool found = false;
    for (const auto& [key, tip] : table->GetToolTips())
        if (tip.texts == std::vector<std::wstring>{L"a\tb\nc"}) {
            found = true;
            // The low 32 bits of a key hold the column plus one, which is 4 for the flag column.
            EXPECT_EQ(key & 0xFFFFFFFF, flagColumn + 1);
        }
    EXPECT_TRUE(found);
    CString shown = L"a\tb\nc";
    ShowControlCharacters(shown);
    // The literal is split after each escape because b and c are hex digits and would otherwise be
    // read as part of it.
    EXPECT_EQ(shown, CString(L"a\x2192" L"b\x21B2" L"c"));
}

TEST_F(TableTest, AShortenedCaptionAndAShortenedCellKeepSeparateTips) {
    Show();
    // Signal 1 (a REAL, whose values the registered plug-in writes).
    document->GetSignals()[1]->GetGuiSignal()->SetColumnWidth(12);
    // The first row shows a sample of signal 1.
    for (const auto& [time, row] : table->GetPageTable()->GetRows())
        if (std::any_of(row.cells.begin(), row.cells.end(), [](const auto& cell) { return cell.column == 1; })) {
            // A row without a sample of signal 1 has no cell to shorten, so the page is moved to
            // the first one that has. The loop ends here and doesn't go on over the rows after
            // scrolling.
            table->GetScrollTool().SetPosition(time, true);
            break;
        }
    Redraw();
    int captions = 0;
    int cells = 0;
    for (const auto& [key, tip] : table->GetToolTips()) {
        if (key == 3)
            ++captions;  // the caption of signal 1
        // A cell's key holds its row, counted from 1, in the high half and its column plus one in
        // the low half: row 1 and column 1 give 4294967298. Caption keys have a high half of 0, so
        // the two can't collide.
        if (key >> 32 == 1 && (key & 0xFFFFFFFF) == 2)
            ++cells;  // the first row's cell of signal 1
    }
    EXPECT_EQ(captions, 1);
    EXPECT_EQ(cells, 1);
    // Each answers at its own place.
    for (const auto& [key, tip] : table->GetToolTips()) {
        TOOLINFOW info{};
        EXPECT_EQ(table->OnToolHitTest(tip.rect.CenterPoint(), &info), key);
        EXPECT_EQ(info.uId, static_cast<UINT_PTR>(key));
        EXPECT_EQ(CRect(info.rect), tip.rect);
        // The hit test hands over text from malloc, which the caller must free.
        std::free(info.lpszText);
    }
    TOOLINFOW none{};
    // The point lies at the bottom left, outside all tips, and -1 means no hit.
    EXPECT_EQ(table->OnToolHitTest(CPoint(1, kHeight - 2), &none), -1);
}

TEST_F(TableTest, ATipListsTenSortedTextsThenAnEllipsisAndCutsLongTexts) {
    Show();
    // Eleven flags at one time share one flag cell.
    const std::int64_t at = document->GetStartTime();
    // Added from last to first, so the order in the tip can't come from insertion. The alternating
    // capital shows that sorting ignores case: otherwise every "Flag" would come before every
    // "flag".
    for (int i = 10; i >= 0; --i)
        AddFlag((i % 2 ? L"Flag " : L"flag ") + std::wstring(40, static_cast<wchar_t>(L'a' + i)), at, 0xFFFFFF);
    Redraw();
    const int flagColumn = static_cast<int>(document->GetSignals().size());
    const auto& tips = table->GetToolTips();
    const auto tip = tips.find((std::int64_t{1} << 32) | (flagColumn + 1));
    ASSERT_NE(tip, tips.end());
    // The tip keeps all eleven texts; the limit of ten applies when they are joined for display.
    EXPECT_EQ(tip->second.texts.size(), 11u);
    TOOLINFOW info{};
    // A miss would leave no text to compare or free, so the test stops here.
    ASSERT_GE(table->OnToolHitTest(tip->second.rect.CenterPoint(), &info), 0);
    std::wstring expected;
    // Ten lines, a to j, each end in a line feed. The eleventh text, with k, gives way to the
    // dots, which have none.
    for (int i = 0; i < 10; ++i)
        expected += (i % 2 ? L"Flag " : L"flag ") + std::wstring(40, static_cast<wchar_t>(L'a' + i)) + L"\n";
    EXPECT_EQ(std::wstring(info.lpszText), expected + L"...");
    std::free(info.lpszText);

    const std::wstring longText(3000, L'x');
    // A text may have 2048 characters. The 3000 are cut to 2045 plus three dots, which is 2048
    // again, while a text of exactly 2048 stays whole.
    EXPECT_EQ(CVisTable::JoinToolTipTexts({longText}), CString((std::wstring(2045, L'x') + L"...\n").c_str()));
    EXPECT_EQ(CVisTable::JoinToolTipTexts({std::wstring(2048, L'y')}),
              CString((std::wstring(2048, L'y') + L"\n").c_str()));
}

// One row spans no time, so there is no length by which a page mark could be scaled.
TEST_F(TableTest, AOneRowDocumentDrawsItsRangeStripWithoutAScale) {
    Show(2, 1);
    Command(CVisTable::kCmdRangeSecond);
    Redraw();
    EXPECT_LE(table->GetRowsDrawn(), 1);
    // No page mark: the strip keeps the window colour.
    for (int y = 0; y < kHeight; y += 7)
        EXPECT_EQ(Pixel(kWidth - 5, y), ::GetSysColor(COLOR_WINDOW)) << y;
}

// --- Picture

TEST_F(TableTest, PictureOfSixSignalsWithFlagsAShadingACurrentRowAndTwoSelectedColumns) {
    Show(6, 3000, 900, 360);
    const std::int64_t start = document->GetStartTime();
    AddFlag(L"R", Step(start, 2), RGB(0xFF, 0, 0));
    AddFlag(L"B", Step(start, 5), RGB(0, 0, 0xFF));
    doc::Flag* shading = AddFlag(L"shade", Step(start, 7), RGB(0, 0xC0, 0), doc::FlagKind::Shading);
    // At 128 of 255 over white, red and blue come to 127 * 255 / 255 = 127 and green to (192 * 128
    // + 127 * 255) / 255 = 223.
    shading->SetAlpha(128);
    shading->SetDiff(0);
    shading->SetRightOpen(false);  // covers its own time
    document->GetSignals()[1]->SetSelected(true);
    document->GetSignals()[3]->SetSelected(true);
    Command(CVisTable::kCmdRangeHour);
    // Simulated keys go to the window with the focus.
    table->SetFocus();
    // No row is current at first, so the first press lands on row 0 and the fourth on row 3.
    for (int i = 0; i < 4; ++i)
        Key(VK_DOWN);
    ASSERT_EQ(table->GetCurrentTime(), Step(start, 3));
    ASSERT_EQ(table->GetSelectedRow(), 3);
    {
        CClientDC screen(table);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, 900, 360);
        CBitmap* old = memory.SelectObject(&bitmap);
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 900; ++x)
                memory.SetPixel(x, y, Pixel(x, y));
        views_test::SavePicture(memory, "table_window.png");
        // A bitmap must not be deleted while it is selected into a device context, and it is
        // destroyed before the context at the end of this block.
        memory.SelectObject(old);
    }
    // The cursor rows are filled with their flags' colours.
    EXPECT_EQ(Pixel(2, RowTop(2) + 3), RGB(0xFF, 0, 0));
    EXPECT_EQ(Pixel(2, RowTop(5) + 3), RGB(0, 0, 0xFF));
    // The shading blends half green into white.
    EXPECT_EQ(Pixel(2, RowTop(7) + 3), RGB((0 * 128 + 127 * 255) / 255, (0xC0 * 128 + 127 * 255) / 255,
                                           (0 * 128 + 127 * 255) / 255));
    // The current row's frame.
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(Pixel(1, RowTop(3)), highlight);
    // The frame also takes in the pixel line above the row.
    EXPECT_EQ(Pixel(0, RowTop(3) - 1), highlight);
    // The selected columns are tinted in the current row only.
    const COLORREF tint = GraphEx_BlendColor(highlight, ::GetSysColor(COLOR_WINDOW), 2);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    // Half of each, each half truncated.
    const COLORREF tinted = RGB(GetRValue(window) / 2 + GetRValue(tint) / 2, GetGValue(window) / 2 + GetGValue(tint) / 2,
                                GetBValue(window) / 2 + GetBValue(tint) / 2);
    const int selectedX = table->GetColumnX(1) + 1;
    // Column 2 lies between the selected columns 1 and 3, so a tint running across the row would
    // show here.
    const int otherX = table->GetColumnX(2) + 1;
    EXPECT_EQ(Pixel(selectedX, RowTop(3) + 3), tinted);
    EXPECT_EQ(Pixel(otherX, RowTop(3) + 3), window);
    // Row 4 carries no flag, so the selected column must show the plain window colour there.
    EXPECT_EQ(Pixel(selectedX, RowTop(4) + 3), window);
    // The range strip: the hour range covers the whole 3 s document, the
    // page hatch lies at its top.
    const COLORREF range = GraphEx_BlendColor(::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE), 2);
    // The range strip is the last 10 pixels, 890 to 899. This probe is near its left edge and far
    // below the page hatch.
    EXPECT_EQ(Pixel(900 - 9, 200), range);
    std::set<COLORREF> hatch;
    for (int y = 1; y < 6; ++y)
        hatch.insert(Pixel(900 - 5, y));
    // Both colours must occur within five pixels and no third one, which tells a hatch from a
    // solid fill.
    EXPECT_EQ(hatch, (std::set<COLORREF>{::GetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_WINDOWTEXT)}));
}

}  // namespace
}  // namespace table_test
