// Walking the graph's rows: single rows, stacks of 3 and 4, hidden signals,
// a "Background" flag left on the last visible signal, the row colours and
// state bits, and the rows as layout entities.
#include "views/graph/RowIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "views/graph/SignalEntity.h"

namespace views_test {
namespace {

using vis::graph::RowIterator;
using vis::graph::RowLayout;
using vis::graph::GraphMetrics;
using vis::graph::kCellStyles;
using vis::graph::RowRange;
using vis::graph::SignalStackEntity;
using RectI = common::renderer::RectI;

// Stands in for the document's signal as the type argument of RowIterator, RowLayout, RowRange and
// both entities, which reach it through the accessors below. It is an aggregate: Visible() and
// Hidden() fill visible, background and height by position, so these three must stay first and in
// this order.
struct FakeSignal {
    bool visible = true;
    bool background = false;
    int height = 30;
    bool selected = false;
    bool linked = false;
    double timeOffset = 0;
    // The lower limit lies under the 20 that the stack tests pass as the smallest height of a last
    // member, so the results tell which of the two limits applied.
    int minHeight = 12;
    int maxHeight = 400;

    bool IsVisible() const { return visible; }
    bool IsBackground() const { return background; }
    int GetHeight() const { return height; }
    bool IsSelected() const { return selected; }
    bool IsLinked() const { return linked; }
    double GetTimeOffset() const { return timeOffset; }
    // As the document's signals do: clamped to the data type's limits.
    void SetHeight(int value) { height = std::clamp(value, minHeight, maxHeight); }
    int GetMinHeight() const { return minHeight; }
    int GetMaxHeight() const { return maxHeight; }
};

FakeSignal Visible(int height, bool background = false) { return FakeSignal{true, background, height}; }
// No expected rectangle or size contains the height 99, so a hidden signal that took up space
// would show in the results.
FakeSignal Hidden(bool background = false) { return FakeSignal{false, background, 99}; }

// The pointers lead into the caller's vector: it must outlive them and must not grow afterwards.
// The heights that an entity sets can therefore be read back from either side.
std::vector<FakeSignal*> Pointers(std::vector<FakeSignal>& signals) {
    std::vector<FakeSignal*> pointers;
    for (FakeSignal& s : signals)
        pointers.push_back(&s);
    return pointers;
}

// Right and bottom are edge positions, not a width and a height; as a vector the four compare and
// print in one expectation.
std::vector<int> Edges(const RectI& r) { return {r.left, r.top, r.right, r.bottom}; }

// Rows are stacked from the layout's top, 10, with a gap of 5 after each. Row 0 is 30 high and
// ends at 40, so the stack of 3 starts at 45. Within a stack each further signal starts 15 lower,
// and its header is indented by 12 for each member still to come: with two to come, left is 24.
// All headers of a stack are equally wide, here 100 - 2 x 12 = 76.
TEST(RowIterator, RowsOfSinglesAndStacksLieWhereEveryPanelExpectsThem) {
    std::vector<FakeSignal> signals = {
        Visible(30),                                                                      // 0: a single row
        Visible(40, true), Hidden(), Visible(45, true), Visible(10),                     // 1-4: a stack of 3
        Visible(25, true), Visible(25, true), Hidden(true), Visible(25, true), Visible(50),  // 5-9: a stack of 4
        Visible(33, true), Hidden(true),  // 10: a flag left on the last visible signal ends its own row
    };
    const std::vector<FakeSignal*> list = Pointers(signals);
    const GraphMetrics metrics;
    const RowLayout<FakeSignal> layout(RectI{0, 10, 100, 1000}, metrics, kCellStyles);
    // The index is the position in the whole list, hidden signals included, while remaining and
    // count see visible members of the row only. The gap is empty except at the last member, where
    // it is as wide as that member's header.
    struct Expected {
        int index, remaining, count;
        std::vector<int> row, signal, header, gap;
    };
    const std::vector<Expected> expected = {
        {0, 0, 1, {0, 10, 100, 40}, {0, 10, 100, 40}, {0, 10, 100, 40}, {0, 40, 100, 45}},
        // max(10, 20) + 2 x 15 = 50 high; cards indented by min(50 / 3, 12) = 12.
        {1, 2, 3, {0, 45, 100, 95}, {0, 45, 100, 60}, {24, 45, 100, 65}, {0, 0, 0, 0}},
        {3, 1, 3, {0, 45, 100, 95}, {0, 60, 100, 75}, {12, 60, 88, 80}, {0, 0, 0, 0}},
        {4, 0, 3, {0, 45, 100, 95}, {0, 75, 100, 95}, {0, 75, 76, 95}, {0, 95, 76, 100}},
        // 50 + 3 x 15 = 95 high; cards indented by min(50 / 4, 12) = 12.
        {5, 3, 4, {0, 100, 100, 195}, {0, 100, 100, 115}, {36, 100, 100, 150}, {0, 0, 0, 0}},
        {6, 2, 4, {0, 100, 100, 195}, {0, 115, 100, 130}, {24, 115, 88, 165}, {0, 0, 0, 0}},
        {8, 1, 4, {0, 100, 100, 195}, {0, 130, 100, 145}, {12, 130, 76, 180}, {0, 0, 0, 0}},
        {9, 0, 4, {0, 100, 100, 195}, {0, 145, 100, 195}, {0, 145, 64, 195}, {0, 195, 64, 200}},
        {10, 0, 1, {0, 200, 100, 233}, {0, 200, 100, 233}, {0, 200, 100, 233}, {0, 233, 100, 238}},
    };
    const RowRange<FakeSignal> range{&layout, &list};
    std::size_t visited = 0;
    for (auto it = range.begin(); it != range.end(); ++it, ++visited) {
        // Stops before expected is read past its end if the walk yields too many signals; the
        // count after the loop catches a walk that yields too few.
        ASSERT_LT(visited, expected.size());
        const Expected& e = expected[visited];
        SCOPED_TRACE(testing::Message() << "signal " << e.index);
        EXPECT_EQ(it.GetIndex(), e.index);
        EXPECT_EQ(*it, list[e.index]);
        EXPECT_EQ(it.GetRemaining(), e.remaining);
        EXPECT_EQ(it.GetCount(), e.count);
        EXPECT_EQ(Edges(it.GetRowRect()), e.row);
        EXPECT_EQ(Edges(it.GetSignalRect()), e.signal);
        EXPECT_EQ(Edges(it.GetHeaderRect()), e.header);
        EXPECT_EQ(Edges(it.GetGapRect()), e.gap);
    }
    EXPECT_EQ(visited, expected.size());

    // The postfix form hands out the old position; scrolling moves every row up.
    const RowLayout<FakeSignal> scrolled(RectI{0, 10, 100, 1000}, metrics, kCellStyles, 35);
    auto it = RowIterator<FakeSignal>(list, scrolled, 0);
    EXPECT_EQ(it++.GetIndex(), 0);
    EXPECT_EQ(it.GetIndex(), 1);
    // Row 0 takes 30 plus its gap of 5, exactly the scroll offset of 35, so row 1 lands on the
    // layout's top.
    EXPECT_EQ(it.GetRowRect().top, 10 - 35 + 35);
    EXPECT_EQ(RowIterator<FakeSignal>(list, scrolled, 0).GetRowRect().top, 10 - 35);
}

TEST(RowIterator, HiddenSignalsHaveNoRows) {
    std::vector<FakeSignal> none = {Hidden(), Hidden(true)};
    std::vector<FakeSignal> empty;
    const GraphMetrics metrics;
    // Reaching the end at once takes skipping in the first list, where one hidden signal also
    // carries the background flag, and nothing at all in the second.
    for (std::vector<FakeSignal>* signals : {&none, &empty}) {
        const std::vector<FakeSignal*> list = Pointers(*signals);
        const RowLayout<FakeSignal> layout(RectI{0, 0, 100, 100}, metrics, kCellStyles);
        const RowRange<FakeSignal> range{&layout, &list};
        EXPECT_TRUE(range.begin() == range.end());
    }
    // The compact view's narrower gap; a hidden first signal is skipped.
    std::vector<FakeSignal> signals = {Hidden(), Visible(30), Visible(40)};
    const std::vector<FakeSignal*> list = Pointers(signals);
    GraphMetrics compact;
    compact.rowMargin = 2;
    const RowLayout<FakeSignal> layout(RectI{0, 0, 100, 100}, compact, kCellStyles);
    auto it = RowIterator<FakeSignal>(list, layout, 0);
    EXPECT_EQ(it.GetIndex(), 1);
    EXPECT_EQ(Edges(it.GetGapRect()), (std::vector<int>{0, 30, 100, 32}));
    ++it;
    EXPECT_EQ(it.GetRowRect().top, 32);
}

// Starting from 0xFF, the five low bits are set anew and the top three come back set: 1 for the
// current signal of a focused graph, 2 for background, 4 for linked, 8 for a negative time offset
// and 0x10 for a positive one. Signal 2 forms a stack with signal 3, whose own colours stay those
// of a plain row.
TEST(RowIterator, RowColorsAndStateFollowTheSignal) {
    std::vector<FakeSignal> signals(6, Visible(30));
    signals[1].selected = true;
    signals[2].background = true;
    signals[3].linked = true;
    signals[4].timeOffset = -0.5;
    signals[5].timeOffset = 2;
    const std::vector<FakeSignal*> list = Pointers(signals);
    const GraphMetrics metrics;
    struct Case {
        int index;
        bool focused;
        vis::graph::CellStyleIndex style;
        std::uint8_t state;  // over 0xFF
    };
    using enum vis::graph::CellStyleIndex;
    const Case cases[] = {
        {0, true, kRowStyle, 0xE1},  // the focused graph's current signal
        {0, false, kRowStyle, 0xE0},
        {1, true, kSelectedFocusedStyle, 0xE0},
        {1, false, kSelectedUnfocusedStyle, 0xE0},
        {2, true, kStackBackgroundStyle, 0xE2},
        {3, true, kRowStyle, 0xE4},
        {4, true, kRowStyle, 0xE8},
        {5, true, kRowStyle, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.index << " focused " << c.focused);
        // Signal 0 is the current one in every case, so only its row can gain the lowest bit, and
        // only with focus.
        const RowLayout<FakeSignal> layout(RectI{0, 0, 100, 1000}, metrics, kCellStyles, 0, c.focused, list[0]);
        auto it = RowIterator<FakeSignal>(list, layout, 0);
        // Ends because all six signals are visible; a case naming a hidden signal would walk past
        // the end of the list.
        while (it.GetIndex() != c.index)
            ++it;
        // Compares addresses: the iterator has to return a reference into the style table, not a
        // copy of an entry.
        EXPECT_EQ(&it.GetRowColors(), &kCellStyles[c.style]);
        EXPECT_EQ(it.GetRowState(0xFF), c.state);
    }
}

// The size is the last member's height, at least 20, plus 15 for each further visible member. For
// the stack of 3 that is 60 + 30 = 90, with limits 20 + 30 = 50 and 400 + 30 = 430.
TEST(SignalStackEntity, AStackSizesItsLastMemberAndCountsALineForEachFurtherOne) {
    struct Case {
        const char* what;
        std::vector<FakeSignal> signals;
        int start;
        int members;
        int lastIndex;
        int size, minimum, maximum;
    };
    const Case cases[] = {
        {"a stack of 3", {Visible(40, true), Visible(45, true), Visible(60), Visible(70)}, 0, 3, 2, 90, 50, 430},
        {"a stack of 4 with a hidden member", {Visible(40, true), Visible(40, true), Hidden(), Visible(40, true),
                                              Visible(10)}, 0, 4, 4, 65, 65, 445},
        {"a flag left on the last visible signal", {Visible(30), Visible(40, true), Hidden(true)}, 1, 1, 1, 40, 20,
         400},
        {"a single row", {Visible(30), Visible(50)}, 1, 1, 1, 50, 20, 400},
    };
    // Taken by value because the cases are const while SetSize changes the heights of their
    // signals.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<FakeSignal*> list = Pointers(c.signals);
        // The constructor moves this variable to the stack's last visible member: from 0 to 2 for
        // the stack of 3. It stays at 1 where only a hidden signal follows the flagged one.
        int index = c.start;
        SignalStackEntity<FakeSignal> stack(list, index, 20, 15);
        EXPECT_EQ(static_cast<int>(stack.GetSignals().size()), c.members);
        EXPECT_EQ(index, c.lastIndex);
        EXPECT_EQ(stack.GetSize(1), c.size);
        EXPECT_EQ(stack.GetMinSize(1, -1), c.minimum);
        EXPECT_EQ(stack.GetMaxSize(1, -1), c.maximum);
        const int steps = (c.members - 1) * 15;
        stack.SetSize(steps + 80, 1);
        EXPECT_EQ(list[c.lastIndex]->height, 80);
        EXPECT_EQ(stack.GetSize(1), steps + 80);
        // Less than the further members need asks the last for a negative
        // height, which it clamps to its minimum.
        stack.SetSize(steps - 10, 1);
        EXPECT_EQ(list[c.lastIndex]->height, 12);
        // The signal itself is now 12 high, but the stack still counts the 20 it was given as the
        // smallest last height.
        EXPECT_EQ(stack.GetSize(1), steps + 20);
    }
    // With no visible member there is nothing to size: the stack reports 0, and setting a size
    // leaves the hidden signal's 99 alone.
    std::vector<FakeSignal> hidden = {Hidden(true)};
    const std::vector<FakeSignal*> list = Pointers(hidden);
    int index = 0;
    SignalStackEntity<FakeSignal> nothing(list, index, 20, 15);
    EXPECT_EQ(nothing.GetSize(1), 0);
    nothing.SetSize(50, 1);
    EXPECT_EQ(hidden[0].height, 99);
}

// Unlike a stack of one member, which reports a minimum of 20, this entity passes on the signal's
// own limit of 12. A request for 1000 ends at the upper limit, 400.
TEST(SignalEntity, ASingleRowIsItsSignalsHeightWithinItsDataTypesLimits) {
    FakeSignal signal = Visible(30);
    vis::graph::SignalEntity<FakeSignal> row(&signal);
    EXPECT_EQ(row.GetSize(1), 30);
    EXPECT_EQ(row.GetMinSize(1, 5), 12);
    EXPECT_EQ(row.GetMaxSize(0, -1), 400);
    row.SetSize(1000, 1);
    EXPECT_EQ(signal.height, 400);
}

}  // namespace
}  // namespace views_test
