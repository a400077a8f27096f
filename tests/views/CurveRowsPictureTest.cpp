// Six generated signals drawn by render tasks on the pool into bitmaps of the
// curve cache, then copied into a 1280 x 600 buffer through the hybrid
// renderer, one row of 100 pixels each, as the curve panel paints: every row
// shows its own curve colour over the background and nothing else. Saved as
// PNG (kept in ORVALEN_PICTURE_DIR when that is set).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <latch>
#include <vector>

#include "document/Signal.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/views/CurveSignals.h"
#include "tests/views/PictureFile.h"
#include "views/graph/BitmapCache.h"
#include "views/graph/RenderProgress.h"
#include "views/graph/RenderTask.h"

namespace views_test {
namespace {

// The signal count, the latch count and the canvas height all follow from this; kColors needs one
// colour for each row.
constexpr int kRows = 6;
constexpr int kWidth = 1280;
constexpr int kRowHeight = 100;
constexpr int kSamples = 2000;
constexpr std::int64_t kPeriod = 1000;  // ns
constexpr COLORREF kBackground = RGB(255, 255, 255);
// Each colour has a channel at 0, which gives IsMixOf the full 255 steps to measure a share by.
const COLORREF kColors[kRows] = {RGB(220, 0, 0),   RGB(0, 150, 0),   RGB(0, 0, 230),
                                 RGB(190, 0, 190), RGB(240, 130, 0), RGB(0, 130, 130)};

// Whether the pixel is the background mixed with colour (antialiased edges).
bool IsMixOf(COLORREF pixel, COLORREF colour) {
    // Both ends of the mix are fixed here: 255 stands for the white of kBackground, and colour
    // must not be white itself, or the share below would divide by zero.
    const int p[3] = {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
    const int c[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    int widest = 0;
    for (int i = 1; i < 3; ++i)
        if (255 - c[i] > 255 - c[widest])
            widest = i;
    // The channel farthest from white gives the finest estimate of the share. For RGB(240, 130, 0)
    // that is blue: a pixel (250, 205, 155) has share 100 / 255 = 0.39, which predicts red 249 and
    // green 206, both within the tolerance of 10.
    const double share = (255.0 - p[widest]) / (255.0 - c[widest]);
    if (share < -0.02 || share > 1.02)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(255.0 - share * (255 - c[i]) - p[i]) > 10)
            return false;
    return true;
}

using CurveRowsPicture = CurveSignalTest;

TEST_F(CurveRowsPicture, EveryRowShowsOnlyItsCurveColourAndTheBackground) {
    WriteAndOpen([](test::TraceFileWriter& writer) {
        for (int row = 0; row < kRows; ++row) {
            // Signals are added in row order, so Make(row) finds the same one again by its index.
            const std::size_t s = writer.AddSignal(0, static_cast<std::uint16_t>(row), L"Wave", kCurveType, 4);
            for (int block = 0; block < kSamples / 500; ++block) {
                std::vector<std::int32_t> values;
                // The amplitude of 900 stays inside the plug-in's range of -1000 to 1000, so no
                // curve leaves its row.
                for (int i = block * 500; i < (block + 1) * 500; ++i)
                    values.push_back(static_cast<std::int32_t>(
                        900 * std::sin(i * (row + 1) * 0.004) * (row % 2 ? 1.0 : std::cos(i * 0.0011))));
                EXPECT_EQ(writer.AppendBlock(s, Stamps(block * 500 * kPeriod, kPeriod, 500),
                                             test::EncodeFixedSamples(values)),
                          DM::StorageResult::Ok);
            }
        }
    });
    // Each plug-in's EndDrawing counts this down once.
    std::latch finished(kRows);
    std::vector<doc::Signal*> signals;  // the cache's keys
    for (int row = 0; row < kRows; ++row) {
        CGuiSignal& signal = Make(static_cast<std::uint32_t>(row));
        // Set before any task is queued, because the workers read these fields without further
        // notice.
        PluginOf(signal).color = kColors[row];
        PluginOf(signal).endedLatch = &finished;
        signals.push_back(&signal);
    }

    renderer_test::DibCanvas canvas(kWidth, kRows * kRowHeight, kBackground);
    common::renderer::GdiHybridRenderer renderer(&canvas.dc);
    vis::graph::BitmapCache cache;
    vis::graph::RenderProgress progress;
    // Pixels per nanosecond: 1280 / 2,000,000 = 0.00064, so samples lie 0.64 pixels apart and the
    // last one falls at x 1279.36.
    const double scale = static_cast<double>(kWidth) / (kSamples * kPeriod);
    {
        // The inner scope ends the pool before the cache, progress and renderer that its tasks
        // use.
        vis::util::ThreadPool pool;
        ASSERT_TRUE(pool.Start(8));
        // This thread touches the cache only while the pool is paused.
        pool.Pause();
        for (int row = 0; row < kRows; ++row) {
            doc::Signal* signal = signals[static_cast<std::size_t>(row)];
            ASSERT_EQ(cache.Find(signal, kWidth, kRowHeight), nullptr);
            auto* bitmap = cache.Acquire(renderer, common::renderer::Color(0xFFFFFF), signal, kWidth, kRowHeight);
            ASSERT_NE(bitmap, nullptr);
            pool.Submit(new vis::graph::RenderTask(&progress, bitmap, signal, row, 0, scale, L"curves"));
        }
        progress.ResetSteps();
        pool.Resume();
        finished.wait();
        // EndDrawing counts down from within a task, so the last one may still be running when the
        // wait returns; the pause lets it finish before the bitmaps are read.
        pool.Pause();
        for (int row = 0; row < kRows; ++row)
            renderer.DrawBitmap(0, row * kRowHeight, cache.Find(signals[static_cast<std::size_t>(row)], kWidth, kRowHeight));
        cache.FreeUnused();
        pool.Resume();
    }
    // Saved ahead of the pixel checks, so a failing run leaves its picture too.
    SavePicture(canvas.dc, "curve-rows.png");
    EXPECT_GE(progress.GetSteps(), static_cast<std::uint32_t>(kRows * 2));

    for (int row = 0; row < kRows; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        int inked = 0, foreign = 0;
        for (int y = row * kRowHeight; y < (row + 1) * kRowHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Plain background is skipped first, since IsMixOf would accept it as a share of
                // 0.
                const COLORREF pixel = canvas.Pixel(x, y);
                if (pixel == kBackground)
                    continue;
                if (IsMixOf(pixel, kColors[row]))
                    ++inked;
                else
                    ++foreign;
            }
        }
        EXPECT_EQ(foreign, 0);
        EXPECT_GT(inked, kWidth);  // a curve across the whole row
    }
}

}  // namespace
}  // namespace views_test
