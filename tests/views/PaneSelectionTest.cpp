// Selecting, reordering and stacking signals by their captions with the
// mouse and keys, the pane's signal and flag commands and their update rules,
// and the caption's pop-up menu.
#include <gtest/gtest.h>

#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "platform/commdlg/dialog_answers.h"
#include "platform/user/popupmenu.h"
#include "tests/views/PaneTestSupport.h"
#include "tests/views/SignalMenuFrame.h"

namespace pane_test {
namespace {

// The strings hold one character per signal: 's' selected, 'h' hidden, '.' neither. The column
// counts visible captions only, so it runs behind the signal index once a hidden signal comes
// before it. In mods, "c" stands for Ctrl and "s" for Shift.
struct ClickCase {
    std::string name;
    std::string before;
    int column;
    std::string mods;
    std::string whileDown;  // the selection while the button is down
    std::string after;
};

class PaneClicks : public PaneTest, public ::testing::WithParamInterface<ClickCase> {};

// Press and release are checked apart because some clicks take effect at once and others only when
// the button goes up. After the release the pane must hold neither its pressed state nor the mouse
// capture.
TEST_P(PaneClicks, SelectAsTheModifiersSay) {
    const ClickCase& c = GetParam();
    SetSelection(c.before);
    // The modifiers stay down through the release as well, since a Ctrl click on a selected
    // caption does its work only then.
    With(c.mods, [&] {
        Press(c.column);
        EXPECT_EQ(Selection(), c.whileDown) << "button down";
        Release(c.column);
    });
    EXPECT_EQ(Selection(), c.after);
    // The current index counts all signals, so the column has to be mapped. In "shs.." the visible
    // signals are 0, 2, 3 and 4, and column 2 is signal 3.
    EXPECT_EQ(document->GetCurrentIndex(), pane->VisibleIndices()[static_cast<std::size_t>(c.column)]);
    EXPECT_FALSE(pane->IsPressed());
    EXPECT_EQ(::GetCapture(), nullptr);
}

// The last case tells a column from a signal index: were column 2 read as signal 2, Ctrl would
// deselect that one on release instead of adding signal 3.
INSTANTIATE_TEST_SUITE_P(
    Captions, PaneClicks,
    ::testing::Values(
        ClickCase{"PlainClickSelectsAlone", "ss...", 3, "", "...s.", "...s."},
        // A plain press on a selected caption keeps the group for a drag; the
        // release then selects it alone.
        ClickCase{"PlainClickOnSelectedSelectsAloneOnRelease", "ss.s.", 1, "", "ss.s.", ".s..."},
        ClickCase{"CtrlClickOnUnselectedSelectsAtOnce", "s....", 2, "c", "s.s..", "s.s.."},
        ClickCase{"CtrlClickOnSelectedDeselectsOnRelease", "s.s..", 2, "c", "s.s..", "s...."},
        ClickCase{"HiddenSignalsAreSkipped", "shs..", 2, "c", "shss.", "shss."}),
    [](const auto& info) { return info.param.name; });

// The first click sets the anchor at signal 1. Shift then selects from the anchor to the clicked
// signal in either direction: 1 to 4 without the hidden 2, then 0 to 1. With Ctrl as well, the
// range 1 to 4 is joined to what was selected, so signal 0 stays.
TEST_F(PaneTest, ShiftClickSelectsTheVisibleRangeFromTheAnchor) {
    SetSelection("..h..");
    Click(1);
    Click(3, "s");  // column 3 is signal 4
    EXPECT_EQ(Selection(), ".shss");
    // The anchor stays: a second range replaces the first.
    Click(0, "s");
    EXPECT_EQ(Selection(), "ssh..");
    EXPECT_EQ(document->GetAnchorIndex(), 1);
    // Ctrl and Shift add the range to the selection.
    Click(3, "cs");
    EXPECT_EQ(Selection(), "sshss");
}

// The same click is made twice at one point, first with Ctrl held and then without, so the
// modifier alone accounts for the different result.
TEST_F(PaneTest, AClickBesideTheCaptionsClearsTheSelectionUnlessAModifierIsHeld) {
    SetSelection("ss...");
    With("c", [&] {
        platform::SimulateMouseButton(platform::MouseButton::Left, true, Screen(0, 10, 80), clock += 1000);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, Screen(0, 10, 80), clock);
        Pump();
    });
    EXPECT_EQ(Selection(), "ss...");
    // The clock moves on before the second press, because two presses at one point in quick
    // succession can count as a double click on Windows.
    platform::SimulateMouseButton(platform::MouseButton::Left, true, Screen(0, 10, 80), clock += 1000);
    platform::SimulateMouseButton(platform::MouseButton::Left, false, Screen(0, 10, 80), clock);
    Pump();
    EXPECT_EQ(Selection(), ".....");
}

TEST_F(PaneTest, AClickTellsTheOtherViewsAndTheMeasureBox) {
    TestView other;
    // The document is given the address of a local, so the view is removed again right after the
    // click. Doing it before the checks matters: a failing ASSERT leaves the test at once and
    // would skip a later removal.
    document->AddView(&other);
    Click(2);
    document->RemoveView(&other);
    // The pane's own view is the sender and hears nothing.
    EXPECT_TRUE(view.hints.empty());
    ASSERT_FALSE(other.hints.empty());
    EXPECT_EQ(other.hints.back(), kHintCurrentSignal);
    EXPECT_EQ(hub.notifications.back(), (test::RecordingToolBoxHub::Notification{kMeasureToolBox, &view, false}));
    EXPECT_EQ(pane->refreshes.back(), std::make_pair(true, true));
}

// --- Drag and drop

struct DropCase {
    std::string name;
    // Written as in ClickCase, one character per signal.
    std::string selection;
    // A 'b' joins a signal to the one after it, and the first '.' that follows ends the stack:
    // ".b..." stacks signals 1 and 2, ".bb.." stacks 1, 2 and 3.
    std::string background;  // before
    int from;                // the column pressed
    // Border n is the left edge of column n, so 0 is the front and 2 lies between columns 1 and 2.
    int to;                  // the caption border dropped on
    // Each entry is a signal's position before the drop, listed in the new order: {0, 1, 4, 2, 3}
    // means signal 4 now stands third. The background after the drop is read in this new order
    // too.
    std::vector<int> order;  // after
    std::string backgroundAfter;
};

class PaneDrops : public PaneTest, public ::testing::WithParamInterface<DropCase> {};

// Runs one drag in its stages: press, a move too small to count, a move to the border, release. No
// case hides a signal, so the pressed column is also the signal's index.
TEST_P(PaneDrops, MoveTheSelectedSignals) {
    const DropCase& c = GetParam();
    SetSelection(c.selection);
    SetBackground(c.background);
    // The order has to be noted before the drag, as the later checks compare against it.
    RememberOrder();
    Press(c.from);
    // Below the threshold nothing is dragged yet.
    platform::SimulateMouseMove(Screen(c.from, kCaptionWidth / 2 + 5, kCaptionHeight / 2 + 4), clock);
    Pump();
    EXPECT_FALSE(pane->IsDragging());
    // The drop point is worked out in the pane's client coordinates, half way down the caption
    // row, and then converted, because the simulated mouse takes screen positions.
    POINT drop{c.to * kCaptionWidth, kCaptionHeight / 2};
    ::ClientToScreen(pane->m_hWnd, &drop);
    platform::SimulateMouseMove(drop, clock);
    Pump();
    EXPECT_TRUE(pane->IsDragging());
    // Hints sent by the press or the moves are dropped here, so the check below sees just what the
    // drop itself sends: a single kHintAll, even when two signals move.
    view.hints.clear();
    platform::SimulateMouseButton(platform::MouseButton::Left, false, drop, clock);
    Pump();
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Background(), c.backgroundAfter);
    EXPECT_FALSE(pane->IsDragging());
    EXPECT_EQ(view.hints, (std::vector<LPARAM>{kHintAll}));
    // The signal pressed stays current.
    EXPECT_EQ(document->GetSignals()[static_cast<std::size_t>(document->GetCurrentIndex())], original[c.from]);
}

