// The flag list driven by simulated mouse and keys: selecting with Ctrl and
// Shift (also with no selection mark, as after a refill), the expander and
// the visibility zone (also clicked twice fast), keys, the header's
// dividers and headings, and the Flag Description box kept on the focused
// entry. The selection the list makes is the entries' own.
#include "tests/toolboxes/FlagListSupport.h"

#include "platform/win32/utf8.h"
#include "services/app/ProgramSettings.h"

namespace flag_list_input_test {
namespace {

using namespace flag_list_test;
using doc::FlagKind;

// One, Two, Three, Four (10 to 40 ms), the collapsed group "Pair" (50, 60
// ms) and the collapsed chain "Chain" (70, 80 ms).
class FlagListInput : public FlagListTest {
protected:
    // Leaves six rows in time order: the four flags at rows 0 to 3, Pair at row 4 and Chain at row
    // 5. The tests address rows by these numbers, so anything added here shifts what they click.
    // The base SetUp runs first because the adding and refilling below work on what it prepares.
    void SetUp() override {
        FlagListTest::SetUp();
        for (const wchar_t* name : {L"One", L"Two", L"Three", L"Four"})
            flags.push_back(Add(name, 10 * static_cast<std::int64_t>(flags.size() + 1)));
        pair = Group({Add(L"p1", 50), Add(L"p2", 60)}, L"Pair");
        chain = Group({Add(L"c1", 70, FlagKind::TimeMeasurement), Add(L"c2", 80, FlagKind::TimeMeasurement)},
                      L"Chain");
        // Numbering needs both groups in place; the visibility test relies on a chain count of
        // exactly 1 afterwards.
        document.GetFlagList().NumberChains();
        Refill();
        Focus();
        // Cleared last, since the tests compare the whole list of notices and must see only those
        // they cause themselves.
        parent.notices.clear();
    }
    void ClickRow(int row, int x = kNameX) { Click(At(row, x)); }
    // Two clicks at one place within the double-click time.
    void DoubleClick(CPoint client) {
        // A second's gap keeps the first click from pairing with an earlier one. Both clicks carry
        // explicit times 50 ms apart, well inside Windows' default double-click time of 500 ms, so
        // the pairing doesn't depend on how fast the test runs.
        clock += 1000;
        Click(client, platform::MouseButton::Left, clock);
        Click(client, platform::MouseButton::Left, clock + 50);
    }

