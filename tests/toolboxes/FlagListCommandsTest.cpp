// The flag list's commands driven as a user meets them: the context menu's
// items enabled by the selection, the in-place edits of names and positions
// (opened by a slow second click or the menu), colours through the colour
// dialog, grouping, chain dimensionings and deleting. Message boxes, the
// colour dialog and the menu are answered here.
#include <optional>

#include "platform/commdlg/dialog_answers.h"
#include "platform/user/messagebox.h"
#include "platform/user/popupmenu.h"
#include "resources/resource.h"
#include "tests/controls/LookAtIt.h"
#include "tests/toolboxes/FlagListSupport.h"
#include "tests/views/PictureFile.h"
#include "views/COrvalenView.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"

namespace flag_list_commands_test {
namespace {

using namespace flag_list_test;
using doc::FlagKind;

// One, Two (10, 20 ms), the cursors R and B (30, 40 ms), Hidden (45 ms), the
// collapsed group "Pair" (50, 60 ms) and the expanded chain "Chain" (70, 80 ms).
class FlagListCommands : public FlagListTest {
protected:
    void SetUp() override {
        FlagListTest::SetUp();
        one = Add(L"One", 10);
        two = Add(L"Two", 20);
        r = Add(L"R", 30);
        b = Add(L"B", 40);
        hidden = Add(L"Hidden", 45, FlagKind::Flag, RGB(0, 128, 0), false);
        pair = Group({Add(L"p1", 50), Add(L"p2", 60)}, L"Pair");
        chain = Group({Add(L"c1", 70, FlagKind::TimeMeasurement), Add(L"c2", 80, FlagKind::TimeMeasurement)},
                      L"Chain", true);
        document.GetFlagList().NumberChains();
        Refill();
        Focus();
        previousBoxes = platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
        previousBeeps = platform::SetBeepObserver([this](UINT type) { beeps.push_back(type); });
        parent.notices.clear();
    }
    void TearDown() override {
        platform::SetMessageBoxAnswerer(previousBoxes);
        platform::SetBeepObserver(previousBeeps);
        platform::SetPopupMenuAnswerer(nullptr);
        platform::SetColorDialogAnswerer(nullptr);
        FlagListTest::TearDown();
    }

    int Row(const wchar_t* name) const {
        const Names rows = Rows();
        const auto it = std::find(rows.begin(), rows.end(), name);
        return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    }
    // Exactly these rows selected, as the entries keep it.
    void SelectOnly(std::initializer_list<const wchar_t*> names) {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (doc::FlagListEntry* entry = list.GetEntry(row))
                entry->SetSelected(false);
        for (const wchar_t* name : names)
            list.GetEntry(Row(name))->SetSelected(true);
        list.Invalidate();
    }
    // Opens the context menu on a row; the answerer sees the menu and
    // chooses command (0: none).
    void Menu(const wchar_t* name, UINT command, std::function<void(HMENU)> look = nullptr) {
        bool asked = false;
        platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) {
            asked = true;
            if (look)
                look(request.menu);
            return command;
        });
        list.ShowContextMenu(At(Row(name), kNameX));
        Pump();
        platform::SetPopupMenuAnswerer(nullptr);
        EXPECT_TRUE(asked);
    }
    // The middle of a column, in content x.
    int ColumnX(int column) const {
        CRect heading;
        list.GetHeaderCtrl()->GetItemRect(column, &heading);
        return heading.CenterPoint().x;
    }
    HWND Editor(UINT id) const { return ::GetDlgItem(list.m_hWnd, static_cast<int>(id)); }
    // The editor's text replaced, then Enter.
    void EnterText(UINT id, const std::wstring& text) {
        HWND editor = Editor(id);
        ASSERT_TRUE(editor);
        ::SetWindowTextW(editor, text.c_str());
        Key(VK_RETURN);
        Pump();
    }
    void DeleteKey() {
        Focus();
        parent.notices.clear();
        Key(VK_DELETE);
    }
    std::vector<std::wstring> Listed() {
        std::vector<std::wstring> names;
        for (const doc::Flag* flag : document.GetFlagList())
            names.push_back(flag->GetName());
        return names;
    }