// In the first case border 2 lies inside the stack of signals 1 and 2. Signal 4 lands there and
// takes a 'b' of its own, so positions 1 to 3 now hold the stack 1, 4, 2. In the last case signals
// 1 and 3 move together and keep their order, although only 3 was pressed.
INSTANTIATE_TEST_SUITE_P(
    Captions, PaneDrops,
    ::testing::Values(
        // Signals 1 and 2 stack; dropping 4 after 1 makes it a member.
        DropCase{"IntoAStack", "....s", ".b...", 4, 2, {0, 1, 4, 2, 3}, ".bb.."},
        // Dropped after 2, the end of the stack, it stays alone.
        DropCase{"BetweenRows", "....s", ".b...", 4, 3, {0, 1, 2, 4, 3}, ".b..."},
        DropCase{"TwoToTheFront", ".s.s.", ".....", 3, 0, {1, 3, 0, 2, 4}, "....."}),
    [](const auto& info) { return info.param.name; });

// A slight move between press and release on the same caption starts no drag. The release then
// acts as a plain click on a selected caption: the pair "s.s.." shrinks to signal 2 and the order
// stays.
TEST_F(PaneTest, ARightPressEndsNoDragAndReleasingWithoutMovingIsAClick) {
    SetSelection("s.s..");
    RememberOrder();
    Press(2);
    platform::SimulateMouseMove(Screen(2, kCaptionWidth / 2 + 3), clock);
    Release(2);
    EXPECT_EQ(Selection(), "..s..");
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// --- Keys

struct KeyCase {
    std::string name;
    std::string before;
    // A signal index, hidden ones counted; -1 means there is no current signal. The anchor uses
    // the same numbering.
    int current;
    int anchor;
    int key;
    std::string mods;
    std::string after;
    int currentAfter;
    int anchorAfter;
};

class PaneKeys : public PaneTest, public ::testing::WithParamInterface<KeyCase> {};

// Selection, current signal and anchor are set separately, so a case can begin with a current
// signal that is not selected or with an anchor elsewhere.
TEST_P(PaneKeys, MoveAndSelect) {
    const KeyCase& c = GetParam();
    SetSelection(c.before);
    document->SetCurrentIndex(c.current);
    document->SetAnchorIndex(c.anchor);
    Key(c.key, c.mods);
    EXPECT_EQ(Selection(), c.after);
    EXPECT_EQ(document->GetCurrentIndex(), c.currentAfter);
    EXPECT_EQ(document->GetAnchorIndex(), c.anchorAfter);
}

// Plain Down and Space bring the anchor along to the current signal, while the Shift keys and
// Ctrl+Down leave it. For ShiftUpAcrossTheAnchor the current signal goes from 3 to 2, which is the
// anchor, so the range 2 to 2 leaves signal 2 alone. ShiftSpaceSelectsAnchorToCurrent replaces the
// old selection: signals 0 and 4 drop out and 1 to 3 come in.
INSTANTIATE_TEST_SUITE_P(
    Captions, PaneKeys,
    ::testing::Values(KeyCase{"DownWithoutCurrentTakesTheFirstVisible", "h....", -1, -1, VK_DOWN, "", "hs...", 1, 1},
                      KeyCase{"DownSkipsHidden", ".sh..", 1, 1, VK_DOWN, "", "..hs.", 3, 3},
                      KeyCase{"UpAtTheTopDoesNothing", "s....", 0, 0, VK_UP, "", "s....", 0, 0},
                      KeyCase{"ShiftDownExtendsFromTheAnchor", ".s...", 1, 1, VK_DOWN, "s", ".ss..", 2, 1},
                      KeyCase{"ShiftUpAcrossTheAnchor", "..ss.", 3, 2, VK_UP, "s", "..s..", 2, 2},
                      KeyCase{"CtrlDownMovesOnlyTheCurrent", ".s...", 1, 1, VK_DOWN, "c", ".s...", 2, 1},
                      KeyCase{"SpaceSelectsTheCurrent", ".....", 2, 0, VK_SPACE, "", "..s..", 2, 2},
                      KeyCase{"CtrlSpaceToggles", "..s..", 2, 2, VK_SPACE, "c", ".....", 2, 2},
                      KeyCase{"ShiftSpaceSelectsAnchorToCurrent", "s...s", 3, 1, VK_SPACE, "s", ".sss.", 3, 1},
                      KeyCase{"ShiftSpaceSkipsHidden", "..h..", 4, 1, VK_SPACE, "s", ".shss", 4, 1}),
    [](const auto& info) { return info.param.name; });

// Select All leaves the hidden signal hidden. With one signal selected, the search by type finds
// no other match and the selection stays as it was.
TEST_F(PaneTest, CtrlARunsSelectAllAndCtrlShiftASelectsTheSameDataType) {
    SetSelection("h....");
    Key('A', "c");
    EXPECT_EQ(Selection(), "hssss");
    // The generated signals each have a numeric type of their own.
    SetSelection(".s...");
    Key('A', "cs");
    EXPECT_EQ(Selection(), ".s...");
    // Without a common type the command does nothing.
    SetSelection("ss...");
    Key('A', "cs");
    EXPECT_EQ(Selection(), "ss...");
}

// --- Signal commands

class UpdateProbe : public CCmdUI {
public:
    // Records the handler's answer here, because the probe stands for no menu item or button that
    // could be greyed.
    void Enable(BOOL on) override { enabled = on != FALSE; }
    // Starts as false, so a command whose update handler never calls Enable reads as disabled.
    bool enabled = false;
};

// Asks the pane for a command's state by the usual MFC update route. FALSE tells DoUpdate not to
// disable a command merely for lacking a handler, so the result comes from the handler's own call.
bool Enabled(CWnd& pane, UINT id) {
    UpdateProbe probe;
    probe.m_nID = id;
    probe.DoUpdate(&pane, FALSE);
    return probe.enabled;
}

TEST_F(PaneTest, SelectionCommandsAreEnabledByTheSelection) {
    using P = COrvalenVisWnd;
    struct Rule {
        const char* selection;
        UINT id;
        bool enabled;
    };
    // Signals alternate between the two sources: 0, 2, 4 on the first.
    const Rule rules[] = {
        {".....", P::kCmdSelectAll, true},           {".....", P::kCmdInvertSelection, true},
        {".....", P::kCmdSelectSameType, false},     {".....", P::kCmdHideSignals, false},
        {"ss...", P::kCmdSelectSameType, false},     {".s...", P::kCmdSelectSameType, true},
        {"ss...", P::kCmdSelectSameOffset, true},    {"s....", P::kCmdHideSignals, true},
        {"s....", P::kCmdResetTimeOffset, false},    {".....", P::kCmdFormatAutomatically, false},
        {"s....", P::kCmdShiftRToB, false},  // no cursors
        {"s....", P::kCmdResetTimeOffset, false},  // the generated sources' offsets are read-only
    };
    // Each row sets its own selection, so rows don't depend on one another. The streamed selection
    // and id tell which row failed.
    for (const Rule& rule : rules) {
        SetSelection(rule.selection);
        EXPECT_EQ(Enabled(*pane, rule.id), rule.enabled) << rule.selection << " " << rule.id;
    }
    // Source attributes: one source's pair is enabled, a mixed pair not.
    const std::string same = SameSource(0);
    // The first '.' marks a signal from the other source. With the sources alternating this is
    // signal 1, and the mixed pair becomes "ss...".
    const auto other = same.find('.');
    // Without a second source the position would be npos, and the write into mixed below would be
    // out of range.
    ASSERT_NE(other, std::string::npos);
    std::string mixed = ".....";
    mixed[0] = mixed[other] = 's';
    SetSelection(mixed);
    EXPECT_FALSE(Enabled(*pane, P::kCmdSelectSameSource));
    SetSelection("s....");
    EXPECT_TRUE(Enabled(*pane, P::kCmdSelectSameSource));
}

TEST_F(PaneTest, SelectAllIsDisabledWithoutSignals) {
    // Removing index 0 moves the rest down, so the loop empties the list from the front.
    while (!document->GetSignals().empty())
        document->RemoveSignal(0);
    EXPECT_FALSE(Enabled(*pane, COrvalenVisWnd::kCmdSelectAll));
}

// With alternating sources the expected selection is "s.s.s", and inverting it gives ".s.s.". The
// hints are checked between the two commands, so they belong to the first alone.
TEST_F(PaneTest, SelectSameSourceSelectsTheSignalsOfThatSource) {
    const std::string expected = SameSource(0);
    SetSelection("s....");
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdSelectSameSource);
    EXPECT_EQ(Selection(), expected);
    EXPECT_EQ(view.hints, (std::vector<LPARAM>{kHintCurrentSignal}));
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdInvertSelection);
    std::string inverted = expected;
    for (char& c : inverted)
        c = c == 's' ? '.' : 's';
    EXPECT_EQ(Selection(), inverted);
}

