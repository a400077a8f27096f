// The Signals box's list over documents made from traces written here:
// its row layout, expanding and collapsing, checks, renaming in place, the
// header, the context menus and the tree each document remembers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/CGuiSignal.h"
#include "platform/user/messagebox.h"
#include "platform/user/popupmenu.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "tests/toolboxes/SignalListSupport.h"

namespace signal_list_ctrl_test {
namespace {

using namespace signal_list_test;
using Lines = std::vector<std::wstring>;
using Zone = CSignalListCtrl::Zone;

TEST(SignalListLayout, RowPartsMoveWithTheLevelAndTheCheckColumn) {
    struct Case {
        bool group;
        bool checks;
        int text;                     // at level 0
        std::vector<std::pair<int, Zone>> zones;  // x at level 0, and what it hits
    };
    // An expander covers x 2 to 17 and exists for groups alone. A check box is 16 wide as well,
    // from 20 for a group and from 6 for a signal, and its column moves the text by 20, from 40 to
    // 60 and from 6 to 26. The zones probe both edges and the pixels beside them.
    const Case cases[] = {
        {true, false, 40, {{1, Zone::kNone}, {2, Zone::kExpander}, {17, Zone::kExpander}, {18, Zone::kNone}, {25, Zone::kNone}}},
        {true, true, 60, {{2, Zone::kExpander}, {17, Zone::kExpander}, {19, Zone::kNone}, {20, Zone::kCheck}, {35, Zone::kCheck}, {36, Zone::kNone}}},
        {false, false, 6, {{2, Zone::kNone}, {10, Zone::kNone}}},
        {false, true, 26, {{2, Zone::kNone}, {5, Zone::kNone}, {6, Zone::kCheck}, {21, Zone::kCheck}, {22, Zone::kNone}}},
    };
    for (int level = 0; level <= 3; ++level)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "level " << level << (c.group ? " group" : " signal")
                                            << (c.checks ? " with checks" : ""));
            // One indent per level moves all parts of a row together, so the offsets above hold at
            // any level once it is added.
            const int indent = CSignalListCtrl::kLevelIndent * level;
            EXPECT_EQ(CSignalListCtrl::TextX(level, c.group, c.checks), indent + c.text);
            for (const auto& [x, zone] : c.zones)
                EXPECT_EQ(CSignalListCtrl::HitZone(level, c.group, c.checks, indent + x), zone) << "x " << x;
        }
}

class SignalList : public SignalListTest {
protected:
    // G holds H, which holds I; K and an ungrouped signal beside them.
    void ShowNested() {
        Show({{0, L"a", L"", L"G"}, {0, L"b", L"", L"G\tH"}, {0, L"c", L"", L"G\tH\tI"}, {0, L"d", L"", L"K"}, {0, L"e"}},
             Grouping(false, true));
    }
};

TEST_F(SignalList, ExpandingAgainRestoresTheGroupsBelow) {
    ShowNested();
    // A group's subgroups are listed before its signals, whatever their order in the document, and
    // what lies below a collapsed group has no row.
    ASSERT_EQ(Rows(), (Lines{L"G+", L"  H-", L"  a", L"K+", L"  d", L"e"}));
    FocusRow(L"H-");
    Key(VK_RIGHT);
    // Eight pixels past the indent of level 2 lies within the expander, which covers 2 to 17
    // there.
    Click(At(Row(L"I-"), CSignalListCtrl::kLevelIndent * 2 + 8));  // its expander
    const Lines open{L"G+", L"  H+", L"    I+", L"      c", L"    b", L"  a", L"K+", L"  d", L"e"};
    EXPECT_EQ(Rows(), open);
    FocusRow(L"G+");
    Key(VK_LEFT);
    EXPECT_EQ(Rows(), (Lines{L"G-", L"K+", L"  d", L"e"}));
    Click(At(Row(L"G-"), 8));
    EXPECT_EQ(Rows(), open);

    // Scrolled to the side, Left scrolls back instead of collapsing.
    list.SetColumnWidth(0, 2000);
    list.Scroll(CSize(200, 0));
    Pump();
    const int scrolled = list.GetScrollPos(SB_HORZ);
    // Without a real scroll offset the key below would collapse the group, and the test would say
    // nothing about scrolling.
    ASSERT_GT(scrolled, 0);
    FocusRow(L"G+");
    Key(VK_LEFT);
    EXPECT_EQ(Rows(), open);
    EXPECT_LT(list.GetScrollPos(SB_HORZ), scrolled);
}

