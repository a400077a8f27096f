// The Signals box in an MDI main frame over a trace document with groups and
// sources: rebuilding, following the document, the filter, the check states,
// the commands and grouping, with a recording Properties box and a view that
// records the update hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "docking/CMiniDockFrameEx.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "tests/toolboxes/SignalListSupport.h"
#include "tests/views/PictureFile.h"
#include "toolboxes/signals/CSignalToolBox.h"
#include "views/COrvalenView.h"

namespace signal_tool_box_test {
namespace {

using signal_list_test::SignalSpec;

// Stands in for a view of the document without needing a window: it draws nothing and keeps the
// hint of each OnUpdate call, so a test can tell whether the document notified its views and with
// which hint.
class CHintView : public CView {
public:
    // Hints in order of arrival. They pile up from the fixture's set-up on, so a test clears them
    // just before the action it measures.
    std::vector<LPARAM> hints;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

// The frames are heap objects that MFC deletes with their windows, while the document, the hint
// view and the hub are members that outlive them. TearDown therefore takes things apart in a fixed
// order instead of leaving it to the destructors.
class SignalToolBox : public signal_list_test::SignalDocumentTest {
protected:
    void SetUp() override {
        SignalDocumentTest::SetUp();
        GraphEx_Init();
        application.SetRegistryKey(L"Vantreol");
        // A CDocument with m_bAutoDelete set closes and deletes itself once its last view is
        // removed. RemoveView in TearDown would then delete an object that was never allocated
        // with new.
        m_document.m_bAutoDelete = FALSE;  // a member of the fixture
        main = new CMDIFrameWnd;           // deletes itself with its window
        ASSERT_TRUE(main->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 780, 580)));
        main->EnableDocking(CBRS_ALIGN_ANY);
        main->m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameEx);
        application.m_pMainWnd = main;
        // The child frame's client area is created from this context: MFC makes a COrvalenView and
        // attaches it to the fixture's document, which makes that document the active one for the
        // main frame.
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(COrvalenView);
        context.m_pCurrentDoc = &m_document;
        child = new CMDIChildWnd;
        ASSERT_TRUE(child->Create(nullptr, L"Document", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                  CRect(0, 0, 500, 300), main, &context));
        child->InitialUpdateFrame(&m_document, TRUE);
        // Attached to the document but never given a window, this view takes part in
        // UpdateAllViews and in nothing else.
        m_document.AddView(&hints);
        box = std::make_unique<CSignalToolBox>();
        ASSERT_TRUE(box->Create(L"Signals", main, kSignalsToolBox, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
        box->EnableDocking(CBRS_ALIGN_ANY);
        // The size for a vertical dock bar is set before docking, because the box goes to the left
        // side and the first layout there uses it.
        box->SetVertSize(CSize(260, 500));
        main->DockControlBar(box.get(), AFX_IDW_DOCKBAR_LEFT);
        hub.boxes[kSignalsToolBox] = box.get();
        ASSERT_TRUE(boxes.MakeWindows());
        hub.boxes.erase(kSignalsToolBox);  // the recording one stands aside
        // Whatever MakeWindows left under this key, the hub's entry for the Signals box now points
        // at the box under test, so notifications reach the real one.
        hub.boxes[kSignalsToolBox] = box.get();
        main->RecalcLayout();
        ::SetActiveWindow(main->m_hWnd);
        // Messages posted during creation and docking are handled here, before the test body
        // starts counting calls.
        test::PumpMessages();
    }
    // The box goes first, then the frame, then the hint view and the graphics library, the reverse
    // of the order in which SetUp built them.
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave a modifier key down. Releasing it here
        // keeps the simulated key state from leaking into the next test.
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
            if (::GetKeyState(key) < 0)
                platform::SimulateKey(key, false);
        // The hub holds a plain pointer, so the entry must go before the box is destroyed.
        hub.boxes.erase(kSignalsToolBox);
        if (box && box->GetSafeHwnd())
            box->DestroyWindow();
        box.reset();
        // MFC posts WM_QUIT when the application's main window is destroyed. Clearing the pointer
        // first keeps a quit message out of the queue that the pump below and the next test read.
        application.m_pMainWnd = nullptr;
        if (::IsWindow(main->m_hWnd))
            main->DestroyWindow();
        test::PumpMessages();
        m_document.RemoveView(&hints);
        GraphEx_Exit();
        SignalDocumentTest::TearDown();
    }