// The cursors are the flags captioned R and B. With R alone the command is off for want of B; with
// both set, the read-only offsets still keep the shifts off in both directions.
TEST_F(PaneTest, CursorShiftsNeedBothCursorsAndMovableOffsets) {
    AddFlag(L"R", 10'000'000, 0x0000FF);
    SetSelection(".s...");
    EXPECT_FALSE(Enabled(*pane, COrvalenVisWnd::kCmdShiftRToB));
    AddFlag(L"B", 30'000'000, 0xFF0000);
    // The generated sources' offsets are read-only.
    EXPECT_FALSE(Enabled(*pane, COrvalenVisWnd::kCmdShiftRToB));
    EXPECT_FALSE(Enabled(*pane, COrvalenVisWnd::kCmdShiftBToR));
}

// Signals 1 and 2 form the stack. Once 2 is hidden, signal 1 has no partner left, so its 'b' must
// be cleared as well.
TEST_F(PaneTest, HidingTheEndOfAStackOfTwoLeavesAPlainRow) {
    SetBackground(".b...");
    SetSelection("..s..");
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdHideSignals);
    EXPECT_EQ(Selection(), "..h..");
    EXPECT_EQ(Background(), ".....");
    EXPECT_EQ(view.hints, (std::vector<LPARAM>{kHintVisibility}));
    EXPECT_EQ(hub.Kinds(), (std::vector<int>{kSignalsToolBox, kMeasureToolBox, kVideoToolBox}));
}

