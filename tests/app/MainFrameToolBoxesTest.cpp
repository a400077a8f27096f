// The main frame's six tool boxes as the rest of the program meets them:
// found, shown and notified through the tool-box hub the frame installs,
// shown and hidden by the menu and the keys, placed by Reset Defaults, and
// drawn in the frame after it. The boxes here record what the frame asks of
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/COrvalenApp.h"
#include "app/RegisteredMessages.h"
#include "foundation/StringTable.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/CNoMenuCmdUI.h"
#include "services/app/ToolBoxAccess.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/import/ImportDialogSupport.h"
#include "tests/support/PumpMessages.h"
#include "tools/TraceGenerator.h"

namespace main_frame_tool_boxes_test {
namespace {

namespace fs = std::filesystem;

// What the boxes were asked, as "Box.Call args", in order.
std::vector<std::string> g_calls;
// The windows pointed out, in order.
std::vector<HWND> g_flashed;

// Stands in for the frame's flash function. It keeps just the window handle, so the tests can
// compare exactly which windows were pointed out and in which order.
void RecordFlash(CWnd* window) { g_flashed.push_back(window->GetSafeHwnd()); }

// One digit per bool, so several arguments join into a short word: UpdateList(false, true, false)
// on the Signals box is recorded as "Signals.UpdateList 010".
std::string Flag(bool value) { return value ? "1" : "0"; }

// Common base of the recording boxes. Every note goes into the shared g_calls under the box's
// name, so the order of calls across different boxes can be compared. The tests clear g_calls
// right before the step they examine.
class CRecordingBox : public CToolBox {
public:
    explicit CRecordingBox(std::string name) : m_name(std::move(name)) {}
    // With sizing edges, as every box of the program has.
    BOOL Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style) override {
        if (!CToolBox::Create(title, parent, id, style))
            return FALSE;
        // The style is extended after the base has created the box, and the bits the base set are
        // kept.
        SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
        return TRUE;
    }
    // Idle updates are recorded too. They can come in whenever messages are handled, so tests that
    // compare whole call lists first erase the entries ending in "IdleUpdate".
    void IdleUpdate() override {
        Note("IdleUpdate");
        CToolBox::IdleUpdate();
    }

protected:
    void Note(const std::string& call) const { g_calls.push_back(m_name + "." + call); }

private:
    std::string m_name;
};

// Keeps what it was handed in two public fields, which the tests read after casting the frame's
// box back to this class. Both pointers are borrowed; the box neither follows nor frees them.
class CFlagsBox : public CRecordingBox, public IFlagToolBox {
public:
    CFlagsBox() : CRecordingBox("Flags") {}
    void UpdateList(bool clear) override { Note("UpdateList " + Flag(clear)); }
    void UpdateDescriptionBox() override { Note("UpdateDescriptionBox"); }
    void SelectFlag(doc::FlagListEntry* entry) override {
        Note("SelectFlag");
        selected = entry;
    }
    void SetDescriptionEditor(IFlagDescriptionEditor* e) override { editor = e; }
    doc::FlagListEntry* selected = nullptr;
    IFlagDescriptionEditor* editor = nullptr;
};

// Records no calls of its own beyond the idle update. A notification shows on this box as an
// invalid window area, which the notification test reads from the window itself.
class CMeasureBox : public CRecordingBox, public IMeasureToolBox {
public:
    CMeasureBox() : CRecordingBox("Measure") {}
    void ShowNear(int, int) override {}
    bool GetDrawMeasureValues() const override { return false; }
};

class CPropertiesBox : public CRecordingBox, public IPropertyToolBox {
public:
    CPropertiesBox() : CRecordingBox("Properties") {}
    // Empties the caller's selection and reports success without storing anything, which fits
    // GetSelectionOwner answering null.
    bool SetSelection(CWnd*, Selection& selection) override {
        selection.clear();
        return true;
    }
    CWnd* GetSelectionOwner() const override { return nullptr; }
    int GetDefaultMarkerStyle() const override { return 11; }
    bool RefreshProperties() override {
        Note("RefreshProperties");
        return true;
    }
};

// A tool box that is also the editor given to the Flags box. The two bases are unrelated, so
// getting from a CToolBox pointer to the editor interface takes a dynamic_cast.
class CDescriptionBox : public CRecordingBox, public IFlagDescriptionEditor {
public:
    CDescriptionBox() : CRecordingBox("Description") {}
    void ShowNear(int, int) override {}
    void SetFlag(doc::FlagListEntry*) override {}
    doc::FlagListEntry* GetFlag() override { return nullptr; }
    bool IsGroupShown() override { return false; }
};

class CVideoBox : public CRecordingBox, public IVideoToolBox {
public:
    CVideoBox() : CRecordingBox("Video") {}
    void SelectCurrentSignal(COrvalenDoc*) override {}
    void UpdateVideoList(bool clear) override { Note("UpdateVideoList " + Flag(clear)); }
};

class CSignalsBox : public CRecordingBox, public ISignalToolBox {
public:
    CSignalsBox() : CRecordingBox("Signals") {}
    void SelectSignal(doc::Signal*) override {}
    void UpdateList(bool clear, bool setFilterText, bool keepSelection) override {
        // The digits stand in parameter order: clear, setFilterText, keepSelection. "111"
        // therefore means that all three were set.
        Note("UpdateList " + Flag(clear) + Flag(setFilterText) + Flag(keepSelection));
    }
    void UpdateSelection(COrvalenDoc*) override {}
    COrvalenDoc* GetDocument() const override { return nullptr; }
};

// Gives the frame a recording box for each known id and null for any other. The static_cast to
// CFlagsBox in the tests relies on this mapping, so an id must keep its class here.
std::unique_ptr<CToolBox> MakeRecordingBox(int id) {
    switch (id) {
    case kFlagsToolBox: return std::make_unique<CFlagsBox>();
    case kMeasureToolBox: return std::make_unique<CMeasureBox>();
    case kPropertiesToolBox: return std::make_unique<CPropertiesBox>();
    case kFlagDescriptionToolBox: return std::make_unique<CDescriptionBox>();
    case kVideoToolBox: return std::make_unique<CVideoBox>();
    case kSignalsToolBox: return std::make_unique<CSignalsBox>();
    default: return nullptr;
    }
}

// The side is the control id of the dock bar that holds the bar, to be compared with the
// AFX_IDW_DOCKBAR_ constants. A bar without a dock bar gives 0.
UINT SideOf(const CControlBar& bar) {
    return bar.m_pDockBar ? static_cast<UINT>(bar.m_pDockBar->GetDlgCtrlID()) : 0;
}

// The rectangle is in screen coordinates, so windows with different parents can be compared
// directly.
CRect WindowOf(const CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return r;
}

// The boxes of a dock bar in its order, row ends as null.
std::vector<CControlBar*> BarsOf(CDockBar* dockBar) {
    std::vector<CControlBar*> bars;
    // Starts at 1 because MFC keeps a null entry at the front of every dock bar's array. A null
    // dock bar ends the loop at once and gives an empty list.
    for (INT_PTR i = 1; dockBar && i < dockBar->m_arrBars.GetSize(); ++i) {
        void* entry = dockBar->m_arrBars[i];
        // Placeholders of hidden or floating bars are ids, not bars.
        if (entry == nullptr || reinterpret_cast<UINT_PTR>(entry) > 0xFFFF)
            bars.push_back(static_cast<CControlBar*>(entry));
    }
    return bars;
}

// Swaps in the recording boxes and the recording flash function for each test and puts the former
// ones back afterwards. Both are static settings of CMainFrame, so they can be made before any
// frame exists.
class MainFrameToolBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // The setter hands back the maker it replaces, which is kept for TearDown.
        m_previousMaker = CMainFrame::SetToolBoxMaker(MakeRecordingBox);
        m_previousFlash = CMainFrame::SetFlashFunction(RecordFlash);
        g_calls.clear();
        g_flashed.clear();
    }
    void TearDown() override {
        CMainFrame::SetToolBoxMaker(std::move(m_previousMaker));
        CMainFrame::SetFlashFunction(m_previousFlash);
        // Cleared here as well, so that no window handles or calls of a finished program carry
        // over into the next test.
        g_calls.clear();
        g_flashed.clear();
    }

    // Runs the whole program once, with the script working on its main frame, and returns the
    // program's exit code, which the tests expect to be 0. A failing ASSERT inside a script leaves
    // just the script's lambda; the program still has to end and the rest of the test body still
    // runs.
    static int RunWith(const std::function<void(CMainFrame*)>& script) {
        app_test::CScriptedProgram program;
        // Captures the script by reference, which holds because RunProgram returns before this
        // function does.
        program.script = [&](CMainFrame* frame) {
            // The frame is brought to its normal state, neither minimised nor maximised, and the
            // messages this causes are handled before the script looks at sizes or visibility.
            frame->ShowWindow(SW_RESTORE);
            test::PumpMessages();
            script(frame);
        };
        return app_test::RunProgram();
    }

    CMainFrame::ToolBoxMaker m_previousMaker;
    CMainFrame::FlashFunction m_previousFlash = nullptr;
};