TEST_F(SignalList, ExpandAndCollapseAllOrTheSelectedOnly) {
    ShowNested();
    // The first argument chooses between expanding and collapsing, the second limits the work to
    // the selected groups and what is below them.
    list.ExpandCollapseAll(true, false);
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  H+", L"    I+", L"      c", L"    b", L"  a", L"K+", L"  d", L"e"}));
    list.ExpandCollapseAll(false, false);
    EXPECT_EQ(Rows(), (Lines{L"G-", L"K-", L"e"}));
    Select({L"G-"});
    list.ExpandCollapseAll(true, true);
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  H+", L"    I+", L"      c", L"    b", L"  a", L"K-", L"e"}));
    Select({L"H+"});
    list.ExpandCollapseAll(false, true);
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  H-", L"  a", L"K-", L"e"}));
    // Collapsing cleared I's flag too.
    list.Expand(Row(L"H-"), nullptr, nullptr, false);
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  H+", L"    I-", L"    b", L"  a", L"K-", L"e"}));
}

TEST_F(SignalList, ChecksSpreadToTheSelectedSignalsOnly) {
    // The signals' bit for being visible supplies the first check states, so all boxes start
    // checked.
    Show({{0, L"s1", L"", L"G"}, {0, L"s2", L"", L"G"}, {0, L"s3", L"", L"G"}, {0, L"t"}}, Grouping(false, true));
    FocusRow(L"s1");
    // The selection mixes signals with a group on purpose. The click on s1 has to reach the
    // selected signals s2 and t, but the selected G must not hand the state on to s3, which is not
    // selected.
    Select({L"s1", L"s2", L"G+", L"t"});
    parent.codes.clear();
    ASSERT_EQ(CheckOf(L"G+"), CSignalListCtrlItem::kChecked);  // the signals are visible
    Click(At(Row(L"s1"), CSignalListCtrl::kLevelIndent + 10));  // s1's check box
    EXPECT_EQ(CheckOf(L"s1"), CSignalListCtrlItem::kUnchecked);
    EXPECT_EQ(CheckOf(L"s2"), CSignalListCtrlItem::kUnchecked);
    EXPECT_EQ(CheckOf(L"t"), CSignalListCtrlItem::kUnchecked);
    EXPECT_EQ(CheckOf(L"s3"), CSignalListCtrlItem::kChecked);  // the selected group passed nothing on
    EXPECT_EQ(CheckOf(L"G+"), CSignalListCtrlItem::kMixed);
    EXPECT_EQ(Selected(), (Lines{L"G+", L"s1", L"s2", L"t"}));  // the click left the selection alone
    // Three signals changed, yet the parent hears of it once. It can therefore react to the
    // notification by reading all checks in one go.
    EXPECT_EQ(parent.OwnCodes(), std::vector<UINT>{SLN_CHECKSCHANGED});

    // Space on the mixed group checks everything below it.
    Select({});
    FocusRow(L"G+");
    parent.codes.clear();
    // A mixed group turns checked, not unchecked, on the first press. The signal t lies outside G
    // and keeps its unchecked state, as the document's bits show below.
    Key(VK_SPACE);
    for (const wchar_t* name : {L"G+", L"s1", L"s2", L"s3"})
        EXPECT_EQ(CheckOf(name), CSignalListCtrlItem::kChecked) << name;
    EXPECT_EQ(parent.OwnCodes(), std::vector<UINT>{SLN_CHECKSCHANGED});
    // This writes the states into bit 2 of the document's signals: s1 was checked again through
    // its group, and t is still unchecked.
    list.ApplyChecks(2);
    EXPECT_TRUE(m_document.GetSignals()[0]->GetGuiSignal()->TestCheckState(2));
    EXPECT_FALSE(m_document.GetSignals()[3]->GetGuiSignal()->TestCheckState(2));

    parent.codes.clear();
    // The list passes the wish to select everything on to its parent as a notification.
    Key('A', VK_CONTROL);
    EXPECT_EQ(parent.OwnCodes(), std::vector<UINT>{SLN_SELECTALL});
}

