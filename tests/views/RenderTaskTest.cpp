// Render tasks step by step on the test thread against a recording data type:
// which block each step hands over, in which pass, what the task answers the
// pool, when it asks for a repaint, and that the drawing ends exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "document/Signal.h"
#include "foundation/renderer/GdiPlusRenderer.h"
#include "tests/support/TestPlugins.h"
#include "tests/views/CurveSignals.h"
#include "views/graph/RenderTask.h"

namespace views_test {
namespace {

using vis::graph::RenderTask;

// Counts steps; every third one is a "hundredth".
class StepOwner : public vis::graph::RenderTaskOwner {
public:
    bool OnChunkRendered() override { return ++steps % 3 == 0; }
    void RequestRepaint() override { ++repaints; }
    int steps = 0;
    int repaints = 0;
};

class RenderTaskSteps : public CurveSignalTest {
protected:
    void SetUp() override {
        CurveSignalTest::SetUp();
        // Three blocks: 1000 .. 1990 (100 samples), 2000 .. 2490 (50), 2500 .. 2790 (30).
        WriteAndOpen([](test::TraceFileWriter& writer) {
            const std::size_t s = writer.AddSignal(0, 0, L"Blocks", kCurveType, 4);
            for (auto [first, count] : {std::pair{1000, 100}, {2000, 50}, {2500, 30}})
                EXPECT_EQ(writer.AppendBlock(s, Stamps(first, 10, count),
                                             test::EncodeFixedSamples(std::vector<std::int32_t>(count, 5))),
                          DM::StorageResult::Ok);
        });
    }
};

TEST_F(RenderTaskSteps, EachAnswerOfTheDataTypeMovesTheTaskAsTheDrawingProtocolSays) {
    struct Case {
        const char* what;
        std::int64_t start;
        bool background;
        std::vector<int> script;       // DrawSamples' answers
        std::vector<DrawCall> calls;   // what each step handed over
        std::vector<int> answers;      // Run's results
        int repaints;                  // with every third step a "hundredth"
    };
    const Case cases[] = {
        {"done at the first step", 1000, false, {3}, {{0, 1000, 100}}, {0}, 1},
        {"block by block to the end",
         1000, false, {1, 1, 3}, {{0, 1000, 100}, {0, 2000, 50}, {0, 2500, 30}}, {2, 2, 0}, 1},
        {"past the last block nothing is handed over",
         1000, false, {1, 1, 1, 3}, {{0, 1000, 100}, {0, 2000, 50}, {0, 2500, 30}, {0, -1, 0}}, {2, 2, 2, 0}, 2},
        {"a finished pass starts again at the start time",
         1000, false, {1, 2, 1, 3}, {{0, 1000, 100}, {0, 2000, 50}, {1, 1000, 100}, {1, 2000, 50}}, {2, 2, 2, 0}, 2},
        {"not ready draws the same block again",
         1000, false, {0, 0, 3}, {{0, 1000, 100}, {0, 1000, 100}, {0, 1000, 100}}, {2, 2, 0}, 1},
        {"a start inside a block draws that block",
         2100, false, {1, 3}, {{0, 2000, 50}, {0, 2500, 30}}, {2, 0}, 1},
        {"a background signal of a stack stays at the front",
         1000, true, {1, 1, 3}, {{0, 1000, 100}, {0, 2000, 50}, {0, 2500, 30}}, {1, 1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_signals.clear();
        CGuiSignal& signal = Make(0);
        CurvePlugin& plugin = PluginOf(signal);
        plugin.script = c.script;
        signal.SetBackgroundFlag(c.background);
        StepOwner owner;
        std::vector<int> answers;
        {
            RenderTask task(&owner, Canvas(), &signal, 0, c.start, 0.1, L"curves");
            for (std::size_t i = 0; i < c.script.size(); ++i)
                answers.push_back(task.Run());
            EXPECT_TRUE(plugin.ended.empty());
        }
        EXPECT_EQ(plugin.Calls(), c.calls);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(owner.repaints, c.repaints);
        EXPECT_EQ(plugin.begun, 1);
        EXPECT_EQ(plugin.ended, std::vector<bool>{true});
        // Every block lock was given back.
        EXPECT_EQ(CGuiSignal::BlocksHeldByThisThread(), 0);
    }
}

// A curve's blocks are what the view shows and draws again at a scroll back
// or a zoom step: a task reads them to be kept, and only while it steps.
TEST_F(RenderTaskSteps, ATaskReadsItsBlocksToKeepThem) {
    CGuiSignal& signal = Make(0);
    CurvePlugin& plugin = PluginOf(signal);
    plugin.script = {1, 1, 3};
    StepOwner owner;
    RenderTask task(&owner, Canvas(), &signal, 0, 1000, 0.1, L"curves");
    for (std::size_t i = 0; i < plugin.script.size(); ++i) {
        task.Run();
        EXPECT_EQ(DM::CurrentBlockReadIntent(), DM::BlockReadIntent::Automatic);
    }
    EXPECT_EQ(plugin.calls.size(), 3u);
    EXPECT_EQ(plugin.readFor, std::set<DM::BlockReadIntent>{DM::BlockReadIntent::Keep});
}

TEST_F(RenderTaskSteps, ATaskThatNeverRanStillEndsItsDrawingOnceWithoutAState) {
    CGuiSignal& signal = Make(0);
    CurvePlugin& plugin = PluginOf(signal);
    StepOwner owner;
    { RenderTask task(&owner, Canvas(), &signal, 3, 1000, 0.1, L"curves"); }
    EXPECT_EQ(plugin.begun, 0);
    EXPECT_EQ(plugin.ended, std::vector<bool>{false});
    EXPECT_EQ(owner.steps, 0);
}

// An INT signal of 60 blocks of 4,096 samples (a noisy wave, a gap in block
// 20) drawn by the program's data type over 10 columns of a bitmap 24
// pixels wide, six blocks to a column.
class RenderTaskSummaries : public CurveSignalTest {
protected:
    static constexpr std::uint32_t kIntType = 7;
    static constexpr int kBlocks = 60;
    static constexpr int kBlockSamples = 4'096;
    void SetUp() override {
        CurveSignalTest::SetUp();
        ASSERT_GT(test::UseNumericPlugins(), 0);
        WriteAndOpen([](test::TraceFileWriter& writer) {
            const std::size_t s = writer.AddSignal(0, 0, L"Wave", kIntType, 2);
            std::uint32_t noise = 5;
            for (int b = 0; b < kBlocks; ++b) {
                std::vector<std::int16_t> values;
                std::vector<std::int64_t> stamps = Stamps(std::int64_t{b} * kBlockSamples, 1, kBlockSamples);
                for (int i = 0; i < kBlockSamples; ++i) {
                    noise = noise * 1664525u + 1013904223u;
                    // Within the type's default range, 0 to 100.
                    const double wave = 45.0 + 35.0 * std::sin((b * kBlockSamples + i) / 20'000.0);
                    values.push_back(static_cast<std::int16_t>(wave + static_cast<int>(noise >> 28)));
                }
                if (b == 20)
                    stamps[100] |= DM::kGapFlag;
                EXPECT_EQ(writer.AppendBlock(s, stamps, test::EncodeFixedSamples(values)), DM::StorageResult::Ok);
            }
        });
    }
};

// A second drawing takes the blocks within one pixel column from the
// summaries the first one kept: the same picture, in fewer steps.
TEST_F(RenderTaskSummaries, BlocksWithinAColumnDrawnFromTheirSummariesGiveTheSamePicture) {
    CGuiSignal& signal = Make(0);
    ASSERT_TRUE(signal.GetCurrentPlugin()->IsNumeric());
    common::renderer::GdiPlusRenderer none(static_cast<Gdiplus::GpImage*>(nullptr));
    const double scale = 10.0 / (kBlocks * kBlockSamples);
    const auto draw = [&](int& steps) {
        std::unique_ptr<common::renderer::Bitmap> bitmap(
            none.CreateBitmap(24, 40, common::renderer::Color(0xFFFFFF), common::renderer::BitmapMode::ColorKey));
        StepOwner owner;
        {
            RenderTask task(&owner, bitmap.get(), &signal, 0, 0, scale, L"curves");
            for (steps = 1; task.Run() != 0 && steps < 10'000; ++steps) {
            }
        }
        // With alpha: the default line is black.
        std::vector<std::uint32_t> pixels;
        auto* image = static_cast<Gdiplus::GpBitmap*>(bitmap->GetNativeImage());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 24; ++x) {
                Gdiplus::ARGB argb = 0;
                Gdiplus::DllExports::GdipBitmapGetPixel(image, x, y, &argb);
                pixels.push_back(argb);
            }
        return pixels;
    };
    int firstSteps = 0, secondSteps = 0;
    const std::vector<std::uint32_t> first = draw(firstSteps);
    EXPECT_GT(signal.GetSummaryBytes(), 0u);
    const std::vector<std::uint32_t> second = draw(secondSteps);
    EXPECT_EQ(second, first);
    EXPECT_GE(firstSteps, kBlocks) << "a block a step, without summaries";
    EXPECT_LT(secondSteps, firstSteps / 2) << "blocks within a column taken from their summaries";
    EXPECT_NE(std::count(first.begin(), first.end(), 0u), static_cast<long>(first.size())) << "a curve was drawn";
    EXPECT_EQ(CGuiSignal::BlocksHeldByThisThread(), 0);
}

}  // namespace
}  // namespace views_test