    doc::Flag* one = nullptr;
    doc::Flag* two = nullptr;
    doc::Flag* r = nullptr;
    doc::Flag* b = nullptr;
    doc::Flag* hidden = nullptr;
    doc::FlagGroup* pair = nullptr;
    doc::FlagGroup* chain = nullptr;
    std::vector<std::wstring> boxes;
    std::vector<UINT> beeps;
    platform::MessageBoxAnswerer previousBoxes;
    platform::BeepObserver previousBeeps;
};

TEST_F(FlagListCommands, TheMenuEnablesWhatTheSelectionAllows) {
    // 1 enabled, 0 disabled, -1 not looked at.
    struct Case {
        std::initializer_list<const wchar_t*> selected;
        int measure, createChain, show, hide, rename, color, position, group, ungroup;
    };
    const Case cases[] = {
        {{L"Pair", L"One"}, 0, 1, 0, 1, 0, 1, 0, 0, 0},    // a group and an ordinary flag
        {{L"R", L"B"}, 1, 1, 0, 1, 0, 0, 0, 0, 0},         // only the cursors
        {{L"c1"}, 0, 0, 0, 1, 1, 0, 1, 0, 0},              // a time measurement
        {{L"One"}, 0, 0, 0, 1, 1, 1, 1, 0, 0},             // one row without a length
        {{L"Pair"}, 1, 1, 0, 1, 1, 1, 0, 0, 1},            // one group row
        {{L"Hidden", L"Two"}, 0, 1, 1, 1, 0, 1, 0, 1, 0},  // two rows, one hidden
        {{L"R"}, 1, 0, 0, 1, 0, 0, 1, 0, 0},               // a cursor moves but keeps its name
        {{L"Chain"}, 1, 0, 0, 1, 1, 0, 0, 0, 0},           // a chain does not ungroup
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.selected.begin());
        SelectOnly(c.selected);
        Menu(*c.selected.begin(), 0, [&](HMENU menu) {
            const auto enabled = [menu](UINT id) {
                return (::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) ? 0 : 1;
            };
            EXPECT_EQ(::GetMenuDefaultItem(menu, FALSE, 0), ID_FLAG_SCROLL_TO);
            const std::pair<UINT, int> expected[] = {
                {ID_FLAG_MEASURE, c.measure},        {ID_FLAG_CREATE_CHAIN, c.createChain},
                {ID_FLAG_SHOW, c.show},              {ID_FLAG_HIDE, c.hide},
                {ID_FLAG_RENAME, c.rename},          {ID_FLAG_CHANGE_DESCRIPTION, c.rename},
                {ID_FLAG_CHANGE_COLOR, c.color},     {ID_FLAG_CHANGE_POSITION, c.position},
                {ID_FLAG_GROUP, c.group},            {ID_FLAG_UNGROUP, c.ungroup},
                {ID_FLAG_DELETE, 1},                 {ID_FLAG_CONTINUE_CHAIN, 0},  // no graph is active
            };
            for (const auto& [id, state] : expected)
                if (state >= 0)
                    EXPECT_EQ(enabled(id), state) << "command " << id;
        });
    }
    // Scroll to Flag and Measure only tell the parent.
    SelectOnly({L"R"});
    Menu(L"R", ID_FLAG_SCROLL_TO);
    Menu(L"R", ID_FLAG_MEASURE);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{FLN_GOTOFLAG, FLN_MEASURE}));
}

