// The graph window on an open document, driven by simulated mouse and keys:
// mouse messages reaching its panel tree, the panels' timers, cursors and
// capture, the key table with its command routing, view states, renaming a
// flag in place, new data, the minimum tracking size and the paint's kept
// off-screen bitmap. A recording probe
// panel takes the mouse by holding the window's capture, as a dragging panel
// does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/Flag.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/PumpMessages.h"
#include "tests/views/FakePanelOwner.h"
#include "views/IPaneView.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/RenderProgress.h"
#include "views/graph/VertScrollBarPanel.h"

namespace graph_test {
namespace {

using views_test::ProbePanel;

// The probe with its timers recorded too.
class TimerProbe : public ProbePanel {
public:
    using ProbePanel::ProbePanel;
    // Keeps the id and does nothing else, so a test can tell which panel a tick reached and under
    // which id.
    void OnTimer(unsigned id) override { timers.push_back(id); }
    std::vector<unsigned> timers;
};

// The graph's view: records the document's updates and the commands that
// reach it through the graph's keys; its update handler enables every
// command but those in disabled.
class CommandView : public doc_test::RecordingView, public IPaneView {
public:
    // Null until the fixture has created the graph and stored it in pane.
    COrvalenVisWnd* GetActivePane() override { return pane; }

    COrvalenVisWnd* pane = nullptr;
    std::vector<UINT> commands;
    std::vector<UINT> disabled;

protected:
    afx_msg void OnAnyCommand(UINT id) { commands.push_back(id); }
    // Decides per command id: an id in disabled is turned off, one that is not listed is turned
    // on.
    afx_msg void OnUpdateAnyCommand(CCmdUI* ui) {
        ui->Enable(std::find(disabled.begin(), disabled.end(), ui->m_nID) == disabled.end());
    }
    DECLARE_MESSAGE_MAP()
};

// One pair of handlers takes the whole id range. A command with an id outside it would not appear
// in commands, so a new key whose command lies elsewhere needs the range widened in both lines.
BEGIN_MESSAGE_MAP(CommandView, CView)
    ON_COMMAND_RANGE(32700, 32999, OnAnyCommand)
    ON_UPDATE_COMMAND_UI_RANGE(32700, 32999, OnUpdateAnyCommand)
END_MESSAGE_MAP()

// A graph that shows its editor.
class TestGraph : public CVisGraphNg {
public:
    using CVisGraphNg::CVisGraphNg;
    using CVisGraphNg::m_editor;
};

// The frame's place on the screen. It is a popup without a border, and the parent and the graph
// fill it from its corner, so a point of the graph lies 50 pixels further right and down on the
// screen.
constexpr int kLeft = 50;
constexpr int kTop = 50;
constexpr int kWidth = 900;
constexpr int kHeight = 500;

class GraphWindow : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        GraphEx_Init();
        Open(Options());
    }
    // Derived fixtures override this to open another trace. It is asked from SetUp and not from a
    // constructor, where the override would not yet be in effect.
    virtual tools::TraceGeneratorOptions Options() { return doc_test::SmallTrace(); }
    // Hides the base class's Open, which is therefore called with its class name. A failed ASSERT
    // leaves this function alone and not SetUp, so members further down may stay null; TearDown
    // checks graph and document for that.
    void Open(const tools::TraceGeneratorOptions& options) {
        document = DocumentTest::Open(Generate("graph.ovtrace", options), &view);
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight, nullptr,
                                   nullptr));
        ASSERT_TRUE(parent.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &frame, 1));
        graph = new TestGraph(&view);
        ASSERT_TRUE(graph->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &parent, 0));
        // From here on the view names the graph as its active pane.
        view.pane = graph;
        ::SetActiveWindow(frame.m_hWnd);
        // The simulated keys go to the window with the focus.
        graph->SetFocus();
        Pump();
        // Drops the updates that opening caused, so that a test sees those it causes itself.
        view.hints.clear();
    }
    // Takes down in the reverse order of Open: the windows go before the document they show. The
    // capture and the modifier keys are reset first, since a test that stopped halfway may have
    // left them set, and the next test would then start with them.
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
            platform::SimulateKey(key, false);
        // The probe outlives the graph, as it goes with the fixture, so its pointer to the graph
        // is cleared before the graph is deleted.
        if (probe)
            probe->SetOwner(nullptr);
        if (graph != nullptr) {
            graph->DestroyWindow();
            delete graph;
        }
        frame.DestroyWindow();
        Pump();
        if (document != nullptr)
            Close(document);
        GraphEx_Exit();
        DocumentTest::TearDown();
    }

    static void Pump() { test::PumpMessages(); }
    // The simulated mouse takes screen points, while the tests think in the graph's client
    // coordinates.
    POINT Screen(int x, int y) const {
        POINT p{x, y};
        ::ClientToScreen(graph->m_hWnd, &p);
        return p;
    }
    // A probe that holds the window's capture, so that every mouse message
    // reaches it through the root.
    void CaptureProbe() {
        // A second call replaces the probe with a new one that writes to the same log.
        probe = std::make_shared<TimerProbe>("probe", &log);
        probe->SetOwner(graph);
        probe->SetCapture();
    }
    // Holds the modifier keys of mods ('c' Ctrl, 's' Shift, 'a' Alt) while f runs.
    template <class F>
    void With(const std::string& mods, F f) {
        // The keys are released after f returns and before the last pump. Input that must be
        // handled while they are still down has to be pumped inside f, as Key and Button do.
        const std::vector<std::pair<char, int>> keys{{'c', VK_CONTROL}, {'s', VK_SHIFT}, {'a', VK_MENU}};
        for (const auto& [letter, key] : keys)
            if (mods.find(letter) != std::string::npos)
                platform::SimulateKey(key, true);
        f();
        for (const auto& [letter, key] : keys)
            if (mods.find(letter) != std::string::npos)
                platform::SimulateKey(key, false);
        Pump();
    }
    void Button(platform::MouseButton button, bool down, int x = 300, int y = 100) {
        platform::SimulateMouseButton(button, down, Screen(x, y), clock);
        Pump();
    }
    void Click(platform::MouseButton button, int x = 300, int y = 100) {
        // Far enough from the last click that this one does not count as its second half. Tests
        // that want a double click advance the clock by 100 and call Button instead.
        clock += 1000;
        // The move comes first, so each Click logs a move before its press and release.
        platform::SimulateMouseMove(Screen(x, y), clock);
        Button(button, true, x, y);
        Button(button, false, x, y);
    }
    void Key(int vk, const std::string& mods = "") {
        With(mods, [&] {
            platform::SimulateKey(vk, true);
            platform::SimulateKey(vk, false);
            // Pumped inside With, while the modifier keys are still held.
            Pump();
        });
    }

    vis::graph::GraphContext& Context() { return graph->GetContext(); }

    CommandView view;
    COrvalenDoc* document = nullptr;
    CWnd frame;   // stands for the document frame
    CWnd parent;  // stands for the view window
    // Created with new in Open, and destroyed and deleted by TearDown.
    TestGraph* graph = nullptr;
    std::shared_ptr<TimerProbe> probe;
    std::vector<std::string> log;
    // The time stamped on the simulated mouse input. Tests move it forward by hand, so the
    // distance between clicks does not depend on how fast the test runs.
    DWORD clock = 100000;  // ms
};