    // The index equals the row while the list is in time order, even with Pair open, because the
    // groups come after these four.
    std::vector<doc::Flag*> flags;
    doc::FlagGroup* pair = nullptr;
    doc::FlagGroup* chain = nullptr;
};

TEST_F(FlagListInput, ClicksSelectWithCtrlAndShiftIntoTheEntries) {
    ClickRow(1);
    EXPECT_EQ(Selected(), Names{L"Two"});
    EXPECT_TRUE(flags[1]->IsSelected());
    EXPECT_EQ(FocusedRow(), 1);
    ClickWith(VK_CONTROL, At(3, kNameX));
    EXPECT_EQ(Selected(), (Names{L"Two", L"Four"}));
    // Ctrl on a row already selected takes it out again, leaving Four alone.
    ClickWith(VK_CONTROL, At(1, kNameX));
    EXPECT_EQ(Selected(), Names{L"Four"});
    // The mark is the last row clicked without Shift.
    ClickRow(1);
    ClickWith(VK_SHIFT, At(4, kNameX));
    EXPECT_EQ(Selected(), (Names{L"Two", L"Three", L"Four", L"Pair"}));
    EXPECT_TRUE(pair->IsSelected());
    // A Shift click doesn't move the mark. The range still starts at row 1, so clicking row 0
    // gives rows 0 to 1 and not 0 to 4.
    ClickWith(VK_SHIFT, At(0, kNameX));
    EXPECT_EQ(Selected(), (Names{L"One", L"Two"}));
    // Shift on no row does nothing; a plain click there deselects all.
    const CPoint below(At(5, kNameX).x, At(5, kNameX).y + 60);
    ClickWith(VK_SHIFT, below);
    EXPECT_EQ(Selected(), (Names{L"One", L"Two"}));
    Click(below);
    EXPECT_TRUE(Selected().empty());

    // A refill leaves no mark: Shift+click selects only the clicked row.
    ClickRow(0);
    Refill();
    // The precondition of the next click: with a mark still on row 0, Shift on row 2 would select
    // rows 0 to 2.
    ASSERT_EQ(list.GetSelectionMark(), -1);
    ClickWith(VK_SHIFT, At(2, kNameX));
    EXPECT_EQ(Selected(), Names{L"Three"});
}

TEST_F(FlagListInput, AClickRightOfTheLastColumnChangesNothing) {
    // Narrowed so that a free strip remains to the right of the last column, inside the list.
    list.SetColumnWidth(CFlagListCtrl::kDescriptionColumn, 40);
    ClickRow(2);
    CRect last;
    list.GetHeaderCtrl()->GetItemRect(CFlagListCtrl::kDescriptionColumn, &last);
    // Guards the test itself: with no room left for the strip, the click would miss the place it
    // is meant to probe.
    ASSERT_LT(last.right + 5, kWidth - 10);
    // Aimed at the height of row 0 while row 2 is selected, so a hit on the row would show as a
    // changed selection or focus.
    Click(At(0, last.right + 5));
    EXPECT_EQ(Selected(), Names{L"Three"});
    EXPECT_EQ(FocusedRow(), 2);
}

TEST_F(FlagListInput, TheExpanderTogglesAGroupAndAFastDoubleClickTogglesItTwice) {
    Click(At(4, kExpanderX));
    EXPECT_TRUE(pair->IsExpanded());
    EXPECT_EQ(Rows(), (Names{L"One", L"Two", L"Three", L"Four", L"Pair", L"p1", L"p2", L"Chain"}));
    EXPECT_TRUE(Selected().empty());  // the expander selects nothing
    // The group is open, so two toggles close and reopen it. If the second click were swallowed as
    // a double click, the group would end up closed.
    DoubleClick(At(4, kExpanderX));
    EXPECT_TRUE(pair->IsExpanded());
    EXPECT_TRUE(parent.Codes().empty());  // no FLN_GOTOFLAG
    Click(At(4, kExpanderX));
    EXPECT_FALSE(pair->IsExpanded());
    EXPECT_EQ(Rows(), (Names{L"One", L"Two", L"Three", L"Four", L"Pair", L"Chain"}));
    // A member row has no icon zones; a double click on a name goes to the flag.
    Click(At(4, kExpanderX));
    // With Pair open, row 5 is its member p1. Clicks in the two icon zones there must neither fold
    // nor hide the group.
    Click(At(5, kExpanderX));
    Click(At(5, kVisibilityX));
    EXPECT_TRUE(pair->IsExpanded());
    EXPECT_EQ(pair->GetVisibility(), doc::FlagListEntry::kVisible);
    parent.notices.clear();
    DoubleClick(At(0, kNameX));
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_GOTOFLAG});
}