TEST_F(FlagListCommands, ASlowSecondClickRenamesAndADoubleClickDoesNot) {
    const int row = Row(L"One");
    Click(At(row, kNameX));
    Click(At(row, kNameX));  // a second later: a slow second click
    list.SendMessage(WM_TIMER, CFlagListCtrl::kRenameTimer);
    Pump();
    ASSERT_TRUE(Editor(CFlagListCtrl::kNameEditorId));
    EXPECT_EQ(::GetFocus(), Editor(CFlagListCtrl::kNameEditorId));
    parent.notices.clear();
    // Enter applies the name even unchanged.
    EnterText(CFlagListCtrl::kNameEditorId, L"One");
    EXPECT_FALSE(Editor(CFlagListCtrl::kNameEditorId));
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_FLAGSCHANGED});

    // A double click opens nothing. (The row starts unselected: the real
    // rename timer of a slow click on a selected row could fire first on a
    // busy machine.)
    SelectOnly({});
    clock += 1000;
    Click(At(Row(L"One"), kNameX), platform::MouseButton::Left, clock);
    Click(At(Row(L"One"), kNameX), platform::MouseButton::Left, clock + 50);
    list.SendMessage(WM_TIMER, CFlagListCtrl::kRenameTimer);
    Pump();
    EXPECT_FALSE(Editor(CFlagListCtrl::kNameEditorId));

    // Clicking elsewhere while the editor is open discards the text.
    SelectOnly({L"Two"});
    Menu(L"Two", ID_FLAG_RENAME);
    ASSERT_TRUE(Editor(CFlagListCtrl::kNameEditorId));
    ::SetWindowTextW(Editor(CFlagListCtrl::kNameEditorId), L"Changed");
    parent.notices.clear();
    Click(At(Row(L"One"), kNameX));
    EXPECT_FALSE(Editor(CFlagListCtrl::kNameEditorId));
    EXPECT_EQ(two->GetName(), L"Two");
    EXPECT_TRUE(parent.Codes().empty());
}

TEST_F(FlagListCommands, CursorNamesAreRefusedAsTheyWouldBeStored) {
    CString reserved;
    reserved.LoadString(IDS_RESERVED_CURSOR_NAME);
    struct Case {
        const wchar_t* typed;
        const wchar_t* stored;  // null: refused
    };
    const Case cases[] = {
        {L"R", nullptr}, {L"R ", nullptr}, {L"B\t", nullptr}, {L" R", L" R"}, {L"r", L"r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        two->SetName(L"Two");
        Refill();
        boxes.clear();
        SelectOnly({L"Two"});
        Menu(L"Two", ID_FLAG_RENAME);
        EnterText(CFlagListCtrl::kNameEditorId, c.typed);
        EXPECT_EQ(two->GetName(), c.stored ? c.stored : L"Two");
        EXPECT_EQ(boxes, c.stored ? Names{} : Names{reserved.GetString()});
    }
    // The cursors keep their names: the item is disabled, and the command
    // itself beeps.
    beeps.clear();
    SelectOnly({L"R"});
    Menu(L"R", ID_FLAG_RENAME);
    EXPECT_FALSE(Editor(CFlagListCtrl::kNameEditorId));
    list.SendMessage(WM_COMMAND, ID_FLAG_RENAME);
    Pump();
    EXPECT_FALSE(Editor(CFlagListCtrl::kNameEditorId));
    EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONWARNING});
}