// --- Mouse ----------------------------------------------------------------------------------

TEST_F(GraphWindow, MovesAndButtonsCarryTheModifierKeys) {
    CaptureProbe();
    With("c", [&] { Click(platform::MouseButton::Left, 310, 110); });
    // In the log, 10 is a move, 1 a left press and 2 its release. The flags are the mouse message
    // bits, 8 for Ctrl and 4 for Shift; the held button itself is not among them.
    EXPECT_EQ(log, (std::vector<std::string>{"probe:10 flags 8", "probe:1 flags 8", "probe:2 flags 8"}));
}

// Each button has three codes in a row, for press, release and double click: 1 to 3 left, 4 to 6
// middle, 7 to 9 right. The second press comes 100 ms after the first at the same place and is
// reported as the double click in place of a press, so the left button gives 1, 2, 3, 2.
TEST_F(GraphWindow, ButtonKindsFollowTheMessages) {
    CaptureProbe();
    Click(platform::MouseButton::Left);
    clock += 100;
    Button(platform::MouseButton::Left, true);
    Button(platform::MouseButton::Left, false);
    clock += 1000;
    Click(platform::MouseButton::Middle);
    clock += 100;
    Button(platform::MouseButton::Middle, true);
    Button(platform::MouseButton::Middle, false);
    clock += 1000;
    With("s", [&] { Click(platform::MouseButton::Right); });
    clock += 100;
    With("s", [&] {
        Button(platform::MouseButton::Right, true);
        Button(platform::MouseButton::Right, false);
    });
    std::vector<std::string> buttons;
    // Leaves out the moves. The test is for the prefix probe:10, which the shorter press entry
    // probe:1 does not match.
    for (const std::string& entry : log)
        if (entry.rfind("probe:10", 0) != 0)
            buttons.push_back(entry);
    EXPECT_EQ(buttons, (std::vector<std::string>{"probe:1", "probe:2", "probe:3", "probe:2", "probe:4", "probe:5",
                                                 "probe:6", "probe:5", "probe:7 flags 4", "probe:8 flags 4",
                                                 "probe:9 flags 4", "probe:8 flags 4"}));
}