    // Two sources, groups "A" and "A\tB", a signal at the top level.
    void MakeDocument() {
        // The position in this list is the index that Signal() takes: S1 is Signal(0), S5 is
        // Signal(4). The first field is the source, the last the group path, whose levels are
        // separated by tabs, so "A\tB" is group B inside group A.
        Make({{0, L"S1", L"s1", L"A"},
              {0, L"S2", L"s2", L"A\tB"},
              {1, L"S3", L"s3", L"A"},
              {1, L"S4", L"s4", L""},
              {0, L"S5", L"s5", L"A\tB"}});
        // With the first argument false the list has no source rows. The picture test passes true
        // and finds "[Source 0]" as its first row.
        m_document.GetSignalListSettings() = signal_list_test::Grouping(false, true);
    }
    // Rebuilds from the document and opens every group.
    void Show() {
        // The first argument true would clear the box instead of filling it, and the third true
        // would keep the list's own selection instead of copying the document's.
        box->UpdateList(false, true, false);
        // Signals in a collapsed group have no row, so Rows() and Row() would miss them without
        // this step.
        box->GetList().ExpandCollapseAll(true, false);
        test::PumpMessages();
    }
    // Reads the list in display order. Group and source names are put in brackets, which keeps a
    // group apart from a signal of the same name and lets a test compare the list with one
    // literal.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        CSignalListCtrl& list = box->GetList();
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const CSignalListCtrlItem* item = list.GetItemAt(row);
            rows.push_back(item->IsSignal()
                               ? std::wstring(static_cast<const CSignalItem*>(item)->GetNameText().GetString())
                               : L"[" + std::wstring(static_cast<const CSignalGroupItem*>(item)->GetDisplayName().GetString()) + L"]");
        }
        return rows;
    }
    // Returns -1 for a name without a row, be it filtered out, inside a collapsed group or
    // unknown. With duplicate names the first row wins. The rows are read anew on each call, so
    // the result is good until the list next changes.
    int Row(const std::wstring& text) const {
        const std::vector<std::wstring> rows = Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == text)
                return static_cast<int>(i);
        return -1;
    }
    // Takes the document's index, not a row number, and does not check it.
    doc::Signal* Signal(std::size_t index) { return m_document.GetSignals()[index]; }
    // Replaces the selection: all rows are deselected first, then each named row is selected and
    // focused, so the focus ends on the last name. At least one name is needed, because the first
    // one supplies the selection mark.
    void SelectRows(std::initializer_list<const wchar_t*> names) {
        CSignalListCtrl& list = box->GetList();
        for (int row = 0; row < list.GetItemCount(); ++row)
            list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (const wchar_t* name : names) {
            // A failed ASSERT leaves only this helper. The test that called it goes on with a
            // partial selection.
            ASSERT_GE(Row(name), 0);
            list.SetItemState(Row(name), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        list.SetSelectionMark(Row(*names.begin()));
        // The box handles item changes after the fact, through the message queue. Until the pump
        // has run, neither the document nor the Properties box knows the new selection.
        test::PumpMessages();
    }
    // An lParam of 0 makes the command look like one from a menu, so the same helper serves menu
    // commands and the box's button ids.
    void Command(UINT id) {
        box->SendMessage(WM_COMMAND, id, 0);
        test::PumpMessages();
    }

    CWinApp application;
    test::RecordingToolBoxHub hub;
    // Constructed over the hub, so the hub has to be declared above it.
    test::RecordingToolBoxes boxes{hub};
    CMDIFrameWnd* main = nullptr;
    CMDIChildWnd* child = nullptr;
    CHintView hints;
    std::unique_ptr<CSignalToolBox> box;
};

TEST_F(SignalToolBox, RebuildingShowsTheActiveDocumentAndClearingEmptiesEverything) {
    MakeDocument();
    m_document.SetSignalFilterText(L"");
    Show();
    EXPECT_EQ(box->GetDocument(), &m_document);
    // Inside a group the subgroups come before its own signals: B with S2 and S5 precedes S1 and
    // S3 in A. S4 has no group and comes last.
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"[A]", L"[B]", L"S2", L"S5", L"S1", L"S3", L"S4"}));
    EXPECT_TRUE(box->GetSearchEdit().IsWindowEnabled());

    // The Properties box shows the box's selection: clearing gives it none.
    SelectRows({L"S1"});
    IPropertyToolBox::Selection mine{Signal(0)};
    // Makes the box the owner of what the Properties box shows. The record is then cleared so that
    // only the call caused by clearing the list is counted.
    boxes.properties.SetSelection(box.get(), mine);
    boxes.properties.calls.clear();
    box->UpdateList(true, true, false);
    EXPECT_EQ(box->GetDocument(), nullptr);
    EXPECT_EQ(box->GetList().GetItemCount(), 0);
    EXPECT_FALSE(box->GetSearchEdit().IsWindowEnabled());
    CString text;
    box->GetSearchEdit().GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    ASSERT_EQ(boxes.properties.calls.size(), 1u);
    // A null owner with an empty selection means the box has given up the Properties box, which
    // must not keep pointers to signals of a document no longer shown.
    EXPECT_EQ(boxes.properties.calls[0].owner, nullptr);
    EXPECT_TRUE(boxes.properties.calls[0].selection.empty());
    EXPECT_FALSE(box->GetButton(CSignalToolBox::kSourcesButtonId).IsWindowEnabled());
}

