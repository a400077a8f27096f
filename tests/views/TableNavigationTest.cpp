// The table pane moving through generated traces: keys, the scroll range
// with its buttons and the dragged thumb, the document's hints, new data and
// the view-state text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CapturedStandardError.h"
#include "tests/views/TableWindowSupport.h"

namespace table_test {
namespace {

// Each test shows the table window first, acts on it through simulated keys, mouse events,
// commands, hints or view-state fields, and then compares the row times and range the table
// reports. Expected times are derived from the document's own start and end or by stepping rows
// from a known time, so they follow whatever trace was generated. Times are 64-bit counts with
// 1,000,000 to the millisecond. A painting step stands before checks that depend on drawn rows.
// The two parameterised fixtures run one test body over a small table of cases.
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1000 * kMs;

// --- Keys

TEST_F(TableTest, TheFirstDownSelectsTheFirstShownRowWithoutMoving) {
    Show();
    // There must be no current row yet, or the first Down would move on by a row instead of
    // selecting the first one.
    ASSERT_FALSE(table->GetCurrentTime());
    Key(VK_DOWN);
    EXPECT_EQ(table->GetCurrentTime(), document->GetStartTime());
    EXPECT_EQ(table->GetSelectedRow(), 0);
    Key(VK_DOWN);
    EXPECT_EQ(table->GetCurrentTime(), Step(document->GetStartTime(), 1));
    EXPECT_EQ(table->GetSelectedRow(), 1);
}

TEST_F(TableTest, UpOnTheFirstRowAndPageDownOnTheLastPageStayInTheDocument) {
    Show();
    Key(VK_HOME);
    EXPECT_EQ(table->GetCurrentTime(), document->GetStartTime());
    Key(VK_UP);
    EXPECT_EQ(table->GetCurrentTime(), document->GetStartTime());
    EXPECT_EQ(table->GetSelectedRow(), 0);
    // The range position is checked as well as the row, so Up may not scroll the table above the
    // start either.
    EXPECT_EQ(table->GetTimePosition(), document->GetStartTime());

    Key(VK_END);
    EXPECT_EQ(table->GetCurrentTime(), LastRow());
    const int shownLast = table->GetSelectedRow();
    EXPECT_EQ(shownLast, table->GetRowsDrawn() - 1) << "the last row ends the page";
    // Neither the time nor the row's place on the page may change, which shows that the page did
    // not scroll under the selection.
    Key(VK_NEXT);
    EXPECT_EQ(table->GetCurrentTime(), LastRow());
    EXPECT_EQ(table->GetSelectedRow(), shownLast);
    // Page Up goes back a page less one row.
    Key(VK_PRIOR);
    // With 20 rows on a full page the step is 1 - 20 = -19, which lands on the row already at the
    // top, hence selected row 0.
    EXPECT_EQ(table->GetCurrentTime(), Step(LastRow(), 1 - table->GetRowsPerPage()));
    EXPECT_EQ(table->GetSelectedRow(), 0);
}

TEST_F(TableTest, ARowAtTimeZeroCanBeCurrentAndPassed) {
    Show();
    // Relative stamps: rows at 0, 1 and 2 ms. With the signals hidden the
    // rows are the point flags.
    for (doc::Signal* signal : document->GetSignals())
        signal->SetVisible(false);
    for (std::int64_t t : {0, 1, 2})
        AddFlag(L"f" + std::to_wstring(t), t * kMs, RGB(255, 255, 255));
    // The document's range is set by hand to enclose the three flags, and the opened hint then
    // makes the table take up the new times.
    document->SetStartTime(0);
    document->SetEndTime(3 * kMs);
    document->UpdateAllViews(nullptr, kHintOpened, nullptr);
    Paint();
    Key(VK_HOME);
    ASSERT_EQ(table->GetCurrentTime(), 0);
    Key(VK_DOWN);
    EXPECT_EQ(table->GetCurrentTime(), kMs);
    Key(VK_UP);
    EXPECT_EQ(table->GetCurrentTime(), 0);
    EXPECT_EQ(table->GetSelectedRow(), 0);
    // Time 0 is a row, not "no row": Down leaves it again.
    Key(VK_DOWN);
    // If time 0 were taken for no current row, Down would select the first shown row again and the
    // time would stay 0.
    EXPECT_EQ(table->GetCurrentTime(), kMs);
    EXPECT_EQ(table->GetSelectedRow(), 1);
}

TEST_F(TableTest, EscapeClearsTheSelectionFirstAndTheCurrentRowThen) {
    Show();
    Key(VK_DOWN);
    // A selected signal and a current index are both set, because one Escape has to clear the two
    // together while leaving the current row alone.
    document->GetSignals()[1]->SetSelected(true);
    document->SetCurrentIndex(1);
    Key(VK_ESCAPE);
    EXPECT_TRUE(document->GetSelectedSignals().empty());
    EXPECT_EQ(document->GetCurrentIndex(), -1);
    EXPECT_TRUE(table->GetCurrentTime());
    Key(VK_ESCAPE);
    EXPECT_FALSE(table->GetCurrentTime());
}

// --- Scroll range, buttons and the thumb

TEST_F(TableTest, PageButtonsStopAtBothEndsOfTheDocument) {
    Show(2, 5000);  // 5 s
    const std::int64_t start = document->GetStartTime();
    const std::int64_t end = document->GetEndTime();
    Command(CVisTable::kCmdRangeSecond);
    // Presses and releases at the centre of the button through simulated mouse input, so the click
    // takes the route of a real one, and paints before the caller reads the range.
    auto click = [&](UINT id) {
        CRect rect;
        table->GetPageButton(id).GetWindowRect(&rect);
        const POINT at = rect.CenterPoint();
        platform::SimulateMouseMove(at);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at);
        Paint();
    };
    click(CVisTable::kIdSmallForward);
    EXPECT_EQ(table->GetPageStart(), start + kSecond);
    // From start + 1 s a jump of 10 s would overrun the 5 s document, so the page stops at end - 1
    // s, where a whole one-second range still fits.
    click(CVisTable::kIdLargeForward);
    EXPECT_EQ(table->GetPageStart(), end - kSecond) << "ten seconds beyond stops at the last second";
    click(CVisTable::kIdSmallBack);
    EXPECT_EQ(table->GetPageStart(), end - 2 * kSecond);
    click(CVisTable::kIdLargeBack);
    EXPECT_EQ(table->GetPageStart(), start);
    // The position keeps its place in the range.
    EXPECT_GE(table->GetTimePosition(), start);