TEST_F(GraphWindow, TheWheelGoesToTheRootOnlyWithShiftOrCtrl) {
    CaptureProbe();
    platform::SimulateMouseMove(Screen(300, 100), clock += 1000);
    Pump();
    // Forgets the move that placed the pointer, so the log holds the wheel alone.
    log.clear();
    graph->SetFocus();
    With("c", [&] { platform::SimulateMouseWheel(120, Screen(300, 100), clock += 10); });
    With("s", [&] { platform::SimulateMouseWheel(-120, Screen(300, 100), clock += 10); });
    // The probe still holds the capture here and yet must not get this one: without a modifier the
    // wheel is not passed to the root.
    platform::SimulateMouseWheel(120, Screen(300, 100), clock += 10);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"probe:12 flags 8 delta 120", "probe:12 flags 4 delta -120"}));
}

class GraphWithManyRows : public GraphWindow {
protected:
    tools::TraceGeneratorOptions Options() override {
        tools::TraceGeneratorOptions many = doc_test::SmallTrace();
        // More rows than fit into the window's 500 pixels, so the vertical scroll bar has
        // something to scroll; the test asserts this first.
        many.numericSignals = 60;
        return many;
    }
};

TEST_F(GraphWithManyRows, AWheelWithoutModifiersScrollsTheRowsWhereverTheMouseIs) {
    auto& rows = *Context().vertScrollBar;
    ASSERT_TRUE(rows.HasArea()) << "the rows need a scroll bar";
    ASSERT_EQ(rows.GetPosition(), 0);
    // Over the time axis at the bottom.
    const vis::layout::RectI axis = Context().horzScrollBar->GetRect();
    // A negative delta turns the wheel towards the user, which moves the rows on from position 0.
    platform::SimulateMouseWheel(-120, Screen(axis.left + 50, axis.top + 2), clock += 10);
    Pump();
    EXPECT_GT(rows.GetPosition(), 0);
}

TEST_F(GraphWindow, LosingTheCaptureOrTheWindowSendsTheCapturedPanelALeave) {
    CaptureProbe();
    // Taking the capture over from within the window keeps it.
    probe->SetCapture();
    EXPECT_EQ(graph->GetCapturedPanel(), probe.get());
    log.clear();
    // Another window takes the capture, and the graph must pass this on to the panel that held it:
    // code 11 is the leave.
    frame.SetCapture();
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"probe:11"}));
    EXPECT_EQ(graph->GetCapturedPanel(), nullptr);

    CaptureProbe();
    log.clear();
    // The log is checked without pumping, so the leave has to arrive while the window is being
    // destroyed.
    graph->DestroyWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"probe:11"}));
    EXPECT_EQ(graph->GetCapturedPanel(), nullptr);
}

TEST_F(GraphWindow, MouseLeaveReachesTheTree) {
    CaptureProbe();
    // Sent directly, so the result does not depend on where the real pointer is.
    graph->SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"probe:11"}));
}

// --- Timers and cursors ---------------------------------------------------------------------

TEST_F(GraphWindow, TimerIdsFollowTheLargestIdInUse) {
    TimerProbe first("first", nullptr);
    TimerProbe second("second", nullptr);
    // The tree's own timers may run; the test's ids come after them.
    auto next = [&](TimerProbe& panel) { return graph->SetTimer(1000, &panel); };
    // The timers are sorted by id, so the last entry has the largest one. With no timer running
    // the count starts at 0, and the first new id is 1.
    const unsigned base = graph->GetTimers().empty() ? 0 : static_cast<unsigned>(graph->GetTimers().rbegin()->first);
    EXPECT_EQ(next(first), base + 1);
    EXPECT_EQ(next(second), base + 2);
    // Killing the largest id makes it free again, and the next timer gets it back.
    graph->KillTimer(base + 2);
    EXPECT_EQ(next(second), base + 2);
    // Killing an id below the largest leaves a gap that is not filled: base + 2 is still in use,
    // so the next timer gets base + 3.
    graph->KillTimer(base + 1);
    EXPECT_EQ(next(first), base + 3);

    // A tick reaches the panel that asked for it; an unknown id nothing.
    graph->SendMessage(WM_TIMER, base + 2, 0);
    graph->SendMessage(WM_TIMER, base + 3, 0);
    graph->SendMessage(WM_TIMER, base + 1, 0);
    graph->SendMessage(WM_TIMER, 999, 0);
    EXPECT_EQ(second.timers, std::vector<unsigned>{base + 2});
    EXPECT_EQ(first.timers, std::vector<unsigned>{base + 3});
    graph->KillTimer(12345u);  // not in use: nothing
    // The probes are local objects, so their timers have to end before the function does.
    graph->KillTimer(base + 2);
    graph->KillTimer(base + 3);
}