TEST_F(MainFrameToolBoxes, TheHubGivesTheFramesBoxesWhileTheFrameLives) {
    // Replaces the maker SetUp has just installed, and has to come before RunWith, since the frame
    // gets its boxes when it is created. TearDown still restores the maker from before the test.
    CMainFrame::SetToolBoxMaker({});  // the plain boxes
    struct Expected {
        int id;
        UINT title;
    };
    const Expected boxes[] = {{kFlagsToolBox, IDS_FLAGS_TOOLBOX},
                              {kMeasureToolBox, IDS_MEASURE_TOOLBOX},
                              {kPropertiesToolBox, IDS_PROPERTIES_TOOLBOX},
                              {kFlagDescriptionToolBox, IDS_FLAG_DESCRIPTION_TOOLBOX},
                              {kVideoToolBox, IDS_VIDEO_TOOLBOX},
                              {kSignalsToolBox, IDS_SIGNALS_TOOLBOX}};
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  // Numbers just outside the range of the boxes must give null, not a neighbouring
                  // box.
                  EXPECT_EQ(GetToolBox(2999), nullptr);
                  EXPECT_EQ(GetToolBox(3006), nullptr);
                  for (const Expected& e : boxes) {
                      SCOPED_TRACE(e.id);
                      CToolBox* box = frame->GetBox(e.id);
                      // Asserted rather than expected because the following lines use the box; a
                      // null ends the script here.
                      ASSERT_NE(box, nullptr);
                      EXPECT_EQ(GetToolBox(e.id), box);
                      EXPECT_EQ(GetToolBoxWindow(e.id), box);
                      // The box's control id is the same number the hub finds it by. The saved
                      // dock layout names bars by this id as well.
                      EXPECT_EQ(box->GetDlgCtrlID(), e.id);
                      CString title;
                      box->GetWindowText(title);
                      EXPECT_EQ(title, LoadText(e.title));
                      // Masks out the other style bits, such as borders and alignment, so that
                      // just these three are demanded.
                      EXPECT_EQ(box->GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC),
                                static_cast<DWORD>(CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC));
                  }
                  // Every box is the program's own and answers its interface.
                  EXPECT_NE(dynamic_cast<IPropertyToolBox*>(GetToolBox(kPropertiesToolBox)), nullptr);
                  EXPECT_NE(dynamic_cast<ISignalToolBox*>(GetToolBox(kSignalsToolBox)), nullptr);
                  EXPECT_NE(dynamic_cast<IFlagToolBox*>(GetToolBox(kFlagsToolBox)), nullptr);
                  EXPECT_NE(dynamic_cast<IFlagDescriptionEditor*>(GetToolBox(kFlagDescriptionToolBox)), nullptr);
                  // Sends every kind, and one number beyond each end, to the plain boxes. Nothing
                  // is compared afterwards; the loop has to run through with a null sender.
                  for (int kind = 2999; kind <= 3006; ++kind)
                      NotifyToolBoxes(kind, nullptr, false);
              }),
              0);
    // Asked after the program has ended: the hub must answer null and not hand out a pointer to a
    // destroyed box.
    EXPECT_EQ(GetToolBox(kFlagsToolBox), nullptr) << "the hub goes with the frame";
}

