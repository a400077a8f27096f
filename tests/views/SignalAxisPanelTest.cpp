// The value-axis column: axis groups and their places in a row, selecting an
// axis, zooming with Shift and the wheel, moving a range with Shift and a
// middle drag, the two range commands (an empty span, the search deadline)
// and the axis colour kept away from the background.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CPropertyTree.h"
#include "document/CGuiSignal.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/views/SignalPanelsSupport.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/SignalAxisPanel.h"

namespace views_test {
namespace {

using vis::graph::AxisGroup;
using vis::layout::kMButtonDown;
using vis::layout::kMButtonUp;
using vis::layout::kMouseMove;
using vis::layout::kMouseWheel;
using vis::layout::kRButtonDown;

// The signals' types: 0 DOUBLE, 1 DINT, 2 INT, 3 REAL, 4 DWORD, 5 WORD.
class SignalAxisTest : public SignalPanelsTest {
protected:
    void SetRange(int i, double min, double max) {
        At(i).GetAxis().SetAxisVisible(true);
        At(i).GetAxis().SetRange({min, max}, 0);
        ASSERT_EQ(Range(i), (std::vector<double>{min, max})) << i;
    }
    std::vector<double> Range(int i) { return At(i).GetAxis().GetRange(); }
    bool AutoScaling(int i) { return At(i).GetGuiSignal()->GetAutoScaleProperty()->GetValue(); }
    PointI Row(int row, int dy = kRowHeight / 2) { return RowPoint(Axis(), row, 10, dy); }
    // The places the axes of one paint were drawn at: {x, width} of each
    // off-screen axis bitmap (2 pixels wider than the axis on each side).
    std::vector<std::pair<int, int>> PaintedAxes() {
        test::RecordingRenderer renderer(800, 600);
        Axis().Paint(renderer, Axis().GetRect());
        std::vector<std::pair<int, int>> axes;
        const auto made = renderer.Calls("CreateBitmap");
        const auto drawn = renderer.Calls("DrawBitmap");
        for (std::size_t i = 0; i < drawn.size() && i < made.size(); ++i)
            axes.emplace_back(static_cast<int>(drawn[i].numbers[0]) + 2 - Axis().GetRect().left,
                              static_cast<int>(made[i].numbers[0]) - 4);
        return axes;
    }
    int Hint3Count() {
        int count = 0;
        for (const auto& update : view.updates)
            count += update.first == kHintSignalDisplay;
        return count;
    }
};

TEST_F(SignalAxisTest, AStackWithTwoRangesShowsTwoAxesSideBySideNeverNarrowerThanSixPixels) {
    for (int i = 0; i < kPanelSignals; ++i)
        At(i).GetAxis().SetAxisVisible(false);
    Stack(0, 2, 0);
    SetRange(0, 0, 10);
    SetRange(1, 0, 10);
    SetRange(2, -5, 5);
    const std::vector<AxisGroup> groups = Axis().BuildAxisGroups(0, 2);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].members, (std::vector<doc::Signal*>{&At(0), &At(1)}));
    EXPECT_TRUE(groups[0].anyFloatingPoint);
    EXPECT_EQ(groups[0].index, 1);
    EXPECT_EQ(groups[1].members, (std::vector<doc::Signal*>{&At(2)}));
    EXPECT_FALSE(groups[1].anyFloatingPoint);

    // 46 pixels: two axes of (46 - 5) / 2 = 20.5, at 0 and 25.5, rounded.
    ASSERT_EQ(Axis().GetRect().Width(), 46);
    EXPECT_EQ(PaintedAxes(), (std::vector<std::pair<int, int>>{{0, 21}, {26, 20}}));
    // Three ranges in a 10-pixel column: each axis keeps 6 pixels.
    SetRange(1, 1, 2);
    context->SetAxisWidth(10);
    ASSERT_EQ(Axis().GetRect().Width(), 10);
    EXPECT_EQ(PaintedAxes(), (std::vector<std::pair<int, int>>{{0, 6}, {11, 6}, {22, 6}}));
}