TEST_F(GraphWindow, EveryCursorKindShowsItsCursor) {
    // The system's cursors are shared, so loading one again gives the same handle and handles can
    // be compared.
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    const std::vector<std::pair<int, HCURSOR>> system{
        {0, arrow}, {1, ::LoadCursorW(nullptr, IDC_SIZENS)}, {2, ::LoadCursorW(nullptr, IDC_SIZEWE)}};
    for (const auto& [kind, cursor] : system) {
        graph->SetCursor(kind);
        EXPECT_EQ(::GetCursor(), cursor) << kind;
    }
    std::vector<HCURSOR> own;
    // The kinds 3 to 11 have cursors of the graph's own. Each must differ from those before it, so
    // a kind that repeats another's cursor is found.
    for (int kind = 3; kind <= 11; ++kind) {
        ASSERT_NE(graph->GetOwnCursor(kind), nullptr) << kind;
        graph->SetCursor(kind);
        EXPECT_EQ(::GetCursor(), graph->GetOwnCursor(kind)) << kind;
        EXPECT_EQ(std::count(own.begin(), own.end(), ::GetCursor()), 0) << kind << " is a cursor of its own";
        own.push_back(::GetCursor());
    }
    for (int kind : {-1, 12}) {
        // Shows the arrow first, so the last own cursor is gone; an unknown kind must leave the
        // arrow showing.
        graph->SetCursor(0);
        graph->SetCursor(kind);
        EXPECT_EQ(::GetCursor(), arrow) << kind;
    }
}

// --- Keys -----------------------------------------------------------------------------------

struct KeyCase {
    int key;
    // Letters as With takes them. A combination such as "cs" holds both keys at once.
    std::string mods;
    UINT command;
};

TEST_F(GraphWindow, KeysRunTheirCommandsOnlyWithTheExactModifiers) {
    // The letter A has four rows, with no modifier, Shift, Ctrl and both. A match that ignored a
    // surplus key would run the wrong one of them.
    const std::vector<KeyCase> cases{
        {'B', "", ID_MEASURE_BINARY_SIGNALS},
        {'T', "", ID_MEASURE_TIME_SPANS},
        {'Z', "", ID_MOUSE_ZOOM},
        {'D', "", ID_REMOVE_FROM_STACK},
        {'S', "", ID_ARRANGE_IN_STACK},
        {'A', "", ID_ZOOM_ALL_SIGNAL_DATA},
        {'C', "", ID_ZOOM_CURSORS},
        {187, "", ID_ZOOM_IN},
        {107, "", ID_ZOOM_IN},
        {189, "", ID_ZOOM_OUT},
        {109, "", ID_ZOOM_OUT},
        {'S', "s", ID_ARRANGE_IN_STACK_ALIGNED},
        {'A', "s", ID_ZOOM_WHOLE_DOCUMENT},
        {'A', "c", ID_SELECT_ALL_SIGNALS},
        {'A', "cs", ID_SELECT_SAME_DATA_TYPE},
    };
    for (const KeyCase& c : cases) {
        view.commands.clear();
        Key(c.key, c.mods);
        // Compares the whole list, so a command that ran twice fails as well.
        EXPECT_EQ(view.commands, std::vector<UINT>{c.command}) << c.key << " " << c.mods;
    }
    // No row: nothing runs.
    for (const KeyCase& c : std::vector<KeyCase>{{'B', "c", 0}, {'Z', "s", 0}, {'A', "a", 0}, {'Q', "", 0}}) {
        view.commands.clear();
        Key(c.key, c.mods);
        EXPECT_TRUE(view.commands.empty()) << c.key << " " << c.mods;
    }
}

// The panels come first: the time scroll bar takes Home and End itself, so
// their rows (Begin and End of Document) are reached only when it does not.
TEST_F(GraphWindow, HomeAndEndGoToTheDocumentsEndsThroughTheTimeScrollBar) {
    // A range away from both ends, so that each of the two keys has to move the view.
    graph->SetVisibleRange(document->GetStartTime() + 20'000'000, document->GetStartTime() + 40'000'000);
    Key(VK_HOME);
    EXPECT_EQ(graph->GetTimePosition(), document->GetStartTime());
    Key(VK_END);
    EXPECT_GT(graph->GetTimePosition(), document->GetStartTime() + 20'000'000);
    EXPECT_TRUE(view.commands.empty());
}

TEST_F(GraphWindow, ADisabledCommandDoesNotRunFromTheKeyboard) {
    // Has to equal the id that the Z key runs. T is pressed afterwards to show that one disabled
    // command does not stop the others.
    view.disabled = {32798};
    Key('Z');
    Key('T');
    EXPECT_EQ(view.commands, std::vector<UINT>{ID_MEASURE_TIME_SPANS});
}

