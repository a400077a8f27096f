// The value range a signal has seen per data type, scanned a little at a
// time, and the range of the values in effect within a time span.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "tests/document/SignalTestSupport.h"

namespace gui_signal_value_range_test {

namespace {

using test::DoubleSamples;
using test::Int32Samples;
using test::Stamps;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kLongBlocks = 40;
constexpr int kLongBlockSamples = 50;

// Source 0:
//   signal 0, doubles: two blocks with infinities, NaNs and gap samples whose
//             values would widen the range;
//   signal 1, BOOL: three samples;
//   signal 2, BOOL: one sample;
//   signal 3, 32-bit: 40 blocks of 50 samples every 10 ns from 0, each
//             holding its index, but for -1000 at index 5 and 100000 at 1990.
class ValueRange : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"Bus");
            std::size_t doubles = writer.AddSignal(0, 0, L"Doubles", test::kDoubleType, 8);
            EXPECT_EQ(writer.AppendBlock(doubles, Stamps(0, 10, 6, {4}),
                                         DoubleSamples({1.5, kInf, -2.5, kNaN, 30.0, 0})),
                      DM::StorageResult::Ok);
            EXPECT_EQ(
                writer.AppendBlock(doubles, Stamps(60, 10, 4, {2}), DoubleSamples({-kInf, 7.25, -90.0, 4})),
                DM::StorageResult::Ok);
            std::size_t flags = writer.AddSignal(0, 1, L"Flags", 0, 1);
            EXPECT_EQ(writer.AppendBlock(flags, Stamps(0, 10, 3), {0, 1, 0}), DM::StorageResult::Ok);
            std::size_t single = writer.AddSignal(0, 2, L"Single", 0, 1);
            EXPECT_EQ(writer.AppendBlock(single, Stamps(0, 10, 1), {1}), DM::StorageResult::Ok);
            std::size_t longSignal = writer.AddSignal(0, 3, L"Long", test::kInt32Type, 4);
            for (int b = 0; b < kLongBlocks; ++b) {
                std::vector<std::int32_t> values;
                for (int i = 0; i < kLongBlockSamples; ++i) {
                    const int index = b * kLongBlockSamples + i;
                    values.push_back(index == 5 ? -1000 : index == 1990 ? 100000 : index);
                }
                EXPECT_EQ(writer.AppendBlock(longSignal, Stamps(b * 500, 10, kLongBlockSamples),
                                             Int32Samples(values)),
                          DM::StorageResult::Ok);
            }
        });
    }

    static void ScanAll(CGuiSignal& signal) {
        while (signal.GetMinMaxCache(signal.GetTypeId()).progress < signal.GetSampleCount())
            signal.UpdateMinMax();
    }
};

TEST_F(ValueRange, InfinitiesNaNsAndGapSamplesNeverWidenTheRange) {
    CGuiSignal& signal = Make(0, 0);
    EXPECT_EQ(signal.GetMin(), std::numeric_limits<double>::max());
    EXPECT_EQ(signal.GetMax(), -std::numeric_limits<double>::max());
    ScanAll(signal);
    EXPECT_EQ(signal.GetMinMaxCache(test::kDoubleType).progress, 10);
    EXPECT_EQ(signal.GetMin(), -2.5);
    EXPECT_EQ(signal.GetMax(), 7.25);
    auto& plugin = PluginOf<test::DoublePlugin>(signal);
    EXPECT_EQ(plugin.autoMin, -2.5);
    EXPECT_EQ(plugin.autoMax, 7.25);
    // Nothing new to scan: no change reported.
    const int calls = plugin.autoRangeCalls;
    EXPECT_FALSE(signal.UpdateMinMax());
    EXPECT_EQ(plugin.autoRangeCalls, calls);
}

TEST_F(ValueRange, ABoolSignalReportsZeroToOneOnceItHasTwoSamplesAndNeverAChange) {
    CGuiSignal& flags = Make(0, 1);
    EXPECT_FALSE(flags.UpdateMinMax());
    EXPECT_EQ(flags.GetMinMaxCache(0).progress, 2);
    EXPECT_EQ(flags.GetMin(), 0.0);
    EXPECT_EQ(flags.GetMax(), 1.0);
    CGuiSignal& single = Make(0, 2);
    EXPECT_FALSE(single.UpdateMinMax());
    EXPECT_EQ(single.GetMinMaxCache(0).progress, 0);
    EXPECT_GT(single.GetMin(), single.GetMax());
}