// Sends each kind of notification with different senders and hidden boxes, and compares the exact
// calls that reach the boxes. The Measure box's repaint counts as one more entry in the list.
TEST_F(MainFrameToolBoxes, NotifyToolBoxesAsksTheBoxesOfEachKind) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  CToolBox* flags = frame->GetBox(kFlagsToolBox);
                  CToolBox* measure = frame->GetBox(kMeasureToolBox);
                  CToolBox* properties = frame->GetBox(kPropertiesToolBox);
                  CToolBox* description = frame->GetBox(kFlagDescriptionToolBox);
                  CToolBox* video = frame->GetBox(kVideoToolBox);
                  CToolBox* signals = frame->GetBox(kSignalsToolBox);
                  // The frame has joined the two boxes: the editor held by the Flags box is the
                  // Flag Description box. The cast goes across to the interface so that pointers
                  // of the same type are compared.
                  EXPECT_EQ(static_cast<CFlagsBox*>(flags)->editor, dynamic_cast<IFlagDescriptionEditor*>(description));
                  struct Case {
                      int kind;
                      const void* sender;
                      bool clear;
                      CToolBox* hidden;  // or null
                      std::vector<std::string> calls;
                  };
                  // Not a recorded call but a marker, added below when the Measure box has an
                  // invalid area after the notification.
                  const std::string repaint = "Measure.repaint";
                  // In most rows the sender is left out of the work it has done itself and a
                  // hidden box is not asked. From the Flags box, kind 3000 skips UpdateList but
                  // still asks for UpdateDescriptionBox; from the Flag Description box it is the
                  // other way round. Kind 3005 differs: the Video box is asked even when it is the
                  // sender. There the first digit of the Signals call follows clear, and the other
                  // two stay 1 and 0.
                  const Case cases[] = {
                      {3000, nullptr, false, nullptr,
                       {"Flags.UpdateList 0", "Flags.UpdateDescriptionBox", repaint, "Video.UpdateVideoList 0"}},
                      {3000, flags, false, nullptr, {"Flags.UpdateDescriptionBox", repaint, "Video.UpdateVideoList 0"}},
                      {3000, description, true, nullptr, {"Flags.UpdateList 1", repaint, "Video.UpdateVideoList 1"}},
                      {3000, video, false, nullptr, {"Flags.UpdateList 0", "Flags.UpdateDescriptionBox", repaint}},
                      {3000, nullptr, false, measure,
                       {"Flags.UpdateList 0", "Flags.UpdateDescriptionBox", "Video.UpdateVideoList 0"}},
                      {3000, nullptr, false, video, {"Flags.UpdateList 0", "Flags.UpdateDescriptionBox", repaint}},
                      {3001, nullptr, true, nullptr, {repaint, "Video.UpdateVideoList 1"}},
                      {3001, measure, false, nullptr, {"Video.UpdateVideoList 0"}},
                      {3001, video, false, nullptr, {repaint}},
                      {3004, nullptr, false, nullptr, {"Video.UpdateVideoList 0"}},
                      {3004, video, false, nullptr, {}},
                      {3002, nullptr, false, nullptr, {"Properties.RefreshProperties"}},
                      {3002, properties, false, nullptr, {}},
                      {3002, nullptr, false, properties, {}},
                      {3005, nullptr, false, nullptr, {"Signals.UpdateList 010", "Video.UpdateVideoList 0"}},
                      {3005, properties, true, nullptr, {"Signals.UpdateList 111", "Video.UpdateVideoList 1"}},
                      {3005, video, false, nullptr, {"Signals.UpdateList 010", "Video.UpdateVideoList 0"}},
                      {3005, signals, false, nullptr, {"Video.UpdateVideoList 0"}},
                      {3005, nullptr, false, signals, {"Video.UpdateVideoList 0"}},
                      {3003, nullptr, false, nullptr, {}},
                      {2999, nullptr, false, nullptr, {}},
                  };
                  for (const Case& c : cases) {
                      SCOPED_TRACE(testing::Message() << c.kind << " from " << c.sender);
                      if (c.hidden)
                          frame->ShowControlBar(c.hidden, FALSE, FALSE);
                      // Handles pending paint and idle messages first. The Measure box is then
                      // validated and the list cleared, so whatever is found afterwards comes from
                      // the notification alone.
                      test::PumpMessages();
                      ::ValidateRect(measure->m_hWnd, nullptr);
                      g_calls.clear();
                      NotifyToolBoxes(c.kind, c.sender, c.clear);
                      std::erase_if(g_calls, [](const std::string& call) { return call.ends_with("IdleUpdate"); });
                      // GetUpdateRect returns nonzero when the window has an invalid area. The
                      // FALSE keeps it from erasing the background, so the question changes
                      // nothing on the screen.
                      CRect update;
                      if (::GetUpdateRect(measure->m_hWnd, &update, FALSE))
                          g_calls.push_back(repaint);
                      // The repaint happens first; order the expectation the same way.
                      std::vector<std::string> expected = c.calls;
                      // Moves the marker to the back, where the loop has just appended the
                      // observed one, and keeps the order of the real calls. The first row becomes
                      // UpdateList 0, UpdateDescriptionBox, UpdateVideoList 0, repaint. The
                      // relative order of the repaint and the calls is therefore not tested.
                      std::stable_partition(expected.begin(), expected.end(),
                                            [&](const std::string& call) { return call != repaint; });
                      EXPECT_EQ(g_calls, expected);
                      if (c.hidden)
                          frame->ShowControlBar(c.hidden, TRUE, FALSE);
                  }
              }),
              0);
}