TEST_F(SignalList, RenamingTakesOnlyANewPlainName) {
    struct Case {
        const wchar_t* text;
        bool refused;  // the conflict message
        Lines rows;
        std::wstring groupOfA;
    };
    // A name that is taken is answered with a message. An empty one, or one with a TAB or "\a", is
    // dropped without a word: the TAB separates levels and "\a" marks automatic groups in a path,
    // so neither can be part of a name.
    const Case cases[] = {
        {L"New", false, {L"New+", L"  a", L"H+", L"  b"}, L"New"},
        {L"H", true, {L"G+", L"  a", L"H+", L"  b"}, L"G"},
        {L"", false, {L"G+", L"  a", L"H+", L"  b"}, L"G"},
        {L"X\tY", false, {L"G+", L"  a", L"H+", L"  b"}, L"G"},
        {L"X\aY", false, {L"G+", L"  a", L"H+", L"  b"}, L"G"},
    };
    for (const Case& c : cases) {
        // The length stands in for the text, since some of the texts are empty or hold control
        // characters.
        SCOPED_TRACE(testing::Message() << "text of " << std::wstring(c.text).size() << " characters");
        Reset();
        Show({{0, L"a", L"", L"G"}, {0, L"b", L"", L"H"}}, Grouping(false, true));
        std::vector<std::wstring> messages;
        // The answerer takes the place of a real message box, which would wait for a user. It
        // holds a reference to this round's messages and so has to be removed before they go out
        // of scope.
        platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
            messages.push_back(request.text);
            EXPECT_EQ(request.type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
            return IDOK;
        });
        FocusRow(L"G+");
        Key(VK_F2);
        CWnd* editor = list.GetDlgItem(CSignalListCtrl::kEditorId);
        ASSERT_NE(editor, nullptr);
        editor->SetWindowText(c.text);
        // Return ends the editing in all cases; a refused name does not keep the editor open,
        // which the last check of the loop confirms.
        Key(VK_RETURN);
        platform::SetMessageBoxAnswerer(nullptr);
        EXPECT_EQ(messages, c.refused ? Lines{L"A signal group with this name already exists."} : Lines{});
        EXPECT_EQ(GroupOf(0), c.groupOfA);
        EXPECT_EQ(Rows(), c.rows);  // the rows keep their items, so the new name shows at once
        EXPECT_EQ(list.GetDlgItem(CSignalListCtrl::kEditorId), nullptr);
    }
}

TEST_F(SignalList, ASlowSecondClickRenamesAndSourcesAreNotRenamed) {
    Show({{1, L"a", L"", L"G"}}, Grouping(true, true));
    ASSERT_EQ(Rows(), (Lines{L"Source 1+", L"  G+", L"    a"}));
    // The x of 150 lies right of the expander and the check box, on the name. The first click
    // makes the row the current one, and the second, on a row that already is, asks for the
    // rename.
    Click(At(Row(L"G+"), 150));
    Click(At(Row(L"G+"), 150));
    // The editor does not open at once, because the list must first know that no double click
    // follows. The loop waits for that time plus a margin, keeps the messages flowing so that a
    // timer can arrive, and leaves as soon as the editor is there.
    const DWORD until = ::GetTickCount() + ::GetDoubleClickTime() + 300;
    while (::GetTickCount() < until && !list.GetDlgItem(CSignalListCtrl::kEditorId)) {
        Pump();
        ::Sleep(10);
    }
    CWnd* editor = list.GetDlgItem(CSignalListCtrl::kEditorId);
    ASSERT_NE(editor, nullptr);
    CString text;
    editor->GetWindowText(text);
    EXPECT_EQ(text, L"G");
    Key(VK_ESCAPE);
    EXPECT_EQ(list.GetDlgItem(CSignalListCtrl::kEditorId), nullptr);
    // A source's name comes from the trace's source and not from a group text, so there is nothing
    // a rename could write back.
    list.BeginRename(Row(L"Source 1+"));
    EXPECT_EQ(list.GetDlgItem(CSignalListCtrl::kEditorId), nullptr);
}

