/*
 * Checks the work that Renderer does on top of its basic operations: gradients, rounded
 * rectangles, pixel blending, integer overloads and integer text sizes. The tests draw through a
 * RecordingRenderer, which keeps both a canvas and a log of calls. Shapes made of pixels are
 * checked on the canvas, while outlines and overloads are checked by the logged calls and their
 * arguments. The canvas starts white unless a colour is given, so black or a coloured background
 * shows which pixels were touched.
 */
#include "foundation/renderer/Renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "foundation/renderer/ShadeFilters.h"
#include "tests/support/RecordingRenderer.h"

namespace renderer_test_cases {
using namespace common::renderer;
namespace {

using test::RecordedCall;
using test::RecordingRenderer;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

std::uint32_t Grey(int v) { return Color::FromRgb(v, v, v).GetValue(); }

// The pixels of a rectangle of the canvas, row by row.
std::vector<std::uint32_t> Pixels(const RecordingRenderer& renderer, const RectI& rect) {
    std::vector<std::uint32_t> pixels;
    // Right and bottom are exclusive: {1, 1, 5, 4} gives 4 x 3 = 12 values.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            pixels.push_back(renderer.PixelAt(x, y).GetValue());
    return pixels;
}

TEST(RendererTest, GradientOfWidthOrHeightOneDrawsNothing) {
    struct Case {
        int width, height;
    };
    // Covers a side of one in each direction, then a zero and a negative width.
    for (const Case& c : {Case{1, 10}, Case{10, 1}, Case{0, 5}, Case{-3, 5}}) {
        RecordingRenderer renderer(20, 20);
        renderer.FillGradientRect(2, 2, c.width, c.height, 3, true, kBlack, kBlack);
        // The single entry is the FillGradientRect call itself, so it made no further recorded
        // calls.
        EXPECT_EQ(renderer.Calls().size(), 1u) << c.width << " x " << c.height;
        EXPECT_EQ(renderer.PixelAt(2, 2), Color(kWhite));
    }
}

TEST(RendererTest, SquareGradientLerpsFromTheFirstColumnOrRowWithoutReachingTheLastColour) {
    RecordingRenderer horizontal(10, 10, 0xFF0000);
    horizontal.FillGradientRect(1, 1, 4, 3, 0, true, kBlack, kWhite);
    // Each step is rounded to the nearest level: 255 / 4 = 63.75 gives 64, 127.5 gives 128 and
    // 191.25 gives 191. White would need t = 1, which the fourth column, at 3 / 4, does not reach.
    const std::uint32_t g0 = Grey(0), g1 = Grey(64), g2 = Grey(128), g3 = Grey(191);  // t = c / 4
    EXPECT_EQ(Pixels(horizontal, {1, 1, 5, 4}),
              (std::vector<std::uint32_t>{g0, g1, g2, g3, g0, g1, g2, g3, g0, g1, g2, g3}));
    // The columns just left and right of the rectangle keep the red background, so the fill does
    // not spill over.
    EXPECT_EQ(horizontal.PixelAt(0, 1), Color(0xFF0000));
    EXPECT_EQ(horizontal.PixelAt(5, 1), Color(0xFF0000));

    RecordingRenderer vertical(10, 10, 0xFF0000);
    vertical.FillGradientRect(1, 1, 2, 4, 0, false, kBlack, kWhite);
    // Vertically the colour changes by row, so both pixels of a row are equal.
    EXPECT_EQ(Pixels(vertical, {1, 1, 3, 5}), (std::vector<std::uint32_t>{g0, g0, g1, g1, g2, g2, g3, g3}));
}

TEST(RendererTest, RoundedHorizontalGradientLeavesTheCornersAndBlendsTheirEdge) {
    RecordingRenderer renderer(10, 10);
    // Both colours are black, so the gradient adds no shades of its own and any grey comes from
    // edge blending.
    renderer.FillGradientRect(0, 0, 10, 10, 3, true, kBlack, kBlack);
    // 14 % black over white leaves 255 * 0.86, about 219, which is 0xDB.
    const std::uint32_t W = kWhite, B = kBlack, E = 0xDBDBDB;  // edge: 14 % black
    const std::vector<std::uint32_t> column0 = {W, W, W, B, B, B, B, W, W, W};
    const std::vector<std::uint32_t> column1 = {E, B, B, B, B, B, B, B, B, E};
    const std::vector<std::uint32_t> column5 = {B, B, B, B, B, B, B, B, B, B};
    EXPECT_EQ(Pixels(renderer, {0, 0, 1, 10}), column0);
    // Columns 9 and 8 must mirror columns 0 and 1.
    EXPECT_EQ(Pixels(renderer, {9, 0, 10, 10}), column0);
    EXPECT_EQ(Pixels(renderer, {1, 0, 2, 10}), column1);
    EXPECT_EQ(Pixels(renderer, {8, 0, 9, 10}), column1);
    EXPECT_EQ(Pixels(renderer, {5, 0, 6, 10}), column5);
}

TEST(RendererTest, RoundedVerticalGradientSetsTheEndPixelsOfEachRowFully) {
    RecordingRenderer renderer(10, 10);
    renderer.FillGradientRect(0, 0, 10, 10, 3, false, kBlack, kBlack);
    const std::uint32_t W = kWhite, B = kBlack;
    EXPECT_EQ(Pixels(renderer, {0, 0, 10, 1}), (std::vector<std::uint32_t>{W, W, B, B, B, B, B, B, W, W}));
    // The horizontal gradient blends the ends of its second column to grey, but here the whole
    // second row is solid black.
    EXPECT_EQ(Pixels(renderer, {0, 1, 10, 2}), (std::vector<std::uint32_t>(10, B)));
    EXPECT_EQ(Pixels(renderer, {0, 9, 10, 10}), (std::vector<std::uint32_t>{W, W, B, B, B, B, B, B, W, W}));
}

TEST(RendererTest, GradientRadiusIsLimitedToHalfTheSmallerSidePlusOne) {
    // Returns the whole canvas, including the one-pixel border around the rectangle, so two radii
    // compare equal only if nothing differs anywhere.
    auto draw = [](float radius) {
        RecordingRenderer renderer(12, 6);
        renderer.FillGradientRect(1, 1, 10, 4, radius, true, kBlack, kBlack);
        return Pixels(renderer, {0, 0, 12, 6});
    };
    EXPECT_EQ(draw(100), draw(3));  // 4 / 2 + 1
    // Comparisons with NaN are false, so a limit can let it through unless it is written with
    // care. Here it must end as the largest allowed radius.
    EXPECT_EQ(draw(std::nanf("")), draw(3));
    // Shows that the radius has an effect; otherwise the equalities above would prove nothing.
    EXPECT_NE(draw(2), draw(3));
}

TEST(RendererTest, RoundRectOfWidthOrHeightOneDrawsNothing) {
    RecordingRenderer renderer;
    std::unique_ptr<Pen> pen(renderer.CreatePen(kBlack, PenStyle::Solid, 1));
    renderer.DrawRoundRect(5, 5, 1, 10, 2, pen.get());
    renderer.DrawRoundRect(5, 5, 10, 1, 2, pen.get());
    // The size is rejected before a polyline is even created.
    EXPECT_TRUE(renderer.Calls("CreatePolyline").empty());
}

TEST(RendererTest, RoundRectOfRadiusZeroRunsThroughTheCornerPixels) {
    RecordingRenderer renderer;
    std::unique_ptr<Pen> pen(renderer.CreatePen(kBlack, PenStyle::Solid, 1));
    renderer.DrawRoundRect(RectI{2, 3, 12, 8}, 0, pen.get());
    const std::vector<RecordedCall> drawn = renderer.Calls("DrawPolyline");
    ASSERT_EQ(drawn.size(), 1u);
    // Depth 1 marks a call made from inside another recorded one, here DrawRoundRect.
    EXPECT_EQ(drawn[0].depth, 1);
    // Right 12 and bottom 8 are exclusive, so the outline runs through 11 and 7. The first point
    // is repeated to close it.
    EXPECT_EQ(drawn[0].ToString(), "DrawPolyline(pen#1; [0: (2, 3) (11, 3) (11, 7) (2, 7) (2, 3)])");
}

TEST(RendererTest, RoundRectIsOneClosedRunWithArcsOfTheRadius) {
    RecordingRenderer renderer;
    std::unique_ptr<Pen> pen(renderer.CreatePen(kBlack, PenStyle::Solid, 1));
    renderer.DrawRoundRect(0, 0, 20, 20, 4, pen.get());
    const std::vector<RecordedCall> drawn = renderer.Calls("DrawPolyline");
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].segments.size(), 1u);
    const std::vector<PointF>& points = drawn[0].segments[0].points;
    // Four arcs of two steps have three points each, which makes at least 12. The check also
    // guards front() and back(), which need a point.
    ASSERT_GE(points.size(), 12u);
    EXPECT_EQ(points.front(), (PointF{4, 0}));
    // The end point is computed along the last arc, so it may miss the start by a rounding error.
    EXPECT_NEAR(points.back().x, 4, 1e-4);
    EXPECT_NEAR(points.back().y, 0, 1e-4);
    // The middle point of every arc (2 steps each) lies at 45 degrees.
    const float d = 4 - 4 * std::sqrt(0.5f);
    // The arc's centre at the top right is (15, 4), and 15 + 4 * 0.7071 = 17.83, which is 19 - d
    // with d = 1.17.
    for (PointF corner : {PointF{19 - d, d}, PointF{19 - d, 19 - d}, PointF{d, 19 - d}, PointF{d, d}}) {
        EXPECT_TRUE(std::any_of(points.begin(), points.end(), [corner](PointF p) {
            return std::abs(p.x - corner.x) < 1e-4 && std::abs(p.y - corner.y) < 1e-4;
        })) << corner.x << ", " << corner.y;
    }
    for (const PointF& p : points) {
        EXPECT_GE(p.x, -1e-4);
        EXPECT_LE(p.x, 19 + 1e-4);
        EXPECT_GE(p.y, -1e-4);
        EXPECT_LE(p.y, 19 + 1e-4);
    }
}