TEST_F(SignalToolBox, KeepSelectionKeepsTheListsSelectionElseTheDocumentsIsCopied) {
    MakeDocument();
    Show();
    SelectRows({L"S5", L"S3"});
    // SelectRows left the mark on S5, its first name. Moving it to S3 shows that the rebuild keeps
    // the mark as well, and does not just derive it from the selection.
    box->GetList().SetSelectionMark(Row(L"S3"));
    box->UpdateList(false, true, true);
    EXPECT_EQ(box->GetList().GetSelectedSignals(), (std::set<doc::Signal*>{Signal(4), Signal(2)}));
    EXPECT_EQ(box->GetList().GetSelectionMark(), Row(L"S3"));

    m_document.Select(doc::Document::kSelectNoneAndNoCurrent, -1);
    // The document alone is changed here, so the list still shows S5 and S3. Only a rebuild that
    // does not keep the selection can bring S4 into it.
    Signal(3)->SetSelected(true);
    m_document.SetCurrentIndex(3);
    m_document.SetAnchorIndex(3);
    box->UpdateList(false, true, false);
    EXPECT_EQ(box->GetList().GetSelectedSignals(), (std::set<doc::Signal*>{Signal(3)}));
    EXPECT_EQ(box->GetList().GetFocusedSignal(), Signal(3));
    EXPECT_EQ(box->GetList().GetSelectionMark(), Row(L"S4"));
}