TEST_F(SignalList, HeaderClicksSortExpandedGroupsAndKeepTheFocus) {
    Show({{0, L"b", L"Z", L"G"}, {0, L"C", L"y", L"G"}, {0, L"a", L"X", L"G"}, {0, L"z"}, {0, L"y"}},
         Grouping(false, true));
    FocusRow(L"C");
    Select({L"C"});
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // This sends the list what its header would send on a click, without depending on where the
    // columns lie on the screen.
    const auto headerNotify = [&](UINT code, int column) {
        NMHEADERW notice{};
        notice.hdr = {header->m_hWnd, static_cast<UINT_PTR>(header->GetDlgCtrlID()), code};
        notice.iItem = column;
        list.SendMessage(WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
        Pump();
    };
    headerNotify(HDN_ITEMCLICKW, 0);
    // Names sort without regard to case, so a, b, C replaces the document's b, C, a.
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  a", L"  b", L"  C", L"z", L"y"}));  // the top level keeps its order
    // The focus belongs to the signal and not to the row number: C moves from row 2 to row 3 here
    // and back again with the next sort.
    EXPECT_EQ(list.GetFocusedSignal(), m_document.GetSignals()[1]);
    EXPECT_EQ(Selected(), Lines{L"C"});
    headerNotify(HDN_ITEMCLICKW, 1);
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  a", L"  C", L"  b", L"z", L"y"}));
    EXPECT_EQ(list.GetFocusedSignal(), m_document.GetSignals()[1]);
    // Built again, the rows come in the document's order.
    list.SetDocument(&m_document, nullptr, 2, L"");
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  b", L"  C", L"  a", L"z", L"y"}));

    // A divider double click fits the column to its widest row.
    Reset();
    Show({{0, L"short", L"s"}, {0, L"a rather long signal name", L"an even longer symbolic name", L"G"}},
         Grouping(false, true));
    CClientDC dc(&list);
    // The text has to be measured in the list's own font, or the widths would not compare.
    CFont* old = dc.SelectObject(CFont::FromHandle(reinterpret_cast<HFONT>(list.SendMessage(WM_GETFONT))));
    // The long name sits at level 1 inside G, in a list with check boxes, so its text starts at
    // the signal offset of that level.
    const int textX = CSignalListCtrl::TextX(1, false, true);
    headerNotify(HDN_DIVIDERDBLCLICKW, 0);
    const int nameWidth = textX + dc.GetTextExtent(L"a rather long signal name").cx;
    EXPECT_EQ(list.GetColumnWidth(0), nameWidth);
    headerNotify(HDN_DIVIDERDBLCLICKW, 1);
    // A symbol starts 6 pixels into its column, but not left of where the row's text may begin.
    // The name column is now wider than that start, so the maximum is nameWidth + 6, and taking
    // nameWidth off again leaves 6 plus the width of the text.
    EXPECT_EQ(list.GetColumnWidth(1),
              std::max(textX, nameWidth + 6) + dc.GetTextExtent(L"an even longer symbolic name").cx - nameWidth);
    // The old font goes back in before the device context is destroyed, so the list's font is not
    // left selected in it.
    dc.SelectObject(old);
}

// The main window as the program has it: the document's menu bar trimmed to
// File, View and Signal, and one document window.
class SignalListMenus : public SignalListTest {
protected:
    void SetUp() override {
        SignalListTest::SetUp();
        frame = new CMDIFrameWnd;  // frames delete themselves with their windows
        ASSERT_TRUE(frame->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        CMenu bar;
        ASSERT_TRUE(bar.LoadMenu(IDR_ORVALENTYPE));
        // The higher position goes first; deleting position 1 before it would move Data Sources
        // down to 2.
        bar.DeleteMenu(3, MF_BYPOSITION);  // Data Sources
        bar.DeleteMenu(1, MF_BYPOSITION);  // Edit
        frame->SetMenu(&bar);
        // The frame owns the menu from SetMenu on. Without the Detach, the destructor of the local
        // CMenu would destroy the menu under it.
        bar.Detach();
        // The context menu is expected to come from the main window's menu bar and to have the
        // main window as its owner, so the application has to know the frame.
        application.m_pMainWnd = frame;
        child = new CMDIChildWnd;
        ASSERT_TRUE(child->Create(nullptr, L"Document", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                  CRect(0, 0, 200, 100), frame));
        previous = platform::SetPopupMenuAnswerer([this](const platform::PopupMenuRequest& request) -> UINT {
            std::vector<UINT> items;
            for (int i = 0; i < ::GetMenuItemCount(request.menu); ++i)
                items.push_back(::GetSubMenu(request.menu, i) ? 1u : ::GetMenuItemID(request.menu, i));
            menus.push_back(items);
            owners.push_back(request.owner);
            // Zero means that nothing was chosen, so no command follows from a menu shown in these
            // tests.
            return 0;
        });
    }
    void TearDown() override {
        // The answerer refers to this fixture and must be gone before the fixture is. The main
        // window pointer is cleared next, ahead of the frame that it points to.
        platform::SetPopupMenuAnswerer(previous);
        application.m_pMainWnd = nullptr;
        if (frame)
            frame->DestroyWindow();
        SignalListTest::TearDown();
    }

    CWinApp application{L"Signal List Test"};
    CMDIFrameWnd* frame = nullptr;
    CMDIChildWnd* child = nullptr;
    platform::PopupMenuAnswerer previous;
    std::vector<std::vector<UINT>> menus;  // item ids; 1 for a sub-menu, 0 for a separator
    std::vector<HWND> owners;
};

TEST_F(SignalListMenus, SignalRowsShowTheSignalMenuAndGroupsTheirOwn) {
    Show({{0, L"a", L"", L"G"}, {0, L"b", L"", L"G"}}, Grouping(false, true));
    const std::vector<UINT> signalMenu{ID_SELECT_ALL_SIGNALS,
                                       1,
                                       ID_INVERT_SIGNAL_SELECTION,
                                       0,
                                       ID_SHOW_SIGNALS,
                                       ID_HIDE_SIGNALS,
                                       ID_OPTIMIZE_SIGNAL_HEIGHTS,
                                       0,
                                       ID_FORMAT_AUTOMATICALLY,
                                       ID_SIGNAL_PROPERTIES,
                                       0,
                                       ID_SCRIPTS};
    // A maximised MDI child puts its system menu in front of the frame's menu bar and moves the
    // other menus one position on. The list still has to find the Signal menu then.
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "restored");
        if (maximised)
            frame->MDIMaximize(child);
        Pump();
        menus.clear();
        Click(At(Row(L"b"), 100), platform::MouseButton::Right);
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0], signalMenu);
        // The owner receives the chosen command, so it must be the frame, where the menu's
        // commands are handled, and not the list.
        EXPECT_EQ(owners.back(), frame->m_hWnd);
        // A right click on a row that is not selected selects it first, so that the commands apply
        // to the row under the mouse.
        EXPECT_EQ(Selected(), Lines{L"b"});
    }
    menus.clear();
    Click(At(Row(L"G+"), 100), platform::MouseButton::Right);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<UINT>{ID_SIGNAL_EXPAND_ALL, ID_SIGNAL_COLLAPSE_ALL}));
    // From the keyboard: at the focused row.
    menus.clear();
    list.SetItemState(Row(L"G+"), LVIS_FOCUSED, LVIS_FOCUSED);
    // A position of -1, -1 is how Windows marks a context menu asked for by the keyboard.
    list.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.m_hWnd), MAKELPARAM(-1, -1));
    Pump();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<UINT>{ID_SIGNAL_EXPAND_ALL, ID_SIGNAL_COLLAPSE_ALL}));
    // Off the rows, and on the header, nothing.
    menus.clear();
    Click(CPoint(100, 250), platform::MouseButton::Right);
    Click(CPoint(100, 5), platform::MouseButton::Right);
    EXPECT_TRUE(menus.empty());
}