TEST_F(SignalAxisTest, AClickOnAnAxisSelectsExactlyItsSignalsAndMakesTheLastCurrent) {
    Stack(2, 4, 0);
    SetRange(2, 0, 100);
    SetRange(3, 0, 100);
    SetRange(4, 0, 50);
    SetSelection("s.....");
    // The stack's row has two groups: the left half is {2, 3}, the right {4}.
    const PointI left = Row(2, 30);
    Mouse(vis::layout::kLButtonDown, left);
    EXPECT_EQ(Selection(), "..ss..");
    EXPECT_EQ(document->GetCurrentIndex(), 3);
    ASSERT_FALSE(view.updates.empty());
    EXPECT_EQ(view.updates.front(), (std::pair<LPARAM, std::intptr_t>{kHintCurrentSignal, 1}));
    Mouse(vis::layout::kLButtonDown, PointI{Axis().GetRect().right - 2, left.y});
    EXPECT_EQ(Selection(), "....s.");
    // Between rows nothing is hit and nothing changes.
    Mouse(vis::layout::kLButtonDown, Row(1, kRowHeight + 2));
    EXPECT_EQ(Selection(), "....s.");
    // A right click outside every axis forgets the menu group.
    Mouse(kRButtonDown, left);
    EXPECT_NE(Axis().GetMenuGroup(), nullptr);
    Mouse(kRButtonDown, Row(1, kRowHeight + 2));
    EXPECT_EQ(Axis().GetMenuGroup(), nullptr);
}

// The expected zoom of range around v: by 1 / sqrt(2) in, sqrt(2) out;
// rounded inward when zooming in, outward when zooming out.
std::vector<double> Zoomed(std::vector<double> range, double v, bool in, bool rounded) {
    const double factor = in ? 1 / std::sqrt(2.0) : std::sqrt(2.0);
    double min = v - (v - range[0]) * factor;
    double max = v + (range[1] - v) * factor;
    if (rounded) {
        min = in ? std::ceil(min) : std::floor(min);
        max = in ? std::floor(max) : std::ceil(max);
    }
    return {min, max};
}

TEST_F(SignalAxisTest, ShiftWheelZoomsBySquareRootOfTwoAroundTheValueUnderTheMouse) {
    struct Case {
        const char* name;
        int first;  // of the two stacked signals, which is also their row
        int delta;
        bool rounded;
    };
    const Case cases[] = {
        {"integers with one range, in", 1, 120, true},   // DINT and INT
        {"integers with one range, out", 1, -120, true},
        {"a floating-point member", 2, 120, false},  // INT and REAL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < kPanelSignals; ++i)
            Stack(i, i, -1);
        Stack(c.first, c.first + 1, 0);
        SetRange(c.first, 0, 100);
        SetRange(c.first + 1, 0, 100);
        std::optional<AxisGroup> group = Axis().AxisGroupAt(Row(c.first, 10));
        ASSERT_TRUE(group);
        ASSERT_EQ(group->members.size(), 2u);
        const RectI row = group->rectangle;
        const PointI at{Row(0).x, row.top + 17};
        double v = 0;
        ASSERT_TRUE(At(c.first).PixelToValue(row, at.y, &v));
        const std::vector<double> expected = Zoomed({0, 100}, v, c.delta > 0, c.rounded);
        view.updates.clear();
        EXPECT_FALSE(Mouse(kMouseWheel, at, 0, c.delta));  // the axis wants Shift
        EXPECT_TRUE(view.updates.empty());
        EXPECT_TRUE(Mouse(kMouseWheel, at, kShiftKey, c.delta));
        for (int i : {c.first, c.first + 1}) {
            ASSERT_EQ(Range(i).size(), 2u);
            EXPECT_DOUBLE_EQ(Range(i)[0], expected[0]) << i;
            EXPECT_DOUBLE_EQ(Range(i)[1], expected[1]) << i;
            EXPECT_FALSE(AutoScaling(i));
        }
        EXPECT_EQ(Hint3Count(), 2);
    }
    // Two integer signals with different ranges (the mouse zoom passes a
    // row's signals) are not rounded.
    SetRange(1, 0, 100);
    SetRange(2, 0, 80);
    const RectI row = Axis().AxisGroupAt(Row(1, 10))->rectangle;
    double v1 = 0;
    double v2 = 0;
    ASSERT_TRUE(At(1).PixelToValue(row, row.top + 17, &v1));
    ASSERT_TRUE(At(2).PixelToValue(row, row.top + 17, &v2));
    Axis().ZoomValueRanges({&At(1), &At(2)}, row, PointI{0, row.top + 17}, true);
    EXPECT_EQ(Range(1), Zoomed({0, 100}, v1, true, false));
    EXPECT_EQ(Range(2), Zoomed({0, 80}, v2, true, false));
}