TEST_F(MainFrameToolBoxes, AnExternalUpdateOfEverythingRefreshesTheVisibleVideoList) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  CToolBox* video = frame->GetBox(kVideoToolBox);
                  // Hints 0 and 7 refresh the list while the box is visible and hint 9 does not.
                  // The last row repeats hint 0 with the box hidden, where no call may come.
                  const struct {
                      LPARAM hint;
                      bool shown;
                      std::vector<std::string> calls;
                  } cases[] = {
                      {0, true, {"Video.UpdateVideoList 0"}}, {7, true, {"Video.UpdateVideoList 0"}},
                      {9, true, {}},                          {0, false, {}},
                  };
                  for (const auto& c : cases) {
                      SCOPED_TRACE(testing::Message() << "hint " << c.hint << (c.shown ? " shown" : " hidden"));
                      frame->ShowControlBar(video, c.shown, FALSE);
                      test::PumpMessages();
                      // Cleared after showing the box and handling its messages, so that a refresh
                      // caused by showing it is not counted as one caused by the update message.
                      g_calls.clear();
                      // SendMessage returns after the frame has handled the message, so the calls
                      // are complete without pumping.
                      frame->SendMessage(GetExternalUpdateAllViewsMessage(), 0, c.hint);
                      // Keeps the Video list calls and drops everything else, so what other boxes
                      // are asked here does not matter to this test.
                      std::erase_if(g_calls,
                                    [](const std::string& call) { return !call.starts_with("Video.UpdateVideoList"); });
                      EXPECT_EQ(g_calls, c.calls);
                  }
                  // The last case left the box hidden. It is shown again before the program
                  // closes, because closing saves the layout.
                  frame->ShowControlBar(video, TRUE, FALSE);
              }),
              0);
}

// Takes two boxes through the states hidden, docked, minimised and floating. The steps build on
// each other: each starts from the state the one before has left, and g_flashed is cleared just
// where an earlier entry would disturb the comparison.
TEST_F(MainFrameToolBoxes, ShowToolBoxShowsRestoresOrPointsOutTheBoxAndFocusesIt) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  CToolBox* flags = frame->GetBox(kFlagsToolBox);
                  CToolBox* video = frame->GetBox(kVideoToolBox);
                  CToolBox* description = frame->GetBox(kFlagDescriptionToolBox);
                  // Settles the layout first, so that the size and width remembered below are
                  // final ones.
                  frame->RecalcLayout();
                  test::PumpMessages();

                  // Hidden: shown at its last size.
                  const CSize size = flags->GetHorzSize();
                  const int width = WindowOf(*flags).Width();
                  // The menu command toggles, so on the visible box it hides. The assertion that
                  // follows makes sure the box really is hidden before it is shown again.
                  frame->SendMessage(WM_COMMAND, ID_VIEW_FLAGS_BOX);
                  ASSERT_FALSE(flags->IsWindowVisible());
                  video->SetFocus();
                  // The return value is the window that had the focus before the call, which is
                  // why the Video box is focused first.
                  EXPECT_EQ(ShowToolBox(frame, kFlagsToolBox, true), video);
                  frame->RecalcLayout();
                  test::PumpMessages();
                  EXPECT_TRUE(flags->IsWindowVisible());
                  EXPECT_EQ(flags->GetHorzSize(), size);
                  EXPECT_EQ(WindowOf(*flags).Width(), width);
                  EXPECT_EQ(CWnd::GetFocus(), flags);
                  // Flash was true in the call above, yet a box that has just appeared is not
                  // pointed out.
                  EXPECT_TRUE(g_flashed.empty());

                  // Visible and docked: with flash false only the focus moves; with flash true it is pointed out.
                  video->SetFocus();
                  ShowToolBox(frame, kFlagsToolBox, false);
                  EXPECT_EQ(CWnd::GetFocus(), flags);
                  EXPECT_TRUE(g_flashed.empty());
                  ShowToolBox(frame, kFlagsToolBox, true);
                  // Comparing the whole vector also shows that the earlier call with flash false
                  // added nothing.
                  EXPECT_EQ(g_flashed, std::vector<HWND>{flags->m_hWnd});

                  // Minimised: restored, not pointed out.
                  g_flashed.clear();
                  // Flash is true in the next call as well, so the empty list after it shows that
                  // restoring takes the place of pointing out.
                  flags->Minimize();
                  ShowToolBox(frame, kFlagsToolBox, true);
                  EXPECT_FALSE(flags->IsMinimized());
                  EXPECT_TRUE(g_flashed.empty());

                  // Floating (Reset Defaults floats the Flag Description box, hidden): its floating frame
                  // is pointed out whatever flash says.
                  ShowToolBox(frame, kFlagDescriptionToolBox, false);
                  // Asserted because the docking frame is used below to get the expected handle.
                  ASSERT_TRUE(description->IsFloating());
                  EXPECT_TRUE(g_flashed.empty()) << "a hidden one is only shown";
                  video->SetFocus();
                  ShowToolBox(frame, kFlagDescriptionToolBox, false);
                  // It is the handle of the floating frame, not that of the box inside it, while
                  // the focus still goes to the box.
                  EXPECT_EQ(g_flashed, std::vector<HWND>{description->GetDockingFrame()->m_hWnd});
                  EXPECT_EQ(CWnd::GetFocus(), description);

                  // A flag: selected in the Flags box, which is then shown.
                  frame->ShowControlBar(flags, FALSE, FALSE);
                  // A made-up address that must not be followed. It works here because the
                  // recording box just stores the pointer and the test just compares it.
                  auto* entry = reinterpret_cast<doc::FlagListEntry*>(0x1234);
                  ShowFlagInToolBox(frame, entry);
                  EXPECT_EQ(static_cast<CFlagsBox*>(flags)->selected, entry);
                  EXPECT_TRUE(flags->IsWindowVisible());
              }),
              0);
}