TEST_F(SignalList, SwitchingDocumentsKeepsTheExpandedGroups) {
    Show({{1, L"a", L"", L"G\tH"}, {1, L"b", L"", L"K"}, {2, L"c", L"", L"L"}}, Grouping(true, true));
    COrvalenDoc other;  // borrows a signal of the fixture's
    // The signal belongs to the fixture's document. This object is declared after the other
    // document and so is destroyed before it, which takes the borrowed signal and the tree out
    // while both still exist.
    struct Lend {
        COrvalenDoc& document;
        ~Lend() {
            document.GetSignals().clear();
            document.SetSignalListTree(nullptr);
        }
    } lend{other};
    other.GetSignals().push_back(m_document.GetSignals()[2]);
    other.GetSignalListSettings() = Grouping(true, true);
    list.Expand(Row(L"G-"), nullptr, nullptr, false);
    list.Expand(Row(L"H-"), nullptr, nullptr, false);
    list.Collapse(Row(L"Source 2+"));
    const Lines shown{L"Source 1+", L"  G+", L"    H+", L"      a", L"  K+", L"    b", L"Source 2-"};
    ASSERT_EQ(Rows(), shown);
    // Sources switched off on the way, then another document, then back.
    m_document.GetSignalListSettings() = Grouping(false, true);
    list.SetDocument(&m_document, nullptr, 2, L"");
    // The groups open as they were with sources, found by their paths without the source part. L
    // shows its signal because it was Source 2 that had been collapsed, not L.
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  H+", L"    a", L"K+", L"  b", L"L+", L"  c"}));
    list.Collapse(Row(L"K+"));
    list.SetDocument(&other, nullptr, 2, L"");
    EXPECT_EQ(Rows(), (Lines{L"Source 2+", L"  L+", L"    c"}));
    m_document.GetSignalListSettings() = Grouping(true, true);
    list.SetDocument(&m_document, nullptr, 2, L"");
    // K's collapse, made while there were no source levels, has reached the tree with sources. The
    // flags of the sources themselves have survived the detour as well: Source 2 is collapsed,
    // although the tree in between had no such group.
    EXPECT_EQ(Rows(), (Lines{L"Source 1+", L"  G+", L"    H+", L"      a", L"  K-", L"Source 2-"}));
    // The list lets go of the documents before the local one is destroyed.
    list.SetDocument(nullptr, nullptr, 2, nullptr);
}