TEST_F(GraphWindow, EscapeClearsTheSelectionAndTellsTheViewsOnlyWhenThatChangedSomething) {
    // Sets both things that Escape clears, the selection and the current signal; together they
    // cause a single update.
    document->GetSignals()[1]->SetSelected(true);
    document->SetCurrentIndex(1);
    Key(VK_ESCAPE);
    EXPECT_FALSE(document->GetSignals()[1]->IsSelected());
    EXPECT_EQ(document->GetCurrentIndex(), -1);
    EXPECT_EQ(view.hints, std::vector<LPARAM>{kHintCurrentSignal});
    EXPECT_TRUE(view.commands.empty());
    // Nothing is left to clear, so the list still holds just the one update from before.
    Key(VK_ESCAPE);
    EXPECT_EQ(view.hints, std::vector<LPARAM>{kHintCurrentSignal});
}

// --- View states ----------------------------------------------------------------------------

std::vector<CString> Fields(const CString& state) {
    std::vector<CString> fields;
    int start = 0;
    for (int comma = state.Find(L','); comma != -1; comma = state.Find(L',', start)) {
        fields.push_back(state.Mid(start, comma - start));
        start = comma + 1;
    }
    fields.push_back(state.Mid(start));
    return fields;
}

struct StateCase {
    const wchar_t* text;
    bool valid;
};

TEST(GraphViewState, OnlyGraphWithFiveFittingDecimalsAModeUpToFiveAndLeftBeforeRightIsTaken) {
    // After the name come the mode, the start of the range, the left and right time and the
    // vertical position. The oversized numbers guard against silent truncation: 4294967296 cut to
    // 32 bits would be 0 and pass as a mode, 2147483648 is one more than a 32-bit int holds, and
    // 9223372036854775808 one more than a 64-bit one.
    const std::vector<StateCase> cases{
        {L"Graph,0,0,1000,2000,0", true},
        {L"Graph,5,-7,-2000,-1000,40", true},
        {L"Graph,3,0,9223372036854775806,9223372036854775807,0", true},
        {L"Graph,0,0,1000", false},                  // three fields
        {L"Graph,0,0,1000,2000,0,1", false},         // six
        {L"Table,0,0,1000,2000,0", false},
        {L"graph,0,0,1000,2000,0", false},
        {L"Graph,abc,0,1000,2000,0", false},
        {L"Graph,0,0,1000,2000,", false},             // empty
        {L"Graph,0,0,10x0,2000,0", false},
        {L"Graph,0,0, 1000,2000,0", false},
        {L"Graph,9,0,1000,2000,0", false},            // no such mode
        {L"Graph,-1,0,1000,2000,0", false},
        {L"Graph,0,0,2000,1000,0", false},            // reversed
        {L"Graph,0,0,1000,1000,0", false},            // empty span
        {L"Graph,0,0,1000,9223372036854775808,0", false},  // does not fit
        {L"Graph,0,0,1000,2000,2147483648", false},
        {L"Graph,4294967296,0,1000,2000,0", false},
    };
    for (const StateCase& c : cases)
        EXPECT_EQ(CVisGraphNg::ParseViewState(Fields(c.text)).has_value(), c.valid) << CString(c.text).GetString();
    // A different value in each field, some of them negative, so that swapped fields or a lost
    // sign would show.
    const auto state = CVisGraphNg::ParseViewState(Fields(L"Graph,5,-7,-2000,-1000,40"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->mode, 5);
    EXPECT_EQ(state->rangeStart, -7);
    EXPECT_EQ(state->left, -2000);
    EXPECT_EQ(state->right, -1000);
    EXPECT_EQ(state->vertPosition, 40);
}

TEST_F(GraphWindow, AViewStateRoundTripsAndMalformedOnesChangeNothing) {
    // As a std::wstring the state can be compared and cut with the standard functions.
    auto state = [&] { return std::wstring(graph->GetViewState().GetString()); };
    const std::int64_t start = document->GetStartTime();
    graph->SetVisibleRange(start + 20'000'000, start + 120'000'000);
    const std::wstring saved = state();
    ASSERT_EQ(saved.substr(0, 6), L"Graph,");
    EXPECT_EQ(graph->GetTimePosition(), start + 20'000'000);
    // The right edge is the range's end, to the truncation of one pixel.
    const std::vector<CString> fields = Fields(saved.c_str());
    // The scale is in pixels per unit of time, so its inverse is the time that one pixel covers.
    EXPECT_NEAR(std::stod(fields[4].GetString()) - static_cast<double>(start), 120'000'000.0,
                1.0 / Context().horzScrollBar->GetScale());

    // Moves the view away first; otherwise applying the saved state would prove nothing.
    graph->GoToEndOfDocument();
    ASSERT_NE(state(), saved);
    graph->SetViewState(fields);
    EXPECT_EQ(state(), saved);
    // Applied again, it stays: no drift of the span.
    graph->SetViewState(Fields(state().c_str()));
    EXPECT_EQ(state(), saved);

    for (const wchar_t* bad : {L"Graph,0,0,1000", L"Graph,abc,0,1,2,0", L"Graph,9,0,1000,2000,0",
                               L"Graph,0,0,300000000,200000000,0"}) {
        // Applied over the saved state, so a text that is taken in part, or that resets the view,
        // shows as a difference.
        graph->SetViewState(Fields(bad));
        EXPECT_EQ(state(), saved) << bad;
    }
}

// --- Renaming a flag ------------------------------------------------------------------------

class GraphRename : public GraphWindow {
protected:
    // The flag is handed to the document's list; the pointer returned is for looking at it, and
    // the tests do not delete it.
    doc::Flag* AddFlag(const wchar_t* name) {
        auto* flag = new doc::Flag(name, document->GetStartTime() + 50'000'000, 0x00FF00, doc::FlagKind::Flag, true,
                                   L"");
        document->GetFlagList().Add(flag);
        return flag;
    }
    // Opens the editor on the flag, types text and presses Enter.
    void Rename(doc::Flag* flag, const wchar_t* text) {
        // The rename command works on the context flag, so this has to be set before the command
        // is sent.
        graph->SetContextFlag(flag);
        graph->SendMessage(WM_COMMAND, CVisGraphNg::kCmdRename, 0);
        // A failed ASSERT leaves this helper alone; the calling test goes on with its own checks.
        ASSERT_TRUE(graph->m_editor.IsActive());
        graph->m_editor.SetWindowText(text);
        // Return has to reach the editor, not the graph's own key handling.
        graph->m_editor.SetFocus();
        platform::SimulateKey(VK_RETURN, true);
        platform::SimulateKey(VK_RETURN, false);
        Pump();
        // The editor closes for a refused name too; the flag then simply keeps its old one.
        ASSERT_FALSE(graph->m_editor.IsActive());
    }
};

TEST_F(GraphRename, TheCursorsNamesAreRefusedAlsoWithTrailingBlanks) {
    doc::Flag* flag = AddFlag(L"Start");
    // The last two end in a blank, and in a tab with a blank. They must be cut before the name is
    // compared, or they would get past the check. The case counts: the next test takes a small r.
    for (const wchar_t* reserved : {L"R", L"B", L"R ", L"B\t "}) {
        // The boxes and updates are emptied for each name, so each has to bring up its own
        // message.
        boxes.clear();
        view.hints.clear();
        Rename(flag, reserved);
        EXPECT_EQ(flag->GetName(), L"Start") << CString(reserved).GetString();
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{doc_test::Text(IDS_RESERVED_CURSOR_NAME)});
        EXPECT_TRUE(view.hints.empty());
    }
}