// Signals 1, 2 and 3 form the stack. Hiding 1 leaves 2 and 3 stacked, and the hidden signal keeps
// its own 'b'.
TEST_F(PaneTest, HidingTheFrontOfAStackKeepsTheRestStacked) {
    SetBackground(".bb..");
    SetSelection(".s...");
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdHideSignals);
    EXPECT_EQ(Background(), ".bb..");
}

// The pane counts the two jumps, so each command must arrive exactly once. Properties goes through
// the hub, which records the box it was asked to show.
TEST_F(PaneTest, GoToCommandsReachThePane) {
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdGoToBegin);
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdGoToEnd);
    EXPECT_EQ(pane->wentToBegin, 1);
    EXPECT_EQ(pane->wentToEnd, 1);
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdProperties);
    EXPECT_EQ(hub.shown, (std::vector<int>{kPropertiesToolBox}));
}

// --- Flag commands

TEST_F(PaneTest, DeletingAPlainFlagUpdatesFlagsAndTheEndOfAChainEverything) {
    doc::FlagList& flags = document->GetFlagList();
    doc::Flag* plain = AddFlag(L"plain");
    // Flag commands act on the pane's context flag, so the test sets it directly before each
    // command.
    pane->SetContextFlag(plain);
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagDelete);
    EXPECT_EQ(view.hints, (std::vector<LPARAM>{kHintFlags}));
    EXPECT_EQ(hub.Kinds(), (std::vector<int>{kFlagsToolBox}));
    EXPECT_EQ(pane->GetContextFlag(), nullptr);
    EXPECT_TRUE(flags.empty());

    // A chain of two dimensions: the first deletion keeps the chain.
    for (std::int64_t t : {1, 2})
        AddFlag(L"m", t * 1'000'000)->SetSelected(true);
    // The chain is built from the selected flags, which is why both were selected when added.
    doc::FlagGroup* chain = flags.CreateChainDimensioning();
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(flags.GetChainCount(), 1);
    // A copy of the member list is needed, because each deletion in the loop below changes the
    // chain and the last one removes it.
    std::vector<doc::Flag*> members(chain->GetMembers().begin(), chain->GetMembers().end());
    ASSERT_GE(members.size(), 2u);
    view.hints.clear();
    for (std::size_t i = 0; i < members.size(); ++i) {
        pane->SetContextFlag(members[i]);
        pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagDelete);
    }
    // All deletions but the last send kHintFlags; the last one ends the chain and sends kHintAll.
    // Three members would give two of the first and one of the second.
    std::vector<LPARAM> expected(members.size() - 1, kHintFlags);
    expected.push_back(kHintAll);
    EXPECT_EQ(view.hints, expected);
    EXPECT_EQ(flags.GetChainCount(), 0);
}