TEST(RendererTest, BlendPixelMixesWithTheClampedAlpha) {
    struct Case {
        float alpha;
        std::uint32_t expected;
    };
    // Half of black over white is 127.5, rounded up to 0x80. The values -1 and 2 must act as 0 and
    // 1.
    const Case cases[] = {{0, kWhite}, {1, kBlack}, {0.5f, 0x808080}, {-1, kWhite}, {2, kBlack}};
    for (const Case& c : cases) {
        RecordingRenderer renderer(4, 4);
        renderer.BlendPixel(1, 1, kBlack, c.alpha);
        EXPECT_EQ(renderer.PixelAt(1, 1), Color(c.expected)) << c.alpha;
    }
}

TEST(RendererTest, IntegerOverloadsCallTheOperationsWithTheSameEdges) {
    RecordingRenderer recording;
    // Calls go through the base type because a derived class's overrides hide base overloads of
    // the same name.
    Renderer& renderer = recording;
    // The order of creation sets the numbers in the expected text: pen#1, brush#2, font#3.
    std::unique_ptr<Pen> pen(renderer.CreatePen(kBlack, PenStyle::Solid, 1));
    std::unique_ptr<Brush> brush(renderer.CreateBrush(kBlack));
    std::unique_ptr<Font> font(renderer.CreateFont(12));
    Shade100Filter filter(kBlack);
    // This rectangle is 4 wide and 5 high. Most operations log position and size, while DrawText
    // and IntersectClip log the edges 5 and 7.
    const RectI rect{1, 2, 5, 7};
    struct Case {
        std::function<void()> call;
        const char* expected;
    };
    const Case cases[] = {
        {[&] { renderer.ApplyFilter(rect, &filter, 0x123456); }, "ApplyFilter(1, 2, 4, 5; #123456)"},
        {[&] { renderer.DrawLine(1, 2, 3, 4, pen.get()); }, "DrawLine(1, 2, 3, 4; pen#1)"},
        {[&] { renderer.DrawRect(rect, pen.get()); }, "DrawRect(1, 2, 4, 5; pen#1)"},
        {[&] { renderer.DrawRoundRect(rect, 1.5f, pen.get()); }, "DrawRoundRect(1, 2, 4, 5, 1.5; pen#1)"},
        {[&] { renderer.DrawText(rect, L"ab", TextAlign::Right, font.get(), 0xFF); },
         "DrawText(1, 2, 5, 7, 2, 0; #0000ff; \"ab\"; font#3)"},
        {[&] { renderer.DrawTextAt(3, 4, L"x", font.get(), 0); }, "DrawTextAt(3, 4; #000000; \"x\"; font#3)"},
        {[&] { renderer.FillPolygon(std::vector<PointI>{{1, 2}, {3, 4}, {5, 0}}, brush.get()); },
         "FillPolygon(brush#2; (1, 2) (3, 4) (5, 0))"},
        {[&] { renderer.FillRect(RectF{1.5f, 2, 4, 7}, brush.get()); }, "FillRect(1.5, 2, 2.5, 5; brush#2)"},
        {[&] { renderer.FillRect(rect, brush.get()); }, "FillRect(1, 2, 4, 5; brush#2)"},
        {[&] { renderer.FillRect(1, 2, 3, 4, brush.get()); }, "FillRect(1, 2, 3, 4; brush#2)"},
        {[&] { renderer.FillGradientRect(rect, 0, true, kBlack, kWhite); },
         "FillGradientRect(1, 2, 4, 5, 0, 1; #000000, #ffffff)"},
        {[&] { renderer.IntersectClip(rect); }, "IntersectClip(1, 2, 5, 7)"},
    };
    for (const Case& c : cases) {
        // Drops the previous case's calls, so the log must hold exactly one entry, even for
        // DrawRoundRect, which draws through nested calls.
        recording.ClearCalls();
        c.call();
        EXPECT_THAT(recording.Log(), ::testing::ElementsAre(c.expected));
    }
}