// The pop-up that holds a command itself, at any depth, or null.
CMenu* PopupOf(CMenu* menu, UINT command) {
    // A null menu skips the loop. That also ends the recursion, since GetSubMenu gives null for an
    // item that opens no pop-up.
    for (int i = 0; menu != nullptr && i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
        // For an item that opens a pop-up, GetMenuItemID returns -1 as an unsigned value, so such
        // an item does not match a real command and is searched below instead.
        if (menu->GetMenuItemID(i) == command)
            return menu;
        if (CMenu* found = PopupOf(menu->GetSubMenu(i), command))
            return found;
    }
    return nullptr;
}

// The check mark the frame gives a command in its menu when the pop-up opens.
bool Checked(CMainFrame* frame, UINT command) {
    // Searches the frame's default menu.
    CMenu* popup = PopupOf(CMenu::FromHandle(frame->m_hMenuDefault), command);
    if (popup == nullptr) {
        // A missing item fails the test here instead of passing for an unchecked one.
        ADD_FAILURE() << "no menu item " << command;
        return false;
    }
    // MFC runs the update handlers of a pop-up's items when this message arrives. Without it, the
    // state read below would be the one from the last time the pop-up opened.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->m_hMenu), 0);
    return (popup->GetMenuState(command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// Sends each box's menu command twice, so that every box is both shown and hidden and ends as it
// began. The check mark has to agree with the visibility after each step.
TEST_F(MainFrameToolBoxes, MenuCommandsToggleTheBoxesWithTheirCheckMarks) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  struct Case {
                      UINT command;
                      int id;
                      std::vector<std::string> whenShown;
                  };
                  const Case cases[] = {
                      {ID_VIEW_SIGNALS_BOX, kSignalsToolBox, {"Signals.UpdateList 010"}},
                      {ID_VIEW_PROPERTIES_BOX, kPropertiesToolBox, {}},
                      {ID_VIEW_FLAGS_BOX, kFlagsToolBox, {"Flags.UpdateList 0"}},
                      {ID_VIEW_FLAG_DESCRIPTION_BOX, kFlagDescriptionToolBox, {}},
                      {ID_VIEW_MEASURE_BOX, kMeasureToolBox, {}},
                      {ID_VIEW_VIDEO_BOX, kVideoToolBox, {"Video.UpdateVideoList 0"}},
                  };
                  for (const Case& c : cases) {
                      SCOPED_TRACE(c.command);
                      CToolBox* box = frame->GetBox(c.id);
                      // The starting state is read, not assumed, because the boxes need not all
                      // begin visible.
                      const bool visible = box->IsWindowVisible();
                      EXPECT_EQ(Checked(frame, c.command), visible);
                      for (int i = 0; i < 2; ++i) {
                          g_calls.clear();
                          frame->SendMessage(WM_COMMAND, c.command);
                          std::erase_if(g_calls, [](const std::string& call) { return call.ends_with("IdleUpdate"); });
                          const bool now = box->IsWindowVisible();
                          // The first round must differ from the starting state and the second
                          // must equal it. For a box that starts visible, i == 0 demands hidden
                          // and i == 1 demands visible.
                          EXPECT_NE(now, i == 0 ? visible : !visible);
                          EXPECT_EQ(Checked(frame, c.command), now);
                          // Showing a box may ask it to fill its list; hiding it must cause no
                          // call at all.
                          EXPECT_EQ(g_calls, now ? c.whenShown : std::vector<std::string>{});
                      }
                  }
                  // The idle update asks every box first.
                  g_calls.clear();
                  // The message MFC sends to its windows when the program is idle. Sent directly,
                  // it is handled before the count below, which expects six idle updates in total
                  // for the six boxes.
                  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
                  EXPECT_EQ(std::count_if(g_calls.begin(), g_calls.end(),
                                          [](const std::string& call) { return call.ends_with(".IdleUpdate"); }),
                            6);
              }),
              0);
}