// The search edit rebuilds the list at every keystroke: the groups keep their
// state through the rebuilds, and the document remembers the last one when
// the list leaves it.
TEST_F(SignalList, FilteringAgainKeepsTheExpandedGroupsAlsoAfterLeaving) {
    Show({{1, L"a", L"", L"G\tH"}, {1, L"b", L"", L"K"}, {2, L"c", L"", L"L"}}, Grouping(false, true));
    COrvalenDoc other;  // borrows a signal of the fixture's
    struct Lend {
        COrvalenDoc& document;
        ~Lend() {
            document.GetSignals().clear();
            document.SetSignalListTree(nullptr);
        }
    } lend{other};
    other.GetSignals().push_back(m_document.GetSignals()[2]);
    ASSERT_EQ(Rows(), (Lines{L"G+", L"  H-", L"K+", L"  b", L"L+", L"  c"}));
    list.Expand(Row(L"H-"), nullptr, nullptr, false);
    list.Collapse(Row(L"K+"));
    list.SetDocument(&m_document, nullptr, 2, L"a");
    // A filter leaves out the groups without a match, and H is still open in the rebuilt tree.
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  H+", L"    a"}));
    list.SetDocument(&m_document, nullptr, 2, L"c");
    list.Collapse(Row(L"L+"));
    list.SetDocument(&m_document, nullptr, 2, L"");
    // K was collapsed before the first filter and hidden by both filters, and L was collapsed
    // under the second. Both flags have to come through to the unfiltered rows, so a rebuild must
    // also carry the state of groups that have no row.
    const Lines kept{L"G+", L"  H+", L"    a", L"K-", L"L-"};
    EXPECT_EQ(Rows(), kept);
    list.SetDocument(&other, nullptr, 2, L"");
    list.SetDocument(&m_document, nullptr, 2, L"");
    EXPECT_EQ(Rows(), kept);
    // Also through a grouping with sources in between.
    m_document.GetSignalListSettings() = Grouping(true, true);
    list.SetDocument(&m_document, nullptr, 2, L"");
    m_document.GetSignalListSettings() = Grouping(false, true);
    list.SetDocument(&m_document, nullptr, 2, L"");
    EXPECT_EQ(Rows(), kept);
    list.SetDocument(nullptr, nullptr, 2, nullptr);
}