// Measures every text with the same fractional size and metrics.
class FixedTextRenderer : public RecordingRenderer {
public:
    explicit FixedTextRenderer(SizeF extent, FontMetrics metrics = {}) : m_extent(extent), m_metrics(metrics) {}
    // Both overrides ignore their arguments, so the test can pass a null font.
    SizeF GetTextExtent(const wchar_t*, Font*) override { return m_extent; }
    FontMetrics GetFontMetrics(Font*) override { return m_metrics; }

private:
    SizeF m_extent;
    FontMetrics m_metrics;
};

TEST(RendererTest, IntegerTextSizesTruncateTowardZero) {
    // The values tell truncation from other roundings: -3.7 would floor to -4, 12.99 would round
    // to 13, and -0.5 would floor to -1.
    FixedTextRenderer renderer({10.9f, -3.7f}, {12.99f, 9.5f, -0.5f});
    const SizeI extent = renderer.GetTextExtentI(L"x", nullptr);
    EXPECT_EQ(extent.width, 10);
    EXPECT_EQ(extent.height, -3);
    const FontMetricsI metrics = renderer.GetFontMetricsI(nullptr);
    EXPECT_EQ(metrics.height, 12);
    EXPECT_EQ(metrics.ascent, 9);
    EXPECT_EQ(metrics.internalLeading, 0);
}

}  // namespace
}  // namespace renderer_test_cases