// Opens a small generated trace, gives its view the focus and presses the keys as a user would.
// Each key has to bring back a hidden box where it was, docked or floating, and move the focus to
// it.
TEST_F(MainFrameToolBoxes, TheKeysOfADocumentWindowShowTheBoxes) {
    std::string pattern = (fs::temp_directory_path() / "orvalen-boxes-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer it is given and creates the folder, so the
    // pattern must be a writable string and not a literal.
    const fs::path folder = ::mkdtemp(pattern.data());
    const std::wstring path = platform::Utf8ToWide((folder / "keys.ovtrace").string());
    tools::TraceGeneratorOptions options;
    options.numericSignals = 2;
    options.samplesPerSignal = 100;
    // This assertion is in the test body, outside the script, so a failure ends the test before
    // the program is started.
    ASSERT_EQ(tools::GenerateTrace(path, options), DM::StorageResult::Ok);
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  ASSERT_NE(AfxGetApp()->OpenDocumentFile(path.c_str()), nullptr);
                  test::PumpMessages();
                  struct Case {
                      int key;
                      int id;
                      bool floating;
                  };
                  // The floating cases come last because FloatControlBar leaves the box floating.
                  // The docked cases for the same boxes, which expect IsFloating to be false, must
                  // be done by then.
                  const Case cases[] = {{'F', kFlagsToolBox, false},
                                        {'M', kMeasureToolBox, false},
                                        {'P', kPropertiesToolBox, false},
                                        {'V', kVideoToolBox, false},
                                        {'F', kFlagsToolBox, true},
                                        {'V', kVideoToolBox, true}};
                  for (const Case& c : cases) {
                      SCOPED_TRACE(testing::Message() << static_cast<char>(c.key) << (c.floating ? " floating" : ""));
                      CToolBox* box = frame->GetBox(c.id);
                      if (c.floating)
                          frame->FloatControlBar(box, CPoint(300, 300), CBRS_ALIGN_TOP);
                      frame->ShowControlBar(box, FALSE, FALSE);
                      frame->RecalcLayout();
                      test::PumpMessages();
                      // The view is fetched anew for each case through the active document window,
                      // which is null when no document window is open.
                      CWnd* view = frame->MDIGetActive() ? frame->MDIGetActive()->GetActiveView() : nullptr;
                      ASSERT_NE(view, nullptr);
                      // Keyboard input goes to the focused window, and the case before has left
                      // the focus in a tool box.
                      view->SetFocus();
                      g_calls.clear();
                      platform::SimulateKey(c.key, true);
                      platform::SimulateKey(c.key, false);
                      // As the program's message loop: the windows' own translation first.
                      test::PumpMessages([](MSG& msg) { return AfxGetThread()->PreTranslateMessage(&msg); });
                      std::erase_if(g_calls, [](const std::string& call) { return call.ends_with("IdleUpdate"); });
                      EXPECT_TRUE(box->IsWindowVisible());
                      EXPECT_EQ(box->IsFloating(), c.floating);
                      EXPECT_EQ(CWnd::GetFocus(), box);
                      // Just the Video box is asked to fill its list here. The Flags box gets no
                      // UpdateList from its key, although showing it through its menu command does
                      // cause one.
                      EXPECT_EQ(g_calls, c.id == kVideoToolBox ? std::vector<std::string>{"Video.UpdateVideoList 0"}
                                                               : std::vector<std::string>{});
                  }
                  EXPECT_TRUE(g_flashed.empty()) << "hidden boxes are only shown";
              }),
              0);
    // Done after the program has ended, when the document from this folder is closed.
    fs::remove_all(folder);
}

// Import (Ctrl+I) is enabled only while an import module is loaded; after
// its dialog closed, the active document's boxes catch up.
TEST_F(MainFrameToolBoxes, ImportNeedsAModuleAndTheBoxesCatchUpAfterItsDialog) {
    std::string pattern = (fs::temp_directory_path() / "orvalen-import-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const std::wstring path = platform::Utf8ToWide((folder / "import.ovtrace").string());
    ASSERT_EQ(tools::GenerateTrace(path, tools::TraceGeneratorOptions()), DM::StorageResult::Ok);
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  // Whether the update handler enables the command, which then runs.
                  auto runs = [&] { return CNoMenuCmdUI(frame).ExecuteIfEnabled(ID_FILE_IMPORT); };
                  int dialogs = 0;
                  bool mergeOffered = false;
                  // Answers every message box and dialog with Cancel, so the test does not wait
                  // for a user. Import dialogs are recognised by their file list control and
                  // counted.
                  platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
                      if (request.dialog != nullptr && GetDlgItem(request.dialog, IDC_IMPORT_FILE_LIST)) {
                          ++dialogs;
                          // Read while the dialog still exists; after the answer its controls are
                          // gone.
                          mergeOffered = IsWindowEnabled(GetDlgItem(request.dialog, IDC_IMPORT_MODE_MERGE));
                      }
                      return IDCANCEL;
                  });
                  // Without a module the command is disabled, so it does not run and no dialog
                  // appears.
                  EXPECT_FALSE(runs());
                  EXPECT_EQ(dialogs, 0);
                  {
                      // The inner block bounds the life of the loaded modules. After it, the
                      // command is expected to be disabled again.
                      import_dialog_test::ImportModules modules;
                      modules.Load({{"import_scripted", "scripted.orvx", {}}});
                      // Without a document: the dialog, and nothing to catch up.
                      g_calls.clear();
                      EXPECT_TRUE(runs());
                      EXPECT_EQ(dialogs, 1);
                      // With no document open there is nothing to merge into, so the merge choice
                      // is disabled.
                      EXPECT_FALSE(mergeOffered);
                      std::erase_if(g_calls, [](const std::string& call) { return call.ends_with("IdleUpdate"); });
                      EXPECT_TRUE(g_calls.empty());
                      ASSERT_NE(AfxGetApp()->OpenDocumentFile(path.c_str()), nullptr);
                      test::PumpMessages();
                      // One list box is visible and one hidden on purpose: the Signals box must
                      // appear in the calls below and the Video box must not.
                      frame->ShowControlBar(frame->GetBox(kSignalsToolBox), TRUE, FALSE);
                      frame->ShowControlBar(frame->GetBox(kVideoToolBox), FALSE, FALSE);
                      test::PumpMessages();
                      g_calls.clear();
                      EXPECT_TRUE(runs());
                      EXPECT_EQ(dialogs, 2);
                      EXPECT_TRUE(mergeOffered);
                      std::erase_if(g_calls, [](const std::string& call) { return call.ends_with("IdleUpdate"); });
                      // These are the calls of kinds 3000 and 3005 from the notification test, in
                      // that order and without the hidden Video box. They come even though the
                      // dialog was cancelled. The Measure box's repaint is not a recorded call and
                      // so is missing here.
                      EXPECT_EQ(g_calls, (std::vector<std::string>{"Flags.UpdateList 0", "Flags.UpdateDescriptionBox",
                                                                   "Signals.UpdateList 010"}));
                  }
                  EXPECT_FALSE(runs());
                  // The answerer refers to local variables of this script, so it must be removed
                  // before the script returns.
                  platform::SetMessageBoxAnswerer(nullptr);
              }),
              0);
    fs::remove_all(folder);
}

