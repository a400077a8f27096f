// The table pane's right button: which pop-up opens where and what it holds,
// the row and signal it makes current first, cursor "B" with Shift, the
// copies of the clicked cell and row, and a hint that rebuilds the page while
// a pop-up is open. Pop-ups are owned by a main window whose active view
// routes commands to the table, as the program's frame does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/views/TableMenuSupport.h"

namespace table_test {
namespace {

class TableMenus : public TableMenuTest {
protected:
    void SetUp() override {
        TableMenuTest::SetUp();
        Show();
        OpenFrame();
    }
};

TEST_F(TableMenus, ARightClickMakesTheRowAndTheSignalCurrentBeforeThePopupOpens) {
    document->GetSignals()[0]->SetSelected(true);
    document->GetSignals()[2]->SetSelected(true);
    const std::int64_t at = RowTime(4);
    int rowInMenu = -1;
    std::optional<std::int64_t> timeInMenu;
    int currentInMenu = -2;
    std::string selectionInMenu;
    answer = [&](const platform::PopupMenuRequest&) -> UINT {
        rowInMenu = table->GetSelectedRow();
        timeInMenu = table->GetCurrentTime();
        currentInMenu = document->GetCurrentIndex();
        selectionInMenu = Selection();
        return 0;
    };
    RightClick(CellPoint(1, 4));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(owners[0], frame->m_hWnd);
    EXPECT_EQ(rowInMenu, 4);
    EXPECT_EQ(timeInMenu, at);
    EXPECT_EQ(currentInMenu, 1);
    EXPECT_EQ(selectionInMenu, ".s.");
    EXPECT_EQ(document->GetAnchorIndex(), 1);
    // The other views hear of it through the document, the tool boxes directly.
    const std::vector<int> kinds = hub.Kinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kMeasureToolBox), kinds.end());

    // With Shift no pop-up opens: cursor "B" goes to the clicked row.
    RightClick(CellPoint(2, 6), true);
    EXPECT_EQ(popups.size(), 1u);
    ASSERT_NE(document->GetFlagList().m_blueCursor, nullptr);
    EXPECT_EQ(document->GetFlagList().m_blueCursor->GetTime(), RowTime(6));
    EXPECT_EQ(table->GetSelectedRow(), 4) << "the current row stays";

    // In "Set Flags" mode a right click only ends the mode.
    Command(CVisTable::kCmdSetFlags);
    ASSERT_TRUE(table->IsSetFlagsMode());
    RightClick(CellPoint(1, 7));
    EXPECT_FALSE(table->IsSetFlagsMode());
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_EQ(table->GetSelectedRow(), 4);
}

TEST_F(TableMenus, EachPlaceOpensItsPopup) {
    const std::int64_t flagTime = RowTime(2);
    doc::Flag* marker = AddFlag(L"Marker", flagTime, RGB(0, 128, 0));
    doc::Flag* red = AddFlag(L"R", RowTime(3), RGB(255, 0, 0));
    Redraw();
    const UINT none = static_cast<UINT>(-1);
    const struct {
        const char* place;
        CPoint point;
        std::vector<std::wstring> texts;
        std::map<UINT, bool> enabled;
        UINT defaultItem;
        doc::Flag* contextFlag;
    } cases[] = {
        {"a signal's cell", CellPoint(0, 1),
         {L"Current &Cell\tCtrl+C", L"Entire &Row", L"Selected Colu&mns", L"&Cursor Range"},
         {{ID_COPY_CELL, true}, {ID_COPY_ROW, true}, {ID_COPY_SELECTED_COLUMNS, true},
          {ID_COPY_CURSOR_RANGE, false}},
         none,
         nullptr},
        {"the time column", TimePoint(1),
         {L"Current &Cell\tCtrl+C", L"Entire &Row"},
         {{ID_COPY_CELL, true}, {ID_COPY_ROW, true}},
         none,
         nullptr},
        {"the time column's caption", TimeCaptionPoint(),
         {L"Abs&olute Time", L"Relati&ve Measurement Time", L"-", L"Adjust &Time Format..."},
         {{ID_ABSOLUTE_TIME, true}, {ID_RELATIVE_TIME, true}},
         none,
         nullptr},
        {"a flag", FlagPoint(2),
         {L"&Rename", L"Change &Description", L"Change &Color", L"-", L"&Measure with Cursors",
          L"&Show in Flag List", L"-", L"&Hide", L"De&lete"},
         {{ID_FLAG_RENAME, true}, {ID_FLAG_CHANGE_DESCRIPTION, true}, {ID_FLAG_CHANGE_COLOR, true},
          {ID_FLAG_MEASURE, false}, {ID_FLAG_SCROLL_TO, true}, {ID_FLAG_HIDE, true}, {ID_FLAG_DELETE, true}},
         ID_FLAG_RENAME,
         marker},
        {"a cursor", FlagPoint(3),
         {L"&Rename", L"Change &Description", L"Change &Color", L"-", L"&Measure with Cursors",
          L"&Show in Flag List", L"-", L"&Hide", L"De&lete"},
         {{ID_FLAG_RENAME, false}, {ID_FLAG_CHANGE_DESCRIPTION, false}, {ID_FLAG_CHANGE_COLOR, false},
          {ID_FLAG_MEASURE, true}, {ID_FLAG_SCROLL_TO, true}, {ID_FLAG_HIDE, true}, {ID_FLAG_DELETE, true}},
         none,
         red},
    };
    for (const auto& c : cases) {
        popups.clear();
        table->SetContextFlag(nullptr);
        RightClick(c.point);
        ASSERT_EQ(popups.size(), 1u) << c.place;
        EXPECT_EQ(popups[0].texts, c.texts) << c.place;
        for (const auto& [id, enabled] : c.enabled)
            EXPECT_EQ(popups[0].enabled[id], enabled) << c.place << " " << id;
        EXPECT_EQ(popups[0].defaultItem, c.defaultItem) << c.place;
        if (c.contextFlag != nullptr) {
            EXPECT_EQ(table->GetContextFlag(), c.contextFlag) << c.place;
        }
    }

    // The flag column on a row without a flag has nothing to offer.
    popups.clear();
    RightClick(FlagPoint(5));
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(table->GetSelectedRow(), 5);
}