// A rebuild shows the tree it showed as long as the document holds the same
// signals in the same order, none changed, also when the list comes back
// from another document; each change of what the list shows makes a new
// tree, which shows what a list that never saw the document shows.
TEST_F(SignalList, ATreeIsShownAgainUntilItsSignalsChange) {
    vis::Settings& vis = app::ProgramSettings::Instance()->GetVisSettings();
    struct Restore {
        vis::Settings& settings;
        const vis::NameShortening rule;
        ~Restore() { settings.SetNameShortening(rule); }
    } restore{vis, vis.GetNameShortening()};
    for (const bool sources : {true, false}) {
        SCOPED_TRACE(sources ? "sources and groups" : "groups");
        // The last round's shortening case left its rule in force, so each round starts from the
        // saved one.
        vis.SetNameShortening(restore.rule);
        Show({{1, L"x_a", L"sa", L"G"}, {1, L"x_b", L"sb", L"G"}, {2, L"x_c", L"sc", L"H"}}, Grouping(sources, true));
        std::vector<doc::Signal*>& signals = m_document.GetSignals();
        // The pointer is kept because a later case takes this signal out of the document and
        // another puts it back at the end.
        doc::Signal* const a = signals[0];
        COrvalenDoc other;  // borrows a signal of the fixture's
        struct Lend {
            COrvalenDoc& document;
            ~Lend() {
                document.GetSignals().clear();
                document.SetSignalListTree(nullptr);
            }
        } lend{other};
        other.GetSignals().push_back(signals[2]);
        // Without tree memory, every group expanded as built.
        CSignalListCtrl fresh;
        ASSERT_TRUE(fresh.CreateEx(0, WC_LISTVIEWW, nullptr, WS_CHILD, CRect(0, 0, kWidth, kHeight), &parent,
                                   kListId + 1));
        // This list lacks the option for tree memory, so it does not take over a tree the document
        // keeps and can serve as the reference.
        fresh.SetOptions(CSignalListCtrl::kOptionCheckColumn);
        // Each row's line, with a signal's symbol text, check state and match column.
        const auto details = [](const CSignalListCtrl& of) {
            Lines lines = RowsOf(of);
            for (int row = 0; row < of.GetItemCount(); ++row)
                if (const CSignalListCtrlItem* item = of.GetItemAt(row); item->IsSignal()) {
                    const auto* signal = static_cast<const CSignalItem*>(item);
                    lines[static_cast<std::size_t>(row)] += L" " + std::wstring(signal->GetSymbolText().GetString()) +
                                                            L" " + std::to_wstring(item->GetCheckState()) + L" " +
                                                            std::to_wstring(signal->GetMatchColumn());
                }
            return lines;
        };

        // A case is judged by the identity of the shown tree: if "seen" is set, the list must have
        // another context afterwards, otherwise the very same one.
        struct Case {
            const char* what;
            std::function<void()> change;
            bool seen;  // a new tree
        };
        // The cases build on each other and cannot be reordered. The second "hidden" sets a state
        // that already holds and so must not count as a change, and "added at the end" needs the
        // signal that the case before it removed.
        const Case cases[] = {
            {"nothing", [] {}, false},
            // Matches and checks of the filtered tree do not stay.
            {"filtered and checked",
             [&] {
                 list.SetDocument(&m_document, nullptr, 2, L"s?");
                 list.SetCheck(Row(L"x_b"), CSignalListCtrlItem::kUnchecked);
             },
             false},
            {"texts read, a signal selected",
             [&] {
                 // Reading a text and selecting a signal change nothing the tree shows, so neither
                 // may cost a rebuild.
                 a->GetGroup();
                 a->SetSelected(true);
             },
             false},
            {"a group", [&] { a->GetGuiSignal()->SetGroup(L"K"); }, true},
            {"a symbol read again",
             [&] {
                 StorageSignal(1, 0)->SetSymbol(L"new");
                 a->GetGuiSignal()->RefreshTexts();
             },
             true},
            {"a unit committed",
             [&] {
                 // The new unit counts once it is committed, although the compared lines do not
                 // contain it.
                 signals[1]->GetGuiSignal()->GetAxis().SetUnit(L"V");
                 signals[1]->GetGuiSignal()->CommitProperties();
             },
             true},
            {"hidden", [&] { signals[1]->SetVisible(false); }, true},
            {"hidden again", [&] { signals[1]->SetVisible(false); }, false},
            {"a signal removed", [&] { signals.erase(signals.begin()); }, true},
            {"added at the end", [&] { signals.push_back(a); }, true},
            {"the name shortening",
             [&] {
                 vis::NameShortening rule = vis.GetNameShortening();
                 rule.split = true;
                 vis.SetNameShortening(rule);
             },
             true},
            // Only source levels show the source.
            {"a source gone", [&] { StorageSignal(2, 0)->Detach(); }, sources},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const CSignalListCtrlContext* before = list.GetContext();
            c.change();
            list.SetDocument(&m_document, nullptr, 2, L"");
            EXPECT_EQ(list.GetContext() != before, c.seen);
            fresh.SetDocument(&m_document, nullptr, 2, L"");
            const Lines built = details(fresh);
            EXPECT_EQ(details(list), built);
            const CSignalListCtrlContext* shown = list.GetContext();
            // Going to another document and back must bring up the same tree again, with the
            // filter and checks as a new list would show them.
            list.SetDocument(&other, nullptr, 2, L"");
            list.SetDocument(&m_document, nullptr, 2, L"");
            EXPECT_EQ(list.GetContext(), shown);
            EXPECT_EQ(details(list), built);
        }
        // A change while the list shows another document.
        list.SetDocument(&other, nullptr, 2, L"");
        // The kept tree is outdated by the time the list returns, and the list has to notice this
        // although it was not showing the document when the change came.
        a->GetGuiSignal()->SetGroup(L"Away");
        list.SetDocument(&m_document, nullptr, 2, L"");
        fresh.SetDocument(&m_document, nullptr, 2, L"");
        EXPECT_EQ(details(list), details(fresh));
        EXPECT_NE(Row(L"Away+"), -1);
        fresh.SetDocument(nullptr, nullptr, 2, nullptr);
        Reset();
    }
}