TEST_F(ValueRange, ACachedEntryIsKeptOnlyWhenItFitsTheStoredSamples) {
    struct Case {
        const char* what;
        CGuiSignal::MinMaxEntry entry;
        bool kept;
    };
    const Case cases[] = {
        {"a consistent entry", {10, -1, 5}, true}, {"a single value", {3, 2, 2}, true},
        {"nothing scanned", {0, -1, 5}, false},    {"beyond the sample count", {11, -1, 5}, false},
        {"min above max", {5, 6, 5}, false},       {"a NaN", {5, kNaN, 5}, false},
    };
    CGuiSignal& signal = Make(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGuiSignal::MinMaxEntry entry = c.entry;
        signal.ValidateMinMaxCache(entry);
        const CGuiSignal::MinMaxEntry expected = c.kept ? c.entry : CGuiSignal::MinMaxEntry();
        EXPECT_EQ(entry.progress, expected.progress);
        EXPECT_EQ(entry.max, expected.max);
        if (c.kept || !std::isnan(c.entry.min))
            EXPECT_EQ(entry.min, expected.min);
    }
}

TEST_F(ValueRange, AVisibleSpanInsideALongSignalGivesTheRangeOfThatSpanOnly) {
    struct Case {
        const char* what;
        std::int64_t from;
        std::int64_t to;
        ULONGLONG deadline;
        bool done;
        double min;
        double max;
    };
    constexpr ULONGLONG kNever = std::numeric_limits<ULONGLONG>::max();
    const Case cases[] = {
        // From 7005 the sample at 7000 is in effect; 9000 lies before 9005.
        {"across five blocks", 7005, 9005, kNever, true, 700, 900},
        {"inside one block, deadline passed", 7005, 7300, 0, true, 700, 729},
        {"up to the next block's start, deadline passed", 7005, 7500, 0, true, 700, 749},
        {"from before the first sample", -100, 100, kNever, true, -1000, 9},
        {"the spikes' blocks", 0, 20000, kNever, true, -1000, 100000},
        // Cut short: what was seen plus the whole signal's range.
        {"across blocks, deadline passed", 7005, 9005, 0, false, -1000, 100000},
    };
    CGuiSignal& signal = Make(0, 3);
    ScanAll(signal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double min = std::numeric_limits<double>::max();
        double max = -std::numeric_limits<double>::max();
        EXPECT_EQ(signal.GetValueRangeInTime(c.from, c.to, min, max, c.deadline), c.done);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
}

// The scan reads each block once on its way through, so that the block cache
// keeps none of them for it; the range of a span on show reads as any view
// does. The thread's reads mean what they meant before, after either.
TEST_F(ValueRange, TheScanPassesThroughTheBlocksItReads) {
    using Intent = DM::BlockReadIntent;
    CGuiSignal& signal = Make(0, 3);
    auto& plugin = PluginOf<test::Int32Plugin>(signal);
    ScanAll(signal);
    EXPECT_EQ(plugin.readFor, std::set<Intent>{Intent::PassThrough});
    EXPECT_EQ(DM::CurrentBlockReadIntent(), Intent::Automatic);
    plugin.readFor.clear();
    double min = std::numeric_limits<double>::max();
    double max = -std::numeric_limits<double>::max();
    EXPECT_TRUE(signal.GetValueRangeInTime(7005, 9005, min, max, std::numeric_limits<ULONGLONG>::max()));
    EXPECT_EQ(plugin.readFor, std::set<Intent>{Intent::Automatic});
    {
        DM::BlockReadIntentScope keep(Intent::Keep);  // a caller's own intent outlives the scan
        signal.GetMinMaxCache(signal.GetTypeId()) = {};  // scanned again
        ScanAll(signal);
        EXPECT_EQ(DM::CurrentBlockReadIntent(), Intent::Keep);
    }
}

}  // namespace

}  // namespace gui_signal_value_range_test