// Disarranges the boxes, resets them and checks sizes, sides and order. The expected numbers all
// follow from the frame's position and size set in the first step.
TEST_F(MainFrameToolBoxes, ResetDefaultsPlacesTheBoxesByTheFramesSize) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  frame->SetWindowPos(nullptr, 20, 10, 1800, 900, SWP_NOZORDER);
                  // Each of the next four steps spoils one thing the reset has to undo: the side,
                  // the docking, the visibility and the minimised state.
                  frame->DockControlBar(frame->GetBox(kPropertiesToolBox), AFX_IDW_DOCKBAR_TOP);
                  frame->FloatControlBar(frame->GetBox(kSignalsToolBox), CPoint(400, 300), CBRS_ALIGN_TOP);
                  frame->ShowControlBar(frame->GetBox(kMeasureToolBox), FALSE, FALSE);
                  frame->GetBox(kVideoToolBox)->Minimize();
                  frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
                  frame->RecalcLayout();
                  test::PumpMessages();
                  // Asserted because every number below depends on this size.
                  ASSERT_EQ(WindowOf(*frame).Size(), CSize(1800, 900));
                  struct Expected {
                      int id;
                      CSize size;
                  };
                  // The widths 400, 800, 400 and 200 add up to the frame's 1800, and the height
                  // 225 is a quarter of its 900.
                  const Expected row[] = {{kPropertiesToolBox, {400, 225}},
                                          {kFlagsToolBox, {800, 225}},
                                          {kVideoToolBox, {400, 225}},
                                          {kMeasureToolBox, {200, 225}}};
                  std::vector<CControlBar*> expectedRow;
                  for (const Expected& e : row) {
                      SCOPED_TRACE(e.id);
                      CToolBox* box = frame->GetBox(e.id);
                      // The sizes given; the row then shares the frame's width among them.
                      EXPECT_EQ(box->GetPreferredHorzSize(), e.size);
                      EXPECT_EQ(box->GetHorzSize().cy, e.size.cy);
                      // The row's sharing may shift a width by a few pixels, so up to 4 are
                      // allowed; the height must be exact.
                      EXPECT_NEAR(box->GetHorzSize().cx, e.size.cx, 4);
                      EXPECT_TRUE(box->IsWindowVisible());
                      EXPECT_FALSE(box->IsMinimized());
                      EXPECT_EQ(SideOf(*box), AFX_IDW_DOCKBAR_BOTTOM);
                      expectedRow.push_back(box);
                  }
                  CToolBox* properties = frame->GetBox(kPropertiesToolBox);
                  std::vector<CControlBar*> bottom = BarsOf(properties->m_pDockBar);
                  // Drops the row ends behind the last box. A null between two boxes stays and
                  // makes the comparison fail, so equality also proves that the boxes share one
                  // row.
                  while (!bottom.empty() && bottom.back() == nullptr)
                      bottom.pop_back();
                  EXPECT_EQ(bottom, expectedRow) << "one row, in this order";
                  CToolBox* signals = frame->GetBox(kSignalsToolBox);
                  // The width 360 is a fifth of 1800 and the height is the frame's full 900. The
                  // real height is checked separately, because the box is stretched to its dock
                  // bar.
                  EXPECT_EQ(signals->GetPreferredVertSize(), CSize(360, 900));
                  EXPECT_EQ(signals->GetVertSize().cx, 360);
                  EXPECT_EQ(signals->GetVertSize().cy, WindowOf(*signals->m_pDockBar).Height())
                      << "alone in its row: as long as the left side";
                  EXPECT_EQ(SideOf(*signals), AFX_IDW_DOCKBAR_LEFT);
                  EXPECT_TRUE(signals->IsWindowVisible());
                  CToolBox* description = frame->GetBox(kFlagDescriptionToolBox);
                  // Hidden, yet already in a floating frame, so showing it later needs no new
                  // placement.
                  EXPECT_FALSE(description->IsWindowVisible());
                  ASSERT_NE(description->GetDockingFrame(), nullptr);
                  EXPECT_TRUE(description->m_pDockBar->m_bFloating);
                  // The frame stands at (20, 10), so the floating box is 200 pixels to the right
                  // of and below its corner.
                  EXPECT_EQ(WindowOf(*description->GetDockingFrame()).TopLeft(), CPoint(220, 210));
              }),
              0);
}

