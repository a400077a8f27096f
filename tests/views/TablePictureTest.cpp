// The table as a person sees it after placing both cursors and a flag with
// the mouse and opening the rename editor on that flag: the flag rows filled
// in their colours, the cursors' names in a bold look, the editor over the
// flag column. The picture is saved as a PNG (kept with ORVALEN_PICTURE_DIR).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/views/PictureFile.h"
#include "tests/views/TableWindowSupport.h"

namespace table_test {
namespace {

int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

class TablePicture : public TableTest {
protected:
    void Click(platform::MouseButton button, CPoint client, int key = 0) {
        POINT at = client;
        ::ClientToScreen(table->m_hWnd, &at);
        if (key != 0)
            platform::SimulateKey(key, true);
        platform::SimulateMouseMove(at, clock += 1000);
        platform::SimulateMouseButton(button, true, at, clock);
        platform::SimulateMouseButton(button, false, at, clock);
        if (key != 0)
            platform::SimulateKey(key, false);
        Paint();
    }
    void DoubleClick(CPoint client) {
        POINT at = client;
        ::ClientToScreen(table->m_hWnd, &at);
        platform::SimulateMouseMove(at, clock += 1000);
        for (int i = 0; i < 2; ++i) {
            platform::SimulateMouseButton(platform::MouseButton::Left, true, at, clock + i);
            platform::SimulateMouseButton(platform::MouseButton::Left, false, at, clock + i);
        }
        Paint();
    }
    int Middle(int row) const { return RowTop(row) + table->GetRowHeight() / 2; }
    CPoint Cell(int column, int row) const { return CPoint(table->GetColumnX(column) + 10, Middle(row)); }
    // The flag column's text area on a row.
    CRect FlagCell(int row) const {
        const int left = table->GetTimeColumnShown() + table->GetSignalAreaWidth() + 12;
        return CRect(left, RowTop(row) + 1, left + table->GetFlagColumnShown() - 10,
                     RowTop(row) + table->GetRowHeight() - 1);
    }
    // The longest run of ink (pixels far from the row's fill) in each pixel
    // row of the cell, and the shortest of those runs (0: no ink).
    int ShortestStroke(const CRect& cell, COLORREF fill) const {
        int shortest = 0;
        for (int y = cell.top; y < cell.bottom; ++y) {
            int run = 0;
            for (int x = cell.left; x <= cell.right; ++x) {
                const bool ink = x < cell.right && Distance(Pixel(x, y), fill) > 3 * 128 / 2;
                if (ink) {
                    ++run;
                } else if (run > 0) {
                    shortest = shortest == 0 ? run : std::min(shortest, run);
                    run = 0;
                }
            }
        }
        return shortest;
    }

    DWORD clock = 50'000;
};

TEST_F(TablePicture, CursorsAndANewFlagPlacedByMouseWithTheRenameEditorOpen) {
    Show();
    Click(platform::MouseButton::Left, Cell(0, 2), VK_SHIFT);
    Click(platform::MouseButton::Right, Cell(1, 5), VK_SHIFT);
    Click(platform::MouseButton::Left, Cell(2, 8), VK_CONTROL);
    const doc::FlagList& flags = document->GetFlagList();
    ASSERT_NE(flags.m_redCursor, nullptr);
    ASSERT_NE(flags.m_blueCursor, nullptr);
    const std::int64_t first = *table->GetFirstShownTime();
    EXPECT_EQ(flags.m_redCursor->GetTime(), Step(first, 2));
    EXPECT_EQ(flags.m_blueCursor->GetTime(), Step(first, 5));
    DoubleClick(CPoint(FlagCell(8).left + 5, Middle(8)));
    HWND editor = ::GetDlgItem(table->m_hWnd, CVisTable::kIdRenameEditor);
    ASSERT_NE(editor, nullptr);
    doc::Flag* placed = table->GetHitFlag();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetTime(), Step(first, 8));
    EXPECT_EQ(table->GetContextFlag(), placed);

    // The rows of flags are filled in their colours across the table.
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF blue = RGB(0, 0, 255);
    COLORREF flagColour = 0;
    placed->GetColor(flagColour);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const COLORREF side = GraphEx_BlendColor(window, ::GetSysColor(COLOR_BTNFACE), 1);
    const struct {
        const char* what;
        int row;
        COLORREF cells;
        COLORREF flagColumn;
    } fills[] = {{"R", 2, red, red},
                 {"B", 5, blue, blue},
                 {"new flag", 8, flagColour, flagColour},
                 {"a row without flags", 3, window, side}};
    for (const auto& f : fills) {
        EXPECT_EQ(Pixel(table->GetColumnX(0) + 3, RowTop(f.row) + 3), f.cells) << f.what << " in the cells";
        EXPECT_EQ(Pixel(table->GetColumnX(2) + 3, RowTop(f.row) + 3), f.cells) << f.what << " in the cells";
        EXPECT_EQ(Pixel(FlagCell(f.row).right, RowTop(f.row) + 3), f.flagColumn) << f.what << " in the flag column";
    }

    // The cursors' names are struck twice, a pixel apart: no stroke of theirs
    // is a single pixel wide, as strokes of the plain text of a flag are.
    EXPECT_GE(ShortestStroke(FlagCell(2), red), 2) << "R";
    EXPECT_GE(ShortestStroke(FlagCell(5), blue), 2) << "B";
    EXPECT_EQ(ShortestStroke(FlagCell(3), side), 0) << "no ink without a flag";

    // The editor, holding the flag's name, lies over the flag column there.
    RECT box{};
    ::GetWindowRect(editor, &box);
    POINT topLeft{box.left, box.top};
    ::ScreenToClient(table->m_hWnd, &topLeft);
    EXPECT_EQ(topLeft.x, table->GetSignalAreaWidth() + table->GetTimeColumnShown() + 7);
    EXPECT_EQ(topLeft.y, RowTop(8));
    wchar_t text[64] = {};
    ::GetWindowTextW(editor, text, 64);
    EXPECT_STREQ(text, L"New Flag");
    const POINT inside{(box.left + box.right) / 2, box.bottom - 2};
    EXPECT_EQ(platform::GetScreenPixel(inside),
              platform::GetWindowPixel(editor, inside.x - box.left, inside.y - box.top, true))
        << "the editor is shown on top";
    EXPECT_NE(platform::GetScreenPixel(inside), flagColour);

    views_test::SaveWindowPicture(*table, "table-cursors-and-rename.png", true);
}

}  // namespace
}  // namespace table_test