TEST_F(FlagListCommands, APositionIsParsedClampedOrKept) {
    struct Case {
        const char* what;
        std::wstring typed;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"before the start", document.Format(kStart - 5'000 * kMs, 0x04, false), kStart},
        {"inside", document.Format(kStart + 5'000 * kMs, 0x04, false), kStart + 5'000 * kMs},
        {"unreadable", L"soon", kStart + 5'000 * kMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectOnly({L"Two"});
        Menu(L"Two", ID_FLAG_CHANGE_POSITION);
        ASSERT_TRUE(Editor(CFlagListCtrl::kPositionEditorId));
        EXPECT_TRUE(::GetWindowLongW(Editor(CFlagListCtrl::kPositionEditorId), GWL_STYLE) & ES_RIGHT);
        parent.notices.clear();
        EnterText(CFlagListCtrl::kPositionEditorId, c.typed);
        EXPECT_EQ(two->GetTime(), c.expected);
        EXPECT_EQ(FocusedRow(), Row(L"Two"));
        EXPECT_EQ(Selected(), Names{L"Two"});
        EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_FLAGSCHANGED});
    }
}

// In a narrow list the position editor opens scrolled into view: all of it
// when it fits, else from its left edge.
TEST_F(FlagListCommands, TheEditorOfACellCutAtTheRightIsScrolledIntoView) {
    const int position = list.GetColumnWidth(CFlagListCtrl::kPositionColumn);
    const struct Case {
        const char* what;
        int width;  // of the list's client area
    } cases[] = {
        {"wide", kWidth - 10},
        {"the cell's right edge cut", ColumnX(CFlagListCtrl::kPositionColumn) + 10},
        {"narrower than the cell", position / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRect frame, client;
        list.GetWindowRect(&frame);
        list.GetClientRect(&client);
        list.SetWindowPos(nullptr, 0, 0, c.width + frame.Width() - client.Width(), kHeight,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        list.Scroll(CSize(-10000, 0));
        Pump();
        SelectOnly({L"Two"});
        Menu(L"Two", ID_FLAG_CHANGE_POSITION);
        HWND editor = Editor(CFlagListCtrl::kPositionEditorId);
        ASSERT_TRUE(editor);
        CRect shown;
        ::GetWindowRect(editor, &shown);
        list.ScreenToClient(&shown);
        list.GetClientRect(&client);
        EXPECT_GE(shown.left, 0);
        if (shown.Width() <= client.Width())
            EXPECT_LE(shown.right, client.right);
        else
            EXPECT_LE(shown.left, 1);
        Key(VK_ESCAPE);
        Pump();
    }
}

TEST_F(FlagListCommands, AnEditEndingAfterItsEntryWentChangesNothing) {
    SelectOnly({L"Two"});
    Menu(L"Two", ID_FLAG_RENAME);
    ASSERT_TRUE(Editor(CFlagListCtrl::kNameEditorId));
    // Deleted elsewhere (as the graph's own Delete does) and refilled.
    document.GetFlagList().Remove(two);
    delete two;
    Refill();
    parent.notices.clear();
    EnterText(CFlagListCtrl::kNameEditorId, L"Renamed");
    EXPECT_TRUE(parent.Codes().empty());
    EXPECT_EQ(Listed(), (Names{L"One", L"R", L"B", L"Hidden", L"p1", L"p2", L"c1", L"c2"}));
}

TEST_F(FlagListCommands, ColoursChangeOnOkOnlyAndNeverOnMeasurements) {
    int dialogs = 0;
    bool answer = false;
    platform::SetColorDialogAnswerer([&](platform::ColorDialogRequest& request) {
        ++dialogs;
        request.color = RGB(200, 10, 10);
        return answer;
    });
    SelectOnly({L"One", L"Pair"});
    Menu(L"One", ID_FLAG_CHANGE_COLOR);  // cancelled
    EXPECT_EQ(dialogs, 1);
    COLORREF color = 0;
    EXPECT_EQ(one->GetColor(color), RGB(0, 128, 0));
    EXPECT_TRUE(parent.Codes().empty());
    answer = true;
    Menu(L"One", ID_FLAG_CHANGE_COLOR);
    EXPECT_EQ(one->GetColor(color), RGB(200, 10, 10));
    EXPECT_EQ((*pair->GetMembers().rbegin())->GetColor(color), RGB(200, 10, 10));
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_FLAGSCHANGED});
    // A time measurement among the selection: a beep and no dialog, also
    // from a slow click on its colour cell.
    SelectOnly({L"c1"});
    const int row = Row(L"c1");
    list.GetEntry(row)->SetSelected(false);
    Click(At(row, ColumnX(CFlagListCtrl::kColorColumn)));
    Click(At(row, ColumnX(CFlagListCtrl::kColorColumn)));
    list.SendMessage(WM_TIMER, CFlagListCtrl::kRenameTimer);
    Pump();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONWARNING});
}

TEST_F(FlagListCommands, ShowAndHideWorkOnTheSelectionAndWholeGroups) {
    // The visibility zone of a selected row shows or hides every selected row.
    SelectOnly({L"Hidden", L"One"});
    Click(At(Row(L"Hidden"), kVisibilityX));
    EXPECT_EQ(hidden->GetVisibility(), doc::FlagListEntry::kVisible);
    EXPECT_EQ(Selected(), (Names{L"One", L"Hidden"}));
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_FLAGSCHANGED});
    // A member hides its whole chain: one chain fewer.
    parent.notices.clear();
    SelectOnly({L"c1"});
    Menu(L"c1", ID_FLAG_HIDE);
    EXPECT_EQ(chain->GetVisibility(), doc::FlagListEntry::kHidden);
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_CHAINSCHANGED});
    parent.notices.clear();
    Menu(L"c1", ID_FLAG_SHOW);
    EXPECT_EQ(chain->GetVisibility(), doc::FlagListEntry::kVisible);
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_CHAINSCHANGED});
}