TEST_F(GraphRename, OtherNamesAreTakenAndTheViewsTold) {
    doc::Flag* flag = AddFlag(L"Start");
    Rename(flag, L"r");
    EXPECT_EQ(flag->GetName(), L"r");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(view.hints, std::vector<LPARAM>{kHintFlags});
    // Begins with a reserved letter but is not equal to it, so it is taken, without its trailing
    // blank.
    Rename(flag, L"Rb ");
    EXPECT_EQ(flag->GetName(), L"Rb");
}

TEST_F(GraphRename, TheEditorOpensOnlyWithAContextFlag) {
    graph->SetContextFlag(nullptr);
    graph->SendMessage(WM_COMMAND, CVisGraphNg::kCmdRename, 0);
    EXPECT_FALSE(graph->m_editor.IsActive());
}

// --- New data and the minimum size ----------------------------------------------------------

TEST_F(GraphWindow, NewDataScrollsToTheEndWhenFollowingOrWhenTheViewLeftTheDocument) {
    const std::int64_t start = document->GetStartTime();
    graph->SetVisibleRange(start + 20'000'000, start + 40'000'000);
    // Not following, and the view lies within the document, so it stays where it is.
    graph->OnNewData(false, document->GetEndTime());
    EXPECT_EQ(graph->GetTimePosition(), start + 20'000'000);
    graph->OnNewData(true, document->GetEndTime());
    EXPECT_GT(graph->GetTimePosition(), start + 20'000'000);
    const std::int64_t atEnd = graph->GetTimePosition();
    graph->GoToBeginOfDocument();
    // Comes back to the same position from the beginning, so the place it scrolls to does not
    // depend on where the view was.
    graph->OnNewData(true, document->GetEndTime());
    EXPECT_EQ(graph->GetTimePosition(), atEnd);
}

