// A picture of the flag list, saved as a PNG (kept in the folder
// ORVALEN_PICTURE_DIR names) and checked at named pixels: the cursor's own
// background and bold name, a selected group of mixed colours with its
// rainbow swatch and its members' tree lines, a hidden flag's icon, a
// measurement without a swatch, a two-line description, a position cut at
// its start and a length that fits, right-aligned. ORVALEN_FLAG_LIST_LOOK_MS
// keeps the window on the screen that long (for a look under a real X
// server).
#include "tests/controls/LookAtIt.h"
#include "tests/toolboxes/FlagListSupport.h"
#include "tests/views/PictureFile.h"

namespace flag_list_picture_test {
namespace {

using namespace flag_list_test;
using doc::FlagKind;

class FlagListPicture : public FlagListTest {
protected:
    static bool IsInk(COLORREF c) { return GraphEx_GetLuminance(c) < 128; }

    // The first and last x of dark pixels in a row band of a column; {-1, -1} for none.
    std::pair<int, int> InkSpan(int row, int column) {
        CRect cell;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        int first = -1, last = -1;
        for (int x = cell.left; x < cell.right; ++x)
            for (int y = cell.top; y < cell.bottom; ++y)
                if (IsInk(Pixel(x, y))) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return {first, last};
    }
    COLORREF Pixel(int x, int y) { return platform::GetWindowPixel(list.m_hWnd, x, y); }
    // The width of the dark pixels of a text drawn once in the list's font.
    static int InkWidth(const CString& text) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateBitmap(100, 30, 1, 32, nullptr);
        CBitmap* oldBitmap = dc.SelectObject(&bitmap);
        CFont* oldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        dc.FillSolidRect(0, 0, 100, 30, RGB(255, 255, 255));
        dc.SetTextColor(RGB(0, 0, 0));
        dc.TextOut(10, 5, text);
        int first = -1, last = -1;
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 30; ++y)
                if (IsInk(dc.GetPixel(x, y))) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        dc.SelectObject(oldFont);
        dc.SelectObject(oldBitmap);
        return first < 0 ? 0 : last - first + 1;
    }
    int TextWidth(const CString& text) {
        CClientDC dc(&list);
        CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        const int width = dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
        return width;
    }
};

TEST_F(FlagListPicture, RowsShowTheirEntries) {
    ScopedTimeZone utc("UTC");
    Add(L"R", 10, FlagKind::Flag, RGB(220, 0, 0), true, L"Red cursor");
    doc::FlagGroup* colours =
        Group({Add(L"Red one", 20, FlagKind::Flag, RGB(220, 0, 0)), Add(L"Blue one", 30, FlagKind::Flag, RGB(0, 0, 220))},
              L"Colours", true);
    colours->SetSelected(true);
    Add(L"Hidden", 40, FlagKind::Flag, RGB(0, 150, 0), false);
    Add(L"Pulse", 50, FlagKind::BinaryMeasurement, RGB(0, 0, 0))->SetDiff(1500 * kMs);
    Add(L"Notes", 60, FlagKind::Flag, RGB(255, 200, 0), true, L"  First line  \n  Second line");
    Refill(colours);
    list.SetColumnWidth(CFlagListCtrl::kPositionColumn, 90);  // the positions are cut
    Focus();
    ::UpdateWindow(list.m_hWnd);
    Pump();
    views_test::SaveWindowPicture(list, "flag-list.png", true);
    control_test::LookAtIt("ORVALEN_FLAG_LIST_LOOK_MS");
    ASSERT_EQ(list.GetItemCount(), 7);
    const auto rowY = [this](int row) { return At(row, 0).y; };
    const auto columnLeft = [this](int column) {
        CRect r;
        list.GetHeaderCtrl()->GetItemRect(column, &r);
        return static_cast<int>(r.left);
    };
    const int lengthLeft = columnLeft(CFlagListCtrl::kLengthColumn);

    // The cursor's row has its own background and a bold name.
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(Pixel(lengthLeft + 50, rowY(0)), GraphEx_AdjustColorHLS(::GetSysColor(COLOR_BTNFACE), 1.01, 1.0));
    EXPECT_NE(Pixel(lengthLeft + 50, rowY(0)), window);
    const auto cursorName = InkSpan(0, CFlagListCtrl::kNameColumn);
    EXPECT_EQ(cursorName.second - cursorName.first + 1, InkWidth(L"R") + 1);

    // The selected group: the selection's fill, an expander, the mixed
    // kinds' swatch as a rainbow from red.
    const COLORREF selection = Pixel(lengthLeft + 50, rowY(1));
    EXPECT_NE(selection, window);
    EXPECT_GT(GetBValue(selection), GetRValue(selection));
    EXPECT_TRUE(IsInk(Pixel(5 + 4, rowY(1))));  // the expander's minus
    CRect swatch;
    list.GetSubItemRect(1, CFlagListCtrl::kColorColumn, LVIR_BOUNDS, swatch);
    const COLORREF start = Pixel(swatch.left + 8, rowY(1));
    const COLORREF middle = Pixel((swatch.left + 6 + swatch.right - 8) / 2, rowY(1));
    EXPECT_GT(GetRValue(start), 200);
    EXPECT_LT(GetGValue(start), 100);
    EXPECT_LT(GetRValue(middle), 100);

    // Members: a tree line where the group row has its kind icon, no
    // visibility icon; their swatches in their own colours.
    EXPECT_NE(Pixel(40 + 9, rowY(2) - 6), window);  // the branch runs on down
    EXPECT_EQ(Pixel(20 + 9, rowY(2)), window);
    EXPECT_EQ(Pixel(swatch.left + 12, rowY(2)), RGB(220, 0, 0));
    EXPECT_EQ(Pixel(swatch.left + 12, rowY(3)), RGB(0, 0, 220));

    // The hidden flag's icon is struck through in red.
    bool struck = false;
    for (int x = 20; x < 40; ++x)
        for (int y = rowY(4) - 6; y <= rowY(4) + 6; ++y)
            struck = struck || Pixel(x, y) == RGB(0xD0, 0x20, 0x20);
    EXPECT_TRUE(struck);

    // The measurement has no swatch; its length fits and ends 4 pixels
    // before its column's right edge.
    EXPECT_EQ(Pixel(swatch.left + 12, rowY(5)), window);
    const auto length = InkSpan(5, CFlagListCtrl::kLengthColumn);
    const int lengthRight = lengthLeft + list.GetColumnWidth(CFlagListCtrl::kLengthColumn);
    EXPECT_GE(length.second, lengthRight - 4 - 3);
    EXPECT_LT(length.second, lengthRight - 4);

    // A position that does not fit is cut at its start and starts 6 pixels in.
    const auto position = InkSpan(5, CFlagListCtrl::kPositionColumn);
    EXPECT_LE(position.first, columnLeft(CFlagListCtrl::kPositionColumn) + 6 + 2);

    // Only the description's first line shows, trimmed, with "...".
    const auto description = InkSpan(6, CFlagListCtrl::kDescriptionColumn);
    EXPECT_NEAR(description.second - description.first + 1, TextWidth(L"First line..."), 2);
    EXPECT_LE(description.first, columnLeft(CFlagListCtrl::kDescriptionColumn) + 6 + 2);
}

}  // namespace
}  // namespace flag_list_picture_test
