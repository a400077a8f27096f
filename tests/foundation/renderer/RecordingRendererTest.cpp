// The test renderer that later tests read drawings from: what it records and
// what it paints must be right, or those tests prove nothing.
#include "tests/support/RecordingRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "foundation/renderer/ShadeFilters.h"

namespace common::renderer {
namespace {

using ::testing::ElementsAre;
using test::RecordedSegment;
using test::RecordingRenderer;

TEST(RecordingRendererTest, RecordsCallsWithCopiesOfTheirResources) {
    RecordingRenderer renderer;
    Pen* pen = renderer.CreatePen(0xFF0000, PenStyle::Dash, 2.5f);
    renderer.DrawLine(1.5f, 2.0f, 3.0f, 4.0f, pen);
    // The pen is gone before the calls are read, so lines[0].pen below has to be a copy taken
    // while drawing. A recorder that kept the pointer would read freed memory.
    delete pen;
    Font* font = renderer.GetStockFont(StockFont::Small);
    renderer.DrawTextAt(5, 6, L"Wert", font, 0x00FF00);
    // Resources are numbered in one sequence across pens and fonts, in the order they first
    // appear: the pen is 1, the font 2. Enumerators are logged as plain numbers.
    EXPECT_THAT(renderer.Log(), ElementsAre("CreatePen(2, 2.5; #ff0000; pen#1)", "DrawLine(1.5, 2, 3, 4; pen#1)",
                                            "GetStockFont(2; font#2)", "DrawTextAt(5, 6; #00ff00; \"Wert\"; font#2)"));
    const auto lines = renderer.Calls("DrawLine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen->color, Color(0xFF0000));
    EXPECT_EQ(lines[0].pen->style, PenStyle::Dash);
    EXPECT_EQ(renderer.Calls("DrawTextAt")[0].font->height, RecordingRenderer::kSmallFontHeight);
    // Asking again gives the same object, so a stock font must not be deleted by the caller,
    // unlike the pen from CreatePen.
    EXPECT_EQ(renderer.GetStockFont(StockFont::Small), font) << "kept by the renderer";
    // A value that names no stock font falls back to the normal one.
    EXPECT_EQ(renderer.GetStockFont(static_cast<StockFont>(9)), renderer.GetStockFont(StockFont::Normal));
}

TEST(RecordingRendererTest, NestedCallsAreOneLevelDeeper) {
    RecordingRenderer renderer(10, 10);
    renderer.BlendPixel(1, 1, 0x000000, 0.5f);
    // The log lists the outermost calls alone, while Calls() also holds the GetPixel and SetPixel
    // that BlendPixel makes itself. Black at one half over the white canvas is 127.5, rounded to
    // 128, or 0x80.
    EXPECT_THAT(renderer.Log(), ElementsAre("BlendPixel(1, 1, 0.5; #000000)"));
    ASSERT_EQ(renderer.Calls().size(), 3u);
    EXPECT_EQ(renderer.Calls()[1].operation, "GetPixel");
    EXPECT_EQ(renderer.Calls()[1].depth, 1);
    EXPECT_EQ(renderer.Calls()[2].ToString(), "SetPixel(1, 1; #808080)");
}

TEST(RecordingRendererTest, PolylinesFollowTheRuleOfDrawingTheOpenSegmentOnceItIsTenLong) {
    RecordingRenderer renderer(100, 100);
    std::unique_ptr<Pen> pen(renderer.CreatePen(0, PenStyle::Dot, 1));
    std::unique_ptr<Polyline> polyline(renderer.CreatePolyline());
    polyline->AddPoint(0, 0);
    polyline->AddPoint(5, 0);
    renderer.DrawPolylineSegments(polyline.get(), pen.get());  // 5 long: stays open
    polyline->AddPoint(20, 0);
    // The open segment is now 20 long, so it is drawn and handed over. The line goes on in a new
    // segment, which begins with the last point.
    renderer.DrawPolylineSegments(polyline.get(), pen.get());
    polyline->AddPoint(20, 0);  // opens a segment of two equal points
    polyline->AddPoint(25, 0);
    polyline->AddPoint(25, 0);  // a repeat once there are two is dropped
    polyline->AddPoint(25, 300);
    // What is left since the previous draw is recorded as one segment. Its start length of 20
    // carries on where the first segment ended, and y = 300 is kept although the canvas is 100
    // high, because no clip is set.
    renderer.DrawPolyline(polyline.get(), pen.get());
    EXPECT_THAT(renderer.Log(),
                ElementsAre("CreatePen(3, 1; #000000; pen#1)",
                            "CreatePolyline(-4194304, -4194304, 4194304, 4194304)", "DrawPolylineSegments(pen#1)",
                            "DrawPolylineSegments(pen#1; [0: (0, 0) (5, 0) (20, 0)])",
                            "DrawPolyline(pen#1; [20: (20, 0) (20, 0) (25, 0) (25, 300)])"));
}

TEST(RecordingRendererTest, PolylinesClipToTheClipOnlyAsOnAGdiPlusImage) {
    RecordingRenderer renderer(100, 100);
    std::unique_ptr<Pen> pen(renderer.CreatePen(0, PenStyle::Solid, 1));
    // Each call creates a new polyline, because the clip bounds are handed over in CreatePolyline;
    // one made before IntersectClip would still have the old bounds. The segments are returned as
    // a copy, so later drawing does not affect them.
    auto segmentsOf = [&](float fromX, float toX) {
        std::unique_ptr<Polyline> polyline(renderer.CreatePolyline());
        polyline->AddPoint(fromX, 50);
        polyline->AddPoint(toX, 50);
        renderer.DrawPolyline(polyline.get(), pen.get());
        return renderer.Calls("DrawPolyline").back().segments;
    };
    // Beyond the canvas but within no clip: recorded whole.
    std::vector<RecordedSegment> segments = segmentsOf(-50, 150);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].points.front().x, -50);
    EXPECT_EQ(segments[0].points.back().x, 150);