TEST_F(PaneTest, AFlagDeletedElsewhereIsForgottenAndItsCommandsDoNothing) {
    doc::FlagList& flags = document->GetFlagList();
    doc::Flag* flag = AddFlag(L"gone");
    pane->SetContextFlag(flag);
    // The Flags box deletes it; a second flag may take its address.
    flags.DeleteFlag(flag);
    doc::Flag* other = AddFlag(L"other");
    if (other == flag)  // same address: the pane cannot tell; keep the test about a stale pointer
        GTEST_SKIP() << "the allocator reused the address";
    // The pane still holds the old pointer here, so each command has to check it against the list
    // before using it. No hint, notification or box may result, and the other flag must stay
    // untouched.
    for (UINT id : {COrvalenVisWnd::kCmdFlagDelete, COrvalenVisWnd::kCmdFlagHide, COrvalenVisWnd::kCmdFlagColor,
                    COrvalenVisWnd::kCmdFlagShowInList, COrvalenVisWnd::kCmdFlagMeasure,
                    COrvalenVisWnd::kCmdFlagDescription})
        pane->SendMessage(WM_COMMAND, id);
    EXPECT_TRUE(view.hints.empty());
    EXPECT_TRUE(hub.notifications.empty());
    EXPECT_TRUE(hub.shown.empty());
    EXPECT_EQ(flags.size(), 1u);
    EXPECT_TRUE(other->GetVisibility() == doc::FlagListEntry::kVisible);
    EXPECT_EQ(pane->GetContextFlag(), nullptr);
}