TEST_F(SignalAxisTest, AShiftMiddleDragMovesTheRangeWithTheMouse) {
    SetRange(4, 0, 100);
    const std::optional<AxisGroup> group = Axis().AxisGroupAt(Row(4));
    ASSERT_TRUE(group);
    double top = 0;
    double below = 0;
    ASSERT_TRUE(At(4).PixelToValue(group->rectangle, group->rectangle.top, &top));
    ASSERT_TRUE(At(4).PixelToValue(group->rectangle, group->rectangle.top + 1, &below));
    const double perPixel = top - below;

    // Without Shift the press is not the axis's.
    EXPECT_FALSE(Mouse(kMButtonDown, Row(4)));
    Mouse(kMouseMove, Row(4, 30));
    Mouse(kMButtonUp, Row(4, 30));
    EXPECT_EQ(Range(4), (std::vector<double>{0, 100}));

    EXPECT_TRUE(Mouse(kMButtonDown, Row(4), kShiftKey));
    EXPECT_TRUE(owner.hasCapture);
    EXPECT_EQ(owner.cursor, vis::graph::SignalAxisPanel::kValueDragCursor);
    Mouse(kMouseMove, Row(4, 30));  // 10 pixels down: the curve follows
    Mouse(kMouseMove, Row(4, 27));
    EXPECT_NEAR(Range(4)[0], 7 * perPixel, 1e-9);
    EXPECT_NEAR(Range(4)[1], 100 + 7 * perPixel, 1e-9);
    EXPECT_FALSE(AutoScaling(4));
    EXPECT_EQ(Hint3Count(), 2);
    Mouse(kMButtonUp, Row(4, 27));
    EXPECT_FALSE(owner.hasCapture);
    Mouse(kMouseMove, Row(4, 40));
    EXPECT_NEAR(Range(4)[0], 7 * perPixel, 1e-9);
}

// The range commands work on the group of the last right click: signals 0
// (DOUBLE) and 1 (DINT) stacked with one range.
class RangeCommandTest : public SignalAxisTest {
protected:
    void SetUp() override {
        SignalAxisTest::SetUp();
        Stack(0, 1, 0);
        SetRange(0, -1, 1);
        SetRange(1, -1, 1);
        for (int i : {0, 1})
            At(i).GetGuiSignal()->GetAutoScaleProperty()->SetValue(true);
        Mouse(kRButtonDown, Row(0, 10));
        ASSERT_NE(Axis().GetMenuGroup(), nullptr);
        ASSERT_EQ(Axis().GetMenuGroup()->members.size(), 2u);
        view.updates.clear();
    }
    // The values of signal i from the start of the visible span on, searched
    // until deadline.
    std::pair<double, double> ValuesOf(int i, ULONGLONG deadline, double min = kNone, double max = -kNone) {
        const std::int64_t from = context->horzScrollBar->GetPosition();
        At(i).GetGuiSignal()->GetValueRangeInTime(from, std::numeric_limits<std::int64_t>::max(), min, max, deadline);
        return {min, max};
    }
    static constexpr double kNone = std::numeric_limits<double>::max();
};

