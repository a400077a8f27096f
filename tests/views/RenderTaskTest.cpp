// Render tasks step by step on the test thread against a recording data type:
// which block each step hands over, in which pass, what the task answers the
// pool, when it asks for a repaint, and that the drawing ends exactly once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/Signal.h"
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

TEST_F(RenderTaskSteps, ATaskThatNeverRanStillEndsItsDrawingOnceWithoutAState) {
    CGuiSignal& signal = Make(0);
    CurvePlugin& plugin = PluginOf(signal);
    StepOwner owner;
    { RenderTask task(&owner, Canvas(), &signal, 3, 1000, 0.1, L"curves"); }
    EXPECT_EQ(plugin.begun, 0);
    EXPECT_EQ(plugin.ended, std::vector<bool>{false});
    EXPECT_EQ(owner.steps, 0);
}

}  // namespace
}  // namespace views_test