TEST_F(FlagListCommands, GroupingNotifiesOnlyWhenVisibilityChanged) {
    Add(L"Three", 25);
    Refill();
    SelectOnly({L"One", L"Three"});
    Menu(L"One", ID_FLAG_GROUP);
    const int row = FocusedRow();
    ASSERT_NE(list.GetEntry(row), nullptr);
    EXPECT_TRUE(list.GetEntry(row)->IsGroup());
    EXPECT_EQ(Selected(), Names{list.GetEntry(row)->GetName()});
    EXPECT_TRUE(parent.Codes().empty());

    SelectOnly({L"Hidden", L"Two"});
    Menu(L"Hidden", ID_FLAG_GROUP);
    EXPECT_EQ(hidden->GetVisibility(), doc::FlagListEntry::kVisible);
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_FLAGSCHANGED});

    // Ungrouping selects the members and tells nobody.
    parent.notices.clear();
    SelectOnly({L"Pair"});
    Menu(L"Pair", ID_FLAG_UNGROUP);
    EXPECT_EQ(Row(L"Pair"), -1);
    EXPECT_EQ(Selected(), (Names{L"p1", L"p2"}));
    EXPECT_TRUE(parent.Codes().empty());
}

// The chain count is the number of chain lanes that overlap in time: a
// chain beside Chain (70 to 80 ms) adds none, one across it adds one.
TEST_F(FlagListCommands, ChainsCreatedAndDeletedTellTheParentWhenTheChainCountChanged) {
    Add(L"Late", 90);
    Refill();
    for (const wchar_t* last : {L"Two", L"Late"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(last)));
        const UINT expected = std::wstring(last) == L"Late" ? FLN_CHAINSCHANGED : FLN_FLAGSCHANGED;
        parent.notices.clear();
        SelectOnly({L"One", last});
        Menu(L"One", ID_FLAG_CREATE_CHAIN);
        EXPECT_EQ(parent.Codes(), std::vector<UINT>{expected});
        const doc::FlagListEntry* created = list.GetEntry(FocusedRow());
        ASSERT_NE(created, nullptr);
        EXPECT_TRUE(created->IsGroup());
        EXPECT_EQ(created->GetKind(), FlagKind::TimeMeasurement);
        EXPECT_EQ(Selected(), Names{created->GetName()});
        DeleteKey();
        EXPECT_EQ(parent.Codes(), std::vector<UINT>{expected});
        EXPECT_EQ(Listed().size(), 10u);
    }
    SelectOnly({L"Hidden"});
    DeleteKey();
    EXPECT_EQ(parent.Codes(), std::vector<UINT>{FLN_FLAGSCHANGED});
}

// A picture (kept in the folder ORVALEN_PICTURE_DIR names): a new chain's row
// selected and focused, and the name editor open over another row, its
// border drawn round the name cell. ORVALEN_FLAG_LIST_LOOK_MS keeps it on
// the screen that long.
TEST_F(FlagListCommands, APictureOfANewChainAndTheNameEditor) {
    ScopedTimeZone utc("UTC");
    SelectOnly({L"One", L"Two"});
    Menu(L"One", ID_FLAG_CREATE_CHAIN);
    const int chainRow = FocusedRow();
    ASSERT_GE(chainRow, 0);
    EXPECT_EQ(Selected(), Names{list.GetEntry(chainRow)->GetName()});
    Menu(L"Hidden", ID_FLAG_RENAME);  // the menu's row is Hidden's; the selection stays
    HWND editor = Editor(CFlagListCtrl::kNameEditorId);
    ASSERT_TRUE(editor);
    ::UpdateWindow(list.m_hWnd);
    ::UpdateWindow(editor);
    Pump();
    views_test::SaveWindowPicture(list, "flag-list-editing.png", true);
    control_test::LookAtIt("ORVALEN_FLAG_LIST_LOOK_MS");

    views_test::WindowPicture picture(list, true);
    const auto pixel = [&picture](int x, int y) { return picture.memory.GetPixel(x, y); };
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    // The editor lies over the name cell of Hidden's row, a pixel inside the
    // column, with a dark border.
    CRect box;
    ::GetWindowRect(editor, &box);
    list.ScreenToClient(&box);
    CRect cell;
    list.GetSubItemRect(Row(L"Hidden"), CFlagListCtrl::kNameColumn, LVIR_BOUNDS, cell);
    EXPECT_EQ(box.left, cell.left + 1);
    EXPECT_EQ(box.top, cell.top - 2);
    EXPECT_LT(GraphEx_GetLuminance(pixel(box.left, box.CenterPoint().y)), 128);
    EXPECT_LT(GraphEx_GetLuminance(pixel(box.CenterPoint().x, box.bottom - 1)), 128);
    EXPECT_EQ(pixel(box.right - 4, box.CenterPoint().y), window);  // the editor's own field
    // The chain's row is filled as selected; an unselected row is not.
    CRect lengthCell;
    list.GetSubItemRect(chainRow, CFlagListCtrl::kLengthColumn, LVIR_BOUNDS, lengthCell);
    const COLORREF selection = pixel(lengthCell.right - 3, lengthCell.CenterPoint().y);
    EXPECT_NE(selection, window);
    list.GetSubItemRect(Row(L"Two"), CFlagListCtrl::kLengthColumn, LVIR_BOUNDS, lengthCell);
    EXPECT_EQ(pixel(lengthCell.right - 3, lengthCell.CenterPoint().y), window);
    EXPECT_EQ(list.GetItemState(chainRow, LVIS_FOCUSED), static_cast<UINT>(LVIS_FOCUSED));
    Key(VK_ESCAPE);
}