    // A millisecond range (only from a view state) steps 1 and 10 ms.
    table->SetViewState({L"Table", L"5", std::to_wstring(start + kSecond).c_str(),
                         std::to_wstring(start + kSecond).c_str(), L"0"});
    Paint();
    ASSERT_EQ(table->GetSpanKind(), 5);
    click(CVisTable::kIdSmallForward);
    EXPECT_EQ(table->GetPageStart(), start + kSecond + kMs);
    click(CVisTable::kIdLargeBack);
    // The range stood at start + 1 s + 1 ms, and 10 ms back from there is start + 1 s - 9 ms.
    EXPECT_EQ(table->GetPageStart(), start + kSecond - 9 * kMs);
}

// The expected rows are the overshoot divided by ten and rounded down: 25 px gives 2 rows a tick,
// 9 px gives 0.
struct ThumbCase {
    std::string name;
    int beyond;     // px below the scroll tool
    int rowsATick;  // the range moves by
};

class TableThumb : public TableTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(TableThumb, DraggedPastTheEndMovesTheRangeOneRowPerTenPixelsEachTick) {
    const ThumbCase& c = GetParam();
    Show(2, 5000);
    Command(CVisTable::kCmdRangeSecond);
    const std::int64_t before = table->GetPageStart();
    CScrollTool& tool = table->GetScrollTool();
    CRect rect;
    tool.GetWindowRect(&rect);
    // The thumb stands at the top, just below the first arrow.
    const int arrow = table->GetHScrollHeight();
    const POINT thumb{rect.CenterPoint().x, rect.top + arrow + 4};
    platform::SimulateMouseMove(thumb);
    platform::SimulateMouseButton(platform::MouseButton::Left, true, thumb);
    // The press has to be handled before the timer is killed, or the timer could start afterwards
    // and add ticks of its own.
    Pump();
    table->KillTimer(CVisTable::kThumbTimer);  // the test sends the ticks
    const POINT below{thumb.x, rect.bottom + c.beyond};
    platform::SimulateMouseMove(below);
    Pump();
    // SendMessage returns only after the tick is handled, so the page start can be read at once.
    table->SendMessage(WM_TIMER, CVisTable::kThumbTimer);
    const std::int64_t afterOne = table->GetPageStart();
    EXPECT_EQ(afterOne, Step(before, c.rowsATick));
    // The mouse has not moved since the first tick: holding the thumb still must keep the range
    // moving at the same rate.
    table->SendMessage(WM_TIMER, CVisTable::kThumbTimer);
    platform::SimulateMouseButton(platform::MouseButton::Left, false, below);
    Paint();
    EXPECT_EQ(table->GetPageStart(), Step(afterOne, c.rowsATick));
    // Compares two truth values: the range may be back at its old start only in the case that
    // expects no rows.
    EXPECT_EQ(table->GetPageStart() == before, c.rowsATick == 0);
}

INSTANTIATE_TEST_SUITE_P(Overshoot, TableThumb,
                         ::testing::Values(ThumbCase{"TwentyFivePixelsTwoRows", 25, 2},
                                           ThumbCase{"NinePixelsNone", 9, 0}),
                         [](const auto& info) { return info.param.name; });

// --- Hints and new data

struct HintCase {
    std::string name;
    LPARAM hint;
    // Decides whether the view names the table or no pane as active when the hint arrives.
    bool active;
    // Expected after the hint and a paint, but before the pane is activated.
    bool layoutPending;
};

class TableHints : public TableTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(TableHints, LayoutHintsWaitForActivation) {
    const HintCase& c = GetParam();
    Show();
    view.activePane = c.active ? table : nullptr;
    document->UpdateAllViews(nullptr, c.hint, nullptr);
    // Painting an inactive pane must not use up the pending layout; that is left to the activation
    // below.
    Paint();
    EXPECT_EQ(table->IsLayoutPending(), c.layoutPending);
    table->OnActivatePane(true);
    EXPECT_FALSE(table->IsLayoutPending());
    EXPECT_GT(table->GetRowsPerPage(), 0);
}

// The last case is inactive too, yet leaves nothing pending, so it is the kind of hint and not
// inactivity alone that defers a layout.
INSTANTIATE_TEST_SUITE_P(Hints, TableHints,
                         ::testing::Values(HintCase{"VisibilityWhileActive", kHintVisibility, true, false},
                                           HintCase{"VisibilityWhileInactive", kHintVisibility, false, true},
                                           HintCase{"FlagsWhileInactive", kHintFlags, false, true},
                                           HintCase{"SettingsWhileInactive", kHintDisplaySettings, false, true},
                                           HintCase{"OtherHintsRepaintOnly", kHintSignalDisplay, false, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TableTest, OpeningAndTimeRangeHintsResetTheRange) {
    Show(2, 5000);
    Command(CVisTable::kCmdRangeSecond);
    table->ScrollToTime(document->GetStartTime() + 2 * kSecond);
    // The class's kSecond is a kind of span, while the unqualified kSecond in this file is a
    // length of time.
    ASSERT_EQ(table->GetSpanKind(), CVisTable::kSecond);
    document->UpdateAllViews(nullptr, kHintOpened, nullptr);
    EXPECT_EQ(table->GetSpanKind(), CVisTable::kWholeDocument);
    EXPECT_EQ(table->GetPageStart(), document->GetStartTime());
    EXPECT_EQ(table->GetTimePosition(), document->GetStartTime());

    // A later start moves the whole-document range with it.
    const std::int64_t later = document->GetStartTime() + kSecond;
    document->SetStartTime(later);
    document->UpdateAllViews(nullptr, kHintTimeRange, nullptr);
    EXPECT_EQ(table->GetPageStart(), later);
    EXPECT_EQ(table->GetScrollTool().GetMinimum(), later);
}

TEST_F(TableTest, ADocumentThatGrowsWhileNothingIsShownRestartsAtItsStart) {
    Show(2, 5000);
    const std::int64_t start = document->GetStartTime();
    const std::wstring at = std::to_wstring(start + 2 * kSecond);
    // Starts the page 2 s into the document, so that a restart at the beginning can be told from a
    // page that stayed put.
    table->SetViewState({L"Table", L"4", at.c_str(), at.c_str(), L"0"});
    ASSERT_EQ(table->GetPageStart(), start + 2 * kSecond);
    for (doc::Signal* signal : document->GetSignals())
        signal->SetVisible(false);
    Redraw();
    ASSERT_EQ(table->GetRowsDrawn(), 0);
    for (doc::Signal* signal : document->GetSignals())
        signal->SetVisible(true);
    // The end time has not changed; showing the signals again is what brings rows back. With false
    // the table does not follow the data, but since it had no rows it must return to the start.
    table->OnNewData(false, document->GetEndTime());
    EXPECT_EQ(table->GetPageStart(), start);
    // Following new data makes the last row current.
    table->OnNewData(true, document->GetEndTime());
    Paint();
    EXPECT_EQ(table->GetCurrentTime(), LastRow());
}

// --- View state

TEST_F(TableTest, AViewStateRoundTripsAndMalformedOnesChangeNothing) {
    Show(3, 5000, 300, kHeight);
    // Columns of 200 px overrun a window 300 wide, which gives the horizontal bar room for the
    // position 40 set below.
    for (doc::Signal* signal : document->GetSignals())
        signal->GetGuiSignal()->SetColumnWidth(200);
    table->RecalcLayout();
    const std::int64_t start = document->GetStartTime();
    Command(CVisTable::kCmdRangeMinute);
    table->ScrollToTime(start + 1500 * kMs);
    table->GetHorzScrollBar().SetScrollPos(40);
    Paint();
    const CString state = table->GetViewState();
    // The fields are the name, span kind, page start, time position and horizontal scroll. A
    // minute exceeds the 5 s document, so the page starts at the document's start.
    EXPECT_EQ(state, CString((L"Table,3," + std::to_wstring(start) + L"," +
                              std::to_wstring(table->GetTimePosition()) + L",40")
                                 .c_str()));

    document->UpdateAllViews(nullptr, kHintOpened, nullptr);
    table->GetHorzScrollBar().SetScrollPos(0);
    // The state must really differ first, or restoring it would prove nothing.
    ASSERT_NE(table->GetViewState(), state);
    std::vector<CString> fields;
    // Splits at commas: "Table,3" gives "Table" and moves on to index 6, then finds no comma,
    // takes "3" and sets the index to -1, which ends the loop.
    for (int at = 0; at >= 0;) {
        const int comma = state.Find(L',', at);
        fields.push_back(comma < 0 ? state.Mid(at) : state.Mid(at, comma - at));
        at = comma < 0 ? -1 : comma + 1;
    }
    table->SetViewState(fields);
    Paint();
    EXPECT_EQ(table->GetViewState(), state);

    const std::wstring s = std::to_wstring(start);
    // Each entry spoils one thing: the name, the field count, the kind's range, or a number that
    // has trailing letters, is empty, negative or too large for 64 bits. The intact fields differ
    // from the current position and scroll, so a partly applied state would show up.
    const std::vector<std::vector<CString>> malformed = {
        {L"Graph", L"3", s.c_str(), s.c_str(), L"0"},
        {L"Table", L"3", s.c_str(), s.c_str()},
        {L"Table", L"3", s.c_str(), s.c_str(), L"0", L"0"},
        {L"Table", L"6", s.c_str(), s.c_str(), L"0"},
        {L"Table", L"-1", s.c_str(), s.c_str(), L"0"},
        {L"Table", L"3", L"12abc", s.c_str(), L"0"},
        {L"Table", L"3", s.c_str(), L"", L"0"},
        {L"Table", L"3", s.c_str(), s.c_str(), L"-4"},
        {L"Table", L"3", L"99999999999999999999999", s.c_str(), L"0"},
    };
    ::setenv("ORVALEN_DEBUG_OUTPUT", "1", 1);
    for (const auto& bad : malformed) {
        // A new capture for each entry means every malformed state has to log its own message.
        CapturedStandardError log;
        table->SetViewState(bad);
        EXPECT_NE(log.Text().find("Table view state ignored"), std::string::npos);
        Paint();
        EXPECT_EQ(table->GetViewState(), state) << CStringA(bad[1]).GetString();
    }
    ::unsetenv("ORVALEN_DEBUG_OUTPUT");
}

TEST_F(TableTest, NegativeTimesRoundTripThroughTheUnsignedText) {
    Show();
    // This is 2^64 - 1, the largest unsigned 64-bit value, whose bits read as a signed number are
    // -1.
    const std::vector<CString> fields = {L"Table", L"0", L"18446744073709551615", L"18446744073709551615", L"0"};
    table->SetViewState(fields);
    EXPECT_EQ(table->GetPageStart(), -1);
}

}  // namespace
}  // namespace table_test