TEST_F(FlagListInput, TheVisibilityZoneTogglesOneEntryAndTellsWhetherChainsChanged) {
    ClickRow(1);
    parent.notices.clear();
    Click(At(0, kVisibilityX));
    EXPECT_FALSE(flags[0]->IsVisible());
    EXPECT_EQ(Selected(), Names{L"Two"});  // the selection stays
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_FLAGSCHANGED});
    ASSERT_EQ(document.GetFlagList().GetChainCount(), 1);
    parent.notices.clear();
    // Hiding the chain takes it out of the numbering, from 1 chain to 0, which is why the notice
    // differs from the one for a plain flag.
    Click(At(5, kVisibilityX));
    EXPECT_EQ(chain->GetVisibility(), doc::FlagListEntry::kHidden);
    EXPECT_EQ(document.GetFlagList().GetChainCount(), 0);
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_CHAINSCHANGED});
    // Twice fast: back as it was, told twice.
    parent.notices.clear();
    DoubleClick(At(0, kVisibilityX));
    // One was hidden by the first click of this test, so two more toggles bring it back to hidden.
    EXPECT_FALSE(flags[0]->IsVisible());
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{FLN_FLAGSCHANGED, FLN_FLAGSCHANGED}));
    // Space typed on the focused, unselected row toggles its entry alone.
    list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
    // The character goes straight to the list. Only the focus was moved to row 3, so Two stays
    // selected and Four is the entry that changes.
    list.SendMessage(WM_CHAR, L' ');
    EXPECT_FALSE(flags[3]->IsVisible());
    EXPECT_EQ(Selected(), Names{L"Two"});
}

TEST_F(FlagListInput, KeysGoToTheFlagSelectAllAndFoldGroups) {
    ClickRow(4);
    parent.notices.clear();
    Key(VK_RETURN);
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_GOTOFLAG});
    Key(VK_RIGHT);
    EXPECT_TRUE(pair->IsExpanded());
    // Six rows plus the two members p1 and p2.
    EXPECT_EQ(list.GetItemCount(), 8);
    Key(VK_LEFT);
    EXPECT_FALSE(pair->IsExpanded());
    EXPECT_EQ(list.GetItemCount(), 6);
    Key('A', VK_CONTROL);
    EXPECT_EQ(Selected(), (Names{L"One", L"Two", L"Three", L"Four", L"Pair", L"Chain"}));
    EXPECT_TRUE(chain->IsSelected());
    Key(VK_DOWN);  // the list view's own keys
    // Selecting all left the focus on row 4, so Down moves to row 5 and replaces the selection
    // with that row.
    EXPECT_EQ(FocusedRow(), 5);
    EXPECT_EQ(Selected(), Names{L"Chain"});
    parent.commands.clear();
    Key(VK_ESCAPE);
    EXPECT_EQ(parent.commands, std::vector<UINT>{IDCANCEL});
    // The dialog manager asks this before it handles Return or Escape itself; with the flag set,
    // those keys reach the list. The mask ignores other bits in the answer.
    EXPECT_EQ(list.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS, static_cast<LRESULT>(DLGC_WANTALLKEYS));
}

TEST_F(FlagListInput, ARightClickSelectsAnUnselectedRowAloneAndKeepsASelection) {
    ClickRow(0);
    ClickWith(VK_CONTROL, At(2, kNameX));
    Click(At(2, kNameX), platform::MouseButton::Right);
    EXPECT_EQ(Selected(), (Names{L"One", L"Three"}));
    EXPECT_EQ(FocusedRow(), 2);
    Click(At(3, kNameX), platform::MouseButton::Right);
    EXPECT_EQ(Selected(), Names{L"Four"});
}

TEST_F(FlagListInput, TheDescriptionEditorFollowsTheFocusedEntry) {
    RecordingDescriptionEditor editor, next;
    list.SetDescriptionEditor(&editor);
    ClickRow(2);
    EXPECT_EQ(editor.shown, flags[2]);
    Key(VK_DOWN);
    EXPECT_EQ(editor.shown, flags[3]);
    parent.SetFocus();
    // Takes the focus mark off row 3, so no row is focused when the list gets the keyboard focus
    // back and the editor must end on null.
    list.SetItemState(3, 0, LVIS_FOCUSED);
    Focus();
    EXPECT_EQ(editor.shown, nullptr);
    list.SetDescriptionEditor(&next);
    EXPECT_EQ(editor.flags.back(), nullptr);
    list.UpdateDescriptionEditor();
    // Setting the editor and updating it leave exactly one record between them, a null, as there
    // is still no focused row.
    EXPECT_EQ(next.flags, std::vector<doc::FlagListEntry*>{nullptr});
    // The editors are locals and die before the fixture's list does, so the list must let go of
    // the pointer first.
    list.SetDescriptionEditor(nullptr);
}