TEST_F(RangeCommandTest, ASpanWithoutSamplesChangesNothing) {
    // The document goes on for 1000 s after the data: the view shows 500 s on.
    const std::int64_t start = document->GetStartTime();
    document->SetEndTime(start + 1'000'000'000'000);
    context->horzScrollBar->UpdateRange();
    ASSERT_TRUE(context->horzScrollBar->SetPosition(start + 500'000'000'000));
    view.updates.clear();
    Axis().RangeFromVisibleTime();
    EXPECT_EQ(Range(0), (std::vector<double>{-1, 1}));
    EXPECT_EQ(Range(1), (std::vector<double>{-1, 1}));
    EXPECT_TRUE(AutoScaling(0));
    EXPECT_TRUE(AutoScaling(1));
    EXPECT_EQ(Hint3Count(), 0);

    // Back in view, the values found become the range.
    ASSERT_TRUE(context->horzScrollBar->SetPosition(start));
    view.updates.clear();
    Axis().RangeFromVisibleTime();
    const auto a = ValuesOf(0, ~0ull);
    const auto both = ValuesOf(1, ~0ull, a.first, a.second);
    EXPECT_EQ(Range(0), (std::vector<double>{both.first, both.second}));
    EXPECT_EQ(Range(1), Range(0));
    EXPECT_FALSE(AutoScaling(0));
    EXPECT_EQ(Hint3Count(), 2);
}

TEST_F(RangeCommandTest, TheSearchDeadlineIsASixtyFourBitTickCount) {
    // Past deadline: the first member stops after its first block and the
    // second is not searched.
    const auto first = ValuesOf(0, 0);
    const auto a = ValuesOf(0, ~0ull);
    const auto both = ValuesOf(1, ~0ull, a.first, a.second);
    ASSERT_NE(first, both);  // the fixture's data tell the two apart
    Axis().RangeFromVisibleTime(0);
    EXPECT_EQ(Range(0), (std::vector<double>{first.first, first.second}));
    // A deadline beyond 2^32 ms lies ahead: cut to 32 bits it would have
    // passed long ago.
    Axis().RangeFromVisibleTime((1ull << 32) + 1000);
    EXPECT_EQ(Range(0), (std::vector<double>{both.first, both.second}));
    EXPECT_EQ(Range(1), Range(0));
}

TEST_F(RangeCommandTest, TheDocumentRangeSpansEveryMembersWholeData) {
    Axis().RangeFromDocument();
    CGuiSignal* a = At(0).GetGuiSignal();
    CGuiSignal* b = At(1).GetGuiSignal();
    EXPECT_EQ(Range(0), (std::vector<double>{std::min(a->GetMin(), b->GetMin()), std::max(a->GetMax(), b->GetMax())}));
    EXPECT_EQ(Hint3Count(), 2);
}

// The colour of a property named name in the signal's property tree.
CColorProperty* FindColor(CGuiSignal& signal, const wchar_t* name) {
    CPropertyTree* tree = signal.GetPropertyTree();
    POSITION pos = tree->GetHeadPosition();
    while (pos != nullptr)
        if (CProperty* property = tree->GetNextGroup(pos)->FindProperty(name))
            return dynamic_cast<CColorProperty*>(property);
    return nullptr;
}

TEST_F(SignalAxisTest, ALightCurveColourIsDarkenedToALuminanceOfAtMost159OnWhite) {
    ASSERT_EQ(context->backgroundColor, common::renderer::Color(0xFFFFFF));
    for (int i = 0; i < kPanelSignals; ++i)
        At(i).GetAxis().SetAxisVisible(false);
    SetRange(2, 0, 100);
    CColorProperty* color = FindColor(*At(2).GetGuiSignal(), L"Line Color");
    ASSERT_NE(color, nullptr);
    color->SetColor(RGB(255, 255, 0));  // yellow, luminance 226
    renderer_test::DibCanvas canvas(800, 600);
    common::renderer::GdiHybridRenderer renderer(&canvas.dc);
    Axis().Paint(renderer, Axis().GetRect());
    // The axis line: the column's last two pixels, all down the row.
    const COLORREF line = canvas.Pixel(Axis().GetRect().right - 1, Row(2).y);
    EXPECT_EQ(line, canvas.Pixel(Axis().GetRect().right - 2, Row(2).y));
    const auto seen = common::renderer::Color::FromColorRef(line);
    EXPECT_LE(seen.GetLuminance(), 159);
    EXPECT_GE(seen.GetLuminance(), 150);
    EXPECT_EQ(seen.GetRed(), seen.GetGreen());  // still yellow
    EXPECT_EQ(seen.GetBlue(), 0);
}

}  // namespace
}  // namespace views_test