TEST_F(SignalToolBox, TheAnchorTravelsAsItsSignalWithGroupsAndAFilter) {
    MakeDocument();
    m_document.SetSignalFilterText(L"S[35]*");  // a wildcard pattern
    // Setting a text replaces the one before it. With "*5" in force S5 is the one signal that
    // matches.
    m_document.SetSignalFilterText(L"*5");
    Show();
    ASSERT_GE(Row(L"S5"), 0);
    EXPECT_EQ(Row(L"S1"), -1);  // filtered out
    SelectRows({L"S5"});
    EXPECT_EQ(m_document.GetAnchorIndex(), 4);  // the document's index, not the row
    EXPECT_EQ(m_document.GetCurrentIndex(), 4);
    EXPECT_TRUE(Signal(4)->IsSelected());

    // Back: the anchor's signal gives its row; a signal without a row gives -1.
    box->GetList().SetSelectionMark(-1);
    // Runs the other way: the document's anchor index is turned into a signal and the signal into
    // its row, which restores the mark just removed.
    box->UpdateSelection(&m_document);
    EXPECT_EQ(box->GetList().GetSelectionMark(), Row(L"S5"));
    // Index 0 is S1, which the filter hides, so there is no row to mark.
    m_document.SetAnchorIndex(0);
    box->UpdateSelection(&m_document);
    EXPECT_EQ(box->GetList().GetSelectionMark(), -1);
    // A group row stands for no single signal, so it has no document index.
    EXPECT_EQ(box->DocumentIndexOfRow(Row(L"[A]")), -1);
}

TEST_F(SignalToolBox, WithoutSynchronisationOnlyThePropertiesBoxFollowsOncePerBurst) {
    MakeDocument();
    Show();
    IPropertyToolBox::Selection none;
    boxes.properties.SetSelection(box.get(), none);
    boxes.properties.calls.clear();
    // Synchronisation is on at the start, and this button switches it off.
    Command(CSignalToolBox::kSyncButtonId);
    ASSERT_FALSE(box->IsSynchronized());
    hints.hints.clear();
    SelectRows({L"S1", L"S2", L"S3"});  // many item changes, one handling
    // SelectRows made ten SetItemState calls, seven to deselect the rows and three to select, yet
    // the Properties box is told once, with the final set.
    ASSERT_EQ(boxes.properties.calls.size(), 1u);
    EXPECT_EQ(boxes.properties.calls[0].selection, (std::set<doc::Signal*>{Signal(0), Signal(1), Signal(2)}));
    // Without synchronisation the document's own selection stays as it was and its views get no
    // hint.
    EXPECT_TRUE(m_document.GetSelectedSignals().empty());
    EXPECT_TRUE(hints.hints.empty());
}

// A click on a row makes its signal the document's current one, and the
// Measure box, which measures the current signal, is told at once; a click
// on the same row again changes nothing and tells nobody.
TEST_F(SignalToolBox, AClickOnASignalMakesItCurrentAndTheMeasureBoxFollows) {
    MakeDocument();
    Show();
    ASSERT_TRUE(box->IsSynchronized());
    CSignalListCtrl& list = box->GetList();
    // Presses and releases the left button at a given time. The two clicks below are two seconds
    // apart, so that the second counts as another single click and not as a double-click.
    const auto click = [&](const wchar_t* name, DWORD time) {
        CRect row;
        // The label rectangle covers the row's text. Aiming four pixels into it keeps the click
        // off the images to its left, such as the eye.
        ASSERT_TRUE(list.GetItemRect(Row(name), &row, LVIR_LABEL));
        CPoint at(row.left + 4, row.CenterPoint().y);
        list.ClientToScreen(&at);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, time);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, time + 10);
        test::PumpMessages();
    };
    hub.Clear();
    click(L"S3", 1000);
    EXPECT_EQ(m_document.GetCurrentSignal(), Signal(2));
    const std::vector<int> kinds = hub.Kinds();
    // Other boxes may be told too, so the test looks for the Measure box among the kinds and does
    // not compare the whole list.
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kMeasureToolBox), kinds.end());
    hub.Clear();
    click(L"S3", 3000);
    EXPECT_EQ(m_document.GetCurrentSignal(), Signal(2));
    EXPECT_TRUE(hub.Kinds().empty());
}