// Uses the same six rows but sends the mouse to the header, a window of its own, so points are in
// the header's client coordinates.
class FlagListHeader : public FlagListInput {
protected:
    HWND Header() { return list.GetHeaderCtrl()->m_hWnd; }
    CPoint Divider(int column) {
        CRect r;
        list.GetHeaderCtrl()->GetItemRect(column, &r);
        return CPoint(r.right, r.CenterPoint().y);
    }
    // Moves to the start before pressing, then moves and releases at rising times. Pump handles
    // the queued input before the caller reads a width. The leading second keeps the press from
    // counting as a double click, which would fit the column instead of dragging it.
    void Drag(CPoint from, int dx) {
        clock += 1000;
        platform::SimulateMouseMove(Screen(Header(), from), clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, Screen(Header(), from), clock);
        const CPoint to(from.x + dx, from.y);
        platform::SimulateMouseMove(Screen(Header(), to), clock + 10);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, Screen(Header(), to), clock + 20);
        Pump();
    }
    void DoubleClickHeader(CPoint at) {
        clock += 1000;
        ClickOn(Header(), at, platform::MouseButton::Left, clock);
        ClickOn(Header(), at, platform::MouseButton::Left, clock + 50);
    }
    // Gives the width in pixels of the longest text in the stock GUI font, or 0 for no texts. The
    // expected widths hold only while the list measures with that same font.
    int Widest(const std::vector<CString>& texts) {
        CClientDC dc(&list);
        CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        int widest = 0;
        for (const CString& text : texts)
            widest = std::max<int>(widest, dc.GetTextExtent(text).cx);
        // The old font goes back before the device context is destroyed at the end of the
        // function.
        dc.SelectObject(old);
        return widest;
    }
};

TEST_F(FlagListHeader, IconColumnsRefuseTrackingAndTheOthersFollowTheDivider) {
    for (int column = 0; column <= CFlagListCtrl::kKindColumn; ++column) {
        Drag(Divider(column), 30);
        EXPECT_EQ(list.GetColumnWidth(column), CFlagListCtrl::kIconWidth) << column;
    }
    const int name = list.GetColumnWidth(CFlagListCtrl::kNameColumn);
    Drag(Divider(CFlagListCtrl::kNameColumn), 30);
    EXPECT_EQ(list.GetColumnWidth(CFlagListCtrl::kNameColumn), name + 30);
}

TEST_F(FlagListHeader, DividerDoubleClicksFitTheColumnsToTheirTexts) {
    flags[1]->SetName(L"A much longer name");
    flags[2]->SetDescription(L"First line\nsecond line");
    // Gives the length column a second text, 1500 ms, besides the chain's.
    Add(L"Pulse", 90, FlagKind::BinaryMeasurement)->SetDiff(1500 * kMs);
    Refill();
    std::vector<CString> names, positions, lengths, descriptions;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const doc::FlagListEntry* entry = list.GetEntry(row);
        names.push_back(entry->GetName().c_str());
        positions.push_back(document.Format(entry->GetTime(), doc::Document::kRound, false).c_str());
        // A length of -1 means the entry has none, so plain flags and Pair add nothing to the
        // list.
        if (const std::int64_t length = list.GetEntryLength(entry); length != -1)
            lengths.push_back(document.FormatTimeSpan(length, doc::Document::kRound).c_str());
    }
    ASSERT_EQ(lengths.size(), 2u);  // the chain and the pulse
    for (int column = 0; column <= CFlagListCtrl::kKindColumn; ++column) {
        DoubleClickHeader(Divider(column));
        EXPECT_EQ(list.GetColumnWidth(column), CFlagListCtrl::kIconWidth) << column;
    }
    struct Case {
        int column;
        int width;
    };
    // Text columns take their widest text plus 10 pixels, while the colour column has a fixed
    // width. A description of several lines counts as its first line with "..." added, and its
    // column stops at 200 pixels scaled by DPI.
    const Case cases[] = {
        {CFlagListCtrl::kNameColumn, Widest(names) + 10},
        {CFlagListCtrl::kColorColumn, GraphEx_ScaleByDpi(50)},
        {CFlagListCtrl::kPositionColumn, Widest(positions) + 10},
        {CFlagListCtrl::kLengthColumn, Widest(lengths) + 10},
        {CFlagListCtrl::kDescriptionColumn, std::min(GraphEx_ScaleByDpi(200), Widest({L"First line..."}) + 10)},
    };
    for (const Case& c : cases) {
        DoubleClickHeader(Divider(c.column));
        EXPECT_EQ(list.GetColumnWidth(c.column), c.width) << c.column;
    }
    // 300 letters are far wider than the limit, so here the cap decides the width and not the
    // text.
    flags[2]->SetDescription(std::wstring(300, L'x'));
    DoubleClickHeader(Divider(CFlagListCtrl::kDescriptionColumn));
    EXPECT_EQ(list.GetColumnWidth(CFlagListCtrl::kDescriptionColumn), GraphEx_ScaleByDpi(200));
}