// Change Description shows the Flag Description box at the mouse, with the
// description column scrolled to the left edge: from the menu, and from a
// slow second click on a row's description, which also gives the box that row.
TEST_F(FlagListCommands, ChangeDescriptionShowsTheBoxAtTheMouse) {
    RecordingDescriptionEditor box;
    list.SetDescriptionEditor(&box);
    list.SetWindowPos(nullptr, 0, 0, 560, kHeight, SWP_NOMOVE | SWP_NOZORDER);  // too narrow for all columns
    Pump();
    SelectOnly({L"Two"});
    const POINT mouse = Screen(list.m_hWnd, At(Row(L"One"), kNameX));
    platform::SimulateMouseMove(mouse, clock += 1000);
    Pump();
    Menu(L"Two", ID_FLAG_CHANGE_DESCRIPTION);
    ASSERT_EQ(box.shownNear.size(), 1u);
    EXPECT_EQ(box.shownNear[0], CPoint(mouse));
    CRect heading;
    list.GetHeaderCtrl()->GetItemRect(CFlagListCtrl::kDescriptionColumn, &heading);
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof(SCROLLINFO);
    scroll.fMask = SIF_ALL;
    list.GetScrollInfo(SB_HORZ, &scroll);
    const int limit = scroll.nMax - static_cast<int>(scroll.nPage) + 1;
    ASSERT_GT(limit, 0);
    EXPECT_EQ(scroll.nPos, std::min<int>(heading.left, limit));

    const CPoint cell = At(Row(L"Hidden"), ColumnX(CFlagListCtrl::kDescriptionColumn));
    Click(cell);
    Click(cell);  // a second later: a slow second click
    list.SendMessage(WM_TIMER, CFlagListCtrl::kRenameTimer);
    Pump();
    ASSERT_EQ(box.shownNear.size(), 2u);
    EXPECT_EQ(box.shownNear[1], CPoint(Screen(list.m_hWnd, cell)));
    EXPECT_EQ(box.shown, hidden);
    EXPECT_FALSE(Editor(CFlagListCtrl::kNameEditorId));
    list.SetDescriptionEditor(nullptr);
}