// The Name and Symbol columns share the list's width, also when the box was
// laid out wider first (the frame lays it out along its whole top before it
// docks it), so the symbols show beside the names; once the user drags a
// divider the widths are theirs.
TEST_F(SignalToolBox, TheColumnsShareTheListsWidthUntilTheUserSizesOne) {
    MakeDocument();
    CSignalListCtrl& list = box->GetList();
    // A column gets half of the list's window width after one and a half scroll-bar widths are set
    // aside. With a width of 250 and a scroll bar of 17, 3 * 17 / 2 is 25 and each column gets 225
    // / 2 = 112.
    const auto expectHalves = [&] {
        CRect window;
        list.GetWindowRect(&window);
        const int half = (window.Width() - 3 * ::GetSystemMetrics(SM_CXVSCROLL) / 2) / 2;
        EXPECT_EQ(list.GetColumnWidth(0), half);
        EXPECT_EQ(list.GetColumnWidth(1), half);
        CRect client;
        list.GetClientRect(&client);
        EXPECT_LE(list.GetColumnWidth(0) + list.GetColumnWidth(1), client.Width()) << "both columns show";
    };
    // A wide layout comes first, so the second check fails if the columns keep the halves of the
    // 700 pixel box and do not shrink with it.
    box->SetVertSize(CSize(700, 500));
    main->RecalcLayout();
    test::PumpMessages();
    expectHalves();
    box->SetVertSize(CSize(260, 500));
    main->RecalcLayout();
    test::PumpMessages();
    expectHalves();

    // The user widens the Name column: a wider box leaves it so.
    CHeaderCtrl* header = list.GetHeaderCtrl();
    CRect first;
    header->GetItemRect(0, &first);
    // The divider between the two columns lies at the right end of the first header item. The drag
    // starts there and runs 30 pixels to the right.
    CPoint from(first.right, first.CenterPoint().y);
    header->ClientToScreen(&from);
    const CPoint to = from + CPoint(30, 0);
    platform::SimulateMouseMove(from, 10000);
    platform::SimulateMouseButton(platform::MouseButton::Left, true, from, 10010);
    platform::SimulateMouseMove(to, 10020);
    platform::SimulateMouseButton(platform::MouseButton::Left, false, to, 10030);
    test::PumpMessages();
    const int chosen = list.GetColumnWidth(0);
    EXPECT_EQ(chosen, first.Width() + 30);
    // This layout would change the halves again, so an unchanged first column shows that the
    // user's width has taken over.
    box->SetVertSize(CSize(320, 500));
    main->RecalcLayout();
    test::PumpMessages();
    EXPECT_EQ(list.GetColumnWidth(0), chosen);
}

TEST_F(SignalToolBox, TheFilterTextBelongsToTheDocument) {
    MakeDocument();
    Show();
    box->GetSearchEdit().SetWindowText(L"S?");
    test::PumpMessages();
    // The text is stored in the document as soon as the edit changes, with no command or Enter key
    // needed.
    EXPECT_EQ(m_document.GetSignalFilterText(), L"S?");
    box->GetSearchEdit().SetWindowText(L"*4");
    test::PumpMessages();
    // Groups without a matching signal disappear as well, which leaves S4 as the only row.
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"S4"}));
    box->GetSearchEdit().SetWindowText(L"");
    test::PumpMessages();
    // Seven rows are the two groups and the five signals.
    EXPECT_EQ(Rows().size(), 7u);
}

TEST_F(SignalToolBox, HidingThreeSelectedSignalsWritesTheirBitsAndTellsViewsAndBoxes) {
    MakeDocument();
    Show();
    SelectRows({L"S1", L"S2", L"S3"});
    hints.hints.clear();
    hub.Clear();
    Command(ID_HIDE_SIGNALS);
    EXPECT_FALSE(Signal(0)->IsVisible());
    EXPECT_FALSE(Signal(1)->IsVisible());
    EXPECT_FALSE(Signal(2)->IsVisible());
    EXPECT_TRUE(Signal(3)->IsVisible());
    EXPECT_NE(std::find(hints.hints.begin(), hints.hints.end(), kHintVisibility), hints.hints.end());
    // Compared as a whole: these two boxes are told, in this order, and no others.
    EXPECT_EQ(hub.Kinds(), (std::vector<int>{kMeasureToolBox, kVideoToolBox}));
    // The three rows are still selected, so the opposite command acts on the same signals.
    Command(ID_SHOW_SIGNALS);
    EXPECT_TRUE(Signal(1)->IsVisible());
}