TEST_F(TableMenus, TheCaptionsPopupCarriesTheCopyPopupForTheClickedColumn) {
    document->GetSignals()[1]->SetSelected(true);
    const std::int64_t from = document->GetStartTime();
    answer = [](const platform::PopupMenuRequest&) -> UINT { return CVisTable::kCmdCopySelectedColumns; };
    RightClick(CaptionPoint(2));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].texts, (std::vector<std::wstring>{L"Select &All", L"-", L"&Copy", L"-", L"&Hide"}));
    EXPECT_EQ(popups[0].subTexts, (std::vector<std::wstring>{L"Selected Colu&mns", L"&Cursor Range", L"-",
                                                             L"With Table &Header", L"With &Time Column"}));
    // The clicked column was made the selection, and its copy was enabled.
    EXPECT_EQ(Selection(), "..s");
    std::wstring copied = ClipboardText();
    std::erase(copied, L'\r');
    EXPECT_EQ(copied, std::wstring(table->BuildCopyText(from, document->GetEndTime()).GetString()));
    EXPECT_NE(copied.find(Cell(from, 2)), std::wstring::npos);
}

TEST_F(TableMenus, TheCopiesOfTheClickedCellAndRow) {
    const std::int64_t at = RowTime(3);
    const std::wstring timeText = document->Format(at, doc::Document::kRound, false);
    const struct {
        const char* what;
        CPoint point;
        UINT command;
        std::wstring expected;
    } cases[] = {
        {"a cell", CellPoint(1, 3), CVisTable::kCmdCopyHitCell, Cell(at, 1)},
        {"the time column's cell", TimePoint(3), CVisTable::kCmdCopyHitCell, timeText},
        {"a row", CellPoint(0, 3), CVisTable::kCmdCopyHitRow,
         timeText + L"\t" + Cell(at, 0) + L"\t" + Cell(at, 1) + L"\t" + Cell(at, 2)},
    };
    for (const auto& c : cases) {
        CopyToClipboard(L"before");
        const UINT command = c.command;
        answer = [command](const platform::PopupMenuRequest&) { return command; };
        RightClick(c.point);
        EXPECT_EQ(ClipboardText(), c.expected) << c.what;
    }
    ASSERT_FALSE(Cell(at, 1).empty());
}

// The page is scrolled and rebuilt while the pop-up is open: the copy keeps
// to the clicked row's time (the page's row 3 now holds another time).
TEST_F(TableMenus, AHintWhileThePopupIsOpenLeavesTheCopyOnTheClickedCell) {
    const std::int64_t at = RowTime(3);
    const std::wstring expected = Cell(at, 1);
    bool discarded = false;
    answer = [&](const platform::PopupMenuRequest&) -> UINT {
        table->ScrollToTime(Step(at, 40));
        document->UpdateAllViews(nullptr, kHintVisibility, nullptr);
        discarded = table->GetPageTable() == nullptr;
        return CVisTable::kCmdCopyHitCell;
    };
    RightClick(CellPoint(1, 3));
    EXPECT_TRUE(discarded);
    EXPECT_NE(RowTime(3), at);
    EXPECT_EQ(ClipboardText(), expected);
    // A row copied after the page moved on also keeps its time.
    answer = [&](const platform::PopupMenuRequest&) -> UINT {
        table->ScrollToTime(document->GetStartTime());
        document->UpdateAllViews(nullptr, kHintVisibility, nullptr);
        return CVisTable::kCmdCopyHitRow;
    };
    const std::int64_t later = RowTime(2);
    RightClick(CellPoint(0, 2));
    EXPECT_EQ(ClipboardText().substr(0, document->Format(later, doc::Document::kRound, false).size()),
              document->Format(later, doc::Document::kRound, false));
}

}  // namespace
}  // namespace table_test