// A tree a document kept is shown again by one list at a time: the filter
// results and expanded flags in it are that list's.
TEST_F(SignalList, TwoListsNeverShowOneTree) {
    Show({{0, L"a", L"", L"G"}, {0, L"b", L"", L"H"}}, Grouping(false, true));
    COrvalenDoc other;
    CSignalListCtrl second;
    ASSERT_TRUE(second.CreateEx(0, WC_LISTVIEWW, nullptr, WS_CHILD, CRect(0, 0, kWidth, kHeight), &parent, kListId + 1));
    // With tree memory on, this list may take over the tree that the document kept when the first
    // list left.
    second.SetOptions(CSignalListCtrl::kOptionTreeMemory);
    const CSignalListCtrlContext* kept = list.GetContext();
    list.SetDocument(&other, nullptr, 2, L"");
    second.SetDocument(&m_document, nullptr, 2, L"");
    EXPECT_EQ(second.GetContext(), kept);
    // The second list is still showing the kept tree, so the first has to get one of its own. If
    // both shared it, the filter "a" would also take H and its signal out of the second list's
    // counts.
    list.SetDocument(&m_document, nullptr, 2, L"a");
    EXPECT_NE(list.GetContext(), kept);
    EXPECT_EQ(Rows(), (Lines{L"G+", L"  a"}));
    EXPECT_EQ(RowsOf(second), (Lines{L"G+", L"  a", L"H+", L"  b"}));
    // Both lists let go of their documents, and the local document gives up its tree, before any
    // of the local objects are destroyed.
    second.SetDocument(nullptr, nullptr, 2, nullptr);
    list.SetDocument(nullptr, nullptr, 2, nullptr);
    other.SetSignalListTree(nullptr);
}

}  // namespace
}  // namespace signal_list_ctrl_test
