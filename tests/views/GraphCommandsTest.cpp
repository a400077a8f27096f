// The graph window's commands on a generated document: zooms, stacks, value
// ranges and row heights as the menus send them, the update rules as the
// menus ask them, and the keys, which run a command only when it is enabled.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "services/app/ViewValues.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "tests/views/GraphCommandSupport.h"
#include "views/graph/SignalRows.h"

namespace graph_command_test {
namespace {

using vis::graph::GraphContext;
using vis::graph::HorzScrollBarPanel;

// Runs each row as reset, prepare, clear the hub, send the command, check. A row's expectations
// therefore cover the effect of its one command on a document that only its own prepare has
// changed, and rows can be added or reordered freely.
TEST_F(GraphCommandTest, CommandsDoWhatTheirCasesSay) {
    test::RecordingToolBoxHub hub;
    // The Signals box lists the signals in the document's order: a command that changes it tells the box.
    const auto signalsBoxTold = [&] {
        // Held in a local so that begin and end belong to the same vector even if Kinds returns a
        // new one on each call.
        const std::vector<int> kinds = hub.Kinds();
        return std::find(kinds.begin(), kinds.end(), kSignalsToolBox) != kinds.end();
    };
    // The steps are std::function because each lambda has a type of its own. They capture the
    // test's locals by reference, so a table must not outlive the test body.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        UINT id;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the cursor zoom of 40 s and 100 s shows 38 s to 102 s",
         [&] {
             // The later cursor is R and is added first, so the zoom has to order the two times
             // itself. They lie 60 s apart and the expected view adds 2 s on either side: 40 - 2 =
             // 38 and 100 + 2 = 102.
             AddCursor(L"R", start + 100 * kSecond);
             AddCursor(L"B", start + 40 * kSecond);
         },
         ID_ZOOM_CURSORS,
         [&] {
             // The left edge must match exactly. The right edge is worked out from the panel's
             // width and the scale, so it may be off by one pixel, which is 1 / Scale() in time.
             EXPECT_EQ(Left(), start + 38 * kSecond);
             const double right = static_cast<double>(Left()) + Curves().Width() / Scale();
             EXPECT_NEAR(right, static_cast<double>(start + 102 * kSecond), 1.0 / Scale());
         }},
        {"Zoom In at the largest scale changes nothing", [&] { TimeBar().SetScale(1e300); }, ID_ZOOM_IN,
         [&] { EXPECT_EQ(Scale(), HorzScrollBarPanel::GetLargestScale()); }},
        {"Zoom Out at the smallest scale changes nothing", [&] { TimeBar().SetScale(0); }, ID_ZOOM_OUT,
         [&] { EXPECT_EQ(Scale(), HorzScrollBarPanel::kSmallestScale); }},
        {"stacking positions 2 and 4 of six moves 3 up", [&] { Select({1, 3}); }, ID_ARRANGE_IN_STACK,
         [&] {
             // Select counts from 0, so {1, 3} are the second and fourth signals. Signal 2 stood
             // between them and moves above signal 1, which leaves 1 and 3 adjacent.
             EXPECT_EQ(Order(), (std::vector<int>{0, 2, 1, 3, 4, 5}));
             // The flags follow the document's new order: index 2 is now signal 1. A stack marks
             // its members as background except the last, so signal 3 stays false.
             EXPECT_EQ(Backgrounds(), (std::vector<bool>{false, false, true, false, false, false}));
             EXPECT_TRUE(signalsBoxTold());
         }},
        {"the middle of three leaves its stack right below the last member",
         [&] {
             // The stack has to be built by the command itself before one member can be taken out.
             // The second Select then narrows the selection to the signal that is to leave.
             Select({0, 1, 2});
             Run(ID_ARRANGE_IN_STACK);
             Select({1});
         },
         ID_REMOVE_FROM_STACK,
         [&] {
             // Signal 1 lands after signal 2, the stack's last member, and not between the two
             // that remain.
             EXPECT_EQ(Order(), (std::vector<int>{0, 2, 1, 3, 4, 5}));
             // Signals 0 and 2 are still a stack, so 0 stays background. Signal 2 is its last
             // member and signal 1 stands alone, so both are false.
             EXPECT_EQ(Backgrounds(), (std::vector<bool>{true, false, false, false, false, false}));
             // The pointer still names the same signal after the reordering, although it now
             // stands at index 2. A stack index of -1 means that it belongs to no stack.
             EXPECT_EQ(original[1]->GetStackIndex(), -1);
             EXPECT_TRUE(signalsBoxTold());
         }},
        {"aligned stacking gives [-10, -5] and [-8, -2] both [-10, -2]",
         [&] {
             // The common range runs from the smaller minimum, min(-10, -8) = -10, to the larger
             // maximum, max(-5, -2) = -2. With both ranges below zero, a maximum that started at 0
             // would show up as [-10, 0].
             SetRange(original[0], -10, -5);
             SetRange(original[1], -8, -2);
             // Switched on beforehand so that the check can tell that the command switches it off.
             original[0]->GetGuiSignal()->GetAutoScaleProperty()->SetValue(true);
             Select({0, 1});
         },
         ID_ARRANGE_IN_STACK_ALIGNED,
         [&] {
             EXPECT_EQ(Range(original[0]), (std::vector<double>{-10, -2}));
             EXPECT_EQ(Range(original[1]), (std::vector<double>{-10, -2}));
             EXPECT_FALSE(original[0]->GetGuiSignal()->GetAutoScaleProperty()->GetValue());
             EXPECT_EQ(Backgrounds(), (std::vector<bool>{true, false, false, false, false, false}));
         }},
        {"optimised heights fill the curve area", [] {}, ID_OPTIMIZE_SIGNAL_HEIGHTS,
         [&] {
             // One margin lies above the first row and one below each row, so six rows take seven
             // margins. The comparison is exact: pixels left over from dividing the height must
             // also be given to some row.
             const int margin = Context().metrics.rowMargin;
             int used = margin;
             for (doc::Signal* signal : document->GetSignals())
                 used += signal->GetHeight() + margin;
             EXPECT_EQ(used, Curves().Height());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.prepare();
        // Cleared after prepare, because a prepare that stacks signals may itself tell the Signals
        // box, and signalsBoxTold would then be true without the command under test.
        hub.Clear();
        Run(c.id);
        c.check();
    }
}

// Asks for the state of one menu entry per row without running the entry's command, except where
// prepare runs it to reach a state. The enabled state and the check mark are compared separately.
TEST_F(GraphCommandTest, UpdateRulesEnableAndCheckTheMenuEntries) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        UINT id;
        // MFC updates an entry that opens a pop-up with the ID of the pop-up's first item. The
        // answer must differ: at the largest scale ID_ZOOM_IN is disabled as a command, but the
        // entry that opens the pop-up stays enabled and takes no check mark.
        bool forPopup;
        bool enabled;
        int checked;  // -1: no check mark set
    };
    // The switches are shared by the whole process, so they are copied here and put back after the
    // loop. Rows whose check mark depends on a switch set that switch first and do not rely on
    // what an earlier row left.
    ViewValues& switches = ViewValues::Instance();
    const ViewValues saved = switches;
    // An end equal to the start leaves a time range of length zero.
    const auto emptyRange = [&] { document->SetEndTime(start); };
    // Returns a prepare step. The times are captured by value because r and b are gone by the time
    // the step runs; a reference to them would dangle.
    const auto cursors = [&](std::int64_t r, std::int64_t b) {
        return [=, this] {
            AddCursor(L"R", start + r);
            AddCursor(L"B", start + b);
        };
    };
    const Case cases[] = {
        {"all signal data without a time range", emptyRange, ID_ZOOM_ALL_SIGNAL_DATA, false, false, -1},
        {"all signal data without a visible signal",
         [&] {
             // The signals stay in the document and are only hidden, so the rule has to look at
             // visibility and not at the number of signals.
             for (doc::Signal* s : original)
                 s->SetVisible(false);
         },
         ID_ZOOM_ALL_SIGNAL_DATA, false, false, -1},
        {"all signal data", [] {}, ID_ZOOM_ALL_SIGNAL_DATA, false, true, -1},
        {"set flags without a time range", emptyRange, ID_SET_FLAGS, false, false, 0},
        {"binary measuring without a time range", emptyRange, ID_MEASURE_BINARY_SIGNALS, false, false, 0},
        {"time spans without a time range", emptyRange, ID_MEASURE_TIME_SPANS, false, false, 0},
        {"set flags on", [&] { Run(ID_SET_FLAGS); }, ID_SET_FLAGS, false, true, 1},
        {"binary measuring on", [&] { Run(ID_MEASURE_BINARY_SIGNALS); }, ID_MEASURE_BINARY_SIGNALS, false, true, 1},
        {"time spans on", [&] { Run(ID_MEASURE_TIME_SPANS); }, ID_MEASURE_TIME_SPANS, false, true, 1},
        {"cursor zoom without cursors", [] {}, ID_ZOOM_CURSORS, false, false, -1},
        {"cursor zoom with the cursors at one time", cursors(5 * kSecond, 5 * kSecond), ID_ZOOM_CURSORS, false,
         false, -1},
        {"cursor zoom", cursors(5 * kSecond, 9 * kSecond), ID_ZOOM_CURSORS, false, true, -1},
        {"zoom in at the largest scale", [&] { TimeBar().SetScale(1e300); }, ID_ZOOM_IN, false, false, -1},
        {"the \"&Zoom\" pop-up's entry at the largest scale", [&] { TimeBar().SetScale(1e300); }, ID_ZOOM_IN, true,
         true, -1},
        {"zoom in", [] {}, ID_ZOOM_IN, false, true, -1},
        {"zoom out at the smallest scale", [&] { TimeBar().SetScale(0); }, ID_ZOOM_OUT, false, false, -1},
        {"mouse zoom off", [] {}, ID_MOUSE_ZOOM, false, true, 0},
        {"mouse zoom on", [&] { Run(ID_MOUSE_ZOOM); }, ID_MOUSE_ZOOM, false, true, 1},
        {"sample bar shown", [&] { switches.valueColumn = true; }, ID_VIEW_SAMPLE_BAR, false, true, 1},
        {"sample bar hidden by its command", [&] {
             // Starts from shown, so that one run of the toggle must end at hidden, whatever the
             // switch held before.
             switches.valueColumn = true;
             Run(ID_VIEW_SAMPLE_BAR);
         },
         ID_VIEW_SAMPLE_BAR, false, true, 0},
        {"align at flags toggled off", [&] {
             switches.alignAtFlags = true;
             Run(ID_ALIGN_FLAGS);
         },
         ID_ALIGN_FLAGS, false, true, 0},
        {"the \"Align at\" pop-up's entry", [] {}, ID_ALIGN_FLAGS, true, true, -1},
        {"align at features toggled on", [&] {
             switches.alignAtFeatures = false;
             Run(ID_ALIGN_FEATURES);
         },
         ID_ALIGN_FEATURES, false, true, 1},
        {"align at samples off", [&] { switches.alignAtSamples = false; }, ID_ALIGN_SAMPLES, false, true, 0},
        {"stacking one signal", [&] { Select({2}); }, ID_ARRANGE_IN_STACK, false, false, -1},
        {"stacking two", [&] { Select({2, 4}); }, ID_ARRANGE_IN_STACK, false, true, -1},
        {"stacking two that are a stack already",
         [&] {
             // Once 2 and 4 form a stack, stacking them again would change nothing, so the command
             // is disabled although two signals are selected.
             Select({2, 4});
             Run(ID_ARRANGE_IN_STACK);
         },
         ID_ARRANGE_IN_STACK, false, false, -1},
        {"aligning two that are a stack already, with value ranges",
         [&] {
             // The same state as in the row before, but aligning can still change the value ranges
             // of the stack, so this command stays enabled.
             Select({2, 4});
             Run(ID_ARRANGE_IN_STACK);
         },
         ID_ARRANGE_IN_STACK_ALIGNED, false, true, -1},
        {"aligning one", [&] { Select({2}); }, ID_ARRANGE_IN_STACK_ALIGNED, false, false, -1},
        {"removing a signal not in a stack", [&] { Select({2}); }, ID_REMOVE_FROM_STACK, false, false, -1},
        {"removing a stacked signal",
         [&] {
             // After stacking, the selection shrinks to signal 4: one selected member is enough
             // for leaving a stack, whereas stacking needs two signals.
             Select({2, 4});
             Run(ID_ARRANGE_IN_STACK);
             Select({4});
         },
         ID_REMOVE_FROM_STACK, false, true, -1},
        {"optimising heights without a visible signal",
         [&] {
             for (doc::Signal* s : original)
                 s->SetVisible(false);
         },
         ID_OPTIMIZE_SIGNAL_HEIGHTS, false, false, -1},
        {"optimising heights", [] {}, ID_OPTIMIZE_SIGNAL_HEIGHTS, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.prepare();
        const EntryState ui = Update(c.id, c.forPopup);
        EXPECT_EQ(ui.enabled, c.enabled);
        EXPECT_EQ(ui.checked, c.checked);
    }
    // The checks are EXPECTs, which do not leave the function, so a failing row still gets here
    // and later tests find the switches as they were.
    switches = saved;
    Reset();
}

// The steps build on each other: each starts in the mode the previous one left, so their order
// matters. Mouse zoom and time-span measuring exclude each other in both directions.
TEST_F(GraphCommandTest, ModeCommandsEndTheOtherModes) {
    Run(ID_MOUSE_ZOOM);
    EXPECT_TRUE(MouseZoom().IsActive());
    Run(ID_MEASURE_TIME_SPANS);
    EXPECT_FALSE(MouseZoom().IsActive());
    EXPECT_TRUE(Context().flagPanel->IsTimeSpanMode());
    Run(ID_MOUSE_ZOOM);
    EXPECT_TRUE(MouseZoom().IsActive());
    EXPECT_FALSE(Context().flagPanel->IsTimeSpanMode());
    // Run while its own mode is active, the command acts as a toggle and ends the mode.
    Run(ID_MOUSE_ZOOM);
    EXPECT_FALSE(MouseZoom().IsActive());
}

// Runs each row twice, once with its command enabled and once disabled, and sends real key presses
// to the graph. The same effect must appear in the first run and stay away in the second.
TEST_F(GraphCommandTest, EveryKeyRunsItsCommandOnlyWhenEnabled) {
    struct Case {
        const char* what;
        int key;
        std::vector<int> mods;
        std::function<void(bool enabled)> prepare;  // enabled false: a state that disables the command
        // Judges by the effect and not by a recorded call, so it must be false before the key is
        // pressed. The plus rows show why two conditions are needed: the disabled run sits at the
        // largest scale, which also differs from 1e-9, so that limit is excluded as well.
        std::function<bool()> ran;
        // False for commands without a disabling state in this table; they get the enabled run
        // only.
        bool canDisable = true;
    };
    const auto selected = [&] {
        int n = 0;
        for (doc::Signal* s : original)
            n += s->IsSelected() ? 1 : 0;
        return n;
    };
    // Works only if Reset brings back the initial scale and the row's prepare leaves it alone.
    const auto scaleChanged = [&] { return Scale() != GraphContext::kInitialScale; };
    const auto rangeOrNot = [&](bool enabled) {
        if (!enabled)
            document->SetEndTime(start);
    };
    // Home first scrolls to 100 s, since a view already at the start would satisfy its check
    // without the key. End needs no such step, because its check asks for a view beyond the start.
    const Case cases[] = {
        {"Home", VK_HOME, {}, [&](bool) { TimeBar().SetPosition(start + 100 * kSecond); },
         [&] { return Left() == start; }, false},
        {"End", VK_END, {}, [](bool) {}, [&] { return Left() > start; }, false},
        {"B", 'B', {}, rangeOrNot, [&] { return Context().flagPanel->IsBinaryMode(); }},
        {"T", 'T', {}, rangeOrNot, [&] { return Context().flagPanel->IsTimeSpanMode(); }},
        {"Z", 'Z', {}, [](bool) {}, [&] { return MouseZoom().IsActive(); }, false},
        {"D", 'D', {},
         [&](bool enabled) {
             // Both runs build the stack, so signal 0 is background before the key. Enabled
             // selects its member 0, which then leaves; disabled selects 2, which is in no stack,
             // and signal 0 must stay background.
             Select({0, 1});
             Run(ID_ARRANGE_IN_STACK);
             Select({enabled ? 0 : 2});
         },
         [&] { return !original[0]->IsBackground(); }},
        {"S", 'S', {}, [&](bool enabled) { enabled ? Select({0, 1}) : Select({0}); },
         [&] { return original[0]->IsBackground(); }},
        {"Shift+S", 'S', {VK_SHIFT}, [&](bool enabled) { enabled ? Select({0, 1}) : Select({0}); },
         [&] { return original[0]->IsBackground(); }},
        {"A", 'A', {}, rangeOrNot, scaleChanged},
        {"Shift+A", 'A', {VK_SHIFT}, [](bool) {}, scaleChanged, false},
        {"C", 'C', {},
         [&](bool enabled) {
             // Enabled puts the cursors at 10 s and 20 s. Disabled puts both at 10 s, a span of
             // zero that cannot be zoomed to, so the scale must stay as it was.
             AddCursor(L"R", start + 10 * kSecond);
             AddCursor(L"B", start + (enabled ? 20 : 10) * kSecond);
         },
         scaleChanged},
        {"plus", VK_OEM_PLUS, {}, [&](bool enabled) { TimeBar().SetScale(enabled ? 1e-9 : 1e300); },
         [&] { return Scale() != 1e-9 && Scale() != HorzScrollBarPanel::GetLargestScale(); }},
        {"plus on the pad", VK_ADD, {}, [&](bool enabled) { TimeBar().SetScale(enabled ? 1e-9 : 1e300); },
         [&] { return Scale() != 1e-9 && Scale() != HorzScrollBarPanel::GetLargestScale(); }},
        {"minus", VK_OEM_MINUS, {}, [&](bool enabled) { TimeBar().SetScale(enabled ? 1e-9 : 0); },
         [&] { return Scale() != 1e-9 && Scale() != HorzScrollBarPanel::kSmallestScale; }},
        {"minus on the pad", VK_SUBTRACT, {}, [&](bool enabled) { TimeBar().SetScale(enabled ? 1e-9 : 0); },
         [&] { return Scale() != 1e-9 && Scale() != HorzScrollBarPanel::kSmallestScale; }},
        {"Ctrl+A", 'A', {VK_CONTROL}, [](bool) {}, [&] { return selected() == kSignals; }, false},
        {"Ctrl+Shift+A", 'A', {VK_CONTROL, VK_SHIFT},
         [&](bool enabled) {
             // The disabled run selects nothing and so relies on Reset leaving no signal selected.
             if (enabled)
                 Select({0});
         },
         // The selection is told to the views (the type is the selected one's own).
         [&] { return std::count(recorder.hints.begin(), recorder.hints.end(), kHintCurrentSignal) > 0; }},
    };
    for (const Case& c : cases) {
        for (const bool enabled : {true, false}) {
            if (!enabled && !c.canDisable)
                continue;
            SCOPED_TRACE(std::string(c.what) + (enabled ? " enabled" : " disabled"));
            Reset();
            c.prepare(enabled);
            // Simulated keys go to the window with the focus. Pumping afterwards handles the
            // messages still waiting from prepare and the focus change before the first key is
            // sent.
            graph->SetFocus();
            Pump();
            // Modifiers go down before the key and come up after it. One left down would turn the
            // next row's S into Shift+S.
            for (int mod : c.mods)
                platform::SimulateKey(mod, true);
            platform::SimulateKey(c.key, true);
            platform::SimulateKey(c.key, false);
            for (int mod : c.mods)
                platform::SimulateKey(mod, false);
            // Lets the queued messages be handled before ran reads the state; otherwise an enabled
            // command could look as if it had not run.
            Pump();
            EXPECT_EQ(c.ran(), enabled);
        }
    }
    Reset();
}

}  // namespace
}  // namespace graph_command_test