TEST_F(PaneTest, AnUpdateForgetsAFlagThatLeftTheList) {
    doc::FlagList& flags = document->GetFlagList();
    doc::Flag* flag = AddFlag(L"f");
    pane->SetContextFlag(flag);
    pane->OnDocUpdate(nullptr, kHintFlags, nullptr);
    EXPECT_EQ(pane->GetContextFlag(), flag);
    // Remove takes the flag out of the list without deleting it, so the same object can be added
    // again below.
    ASSERT_EQ(flags.Remove(flag), flag);
    pane->OnDocUpdate(nullptr, kHintFlags, nullptr);
    flags.Add(flag);  // back in the list, but no longer the pane's
    EXPECT_EQ(pane->GetContextFlag(), nullptr);
}

TEST_F(PaneTest, ChangeColourTakesTheDialogsColourOrKeepsItsOwn) {
    doc::Flag* flag = AddFlag(L"f");
    pane->SetContextFlag(flag);
    COLORREF offered = 0;
    bool answer = true;
    // The answerer captures locals by reference. That lets the test change the answer later, and
    // it is also why the answerer must be taken out again before the test ends.
    platform::SetColorDialogAnswerer([&](platform::ColorDialogRequest& request) {
        offered = request.color;
        request.color = 0x123456;
        return answer;
    });
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagColor);
    COLORREF colour = 0;
    EXPECT_EQ(offered, 0x00FF00u);
    EXPECT_EQ(flag->GetColor(colour), 0x123456u);
    // From here the dialog reports that it was cancelled.
    answer = false;
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagColor);
    platform::SetColorDialogAnswerer(nullptr);
    EXPECT_EQ(flag->GetColor(colour), 0x123456u);
    // Both runs send the hint and notify the Flags box, the cancelled one included.
    EXPECT_EQ(view.hints, (std::vector<LPARAM>{kHintAll, kHintAll}));
    EXPECT_EQ(hub.Kinds(), (std::vector<int>{kFlagsToolBox, kFlagsToolBox}));
}