// Enabling as the Signal menu would ask it.
bool Enabled(CSignalToolBox& box, UINT id) {
    // Records what the update handler asks for. The overrides do not call CCmdUI, whose versions
    // would work on a menu or control that does not exist here.
    struct Probe : CCmdUI {
        // Starts as true because a handler that does not call Enable leaves its command enabled.
        bool enabled = true;
        int radio = -1;
        void Enable(BOOL on) override { enabled = on != FALSE; }
        void SetRadio(BOOL on) override { radio = on ? 1 : 0; }
        void SetCheck(int) override {}
        void SetText(LPCTSTR) override {}
    } probe;
    probe.m_nID = id;
    // FALSE tells DoUpdate not to disable a command that has no handler, so such a command reads
    // as enabled.
    probe.DoUpdate(&box, FALSE);
    // For the automatic grouping commands the answer is the radio mark, not the enabling. The
    // range test relies on their ids in resource.h lying together between these two.
    return id >= ID_AUTO_GROUP_SEPARATOR_DOT && id <= ID_AUTO_GROUP_BY_SYMBOL ? probe.radio == 1 : probe.enabled;
}

TEST_F(SignalToolBox, CommandsAreEnabledByTheSelection) {
    MakeDocument();
    Show();
    struct Case {
        std::vector<const wchar_t*> selected;
        UINT command;
        bool enabled;
    };
    // Each case starts from an empty selection. A group row is not a signal, so "[A]" does not
    // enable Properties, and since S1 is visible it can be hidden but not shown.
    const Case cases[] = {
        {{}, ID_SELECT_ALL_SIGNALS, true},
        {{}, ID_INVERT_SIGNAL_SELECTION, true},
        {{}, ID_SELECT_SAME_DATA_TYPE, false},
        {{}, ID_SELECT_SAME_SOURCE, false},
        {{}, ID_SIGNAL_PROPERTIES, false},
        {{}, ID_HIDE_SIGNALS, false},
        {{}, ID_SHOW_SIGNALS, false},
        {{L"S1", L"S2"}, ID_SELECT_SAME_DATA_TYPE, true},  // one data type
        {{L"S1", L"S2"}, ID_SELECT_SAME_SOURCE, true},     // one source
        {{L"S1", L"S3"}, ID_SELECT_SAME_SOURCE, false},    // two sources
        {{L"S1"}, ID_SIGNAL_PROPERTIES, true},
        {{L"[A]"}, ID_SIGNAL_PROPERTIES, false},
        {{L"S1"}, ID_HIDE_SIGNALS, true},
        {{L"S1"}, ID_SHOW_SIGNALS, false},
        {{L"S1"}, ID_ARRANGE_IN_STACK, false},
        {{L"S1"}, ID_SIGNAL_EXPAND_ALL, true},
        {{}, ID_AUTO_GROUP_BY_NAME, true},  // radio marks
        {{}, ID_AUTO_GROUP_BY_SYMBOL, false},
        {{}, ID_AUTO_GROUP_SEPARATOR_SLASH, true},
        {{}, ID_AUTO_GROUP_SEPARATOR_DOT, false},
    };
    for (const Case& c : cases) {
        CSignalListCtrl& list = box->GetList();
        for (int row = 0; row < list.GetItemCount(); ++row)
            list.SetItemState(row, 0, LVIS_SELECTED);
        for (const wchar_t* name : c.selected)
            list.SetItemState(Row(name), LVIS_SELECTED, LVIS_SELECTED);
        test::PumpMessages();
        EXPECT_EQ(Enabled(*box, c.command), c.enabled) << c.command << " with " << c.selected.size();
    }
    // The box claims its menus' commands always, others while the list has the focus.
    EXPECT_TRUE(box->HandlesCommand(ID_AUTO_GROUP_BY_NAME));
    EXPECT_TRUE(box->HandlesCommand(ID_SIGNAL_COLLAPSE_ALL));
    // With the focus outside the list the select-all command belongs to whoever has the focus, so
    // the box must not claim it.
    main->SetFocus();
    EXPECT_FALSE(box->HandlesCommand(ID_SELECT_ALL_SIGNALS));
    box->GetList().SetFocus();
    EXPECT_TRUE(box->HandlesCommand(ID_SELECT_ALL_SIGNALS));
}