// The same flags with the document also shown in a graph window, the active
// view of the main window's active document window, so the chain commands
// reach a live graph.
class FlagListWithGraph : public FlagListCommands {
protected:
    void SetUp() override {
        FlagListCommands::SetUp();
        main = new CMDIFrameWnd;  // frames delete themselves with their windows
        // Below the flag list's window, so that clicks on the graph reach it.
        ASSERT_TRUE(main->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CRect(0, kTop + kHeight + 10, 1000, kTop + kHeight + 330)));
        application.m_pMainWnd = main;
        document.m_bAutoDelete = FALSE;  // a member of the fixture, let go by its last view
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(COrvalenView);
        context.m_pCurrentDoc = &document;
        child = new CMDIChildWnd;
        ASSERT_TRUE(child->Create(nullptr, L"Document", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                  CRect(0, 0, 900, 300), main, &context));
        child->InitialUpdateFrame(&document, TRUE);
        Pump();
        ASSERT_EQ(main->MDIGetActive(), child);
        auto* view = dynamic_cast<COrvalenView*>(child->GetActiveView());
        ASSERT_NE(view, nullptr);
        graph = view->GetGraph();
        ASSERT_NE(graph, nullptr);
        ASSERT_EQ(view->GetActivePane(), graph);
        graph->SetVisibleRange(kStart, kStart + 100 * kMs);
        Pump();
        curve = graph->GetContext().graph->GetRect();
        Focus();
        parent.notices.clear();
    }
    void TearDown() override {
        if (main != nullptr) {
            application.m_pMainWnd = nullptr;
            main->DestroyWindow();
            Pump();
        }
        FlagListCommands::TearDown();
    }

    vis::graph::FlagPanel& Panel() { return *graph->GetContext().flagPanel; }
    // A left click in the graph's curves at a time (ms from the start).
    void ClickGraph(int ms) {
        const int x = graph->GetContext().TimeToX(kStart + ms * kMs);
        const int y = curve.top + 10;
        POINT at{x, y};
        ::ClientToScreen(graph->m_hWnd, &at);
        clock += 1000;
        platform::SimulateMouseMove(at, clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, clock + 10);
        Pump();
    }
    // The flags of that kind in the flag list.
    std::vector<const doc::Flag*> OfKind(FlagKind kind) {
        std::vector<const doc::Flag*> flags;
        for (const doc::Flag* flag : document.GetFlagList())
            if (flag->GetKind() == kind)
                flags.push_back(flag);
        return flags;
    }

    CWinApp application{L"Flag List Graph Test"};
    CMDIFrameWnd* main = nullptr;
    CMDIChildWnd* child = nullptr;
    CVisGraphNg* graph = nullptr;
    vis::layout::RectI curve;
};

TEST_F(FlagListWithGraph, ContinueIsEnabledForOneChainAndReachesTheGraph) {
    struct Case {
        std::initializer_list<const wchar_t*> selected;
        int enabled;
    };
    const Case cases[] = {{{L"Chain"}, 1}, {{L"c1", L"c2"}, 1}, {{L"c2"}, 1}, {{L"c1", L"One"}, 0}, {{L"Pair"}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.selected.begin());
        SelectOnly(c.selected);
        Menu(*c.selected.begin(), 0, [&](HMENU menu) {
            const bool grayed = (::GetMenuState(menu, ID_FLAG_CONTINUE_CHAIN, MF_BYCOMMAND) & MF_GRAYED) != 0;
            EXPECT_EQ(grayed ? 0 : 1, c.enabled);
        });
    }
    // From a point's row: the graph builds that chain on, and a click adds a
    // third point to it.
    SelectOnly({L"c2"});
    Menu(L"c2", ID_FLAG_CONTINUE_CHAIN);
    EXPECT_TRUE(Panel().IsTimeSpanMode());
    EXPECT_TRUE(graph->IsChainInProgress(chain));
    ClickGraph(90);
    EXPECT_EQ(chain->GetMembers().size(), 3u);
    EXPECT_TRUE(Panel().EndModes());
    EXPECT_EQ(chain->GetMembers().size(), 3u);
}