// Builds a saved layout that knows none of the tool boxes and loads it, then starts the program a
// second time to see that the layout saved on closing is used.
TEST_F(MainFrameToolBoxes, AnOlderSavedLayoutWithoutTheBoxesIsIgnoredOnce) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  // The layout as a frame without tool boxes saved it.
                  CDockState state;
                  frame->GetDockState(state);
                  // Compares the low 16 bits alone, so an id is recognised whatever the upper bits
                  // of the entry hold. The range check relies on the box ids lying together
                  // between the Flags and the Signals id.
                  auto isBox = [](UINT_PTR id) {
                      id &= 0xFFFF;
                      return id >= kFlagsToolBox && id <= kSignalsToolBox;
                  };
                  // Runs from the back, so that RemoveAt does not shift entries still to be
                  // visited. The inner loop does the same.
                  for (INT_PTR i = state.m_arrBarInfo.GetSize() - 1; i >= 0; --i) {
                      CControlBarInfo* info = state.m_arrBarInfo[i];
                      for (INT_PTR j = info->m_arrBarID.GetSize() - 1; j >= 0; --j)
                          if (isBox(reinterpret_cast<UINT_PTR>(info->m_arrBarID[j])))
                              info->m_arrBarID.RemoveAt(j);
                      // Starts true for a floating dock bar and turns false at the first entry
                      // that is not null. A floating bar holding null, a box and null has two
                      // nulls left once the box is taken out, counts as empty and is removed too.
                      bool floatingEmpty = info->m_bFloating && info->m_nBarID >= AFX_IDW_DOCKBAR_FLOAT;
                      for (INT_PTR j = 0; floatingEmpty && j < info->m_arrBarID.GetSize(); ++j)
                          floatingEmpty = info->m_arrBarID[j] == nullptr;
                      if (isBox(info->m_nBarID) || floatingEmpty) {
                          // The state frees just the entries still in its array, so one that is
                          // taken out has to be deleted here.
                          delete info;
                          state.m_arrBarInfo.RemoveAt(i);
                      }
                  }
                  state.SaveState(CMainFrame::kDockStateName);
                  EXPECT_FALSE(frame->IsDockStateValid(CMainFrame::kDockStateName));
                  // GetDockState clears the state before filling it, so this is the full layout
                  // with the boxes. Saved under another name, it shows that the check accepts a
                  // complete layout and refused the first one for what it lacks.
                  frame->GetDockState(state);
                  state.SaveState(L"Probe");
                  EXPECT_TRUE(frame->IsDockStateValid(L"Probe")) << "nine plain bars";

                  // Moves the box away from its default side first. Otherwise finding it on the
                  // left after loading would not show that the default placement had run.
                  frame->DockControlBar(frame->GetBox(kSignalsToolBox), AFX_IDW_DOCKBAR_RIGHT);
                  frame->LoadDockState();
                  EXPECT_EQ(SideOf(*frame->GetBox(kSignalsToolBox)), AFX_IDW_DOCKBAR_LEFT) << "placed by default";
                  EXPECT_EQ(SideOf(*frame->GetBox(kPropertiesToolBox)), AFX_IDW_DOCKBAR_BOTTOM);
                  // Put on the right again so that closing saves a layout that differs from the
                  // default one.
                  frame->DockControlBar(frame->GetBox(kSignalsToolBox), AFX_IDW_DOCKBAR_RIGHT);
                  frame->RecalcLayout();
              }),
              0);
    // Closing saved the frame's own layout, which the next start loads.
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  // The default side would be the left, so the right can come only from the saved
                  // layout.
                  EXPECT_EQ(SideOf(*frame->GetBox(kSignalsToolBox)), AFX_IDW_DOCKBAR_RIGHT);
                  EXPECT_EQ(SideOf(*frame->GetBox(kPropertiesToolBox)), AFX_IDW_DOCKBAR_BOTTOM);
              }),
              0);
}

// Checks single pixels of the painted frame after a reset and saves the whole picture to a file
// for viewing.
TEST_F(MainFrameToolBoxes, PictureOfTheFrameAfterResetDefaults) {
    EXPECT_EQ(RunWith([&](CMainFrame* frame) {
                  frame->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOZORDER);
                  frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
                  frame->RecalcLayout();
                  // With the focus on the frame, no tool box is active and all captions are drawn
                  // in the inactive colour.
                  frame->SetFocus();
                  ::RedrawWindow(frame->m_hWnd, nullptr, nullptr,
                                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                  test::PumpMessages();
                  // Taken after the forced repaint and the pumping, so that the windows have
                  // finished drawing.
                  docking_test::ScreenPicture picture(*frame);
                  picture.Save("main-frame-tool-boxes.png");
                  auto captionPixel = [&](int id) {
                      CToolBox* box = frame->GetBox(id);
                      CRect client;
                      box->GetClientRect(&client);
                      box->ClientToScreen(&client);
                      // Picks a point in the caption, 1 pixel in from the left of the client area
                      // and 6 above it. A client area starting at (400, 600) on the screen is
                      // sampled at (401, 594).
                      return picture.Pixel(CPoint(client.left + 1, client.top - 6));
                  };
                  // The five captions, none active: one fill, not the panel's.
                  const COLORREF caption = captionPixel(kPropertiesToolBox);
                  EXPECT_NE(caption, GraphEx_GetPanelColor());
                  // The Flag Description box is left out because the reset hides it.
                  for (int id : {kFlagsToolBox, kVideoToolBox, kMeasureToolBox, kSignalsToolBox})
                      EXPECT_EQ(captionPixel(id), caption) << id;
                  // The bottom row's edges: between neighbours and towards the document area.
                  const COLORREF edgeFill =
                      GraphEx_IsThemeActive() ? GraphEx_GetAccentPanelColor() : ::GetSysColor(COLOR_BTNFACE);
                  const CRect properties = WindowOf(*frame->GetBox(kPropertiesToolBox));
                  const CRect flags = WindowOf(*frame->GetBox(kFlagsToolBox));
                  CToolBox* signalsBox = frame->GetBox(kSignalsToolBox);
                  // Cut down to its dock bar, so that the points taken from the rectangle lie in
                  // the part of the box that can be seen.
                  const CRect signals = WindowOf(*signalsBox) & WindowOf(*signalsBox->m_pDockBar);
                  // Samples 3 pixels inside the right border at half height, where the sizing edge
                  // towards the next box is drawn.
                  EXPECT_EQ(picture.Pixel(CPoint(properties.right - 3, properties.CenterPoint().y)), edgeFill);
                  EXPECT_EQ(picture.Pixel(CPoint(flags.right - 3, flags.CenterPoint().y)), edgeFill);
                  // The top edge faces the document area, so it is sampled 2 pixels below the
                  // border at half width.
                  EXPECT_EQ(picture.Pixel(CPoint(flags.CenterPoint().x, flags.top + 2)), edgeFill);
                  EXPECT_EQ(picture.Pixel(CPoint(signals.right - 3, signals.CenterPoint().y)), edgeFill);
                  // Neighbours in a row may overlap by up to 2 pixels.
                  EXPECT_GE(flags.left, properties.right - 2);
                  EXPECT_EQ(flags.top, properties.top);
                  EXPECT_LE(signals.bottom, properties.top + 1) << "the left column above the bottom row";
              }),
              0);
}

}  // namespace
}  // namespace main_frame_tool_boxes_test
