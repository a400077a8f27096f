// Curve bitmaps are drawn on the graph's worker threads, each into its own
// GDI+ bitmap through that bitmap's renderer, while other workers do the same.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "foundation/renderer/GdiPlusBitmap.h"
#include "tests/foundation/renderer/RenderTargets.h"

namespace renderer_test {
namespace {

using common::renderer::Bitmap;
using common::renderer::BitmapMode;
using common::renderer::Brush;
using common::renderer::Pen;
using common::renderer::PenStyle;

// Checks that drawing on several threads at once leaves each bitmap with its own worker's picture.
// One thread creates all the bitmaps, each worker then draws a filled corner, a dashed curve and a
// text through its bitmap's renderer, and the pixels are read back after the join.
class WorkerDrawing : public WithGraphEx {};

TEST_F(WorkerDrawing, WorkersDrawIntoTheirOwnGdiPlusBitmapsAtTheSameTime) {
    constexpr int kWorkers = 4;
    common::renderer::GdiPlusRenderer maker(static_cast<Gdiplus::GpImage*>(nullptr));
    std::vector<std::unique_ptr<Bitmap>> bitmaps;
    for (int i = 0; i < kWorkers; ++i)
        bitmaps.emplace_back(maker.CreateBitmap(200, 50, Color(kWhite), BitmapMode::Opaque));

    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i) {
        // The bitmap is bound by reference, so the vector must keep it until the join; i is copied
        // because the loop goes on changing it.
        workers.emplace_back([&bitmap = *bitmaps[static_cast<std::size_t>(i)], i] {
            Renderer& r = *bitmap.GetRenderer();
            std::unique_ptr<Brush> fill(r.CreateBrush(Color(0x000010u * static_cast<unsigned>(i + 1))));
            std::unique_ptr<Pen> pen(r.CreatePen(Color(kRed), PenStyle::Dash, 2));
            for (int round = 0; round < 20; ++round) {
                r.FillRect(0, 0, 10, 10, fill.get());
                std::unique_ptr<common::renderer::Polyline> curve(r.CreatePolyline());
                // The remainder keeps y from 30 to 46, below the text and inside the 50 rows;
                // worker 0 at x = 3 gets 30 + 9 = 39.
                for (int x = 0; x < 200; x += 3)
                    curve->AddPoint(static_cast<float>(x), 30.0f + static_cast<float>((x * (i + 3)) % 17));
                r.DrawPolyline(curve.get(), pen.get());
                r.DrawTextAt(100, 2, L"1.25 V", r.GetStockFont(common::renderer::StockFont::Small), Color(kBlack));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    for (int i = 0; i < kWorkers; ++i) {
        Bitmap& bitmap = *bitmaps[static_cast<std::size_t>(i)];
        EXPECT_EQ(bitmap.GetPixel(5, 5), Color(0x000010u * static_cast<unsigned>(i + 1))) << i;
        int red = 0, dark = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 200; ++x) {
                const Color c = bitmap.GetPixel(x, y);
                red += c.GetRed() > 200 && c.GetGreen() < 60 ? 1 : 0;
                // Counts only the upper right part, which neither the filled corner nor the curve
                // reaches, so dark pixels here come from the text.
                dark += x >= 100 && y < 25 && c.GetRed() < 100 ? 1 : 0;
            }
        EXPECT_GT(red, 50) << "the curve of worker " << i;
        EXPECT_GT(dark, 5) << "the text of worker " << i;
    }
}

}  // namespace
}  // namespace renderer_test