// Of the four commands, only hiding changes the flag and sends a hint to the view. Showing it in
// the list hands the flag itself to the hub.
TEST_F(PaneTest, FlagCommandsShowAndHideTheContextFlag) {
    doc::Flag* flag = AddFlag(L"f");
    pane->SetContextFlag(flag);
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagShowInList);
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagMeasure);
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagDescription);
    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagHide);
    EXPECT_EQ(hub.flagsShown, (std::vector<doc::FlagListEntry*>{flag}));
    // Without Measure and Flag Description boxes there is nothing to show.
    EXPECT_TRUE(hub.shown.empty());
    EXPECT_EQ(flag->GetVisibility(), doc::FlagListEntry::kHidden);
    EXPECT_EQ(view.hints, (std::vector<LPARAM>{kHintAll}));
}

// --- The caption's pop-up

TEST_F(PaneTest, ARightClickSelectsAndOpensTheSignalMenuWithTheCopyPopup) {
    CWinApp application(L"Pane Test");
    CFrameWnd* frameWindow = MakeSignalMenuFrame({{COrvalenVisWnd::kCmdSelectAll, L"Select &All\tCtrl+A"},
                                                  {0, nullptr},
                                                  {COrvalenVisWnd::kCmdShowSignals, L"Sho&w"},
                                                  {COrvalenVisWnd::kCmdHideSignals, L"&Hide"},
                                                  {0, nullptr},
                                                  {COrvalenVisWnd::kCmdStackFirst, L"Stack"},
                                                  {COrvalenVisWnd::kCmdStackSecond, L"Unstack"},
                                                  {COrvalenVisWnd::kCmdStackThird, L"Stack all"}});
    ASSERT_NE(frameWindow, nullptr);
    CFrameWnd& frame = *frameWindow;
    // The pop-up's owner is expected to be the application's main window, so the frame is
    // installed as such before the click.
    application.m_pMainWnd = &frame;

    std::vector<std::wstring> items;
    std::vector<std::wstring> copyItems;
    HWND owner = nullptr;
    // Stands in for the user at the pop-up: it copies the texts while the menu exists, since the
    // menu may be gone once the click has been handled.
    auto previous = platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) -> UINT {
        owner = request.owner;
        const int count = GetMenuItemCount(request.menu);
        for (int i = 0; i < count; ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(request.menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            // A separator has no text, so the buffer stays empty and "-" is noted in its place.
            items.push_back(text[0] ? text : L"-");
            if (HMENU sub = GetSubMenu(request.menu, i))
                for (int j = 0; j < GetMenuItemCount(sub); ++j) {
                    wchar_t subText[64] = {};
                    GetMenuStringW(sub, static_cast<UINT>(j), subText, 64, MF_BYPOSITION);
                    copyItems.push_back(subText[0] ? subText : L"-");
                }
        }
        // Zero means that no item was chosen, so no command follows and the selection checked
        // below comes from the click alone.
        return 0;
    });
    SetSelection("s....");
    const POINT at = Screen(2);
    platform::SimulateMouseMove(at, clock += 1000);
    platform::SimulateMouseButton(platform::MouseButton::Right, true, at, clock);
    platform::SimulateMouseButton(platform::MouseButton::Right, false, at, clock);
    Pump();
    // Put back only after Pump, when the click has been handled, and before the captured locals go
    // out of scope.
    platform::SetPopupMenuAnswerer(previous);
    EXPECT_EQ(Selection(), "..s..");
    EXPECT_EQ(owner, frame.m_hWnd);
    // Copy is not in the frame's menu and comes in with its own submenu. With no signal hidden and
    // just one selected, Show and the three stack items are left out, and no separator remains at
    // the end.
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Select &All\tCtrl+A", L"-", L"&Copy", L"-", L"&Hide"}));
    EXPECT_EQ(copyItems, (std::vector<std::wstring>{L"Selected Colu&mns", L"&Cursor Range", L"-",
                                                    L"With Table &Header", L"With &Time Column"}));
    // Cleared first, so the application does not keep a pointer to a destroyed window or take its
    // end for the end of the program.
    application.m_pMainWnd = nullptr;
    // There is no delete, because a CFrameWnd by default frees itself when its window is
    // destroyed.
    frame.DestroyWindow();
}

}  // namespace
}  // namespace pane_test