TEST_F(SignalToolBox, SelectionCommandsSelectRowsAndHandTheSelectionOn) {
    MakeDocument();
    Show();
    SelectRows({L"S1"});
    Command(ID_SELECT_SAME_SOURCE);  // the same source: S1, S2, S5 (S3 and S4 are of source 1)
    EXPECT_EQ(box->GetList().GetSelectedSignals(), (std::set<doc::Signal*>{Signal(0), Signal(1), Signal(4)}));
    EXPECT_EQ(m_document.GetSelectedSignals(), (std::set<doc::Signal*>{Signal(0), Signal(1), Signal(4)}));
    // The selection was S1, S2 and S5, so its inverse among the signals is S3 and S4.
    Command(ID_INVERT_SIGNAL_SELECTION);
    EXPECT_EQ(box->GetList().GetSelectedSignals(), (std::set<doc::Signal*>{Signal(2), Signal(3)}));
    Command(ID_SELECT_ALL_SIGNALS);
    EXPECT_EQ(box->GetList().GetSelectedSignals().size(), 5u);
    ASSERT_FALSE(boxes.properties.calls.empty());
    EXPECT_EQ(boxes.properties.calls.back().owner, box.get());
}

// Ctrl+A in the list selects every signal; Ctrl+Shift+A selects those sharing
// the selection's data type, so with nothing selected it selects nothing.
TEST_F(SignalToolBox, CtrlASelectsAllAndCtrlShiftASelectsTheSameDataType) {
    MakeDocument();
    Show();
    // The cases build on each other. Nothing is selected at first, so the data-type command finds
    // nothing; Ctrl+A then selects all five; with those selected the last case keeps five.
    const struct {
        bool shift;
        std::size_t selected;
    } cases[] = {{true, 0u}, {false, 5u}, {true, 5u}};
    // The keys act on the list's focused row, which need not be selected.
    SelectRows({L"S1"});
    CSignalListCtrl& list = box->GetList();
    // The mask names the selected state alone, so S1 loses its selection but keeps the focus that
    // the keys need.
    list.SetItemState(Row(L"S1"), 0, LVIS_SELECTED);
    list.SetFocus();
    test::PumpMessages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift ? "Ctrl+Shift+A" : "Ctrl+A");
        platform::SimulateKey(VK_CONTROL, true);
        if (c.shift)
            platform::SimulateKey(VK_SHIFT, true);
        platform::SimulateKey('A', true);
        // The pump runs while the modifiers are still down, so the key message is handled with
        // Ctrl and Shift pressed.
        test::PumpMessages();
        platform::SimulateKey('A', false);
        if (c.shift)
            platform::SimulateKey(VK_SHIFT, false);
        platform::SimulateKey(VK_CONTROL, false);
        test::PumpMessages();
        EXPECT_EQ(list.GetSelectedSignals().size(), c.selected);
        EXPECT_EQ(m_document.GetSelectedSignals().size(), c.selected);
    }
}

