// The table pane's flags by mouse and command: Shift and Ctrl clicks, the
// cursor commands, "Set Flags" mode, a moved cursor, a full flag list, and
// renaming a flag in place in the flag column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "services/app/ToolBoxAccess.h"
#include "tests/views/TableMouseSupport.h"

namespace table_test {
namespace {

// Simulated clicks, keys and commands go to the table pane, and the tests then read the document's
// flag list and the notices that a change sent out. A click or command reaches the table, the
// table changes the list, and the views, the tool box hub and the message boxes leave records that
// the fixture compares. Those records pile up until they are cleared, so they must be emptied
// before the step whose notices are to be checked. The later tests do the same through the small
// editor that opens over a flag's name.
class TableFlags : public TableMouse {
protected:
    std::vector<const doc::Flag*> Flags() const {
        const doc::FlagList& list = document->GetFlagList();
        return {list.begin(), list.end()};
    }
    void ClearRecords() {
        boxes.clear();
        view.hints.clear();
        hub.Clear();
    }
    // The records of one change of the flags: every view told, and the
    // Flags tool box.
    void ExpectFlagsChanged(const std::string& what) {
        // Whole lists are compared, so a notice sent twice fails just as a missing one does.
        EXPECT_EQ(view.hints, std::vector<LPARAM>{kHintAll}) << what;
        EXPECT_EQ(hub.Kinds(), std::vector<int>{kFlagsToolBox}) << what;
        EXPECT_TRUE(boxes.empty()) << what;
        // Emptying the records here lets the next call see only the change that follows it.
        ClearRecords();
    }
    static COLORREF Colour(const doc::FlagListEntry& flag) {
        COLORREF colour = 0;
        return flag.GetColor(colour);
    }
};

TEST_F(TableFlags, ShiftClicksPlaceCursorRAndMoveItWithoutASecond) {
    Click(CellsX(), RowY(3), {VK_SHIFT});
    doc::Flag* red = document->GetFlagList().m_redCursor;
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetTime(), RowTime(3));
    EXPECT_EQ(Colour(*red), RGB(255, 0, 0));
    EXPECT_EQ(red->m_description, doc_test::Text(IDS_FLAG_RED_CURSOR));
    EXPECT_EQ(red->GetKind(), doc::FlagKind::Flag);
    ExpectFlagsChanged("placed");
    EXPECT_FALSE(table->GetCurrentTime()) << "the click places, it does not choose a row";

    // A hidden cursor moves and shows again, in the time and flag columns too.
    red->SetVisible(false);
    Click(TimeX(), RowY(6), {VK_SHIFT});
    // A move keeps the same flag object and only gives it a new time, so the pointer taken at the
    // first click stays good and the list still holds one flag.
    EXPECT_EQ(document->GetFlagList().m_redCursor, red);
    EXPECT_EQ(red->GetTime(), RowTime(6));
    EXPECT_EQ(red->GetVisibility(), doc::FlagListEntry::kVisible);
    EXPECT_EQ(Flags().size(), 1u);
    ExpectFlagsChanged("moved");
    Click(FlagsX(), RowY(1), {VK_SHIFT});
    EXPECT_EQ(red->GetTime(), RowTime(1));
    EXPECT_EQ(Flags().size(), 1u);

    // Cursor "B" by its command at the last hit.
    ClearRecords();
    // The command carries no position. This plain click leaves the hit at row 4, and the command
    // places the cursor there.
    Click(CellsX(), RowY(4));
    Command(CVisTable::kCmdPlaceCursorB);
    doc::Flag* blue = document->GetFlagList().m_blueCursor;
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->GetTime(), RowTime(4));
    EXPECT_EQ(Colour(*blue), RGB(0, 0, 255));
    EXPECT_EQ(blue->m_description, doc_test::Text(IDS_FLAG_BLUE_CURSOR));
}

