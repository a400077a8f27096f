// Curves of the numeric kinds drawn through GDI+ into one bitmap, as a graph
// row shows them: steps with a gap and markers, a linear curve with a NaN and
// filled markers, a filled bool curve. The test reads pixels of each band;
// with ORVALEN_CURVE_PICTURE set to a path it also saves the picture there, to be
// looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "datatypes/CDrawingState.h"
#include "foundation/renderer/GdiPlusRenderer.h"
#include "storage/trace/SignalBlockFormat.h"

namespace curve_picture_test {

namespace {

using namespace common::renderer;

constexpr int kWidth = 400;
constexpr int kBand = 60;
constexpr Color kBackground(0xFFFFFF);
constexpr Color kLine(0x2060C0);
constexpr Color kMarker(0xE02020);
constexpr Color kFill(0xC0FFC0);

template <class T>
std::unique_ptr<CDrawingState<T>> MakeState(Renderer& renderer, int band, double min, double max, int style,
                                            bool fill) {
    plotting::DrawingSetup setup;
    setup.rect = {0, band * kBand, kWidth, (band + 1) * kBand};
    setup.margin = 4;
    setup.minValue = min;
    setup.maxValue = max;
    setup.xScale = 1.0;
    setup.markerPainter = std::make_unique<CMarkerPainter>(&renderer, kMarker, kLine, style, 7.0f);
    setup.linePen.reset(renderer.CreatePen(kLine, PenStyle::Solid, 1.0f));
    if (fill)
        setup.fillBrush.reset(renderer.CreateBrush(kFill));
    return std::make_unique<CDrawingState<T>>(std::move(setup));
}

// A time every 20 pixels from 10 on, the gap flag on index gapAt.
std::vector<std::int64_t> Times(std::size_t count, std::size_t gapAt) {
    std::vector<std::int64_t> times;
    for (std::size_t i = 0; i <= count; ++i)
        times.push_back(static_cast<std::int64_t>(10 + 20 * i) | (i == gapAt ? DM::kGapFlag : 0));
    return times;
}

int CountColor(Bitmap& bitmap, int band, Color color) {
    int count = 0;
    for (int y = band * kBand; y < (band + 1) * kBand; ++y)
        for (int x = 0; x < kWidth; ++x)
            count += bitmap.GetPixel(x, y) == color ? 1 : 0;
    return count;
}

int CountInk(Bitmap& bitmap, int band, int fromX, int toX) {
    int count = 0;
    for (int y = band * kBand; y < (band + 1) * kBand; ++y)
        for (int x = fromX; x < toX; ++x)
            count += bitmap.GetPixel(x, y) == kBackground ? 0 : 1;
    return count;
}

TEST(CurvePictureTest, StepsLinesMarkersGapsAndFillLookAsDrawn) {
    GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
    std::unique_ptr<Bitmap> bitmap(none.CreateBitmap(kWidth, 3 * kBand, kBackground, BitmapMode::Opaque));
    Renderer& renderer = *bitmap->GetRenderer();

    // DINT steps, a gap at index 8 (x 170), square markers
    const std::vector<std::int32_t> dint = {0, 40, 40, 100, -20, 60, 60, 10, 0, 30, 80, 80, 20, 50, 50, 0, 90, 10};
    const std::vector<std::int64_t> dintTimes = Times(dint.size(), 8);
    auto steps = MakeState<std::int32_t>(renderer, 0, -20.0, 100.0, 2, false);
    const auto plotSteps = [&](Renderer* r, const std::int32_t* s, const std::int64_t* t, int n) {
        return steps->PlotSteps<plotting::NoopConversion>(r, s, t, n);
    };
    plotSteps(&renderer, dint.data(), dintTimes.data(), static_cast<int>(dint.size()));
    steps->FinishLine(&renderer, plotSteps);
    renderer.ResetClip();
    steps->PlotMarkers<plotting::NoopConversion>(&renderer, dint.data(), dintTimes.data(),
                                                 static_cast<int>(dint.size()), false);
    steps->FlushMarkers(&renderer);
    renderer.ResetClip();

    // REAL linear, NaN at index 6 (x 130), filled circles
    std::vector<float> real;
    for (int i = 0; i < 18; ++i)
        real.push_back(i == 6 ? std::numeric_limits<float>::quiet_NaN() : 5.0f * std::sin(i / 2.0f));
    const std::vector<std::int64_t> realTimes = Times(real.size(), real.size() + 1);
    auto linear = MakeState<float>(renderer, 1, -5.0, 5.0, 6, false);
    const auto plotLinear = [&](Renderer* r, const float* s, const std::int64_t* t, int n) {
        return linear->PlotLinear<plotting::NoopConversion>(r, s, t, n);
    };
    plotLinear(&renderer, real.data(), realTimes.data(), static_cast<int>(real.size()));
    linear->FinishLine(&renderer, plotLinear);
    renderer.ResetClip();
    linear->PlotMarkers<plotting::NoopConversion>(&renderer, real.data(), realTimes.data(),
                                                  static_cast<int>(real.size()), false);
    linear->FlushMarkers(&renderer);
    renderer.ResetClip();

    // BOOL filled
    const std::vector<std::uint8_t> flags = {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1};
    const std::vector<std::int64_t> flagTimes = Times(flags.size(), flags.size() + 1);
    auto filled = MakeState<std::uint8_t>(renderer, 2, 0.0, 1.0, 11, true);
    const auto plotFilled = [&](Renderer* r, const std::uint8_t* s, const std::int64_t* t, int n) {
        return filled->PlotBoolFilled(r, s, t, n);
    };
    plotFilled(&renderer, flags.data(), flagTimes.data(), static_cast<int>(flags.size()));
    filled->FinishLine(&renderer, plotFilled);
    renderer.ResetClip();

    if (const char* path = std::getenv("ORVALEN_CURVE_PICTURE")) {
        const std::string narrow(path);
        bitmap->Save(std::wstring(narrow.begin(), narrow.end()).c_str());
    }

    EXPECT_GT(CountColor(*bitmap, 0, kMarker), 0);
    EXPECT_GT(CountInk(*bitmap, 1, 6, 15), 25);  // a filled circle on the first sample, not just a line
    EXPECT_EQ(CountColor(*bitmap, 2, kMarker), 0);  // "no marker"
    EXPECT_GT(CountColor(*bitmap, 2, kFill), 0);
    // The steps hold the value before the gap up to it, then nothing until
    // the next sample; the linear curve leaves out the NaN's neighbourhood.
    EXPECT_GT(CountInk(*bitmap, 0, 155, 170), 0);
    EXPECT_EQ(CountInk(*bitmap, 0, 175, 186), 0);
    EXPECT_EQ(CountInk(*bitmap, 1, 115, 146), 0);
}

}  // namespace

}  // namespace curve_picture_test
