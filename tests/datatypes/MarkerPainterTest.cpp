// The marker painter: the calls each style makes, the brush each style fills
// with, outlined styles that turn solid, the key colour, degenerate sizes, and
// a marker drawn once into a colour-keyed bitmap and stamped from there.
#include "datatypes/CMarkerPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/RecordingRenderer.h"

namespace marker_painter_test {

namespace {

using common::renderer::Color;
using test::RecordingRenderer;

constexpr Color kMarker(0x112233);
constexpr Color kFill(0x445566);
constexpr Color kWhite(0xFFFFFF);
constexpr Color kBlack(0x000000);
constexpr Color kRed(0xFF0000);
constexpr Color kGreen(0x00FF00);
constexpr Color kBlue(0x0000FF);

// What the painter draws at (10, 20), without the pen and brush it made.
std::vector<std::string> DrawnAt10And20(std::int32_t style, float size) {
    RecordingRenderer renderer;
    const CMarkerPainter painter(&renderer, kMarker, kFill, style, size);
    renderer.ClearCalls();
    painter.Draw(&renderer, 10, 20);
    return renderer.Log();
}

TEST(MarkerPainter, EachStyleDrawsItsShapeCentredOnThePointWithItsPenAndBrush) {
    // Size 7: half-size h = 3, inner half-size t = 2. The pen is #1, the brush #2.
    struct Case {
        std::int32_t style;
        Color brush;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, kFill, {"DrawLine(7, 17, 13, 23; pen#1)", "DrawLine(13, 17, 7, 23; pen#1)"}},
        {2,
         kFill,
         {"DrawLine(8, 18, 12, 22; pen#1)", "DrawLine(12, 18, 8, 22; pen#1)", "DrawLine(13, 20, 7, 20; pen#1)",
          "DrawLine(10, 17, 10, 23; pen#1)"}},
        {3, kFill, {"DrawLine(13, 20, 7, 20; pen#1)", "DrawLine(10, 17, 10, 23; pen#1)"}},
        {4, kFill, {"DrawLine(10, 17, 10, 23; pen#1)"}},
        {5, kWhite, {"FillEllipse(7.5, 17.5, 6, 6; brush#2)", "DrawEllipse(7, 17, 7, 7; pen#1)"}},
        {6, kFill, {"FillEllipse(7.5, 17.5, 6, 6; brush#2)", "DrawEllipse(7, 17, 7, 7; pen#1)"}},
        {7, kMarker, {"FillEllipse(7, 17, 7, 7; brush#2)"}},
        {8, kWhite, {"DrawRect(7, 17, 7, 7; pen#1)", "FillRect(8, 18, 5, 5; brush#2)"}},
        {9, kFill, {"DrawRect(7, 17, 7, 7; pen#1)", "FillRect(8, 18, 5, 5; brush#2)"}},
        {10, kMarker, {"FillRect(7, 17, 7, 7; brush#2)"}},
        {0, kFill, {}},
        {11, kFill, {}},
        {12, kFill, {}},
        {-1, kFill, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawnAt10And20(c.style, 7), c.calls) << "style " << c.style;

        RecordingRenderer renderer;
        const CMarkerPainter painter(&renderer, kMarker, kFill, c.style, 7);
        ASSERT_EQ(renderer.Calls("CreatePen").size(), 1u);
        const test::RecordedPen pen = *renderer.Calls("CreatePen")[0].pen;
        EXPECT_EQ(pen.color, kMarker);
        EXPECT_EQ(pen.style, common::renderer::PenStyle::Solid);
        EXPECT_EQ(pen.width, 1.0f);
        ASSERT_EQ(renderer.Calls("CreateBrush").size(), 1u);
        EXPECT_EQ(renderer.Calls("CreateBrush")[0].brush->color, c.brush) << "style " << c.style;
    }
}

TEST(MarkerPainter, OutlinedStylesWhoseInsideHasTheOutlineColourTurnSolid) {
    struct Case {
        std::int32_t style;
        Color marker;
        Color fill;
        std::int32_t drawnStyle;
        bool filled;  // IsFilledMarkerStyle
    };
    const Case cases[] = {
        {5, kWhite, kBlack, 7, false},  // the white inside of a white circle
        {6, kRed, kRed, 7, false},
        {8, kWhite, kBlack, 10, false},
        {9, kRed, kRed, 10, false},
        {5, kRed, kRed, 5, false},  // its inside is white, not the fill colour
        {8, kRed, kRed, 8, false},
        {6, kRed, kBlue, 6, true},
        {9, kRed, kBlue, 9, true},
        {1, kRed, kRed, 1, false},  // lines have no inside
        {11, kRed, kRed, 11, false},
    };
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        const CMarkerPainter painter(&renderer, c.marker, c.fill, c.style, 7);
        EXPECT_EQ(painter.GetStyle(), c.drawnStyle) << "style " << c.style;
        EXPECT_EQ(IsFilledMarkerStyle(painter), c.filled) << "style " << c.style;
    }
    // The turned style draws as its solid form.
    RecordingRenderer renderer;
    const CMarkerPainter painter(&renderer, kWhite, kBlack, 8, 7);
    renderer.ClearCalls();
    painter.Draw(&renderer, 10, 20);
    EXPECT_EQ(renderer.Log(), (std::vector<std::string>{"FillRect(7, 17, 7, 7; brush#2)"}));
}