    renderer.IntersectClip(10, 0, 90, 100);
    segments = segmentsOf(-50, 150);
    ASSERT_EQ(segments.size(), 1u);
    // The line runs from -50 to the clip edge at 10 before it becomes visible, which is 60.
    EXPECT_EQ(segments[0].startLength, 60);
    EXPECT_EQ(segments[0].points.front().x, 10);
    EXPECT_EQ(segments[0].points.back().x, 90);

    renderer.ResetClip();
    EXPECT_EQ(renderer.ClipBounds().right, RecordingRenderer::kNoClip.right);
    EXPECT_EQ(segmentsOf(-50, 150)[0].points.back().x, 150);
}

TEST(RecordingRendererTest, PaintsFillsBitmapsAndFiltersWithinTheClip) {
    RecordingRenderer renderer(20, 10);
    std::unique_ptr<Bitmap> bitmap(renderer.CreateBitmap(4, 4, 0xFF0000, BitmapMode::ColorKey));
    // The bitmap owns this renderer, so it is not deleted here and must not be used after the
    // bitmap is gone.
    Renderer* inner = bitmap->GetRenderer();
    std::unique_ptr<Brush> blue(inner->CreateBrush(0x0000FF));
    inner->FillRect(1, 1, 2, 2, blue.get());
    EXPECT_EQ(inner->GetWidth(), 0) << "a bitmap's renderer belongs to no window";
    renderer.DrawBitmap(10, 2, bitmap.get());
    EXPECT_EQ(renderer.PixelAt(10, 2), Color(0xFFFFFF)) << "the key colour is transparent";
    // The bitmap is drawn at (10, 2), so this is its pixel (1, 1), which was filled with blue.
    // (13, 3) is its pixel (3, 1), still in the key colour, and leaves the white canvas as it was.
    EXPECT_EQ(renderer.PixelAt(11, 3), Color(0x0000FF));
    EXPECT_EQ(renderer.PixelAt(13, 3), Color(0xFFFFFF));

    // A filter without margin on a rectangle half outside the clip changes
    // only the visible half.
    renderer.PushClip();
    renderer.IntersectClip(0, 0, 5, 10);
    Shade100Filter red(0xFF0000);
    // The filter's rectangle covers columns 0 to 9, of which the clip leaves 0 to 4. Columns 4 and
    // 5 are checked because they lie on either side of that edge.
    renderer.ApplyFilter(0, 0, 10, 1, &red, 0);
    renderer.PopClip();
    EXPECT_EQ(renderer.PixelAt(4, 0), Color(0xFF0000));
    EXPECT_EQ(renderer.PixelAt(5, 0), Color(0xFFFFFF));
    EXPECT_EQ(renderer.ClipBounds().right, RecordingRenderer::kNoClip.right) << "restored: no clip";
}

TEST(RecordingRendererTest, MeasuresTextWithFixedMetrics) {
    RecordingRenderer renderer;
    const SizeF size = renderer.GetTextExtent(L"ab\ncde", renderer.GetStockFont(StockFont::Smaller));
    // The width is that of the longest line, 3 characters of 6, not the sum of both lines; the
    // height is two lines of 12.
    EXPECT_EQ(size.width, 3 * 6);
    EXPECT_EQ(size.height, 2 * 12);
    const FontMetrics metrics = renderer.GetFontMetrics(renderer.GetStockFont(StockFont::Normal));
    EXPECT_EQ(metrics.height, 16);
    EXPECT_EQ(metrics.ascent, 12);
    EXPECT_EQ(metrics.internalLeading, 2);
    std::unique_ptr<Font> created(renderer.CreateFont(20.5f));
    // The integer extent goes up to the next whole pixel, from 20.5 to 21.
    EXPECT_EQ(renderer.GetTextExtentI(L"x", created.get()).height, 21);
}

}  // namespace
}  // namespace common::renderer