TEST_F(TableFlags, CtrlClicksInTheCellsAndTheFlagColumnPlaceNewFlags) {
    Click(CellsX(), RowY(2), {VK_CONTROL});
    ASSERT_EQ(Flags().size(), 1u);
    const doc::Flag* flag = Flags()[0];
    EXPECT_EQ(flag->GetName(), doc_test::Text(IDS_FLAG_NEW_FLAG));
    EXPECT_EQ(flag->GetTime(), RowTime(2));
    EXPECT_EQ(Colour(*flag), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(flag->m_description, L"");
    ExpectFlagsChanged("new flag");
    Click(FlagsX(), RowY(5), {VK_CONTROL});
    EXPECT_EQ(Flags().size(), 2u);
    // In the time column Ctrl only chooses the row.
    Click(TimeX(), RowY(7), {VK_CONTROL});
    EXPECT_EQ(Flags().size(), 2u);
    // Here the click acts like one without Ctrl: the row becomes current and the count stays at 2.
    EXPECT_EQ(table->GetCurrentTime(), RowTime(7));
}

TEST_F(TableFlags, SetFlagsModePlacesAFlagWithEveryClickUntilItEnds) {
    struct State {
        bool enabled = false;
        // -1 is neither off (0) nor on (1), so a check mark that was never set cannot pass for
        // either.
        int check = -1;
    };
    // Asks the table for the command's state as a menu would: DoUpdate sends the probe to the
    // table's update handler, and the overrides keep what the handler sets. With FALSE, an item
    // without a handler is not disabled, so enabled turns true only when a handler says so.
    auto state = [&] {
        class Probe : public CCmdUI {
        public:
            void Enable(BOOL on) override { got.enabled = on != FALSE; }
            void SetCheck(int check) override { got.check = check; }
            State got;
        } probe;
        probe.m_nID = CVisTable::kCmdSetFlags;
        probe.DoUpdate(table, FALSE);
        return probe.got;
    };
    EXPECT_TRUE(state().enabled);
    EXPECT_EQ(state().check, 0);
    Command(CVisTable::kCmdSetFlags);
    EXPECT_EQ(state().check, 1);
    Click(CellsX(), RowY(2));
    Click(FlagsX(), RowY(4));
    EXPECT_EQ(Flags().size(), 2u);
    Click(TimeX(), RowY(6));
    EXPECT_EQ(Flags().size(), 2u) << "not in the time column";
    // Escape ends the mode.
    Key(VK_ESCAPE);
    EXPECT_FALSE(table->IsSetFlagsMode());
    Click(CellsX(), RowY(3));
    EXPECT_EQ(Flags().size(), 2u);
    // The command toggles it off too.
    Command(CVisTable::kCmdSetFlags);
    // Escape left the mode off, so the first command turns it on and this second one turns it off.
    Command(CVisTable::kCmdSetFlags);
    EXPECT_FALSE(table->IsSetFlagsMode());
}

TEST_F(TableFlags, AFullListRefusesANewFlagWithAWarningButTakesTheCursors) {
    doc::FlagList& list = document->GetFlagList();
    // The filler flags lie past the end of the data, so none of them falls on a row that is
    // clicked below.
    const std::int64_t far = document->GetEndTime() + 1'000'000'000;
    for (std::size_t i = 0; i < doc::FlagList::kMaxFlags; ++i)
        ASSERT_TRUE(list.Add(new doc::Flag(L"f", far, 0, doc::FlagKind::Flag, true, L"")));
    ClearRecords();
    Click(CellsX(), RowY(2), {VK_CONTROL});
    EXPECT_EQ(list.size(), doc::FlagList::kMaxFlags);
    CString format;
    format.LoadString(IDS_FLAG_LIMIT);
    CString expected;
    // The number is written out by hand, so it has to change together with the limit that the
    // warning names.
    expected.Format(format, 10000);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{expected.GetString()});
    // Stops the test before boxes[0] is read from an empty list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_TRUE(view.hints.empty());
    ClearRecords();
    Click(CellsX(), RowY(2), {VK_SHIFT});
    EXPECT_NE(list.m_redCursor, nullptr);
    ExpectFlagsChanged("a cursor in a full list");
}