// Before anyone sized it, the position column holds a time whole in each
// of the absolute formats, nanoseconds and date included: it cuts a time
// at its start, where the date stands.
TEST_F(FlagListHeader, PositionColumnHoldsTimesWithTheirDatesInEveryFormat) {
    vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    // A copy, because the settings are shared by the whole program and must be put back. The loop
    // uses EXPECT rather than ASSERT, so a failed format doesn't leave the test before they are
    // restored.
    const vis::Settings saved = settings;
    const std::int64_t time = flags[0]->GetTime();
    for (int format = 0; format < vis::Settings::kTimeFormatCount / 2; ++format) {
        // Only the format picked by false varies; the other keeps its saved value.
        settings.SetTimeFormats(false, format, saved.GetStoredFormat(true));
        const CString position = document.Format(time, doc::Document::kRound, false).c_str();
        EXPECT_GE(list.GetColumnWidth(CFlagListCtrl::kPositionColumn), Widest({position}) + CFlagListCtrl::kTextRoom)
            << platform::WideToUtf8(position.GetString());
    }
    settings = saved;
}

TEST_F(FlagListHeader, HeadingClicksSortAndReverse) {
    const auto heading = [this](int column) {
        CRect r;
        list.GetHeaderCtrl()->GetItemRect(column, &r);
        return r.CenterPoint();
    };
    ClickOn(Header(), heading(CFlagListCtrl::kNameColumn));
    EXPECT_EQ(list.GetSortMode(), 3);
    EXPECT_EQ(Rows(), (Names{L"Chain", L"Four", L"One", L"Pair", L"Three", L"Two"}));
    ClickOn(Header(), heading(CFlagListCtrl::kNameColumn));
    // A second click on the same heading flips the sign, and with it the row order.
    EXPECT_EQ(list.GetSortMode(), -3);
    EXPECT_EQ(Rows(), (Names{L"Two", L"Three", L"Pair", L"One", L"Four", L"Chain"}));
    ClickOn(Header(), heading(CFlagListCtrl::kPositionColumn));
    // Another heading keeps the current direction: coming from -3, the position column gives -5
    // and not 5.
    EXPECT_EQ(list.GetSortMode(), -5);
    ClickOn(Header(), heading(CFlagListCtrl::kExpanderColumn));
    // The expander heading doesn't sort, so the mode stays as it was.
    EXPECT_EQ(list.GetSortMode(), -5);
    ClickOn(Header(), heading(CFlagListCtrl::kVisibilityColumn));
    EXPECT_EQ(list.GetSortMode(), -1);
}

}  // namespace
}  // namespace flag_list_input_test
