// How the signal list draws: the row height, match ranges on shortened
// texts, the tooltips of cut cells, and a picture saved as a PNG (kept in
// the folder ORVALEN_PICTURE_DIR names) checked at named pixels: a bold, tinted
// source row, both group icons, tree lines, eyes in three states and a
// highlighted match. ORVALEN_SIGNAL_LIST_LOOK_MS keeps the window on the
// screen that long (for a look under a real X server).
#include <cstdlib>
#include <set>

#include "document/CGuiSignal.h"
#include "tests/controls/LookAtIt.h"
#include "tests/toolboxes/SignalListSupport.h"
#include "tests/views/PictureFile.h"

namespace signal_list_picture_test {
namespace {

using namespace signal_list_test;

TEST(SignalListDrawing, RowsAreEvenAndBetween18And32Pixels) {
    const struct {
        int height, leading, row;
    } cases[] = {{8, 0, 18}, {13, 0, 18}, {16, 1, 18}, {17, 2, 20}, {20, 1, 22}, {29, 0, 30}, {30, 0, 32}, {40, 0, 32}};
    for (const auto& c : cases) {
        TEXTMETRICW metrics{};
        metrics.tmHeight = c.height;
        metrics.tmExternalLeading = c.leading;
        EXPECT_EQ(CSignalListCtrl::RowHeight(metrics), c.row) << c.height << " + " << c.leading;
    }
}

TEST(SignalListDrawing, MatchRangesFollowTheShortenedText) {
    const struct {
        const char* what;
        int start, end, length, shown;
        bool cutAtStart;
        std::pair<int, int> range;
    } cases[] = {
        {"unchanged", 2, 5, 10, 10, false, {2, 5}},
        {"unchanged, past the end", 8, 12, 10, 10, false, {8, 10}},
        {"cut at the end, before the cut", 2, 5, 20, 10, false, {2, 5}},
        {"cut at the end, across the cut", 5, 9, 20, 10, false, {5, 10}},
        {"cut at the end, in the cut part", 12, 15, 20, 10, false, {7, 10}},
        {"cut at the start, after the cut", 15, 18, 20, 10, true, {5, 8}},
        {"cut at the start, across the cut", 10, 16, 20, 10, true, {0, 6}},
        {"cut at the start, in the cut part", 2, 5, 20, 10, true, {0, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSignalListCtrl::ShownMatchRange(c.start, c.end, c.length, c.shown, c.cutAtStart), c.range) << c.what;
}

TEST(SignalListDrawing, TooltipIdsDifferAndPassTwoToThe31) {
    EXPECT_EQ(CSignalListCtrl::TooltipId(50'000, 0), 1'250'075'000u);
    EXPECT_EQ(CSignalListCtrl::TooltipId(50'000, 1), 1'250'125'001u);
    EXPECT_EQ(CSignalListCtrl::TooltipId(70'000, 0), 2'450'105'000u);
    std::set<UINT_PTR> ids;
    for (int row = 0; row < 2000; ++row)
        for (int column : {0, 1})
            EXPECT_TRUE(ids.insert(CSignalListCtrl::TooltipId(row, column)).second) << row << ", " << column;
}

class SignalListPicture : public SignalListTest {
protected:
    COLORREF Pixel(int x, int y) { return platform::GetWindowPixel(list.m_hWnd, x, y); }
    int CenterY(const wchar_t* name) { return At(Row(name), 0).y; }
    // A pixel of the match highlight's colours (yellow, with little blue) in a row's texts.
    bool HasHighlight(const wchar_t* name) {
        const int row = Row(name);
        const CSignalListCtrlItem* item = list.GetItemAt(row);
        CRect bounds;
        list.GetItemRect(row, &bounds, LVIR_BOUNDS);
        const int textX = bounds.left + CSignalListCtrl::TextX(item->GetLevel(), !item->IsSignal(), true);
        for (int y = bounds.top; y < bounds.bottom; ++y)
            for (int x = textX; x < bounds.right; ++x) {
                const COLORREF c = Pixel(x, y);
                if (GetRValue(c) > 200 && GetGValue(c) > 180 && GetBValue(c) < 170)
                    return true;
            }
        return false;
    }
    void Repaint() {
        list.Invalidate();
        ::UpdateWindow(list.m_hWnd);
        Pump();
    }
};

TEST_F(SignalListPicture, RowsShowTheirTree) {
    Make({{1, L"Engine.Speed", L"v", L"G"}, {1, L"Torque", L"M", L"G"}, {1, L"Rate", L"r"}});
    m_document.GetSignals()[1]->GetGuiSignal()->SetCheckStateBits(false, 2);  // hidden
    m_document.GetSignalListSettings() = Grouping(true, true, L".");
    list.SetOptions(CSignalListCtrl::kOptionEyes);
    list.SetDocument(&m_document, nullptr, 2, L"e");
    list.ExpandCollapseAll(true, false);
    list.SetMatchHighlight(true);
    Repaint();
    ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"Source 1+", L"  G+", L"    Engine+", L"      Engine.Speed",
                                                 L"    Torque", L"  Rate"}));
    views_test::SaveWindowPicture(list, "signal-list.png", true);
    control_test::LookAtIt("ORVALEN_SIGNAL_LIST_LOOK_MS");

    // The source row: tinted, its icon a stack of blue discs, and a bold name.
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const int source = CenterY(L"Source 1+");
    EXPECT_EQ(Pixel(CSignalListCtrl::kImageWidth * 15, source),
              GraphEx_BlendColor(window, ::GetSysColor(COLOR_BTNFACE), 1));
    EXPECT_NE(Pixel(CSignalListCtrl::kImageWidth * 15, source), window);
    EXPECT_EQ(Pixel(38 + 8, source - 5), RGB(0x50, 0x70, 0xC0));
    // Explicit and automatic groups: a yellow and a green folder.
    EXPECT_EQ(Pixel(34 + 38 + 10, CenterY(L"G+") + 2), RGB(0xE8, 0xC0, 0x40));
    EXPECT_EQ(Pixel(68 + 38 + 10, CenterY(L"Engine+") + 2), RGB(0x70, 0xC0, 0x90));
    // Tree lines: G's tee runs on down (Rate follows at its level); Torque,
    // G's last row, ends in a corner, under which G's line goes on.
    const COLORREF line = RGB(0x80, 0x80, 0x80);
    EXPECT_EQ(Pixel(20 + 8, CenterY(L"G+") + 6), line);
    EXPECT_EQ(Pixel(54 + 8, CenterY(L"Torque") - 8), line);
    EXPECT_EQ(Pixel(54 + 8, CenterY(L"Torque") + 6), window);
    EXPECT_EQ(Pixel(20 + 8, CenterY(L"Torque") + 6), line);
    EXPECT_EQ(Pixel(20 + 8, CenterY(L"Rate") + 6), window);  // the last row of its level
    // Eyes: open (a blue pupil), shut (struck in red), half (grey on the right).
    EXPECT_EQ(Pixel(102 + 4 + 8, CenterY(L"Engine.Speed") - 2), RGB(0x1F, 0x5F, 0xBF));
    EXPECT_EQ(Pixel(68 + 4 + 9, CenterY(L"Torque")), RGB(0xD0, 0x20, 0x20));
    EXPECT_EQ(Pixel(34 + 18 + 10, CenterY(L"G+")), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(Pixel(34 + 18 + 8, CenterY(L"G+") - 2), RGB(0x1F, 0x5F, 0xBF));
    // The match of "e": highlighted while the search edit has the focus only.
    EXPECT_TRUE(HasHighlight(L"Torque"));
    EXPECT_FALSE(HasHighlight(L"G+"));  // groups have no match
    list.SetMatchHighlight(false);
    Repaint();
    EXPECT_FALSE(HasHighlight(L"Torque"));
}

TEST_F(SignalListPicture, CutCellsShowTheirTextsInTooltipsAlsoScrolled) {
    const std::wstring name = L"A signal name much too long for its column";
    const std::wstring symbol = L"and a symbol that is cut as well";
    Make({{0, name, symbol}, {0, L"short", L"s"}});
    m_document.GetSignalListSettings() = Grouping(false, false);
    list.SetDocument(&m_document, nullptr, 2, L"");
    list.SetColumnWidth(0, 120);
    list.SetColumnWidth(1, 120);
    Repaint();
    const auto& regions = list.GetTooltipRegions();
    ASSERT_EQ(regions.size(), 2u);  // the short row fits
    EXPECT_EQ(regions[0].id, CSignalListCtrl::TooltipId(0, 0));
    EXPECT_EQ(regions[1].id, CSignalListCtrl::TooltipId(0, 1));
    const CRect before = regions[0].rect;

    // Scrolled to the side, the regions follow the cells in client coordinates.
    list.SetColumnWidth(1, 900);
    list.Scroll(CSize(40, 0));
    Repaint();
    const int scroll = list.GetScrollPos(SB_HORZ);
    ASSERT_GT(scroll, 0);
    ASSERT_GE(list.GetTooltipRegions().size(), 1u);
    const CRect after = list.GetTooltipRegions()[0].rect;
    EXPECT_EQ(after.left, before.left - scroll);
    TOOLINFOW info{};
    const CPoint inside(after.left + 5, after.CenterPoint().y);
    EXPECT_EQ(list.OnToolHitTest(inside, &info), static_cast<INT_PTR>(CSignalListCtrl::TooltipId(0, 0)));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(std::wstring(info.lpszText), name);
    EXPECT_EQ(info.hwnd, list.m_hWnd);
    EXPECT_EQ(CRect(info.rect), after);
    std::free(info.lpszText);
    EXPECT_EQ(list.OnToolHitTest(CPoint(after.left + 5, At(1, 0).y), nullptr), -1);  // the short row
}

}  // namespace
}  // namespace signal_list_picture_test
