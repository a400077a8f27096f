// The span label (its text, its font shrinking to fit, its halo) and the
// position bar (empty whole range, blocks and stripes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RecordingRenderer.h"
#include "views/graph/GraphDrawing.h"

namespace span_and_bar_drawing_test {

namespace {

using common::renderer::Color;
using common::renderer::RectI;
using test::RecordedCall;
using test::RecordingRenderer;

TEST(TimeSpanLabel, MillisecondsBelowOneSecondSecondsFromIt) {
    struct Case {
        std::int64_t span;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"0.00 ms"},
        {1'500'000, L"1.50 ms"},
        {999'999'999, L"1000.00 ms"},
        {1'000'000'000, L"1.00 s"},
        {90'000'000'000, L"90.00 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vis::graph::TimeSpanLabelText(c.span), c.text) << c.span;
}

// The heights of the fonts the label made, in order.
std::vector<int> FontHeights(const RecordingRenderer& renderer) {
    std::vector<int> heights;
    for (const RecordedCall& call : renderer.Calls("CreateFont"))
        heights.push_back(static_cast<int>(call.numbers.at(0)));
    return heights;
}

TEST(TimeSpanLabel, TheFontShrinksByFivePercentUntilTheTextFitsButNotBelowFourPixels) {
    struct Case {
        const char* what;
        int width;
        std::vector<int> heights;
    };
    // "1000.00 ms" is 10 characters of half the font height; the box is the width less 8.
    const Case cases[] = {
        {"room for the normal font", 200, {16}},
        {"52 pixels take 11-pixel text", 60, {16, 15, 14, 13, 12, 11}},
        {"4 pixels take nothing: the last font stays", 12, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        RecordingRenderer renderer(400, 100);
        vis::graph::DrawTimeSpanLabel(&renderer, {10, 10, 10 + c.width, 50}, 999'999'999, Color(0x2040C0), false);
        EXPECT_EQ(FontHeights(renderer), c.heights) << c.what;
    }
}

TEST(TimeSpanLabel, TextWithAHaloInTheMiddleOfTheLineAndArrowHeadsAtBothEnds) {
    RecordingRenderer renderer(400, 100);
    const Color color(0x2040C0);  // dark: the label is white
    vis::graph::DrawTimeSpanLabel(&renderer, {10, 10, 210, 50}, 2'000'000'000, color, false);
    const std::vector<RecordedCall> texts = renderer.Calls("DrawTextAt");
    ASSERT_EQ(texts.size(), 21u);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(texts[i].colors.at(0), color);
    EXPECT_EQ(texts[20].colors.at(0), Color(0xFFFFFF));
    EXPECT_EQ(texts[20].text, L"2.00 s");
    // "2.00 s": 48 pixels centred in the box 14 .. 206: from 86 to 134; the line leaves 2 pixels on each side.
    EXPECT_EQ(texts[20].numbers.at(0), 86);
    const std::vector<RecordedCall> lines = renderer.Calls("DrawLine");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].numbers, (std::vector<double>{10, 30, 84, 30}));
    EXPECT_EQ(lines[1].numbers, (std::vector<double>{136, 30, 209, 30}));
    // The arrow heads paint the label colour at the ends of the line.
    EXPECT_EQ(renderer.PixelAt(18, 30), Color(0xFFFFFF));
    EXPECT_EQ(renderer.PixelAt(201, 30), Color(0xFFFFFF));
    // A rect narrower than 2 pixels: nothing.
    RecordingRenderer empty(100, 100);
    vis::graph::DrawTimeSpanLabel(&empty, {10, 10, 11, 50}, 5, color, true);
    EXPECT_TRUE(empty.OuterCalls().empty());
}

TEST(PositionBar, AnEmptyWholeRangeDrawsNothing) {
    const Color colors[3] = {Color(0x101010), Color(0x202020), Color(0x303030)};
    for (const vis::graph::TimeRange whole : {vis::graph::TimeRange{100, 100}, vis::graph::TimeRange{100, 50}}) {
        RecordingRenderer renderer(200, 20);
        vis::graph::DrawPositionBar(&renderer, {0, 0, 108, 7}, colors, whole, {0, 10}, {0, 5});
        EXPECT_TRUE(renderer.OuterCalls().empty());
        EXPECT_EQ(renderer.PixelAt(50, 3), Color(0xFFFFFF));
    }
}

TEST(PositionBar, TheOuterBlockAndTheStripedInnerBlockStandWhereTheirRangesLie) {
    const Color colors[3] = {Color(0x101010), Color(0x808080), Color(0xE0E0E0)};
    RecordingRenderer renderer(200, 20);
    // 100 usable pixels for 1000 ns: outer 200 .. 600 at 20, 40 + 8 wide; inner 300 .. 400 at 31, 10 + 6 wide.
    vis::graph::DrawPositionBar(&renderer, {0, 0, 108, 7}, colors, {0, 1000}, {200, 600}, {300, 400});
    EXPECT_EQ(renderer.PixelAt(10, 3), colors[0]);
    EXPECT_EQ(renderer.PixelAt(25, 3), colors[1]);   // outer block, not striped
    EXPECT_EQ(renderer.PixelAt(65, 3), colors[1]);
    EXPECT_EQ(renderer.PixelAt(70, 3), colors[0]);   // right of the outer block
    EXPECT_EQ(renderer.PixelAt(25, 6), colors[0]);   // the bottom row stays background
    EXPECT_EQ(renderer.PixelAt(31, 0), colors[1]);   // above the inner block
    EXPECT_EQ(renderer.PixelAt(108, 3), Color(0xFFFFFF));  // clipped to the bar
    // Stripes: colour [1] where (x - left + phase + y - top) % 6 == 1 with the phase the left edge.
    for (int y = 2; y <= 3; ++y)
        for (int x = 33; x <= 44; ++x)
            EXPECT_EQ(renderer.PixelAt(x, y), (x + y - 1) % 6 == 1 ? colors[1] : colors[2]) << x << "," << y;
    // Corners are blended, neither colour.
    EXPECT_NE(renderer.PixelAt(20, 0), colors[1]);
    EXPECT_NE(renderer.PixelAt(20, 0), colors[0]);
}

}  // namespace

}  // namespace span_and_bar_drawing_test