TEST_F(GraphWindow, NewDataInViewRedrawsTheCurves) {
    const std::int64_t start = document->GetStartTime();
    // The range reaches past the end of the document, so the place where new data arrives is in
    // view.
    graph->SetVisibleRange(start, document->GetEndTime() + 100'000'000);
    Pump();
    ::ValidateRect(graph->m_hWnd, nullptr);
    // The window was pumped and validated just before, so whatever is invalid now comes from this
    // call.
    graph->OnNewData(false, document->GetEndTime());
    CRect invalid;
    ASSERT_TRUE(::GetUpdateRect(graph->m_hWnd, &invalid, FALSE));
    const vis::layout::RectI curves = Context().graph->GetRect();
    CRect curveRect(curves.left, curves.top, curves.right, curves.bottom);
    CRect both;
    EXPECT_TRUE(both.IntersectRect(&invalid, &curveRect));
}

TEST_F(GraphWindow, NewDataBeyondTheViewLeavesTheCurves) {
    const std::int64_t start = document->GetStartTime();
    graph->SetVisibleRange(start, start + 20'000'000);
    Pump();
    ::ValidateRect(graph->m_hWnd, nullptr);
    graph->OnNewData(false, document->GetEndTime());
    CRect invalid;
    const vis::layout::RectI curves = Context().graph->GetRect();
    const CRect curveRect(curves.left, curves.top, curves.right, curves.bottom);
    CRect both;
    // Other panels may well be redrawn, so an update rect is allowed as long as it stays off the
    // curves.
    EXPECT_FALSE(::GetUpdateRect(graph->m_hWnd, &invalid, FALSE) && both.IntersectRect(&invalid, &curveRect));
}

// A render worker posts its request; the window resolves it on its own
// thread by repainting the curve panel.
TEST_F(GraphWindow, ARepaintRequestFromAWorkerRepaintsTheCurvesOnTheWindowsThread) {
    Pump();
    ::ValidateRect(graph->m_hWnd, nullptr);
    // The worker gets a copy of the window handle and touches nothing else of the fixture.
    std::thread worker([hwnd = graph->m_hWnd] {
        ::PostMessageW(hwnd, vis::graph::RenderProgress::RepaintCurvesMessage(), 0, 0);
    });
    worker.join();
    CRect invalid;
    // The message is posted by now but not yet handled, so nothing may be invalid: posting must
    // not repaint from the worker's thread.
    EXPECT_FALSE(::GetUpdateRect(graph->m_hWnd, &invalid, FALSE));
    MSG msg;
    // Takes this one message out of the queue instead of calling Pump, which could also handle the
    // paint and so empty the update rect before it is read.
    while (::PeekMessageW(&msg, graph->m_hWnd, vis::graph::RenderProgress::RepaintCurvesMessage(),
                          vis::graph::RenderProgress::RepaintCurvesMessage(), PM_REMOVE))
        ::DispatchMessageW(&msg);
    ASSERT_TRUE(::GetUpdateRect(graph->m_hWnd, &invalid, FALSE));
    const vis::layout::RectI curves = Context().graph->GetRect();
    EXPECT_EQ(invalid, CRect(curves.left, curves.top, curves.right, curves.bottom));
}

TEST_F(GraphWindow, TheMinimumTrackingSizeLeavesTheTreeItsMinimum) {
    // The graph keeps its size, so the frame is now 40 wider and 30 higher than it. The limit
    // applies to the frame and must include this difference on top of the tree's own minimum.
    frame.MoveWindow(kLeft, kTop, kWidth + 40, kHeight + 30);
    MINMAXINFO info{};
    info.ptMinTrackSize = {10, 10};
    graph->GetMinMaxInfo(&info);
    const int minWidth = Context().GetMinSize(vis::layout::kHorizontal, -1);
    const int minHeight = Context().GetMinSize(vis::layout::kVertical, -1);
    EXPECT_EQ(info.ptMinTrackSize.x, 40 + minWidth);
    EXPECT_EQ(info.ptMinTrackSize.y, 30 + minHeight);
    // A larger limit stays.
    info.ptMinTrackSize = {5000, 5000};
    graph->GetMinMaxInfo(&info);
    EXPECT_EQ(info.ptMinTrackSize.x, 5000);
    EXPECT_EQ(info.ptMinTrackSize.y, 5000);
}

TEST_F(GraphWindow, CaptionIsTextGraph) { EXPECT_EQ(graph->GetCaption(), L"Graph"); }

// --- Painting -------------------------------------------------------------------------------

// A strip across the bottom of the tree that paints itself red only while
// asked to; otherwise no panel paints there.
class BottomStrip : public ProbePanel {
public:
    // Inside the class this hides the 500 of the window's kHeight; outside, the strip's height
    // needs the class name.
    static constexpr int kHeight = 12;
    // The preferred, least and greatest height are all 12, so the layout cannot stretch or squeeze
    // the strip, while its width is free to follow the window.
    BottomStrip() : ProbePanel("strip", nullptr, {1, {100, kHeight}, {0, kHeight}, {30000, kHeight}}, kRed) {}
    void Paint(common::renderer::Renderer& renderer, const vis::layout::RectI& update) override {
        if (paints)
            ProbePanel::Paint(renderer, update);
    }
    static constexpr std::uint32_t kRed = 0xFF0000;
    // Turned off, the strip keeps its place in the layout but leaves its pixels untouched.
    bool paints = true;
};