TEST_F(SignalToolBox, GroupingNamesNewGroupsAndUngroupingLiftsTheirSignals) {
    MakeDocument();
    Show();
    SelectRows({L"S1"});
    Command(CSignalToolBox::kGroupButtonId);
    // The new group is made inside the group the signal was in, so its name is added after "A".
    EXPECT_EQ(GroupOf(0), L"A\tNew signal group");
    box->GetList().SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);  // leaves the rename
    test::PumpMessages();
    SelectRows({L"S3"});
    Command(CSignalToolBox::kGroupButtonId);
    // The plain name is taken within A, so a number is added, counting from 2.
    EXPECT_EQ(GroupOf(2), L"A\tNew signal group (2)");
    SelectRows({L"[B]"});
    Command(CSignalToolBox::kGroupButtonId);
    // Grouping a group row puts the new level above it: "A\tB" becomes "A\tNew signal group
    // (3)\tB" for both signals in B.
    EXPECT_EQ(GroupOf(1), L"A\tNew signal group (3)\tB");
    EXPECT_EQ(GroupOf(4), L"A\tNew signal group (3)\tB");

    box->UpdateList(false, true, false);
    SelectRows({L"[New signal group (3)]"});
    Command(CSignalToolBox::kUngroupButtonId);
    // Ungrouping removes just that level from the path, and B moves back up into A with its
    // signals.
    EXPECT_EQ(GroupOf(1), L"A\tB");
    EXPECT_EQ(GroupOf(4), L"A\tB");

    // Automatic grouping switches the groups on.
    m_document.GetSignalListSettings().m_includeGroups = false;
    // Groups were switched off just before, so both flags must come from this one command.
    Command(CSignalToolBox::kAutoGroupButtonId);
    EXPECT_TRUE(m_document.GetSignalListSettings().m_autoGroup);
    EXPECT_TRUE(m_document.GetSignalListSettings().m_includeGroups);
}

TEST_F(SignalToolBox, SelectingASignalOpensItsCollapsedGroups) {
    MakeDocument();
    Show();
    box->GetList().ExpandCollapseAll(false, false);
    ASSERT_EQ(Row(L"S5"), -1);
    // S5 lies two levels down, so A and B must both open before its row exists and can be
    // selected.
    box->SelectSignal(Signal(4));
    ASSERT_GE(Row(L"S5"), 0);
    EXPECT_EQ(box->GetList().GetSelectedSignals(), (std::set<doc::Signal*>{Signal(4)}));
    EXPECT_EQ(box->GetList().GetFocusedSignal(), Signal(4));
}

TEST_F(SignalToolBox, PictureShowsSourcesGroupsEyesAndButtons) {
    MakeDocument();
    m_document.GetSignalListSettings() = signal_list_test::Grouping(true, true);
    Show();
    CSignalListCtrl& list = box->GetList();
    list.Invalidate();
    // Paints the box and its children at once, so the pixels read below are current.
    box->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::PumpMessages();
    views_test::SaveWindowPicture(*box, "signals-box.png", true);
    ASSERT_EQ(Rows()[0], L"[Source 0]");

    auto pixel = [&](int x, int y) { return platform::GetWindowPixel(list.m_hWnd, x, y); };
    auto centerY = [&](const wchar_t* name) {
        CRect bounds;
        list.GetItemRect(Row(name), &bounds, LVIR_BOUNDS);
        return bounds.CenterPoint().y;
    };
    // The source row: tinted with one blend step of the button face.
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(pixel(CSignalListCtrl::kImageWidth * 10, centerY(L"[Source 0]")),
              GraphEx_BlendColor(window, ::GetSysColor(COLOR_BTNFACE), 1));
    // Group A under the source: a yellow folder; its open eye a blue pupil.
    EXPECT_EQ(pixel(34 + 38 + 10, centerY(L"[A]") + 2), RGB(0xE8, 0xC0, 0x40));
    // The eye is read at x = 60, which is 22 pixels to the left of the folder at x = 82.
    EXPECT_EQ(pixel(34 + 18 + 8, centerY(L"[A]") - 2), RGB(0x1F, 0x5F, 0xBF));
    // The data-sources button, pushed: its blue disc.
    CImageButton& sources = box->GetButton(CSignalToolBox::kSourcesButtonId);
    EXPECT_TRUE(sources.IsChecked());
    CRect rect;
    sources.GetClientRect(&rect);
    EXPECT_EQ(platform::GetWindowPixel(sources.m_hWnd, rect.CenterPoint().x, rect.CenterPoint().y),
              RGB(0x1F, 0x5F, 0xBF));
}

}  // namespace
}  // namespace signal_tool_box_test