TEST(MarkerPainter, KeyColourIsThePrimaryFarthestFromMarkerAndBrush) {
    struct Case {
        Color marker;
        Color fill;
        std::int32_t style;
        Color key;
    };
    const Case cases[] = {
        {kWhite, kBlack, 1, kBlue},      // 255 from each primary: ties go to blue
        {kRed, kRed, 1, kBlue},          // green and blue tie at 510
        {kBlue, kBlue, 1, kGreen},       // red and green tie at 510: green
        {kGreen, kBlack, 1, kBlue},      // red and blue tie at 255
        {kGreen, kBlue, 1, kRed},        // the only one not used
        {kBlack, kGreen, 5, kBlue},      // style 5 fills white, not the fill colour
        {kGreen, kGreen, 6, kBlue},      // turned solid: its inside is the marker colour
        {Color(0x7F0000), kBlack, 1, kBlue},  // red lies 128 away, green and blue 255
    };
    for (const Case& c : cases) {
        RecordingRenderer renderer;
        const CMarkerPainter painter(&renderer, c.marker, c.fill, c.style, 7);
        EXPECT_EQ(painter.GetKeyColor(), c.key)
            << std::hex << "marker " << c.marker.GetValue() << " fill " << c.fill.GetValue() << " style " << c.style;
    }
}

TEST(MarkerPainter, SizesBelowOneDrawNothingAndSizeOneDrawsADot) {
    for (const float size : {0.5f, 0.999f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
        for (const std::int32_t style : {1, 2, 5, 7, 10})
            EXPECT_TRUE(DrawnAt10And20(style, size).empty()) << "size " << size << " style " << style;

    // Half-sizes of size 1 are 0.001, not 0: a figure of a dot's size.
    RecordingRenderer renderer;
    const CMarkerPainter painter(&renderer, kMarker, kFill, 2, 1);
    renderer.ClearCalls();
    painter.Draw(&renderer, 10, 20);
    const std::vector<test::RecordedCall> lines = renderer.Calls("DrawLine");
    ASSERT_EQ(lines.size(), 4u);
    const double expected[4][4] = {
        {9.999, 19.999, 10.001, 20.001}, {10.001, 19.999, 9.999, 20.001},
        {10.001, 20, 9.999, 20}, {10, 19.999, 10, 20.001}};
    for (int line = 0; line < 4; ++line)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(lines[line].numbers[i], expected[line][i], 1e-5) << "line " << line << " number " << i;

    // A size-1 filled square covers its one pixel.
    RecordingRenderer canvas(30, 30);
    const CMarkerPainter square(&canvas, kRed, kFill, 10, 1);
    square.Draw(&canvas, 10.5f, 20.5f);
    EXPECT_EQ(canvas.PixelAt(10, 20), kRed);
    EXPECT_EQ(canvas.PixelAt(11, 20), kWhite);
}

TEST(MarkerPainter, MarkerDrawnOnceIntoAKeyedBitmapStampsWithoutItsBackground) {
    RecordingRenderer target(40, 40);
    const CMarkerPainter painter(&target, kRed, kBlack, 10, 5);
    // As the drawing states cache their marker: a (2 half + 1)-pixel square
    // in the key colour, the marker drawn at its middle through its own renderer.
    std::unique_ptr<common::renderer::Bitmap> stamp(
        target.CreateBitmap(7, 7, painter.GetKeyColor(), common::renderer::BitmapMode::ColorKey));
    painter.Draw(stamp->GetRenderer(), 3.5f, 3.5f);
    target.DrawBitmap(10, 10, stamp.get());
    target.DrawBitmap(20, 10, stamp.get());
    for (const int left : {10, 20}) {
        for (int y = 10; y < 17; ++y)
            for (int x = left; x < left + 7; ++x) {
                const bool inside = x >= left + 1 && x < left + 6 && y >= 11 && y < 16;
                EXPECT_EQ(target.PixelAt(x, y), inside ? kRed : kWhite) << x << ", " << y;
            }
    }
}

}  // namespace

}  // namespace marker_painter_test