// --- Renaming in the flag column

class TableRename : public TableFlags {
protected:
    HWND Editor() const { return ::GetDlgItem(table->m_hWnd, CVisTable::kIdRenameEditor); }
    // Double-clicks the flag's row in the flag column, types text and
    // presses Enter.
    void Rename(int row, const wchar_t* text) {
        DoubleClick(FlagsX(), RowY(row));
        HWND editor = Editor();
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_NE(editor, nullptr);
        ::SetWindowTextW(editor, text);
        ::SetFocus(editor);
        // Simulated keys go to the window with the focus, which is why the editor is given it
        // first.
        platform::SimulateKey(VK_RETURN, true);
        platform::SimulateKey(VK_RETURN, false);
        Paint();
        ASSERT_EQ(Editor(), nullptr);
    }
};

TEST_F(TableRename, TheEditorOpensOverTheFlagWithItsName) {
    AddFlag(L"Start", RowTime(4), RGB(0, 200, 0));
    Redraw();
    DoubleClick(FlagsX(), RowY(4));
    HWND editor = Editor();
    ASSERT_NE(editor, nullptr);
    wchar_t text[32] = {};
    ::GetWindowTextW(editor, text, 32);
    EXPECT_STREQ(text, L"Start");
    RECT rect{};
    ::GetWindowRect(editor, &rect);
    // GetWindowRect gives screen coordinates, while the expected place is counted in the table's
    // client area.
    POINT topLeft{rect.left, rect.top};
    ::ScreenToClient(table->m_hWnd, &topLeft);
    EXPECT_EQ(topLeft.x, table->GetSignalAreaWidth() + table->GetTimeColumnShown() + 7);
    EXPECT_EQ(topLeft.y, RowTop(4));
    // A double click on a row without a flag opens nothing.
    ::SetFocus(editor);
    Key(VK_ESCAPE);
    ASSERT_EQ(Editor(), nullptr);
    DoubleClick(FlagsX(), RowY(6));
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(TableRename, TheCursorsNamesAreRefusedAfterTrimmingAndOthersTaken) {
    doc::Flag* flag = AddFlag(L"Start", RowTime(4), RGB(0, 200, 0));
    Redraw();
    for (const wchar_t* reserved : {L"R", L"R ", L"B "}) {
        // Each pass needs empty records, or the boxes of earlier names would be counted again.
        ClearRecords();
        Rename(4, reserved);
        EXPECT_EQ(flag->GetName(), L"Start") << CString(reserved).GetString();
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{doc_test::Text(IDS_RESERVED_CURSOR_NAME)});
        EXPECT_TRUE(view.hints.empty());
        // The refused name must not turn the flag into the red cursor either.
        EXPECT_EQ(document->GetFlagList().m_redCursor, nullptr);
    }
    ClearRecords();
    // Case counts: "R" is reserved, "r" is an ordinary name.
    Rename(4, L"r");
    EXPECT_EQ(flag->GetName(), L"r");
    ExpectFlagsChanged("renamed");
}

TEST_F(TableRename, ACursorIsNotRenamed) {
    AddFlag(L"R", RowTime(3), RGB(255, 0, 0));
    Redraw();
    DoubleClick(FlagsX(), RowY(3));
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{doc_test::Text(IDS_CURSOR_NAME_FIXED)});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    // Nor by the command.
    table->SetContextFlag(document->GetFlagList().m_redCursor);
    // The command works on the context flag, so no click is needed before it.
    Command(CVisTable::kCmdRename);
    EXPECT_EQ(Editor(), nullptr);
}

}  // namespace
}  // namespace table_test