// The paint keeps its off-screen bitmap from one paint to the next: what no
// panel paints must still show black, as in a new bitmap, and never the last
// paint's pixels, also after the window shrank and grew again.
TEST_F(GraphWindow, AnAreaNoPanelPaintsShowsBlackAfterEveryRepaintAndResize) {
    auto strip = std::make_shared<BottomStrip>();
    // Added after the tree's own panels, so it is laid out below them.
    Context().AddPanels({strip});
    // Moves the window without repainting, marks all of it invalid without erasing and paints at
    // once, so each call is one full paint at the new size. It returns the strip's first and last
    // pixel, which also shows whether the full width was covered.
    auto paint = [&](bool stripPaints, int width, int height) {
        strip->paints = stripPaints;
        graph->MoveWindow(0, 0, width, height, FALSE);
        graph->Invalidate(FALSE);
        graph->UpdateWindow();
        const vis::layout::RectI r = strip->GetRect();
        EXPECT_EQ(r.Height(), BottomStrip::kHeight);
        EXPECT_EQ(r.bottom, height);
        EXPECT_EQ(r.right, width);
        return std::vector<COLORREF>{platform::GetWindowPixel(graph->m_hWnd, r.left, r.top),
                                     platform::GetWindowPixel(graph->m_hWnd, r.right - 1, r.bottom - 1)};
    };
    const std::vector<COLORREF> red(2, RGB(255, 0, 0)), black(2, RGB(0, 0, 0));
    EXPECT_EQ(paint(true, kWidth, kHeight), red);
    // The same size as the paint before, whose red would still be in the kept bitmap if it were
    // not cleared.
    EXPECT_EQ(paint(false, kWidth, kHeight), black);
    EXPECT_EQ(paint(true, kWidth - 200, kHeight - 100), red);
    // Grown beyond the first size: the strip's whole new width.
    EXPECT_EQ(paint(true, kWidth + 100, kHeight + 60), red);
    EXPECT_EQ(paint(false, kWidth - 200, kHeight - 100), black);
    // Back at the largest size, where the strip was last painted red in this very place.
    EXPECT_EQ(paint(false, kWidth + 100, kHeight + 60), black);
    // A part of the window alone: black where the strip no longer paints,
    // the rest as the last paint left it.
    paint(true, kWidth, kHeight);
    strip->paints = false;
    const vis::layout::RectI r = strip->GetRect();
    // The right edge is exclusive: the pixel at left + 9 is the last to be repainted, and the one
    // at left + 10 must stay red.
    const CRect part(r.left, r.top, r.left + 10, r.bottom);
    graph->InvalidateRect(&part, FALSE);
    graph->UpdateWindow();
    EXPECT_EQ(platform::GetWindowPixel(graph->m_hWnd, r.left, r.top), RGB(0, 0, 0));
    EXPECT_EQ(platform::GetWindowPixel(graph->m_hWnd, r.left + 10, r.top), RGB(255, 0, 0));
}

// A window that grows is painted whole in its new layout: where the time
// bar stood before, the rows that moved there show, as a full repaint shows
// them, and not the bar (which the arrangement painted at once at its old
// place).
TEST_F(GraphWindow, AfterGrowingNothingOfTheOldLayoutStays) {
    graph->MoveWindow(0, 0, kWidth - 200, kHeight - 150);
    Pump();
    // A copy of the bar's place in the small window, since the bar itself moves when the window
    // grows.
    const vis::layout::RectI bar = Context().horzScrollBar->GetRect();
    graph->MoveWindow(0, 0, kWidth, kHeight);
    Pump();
    // Ensures that the old and the new place do not overlap; otherwise the row read below could
    // rightly show the bar.
    ASSERT_GT(Context().horzScrollBar->GetRect().top, bar.bottom) << "the bar moved down";
    // The header columns along the bar's old row: the curves there are drawn
    // by workers, in their own time.
    const int left = Context().graph->GetRect().left;
    const int y = (bar.top + bar.bottom) / 2;
    auto row = [&] {
        std::vector<COLORREF> pixels;
        for (int x = 0; x < left; ++x)
            pixels.push_back(platform::GetWindowPixel(graph->m_hWnd, x, y));
        return pixels;
    };
    // Read before the full repaint that follows. That repaint supplies the reference, so no
    // colours need to be spelled out here.
    const std::vector<COLORREF> grown = row();
    graph->Invalidate(FALSE);
    graph->UpdateWindow();
    EXPECT_EQ(grown, row());
}

}  // namespace
}  // namespace graph_test