// Deleting every point of the chain the graph builds on keeps its group for
// the graph, which adds the next point to it, or frees it when the mode ends
// without one (LeakSanitizer sees a group nobody frees).
TEST_F(FlagListWithGraph, AChainTheGraphContinuesKeepsItsGroup) {
    for (bool addAPoint : {true, false}) {
        SCOPED_TRACE(addAPoint ? "a point added" : "ended empty");
        if (!addAPoint) {
            chain = Group({Add(L"c1", 70, FlagKind::TimeMeasurement), Add(L"c2", 80, FlagKind::TimeMeasurement)},
                          L"Chain", true);
            document.GetFlagList().NumberChains();
            Refill();
        }
        ASSERT_TRUE(graph->ContinueChainDimensioning(chain));
        SelectOnly({L"c1", L"c2"});
        DeleteKey();
        EXPECT_EQ(Rows(), (Names{L"One", L"Two", L"R", L"B", L"Hidden", L"Pair"}));
        EXPECT_TRUE(OfKind(FlagKind::TimeMeasurement).empty());
        EXPECT_EQ(parent.Codes(), (std::vector<UINT>{FLN_CHAINSCHANGED}));
        EXPECT_TRUE(graph->IsChainInProgress(chain));
        EXPECT_TRUE(Panel().IsTimeSpanMode());
        if (addAPoint) {
            ClickGraph(30);
            ClickGraph(60);
            const std::vector<const doc::Flag*> points = OfKind(FlagKind::TimeMeasurement);
            ASSERT_EQ(points.size(), 2u);
            EXPECT_EQ(points[0]->GetGroup(), chain);
            EXPECT_EQ(points[1]->GetGroup(), chain);
            EXPECT_TRUE(Panel().EndModes());
            EXPECT_EQ(chain->GetMembers().size(), 2u);  // a chain of two stays
            // Gone again through the list, now with no chain in progress.
            Refill();
            SelectOnly({L"Chain"});
            DeleteKey();
            EXPECT_TRUE(OfKind(FlagKind::TimeMeasurement).empty());
        } else {
            EXPECT_TRUE(Panel().EndModes());
            EXPECT_FALSE(Panel().IsTimeSpanMode());
        }
        EXPECT_EQ(Rows(), (Names{L"One", L"Two", L"R", L"B", L"Hidden", L"Pair"}));
    }
}

// Deletes the selected rows by the Delete key, sorted and with Pair
// expanded as asked, while the description box shows the first selected
// entry (a group's first member); the rows left after One, Two, R, B and
// Hidden. ORVALEN_FLAG_LIST_LOOK_MS keeps the list on the screen before and after.
class FlagListDelete : public FlagListCommands {
protected:
    void Delete(int sortMode, bool pairExpanded, std::initializer_list<const wchar_t*> selected,
                const Names& rowsLeft) {
        RecordingDescriptionEditor box;
        list.SetDescriptionEditor(&box);
        if (pairExpanded)
            pair->Expand();
        Refill();
        list.SetSortMode(sortMode);
        SelectOnly(selected);
        doc::FlagListEntry* shown = list.GetEntry(Row(*selected.begin()));
        if (doc::FlagGroup* group = shown->AsGroup())
            shown = *group->GetMembers().begin();
        box.SetFlag(shown);
        control_test::LookAtIt("ORVALEN_FLAG_LIST_LOOK_MS");  // the selection, then what is left
        DeleteKey();
        control_test::LookAtIt("ORVALEN_FLAG_LIST_LOOK_MS");
        EXPECT_EQ(box.shown, nullptr);
        Names rows = Rows();
        Names expected{L"One", L"Two", L"R", L"B", L"Hidden"};
        expected.insert(expected.end(), rowsLeft.begin(), rowsLeft.end());
        if (sortMode != CFlagListCtrl::kDefaultSortMode) {
            std::sort(rows.begin(), rows.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(Listed().size(), 7u);
        list.SetDescriptionEditor(nullptr);
    }
};

TEST_F(FlagListDelete, TheLastMembersOfAGroupTakeItsRowAndTheGroup) {
    Delete(5, true, {L"p1", L"p2"}, {L"Chain", L"c1", L"c2"});
}

TEST_F(FlagListDelete, ACollapsedSelectedGroupTakesAllItsMembers) {
    Delete(5, false, {L"Pair"}, {L"Chain", L"c1", L"c2"});
}

TEST_F(FlagListDelete, ASelectedGroupAfterAnUnselectedExpandedOneLeavesThatOne) {
    Delete(5, true, {L"Chain"}, {L"Pair", L"p1", L"p2"});
}

TEST_F(FlagListDelete, RowsSortedByVisibilityLoseOnlyTheEmptiedGroup) {
    chain->SetVisible(false);
    Delete(1, true, {L"c1", L"c2"}, {L"Pair", L"p1", L"p2"});
}

}  // namespace
}  // namespace flag_list_commands_test
