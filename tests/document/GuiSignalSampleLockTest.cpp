// Borrowing a signal's blocks: which block a lock hands out, the time offset
// on the times, nested holds of one thread, and threads taking turns.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "datatypes/SampleSummary.h"
#include "document/Signal.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/support/TestPlugins.h"
#include "tools/TraceGenerator.h"

namespace gui_signal_sample_lock_test {

namespace {

using test::Int32Samples;
using test::Stamps;

// Gives count consecutive values from first on: Iota(100, 50) is 100 to 149. With first set to the
// index of a block's first sample, each value equals its sample index, so a wrong block or
// position shows up in the value.
std::vector<std::int32_t> Iota(std::int32_t first, int count) {
    std::vector<std::int32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + i);
    return values;
}

// Source 0 ("MDF4 CAN", movable in time):
//   signal 0: 100, 50 and 30 samples every 10 ns from 1000, 2000 and 2500,
//             each holding its index (the last time stamp is 2790);
//   signal 1: 10 samples from 0, then 10 from 100 of which 3 and 4 are gaps.
class SampleLock : public test::SignalTraceTest {
protected:
    // The blocks of signal 0 follow each other without a hole: 1000 to 1990, 2000 to 2490 and 2500
    // to 2790. Each block's end is thus the next one's first stamp, and the tests rely on these
    // numbers.
    void SetUp() override {
        SignalTraceTest::SetUp();
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"MDF4 CAN");
            std::size_t blocks = writer.AddSignal(0, 0, L"Blocks", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(blocks, Stamps(1000, 10, 100), Int32Samples(Iota(0, 100))),
                      DM::StorageResult::Ok);
            EXPECT_EQ(writer.AppendBlock(blocks, Stamps(2000, 10, 50), Int32Samples(Iota(100, 50))),
                      DM::StorageResult::Ok);
            EXPECT_EQ(writer.AppendBlock(blocks, Stamps(2500, 10, 30), Int32Samples(Iota(150, 30))),
                      DM::StorageResult::Ok);
            std::size_t gaps = writer.AddSignal(0, 1, L"Gaps", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(gaps, Stamps(0, 10, 10), Int32Samples(Iota(0, 10))),
                      DM::StorageResult::Ok);
            // The flagged samples have the stamps 130 and 140. They still hold the values 13 and
            // 14, which readers must not hand out.
            EXPECT_EQ(writer.AppendBlock(gaps, Stamps(100, 10, 10, {3, 4}), Int32Samples(Iota(10, 10))),
                      DM::StorageResult::Ok);
        });
    }
};

// The block end is the first stamp of the next block, or for the last block its last stamp plus
// one: 2790 gives 2791. A time before the first stamp is answered with the first block, a time at
// or after the end with nothing.
struct LockCase {
    const char* what;
    std::int64_t time;
    std::uint32_t count;  // 0: nothing locked
    std::int64_t firstIndex;
    std::int64_t blockTime;
    std::int64_t blockEnd;
};

TEST_F(SampleLock, ALockHandsOutTheBlockThatHoldsTheTime) {
    const LockCase cases[] = {
        {"before the first time stamp", 0, 100, 0, 1000, 2000},
        {"at the first time stamp", 1000, 100, 0, 1000, 2000},
        {"inside the second block", 2005, 50, 100, 2000, 2500},
        {"at the last time stamp", 2790, 30, 150, 2500, 2791},
        {"at the end time", 2791, 0, 0, 0, 0},
        {"after the end", 5000, 0, 0, 0, 0},
    };
    CGuiSignal& signal = Make(0, 0);
    ASSERT_EQ(signal.GetEndTime(), 2791);
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The time goes in and out: 2005 goes in and 2000, the first stamp of the block found,
        // comes back. The table row is const, so the lock works on a copy.
        std::int64_t time = c.time;
        std::int64_t end = -1;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        std::int64_t first = -1;
        doc::SignalDataLock lock(&signal, time, end, data, times, first);
        ASSERT_EQ(lock.GetCount(), c.count);
        if (c.count == 0)
            continue;
        EXPECT_EQ(first, c.firstIndex);
        EXPECT_EQ(time, c.blockTime);
        EXPECT_EQ(end, c.blockEnd);
        EXPECT_EQ(times[0], c.blockTime);
        // The time array has one entry more than there are samples, and it holds the block end.
        // For the second block times[50] is 2500.
        EXPECT_EQ(times[c.count], c.blockEnd);
        // The plug-in reads by position within the block, not by sample index. In the second block
        // position 49 holds 100 + 50 - 1 = 149.
        EXPECT_EQ(signal.GetCurrentPlugin()->GetValue(data, static_cast<int>(c.count) - 1),
                  static_cast<double>(c.firstIndex + c.count - 1));
    }
    // Every lock was released: the storage holds nothing for this thread.
    EXPECT_EQ(signal.GetDataSignal()->ReleaseSamples(), DM::StorageResult::InvalidCall);
}

// The offset is added to the stored times when they are handed out. The block stored at 100 to 190
// appears at 5100 to 5190 and ends at 5191, and the flag bit of samples 3 and 4 must come through
// the addition unchanged.
TEST_F(SampleLock, AnOffsetMovesEveryTimeAndKeepsTheGapFlags) {
    CGuiSignal& signal = Make(0, 1);
    signal.SetTimeOffset(5000);
    ASSERT_EQ(signal.GetTimeOffset(), 5000);
    std::int64_t time = 5100;
    std::int64_t end = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    std::int64_t first = 0;
    doc::SignalDataLock lock(&signal, time, end, data, times, first);
    ASSERT_EQ(lock.GetCount(), 10u);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(time, 5100);
    EXPECT_EQ(end, 5191);
    std::vector<std::int64_t> expected = Stamps(5100, 10, 10, {3, 4});
    expected.push_back(5191);
    EXPECT_EQ(std::vector<std::int64_t>(times, times + 11), expected);
    // Releasing early ends this hold while the lock object is still in scope. The locks below are
    // then holds of their own, not nested ones.
    lock.Release();
    // The lock that reads the stamps in place gives the same shifted times.
    for (const std::int64_t offset : {std::int64_t{5000}, std::int64_t{0}}) {
        signal.SetTimeOffset(offset);
        time = 100 + offset;
        // Passing a StampArray instead of a pointer picks the lock that does not build a shifted
        // array; the offset is applied as each entry is read. An offset of zero is tested too.
        DM::StampArray inPlace;
        doc::SignalDataLock drawing(&signal, time, end, data, inPlace, first);
        ASSERT_EQ(drawing.GetCount(), 10u);
        EXPECT_EQ(time, 100 + offset);
        EXPECT_EQ(end, 191 + offset);
        std::vector<std::int64_t> read;
        // The bound is inclusive because entry 10, after the ten samples, is the block end.
        for (std::size_t i = 0; i <= 10; ++i)
            read.push_back(inPlace[i]);
        std::vector<std::int64_t> shifted = Stamps(100 + offset, 10, 10, {3, 4});
        shifted.push_back(191 + offset);
        EXPECT_EQ(read, shifted) << "offset " << offset;
    }
    // The storage's own stamps are left as they are.
    std::int64_t stored = 100;
    const std::uint8_t* bytes = nullptr;
    DM::StampArray stamps;
    std::int64_t storedFirst = 0;
    std::uint32_t count = 0;
    // This asks the storage directly, past the signal and its offset, so the time is the stored
    // 100. Such a borrow has no lock object behind it and needs the ReleaseSamples call at the
    // end.
    ASSERT_EQ(signal.GetDataSignal()->AccessSamplesByTime(stored, bytes, stamps, storedFirst, count),
              DM::StorageResult::Ok);
    // Sample 3 is at 100 + 3 * 10 = 130 with its gap flag, and no offset has been written into it.
    EXPECT_EQ(stamps[3], 130 | DM::kGapFlag);
    signal.GetDataSignal()->ReleaseSamples();
}

TEST_F(SampleLock, NestedCallsReadTheHeldBlockAndNeverFreeWhatTheOuterHoldHandedOut) {
    CGuiSignal& signal = Make(0, 0);
    signal.SetTimeOffset(7000);
    // With the offset of 7000 this is the stored time 2005, so the second block is held: samples
    // 100 to 149 at 9000 to 9490.
    std::int64_t time = 9005;
    std::int64_t end = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    std::int64_t first = 0;
    // LockSamples without the lock object: each call that returns samples needs its own
    // UnlockSamples on the same thread.
    ASSERT_EQ(signal.LockSamples(time, end, data, times, first), 50u);
    ASSERT_EQ(first, 100);
    // A copy of all 51 entries, end included, to compare with after the nested calls. The pointer
    // itself must stay valid until the outer unlock.
    const std::vector<std::int64_t> handedOut(times, times + 51);

    // Inside the held block: read from it.
    std::int64_t at = 0;
    double value = 0;
    CString text;
    EXPECT_TRUE(signal.GetSampleAtIndex(120, &at, &text, &value, nullptr));
    // Index 120 is position 20 of the held block: 9000 + 20 * 10 = 9200.
    EXPECT_EQ(at, 9200);
    EXPECT_EQ(value, 120.0);
    EXPECT_EQ(text, L"120");
    std::int64_t index = -1;
    EXPECT_TRUE(signal.GetSampleAtTime(9215, &index, &at, nullptr, &value, nullptr));
    // The sample in effect at 9215 is the one at 9210, which is index 121.
    EXPECT_EQ(index, 121);
    std::int64_t innerTime = 9400;
    std::int64_t innerEnd = 0;
    const void* innerData = nullptr;
    const std::int64_t* innerTimes = nullptr;
    std::int64_t innerFirst = 0;
    // 9400 lies in the held block, so the nested lock returns the same data and time pointers
    // instead of new ones. The unlock after it ends only the inner hold.
    EXPECT_EQ(signal.LockSamples(innerTime, innerEnd, innerData, innerTimes, innerFirst), 50u);
    EXPECT_EQ(innerData, data);
    EXPECT_EQ(innerTimes, times);
    signal.UnlockSamples();

    // Outside it: fail, and leave the held block alone.
    EXPECT_FALSE(signal.GetSampleAtIndex(10, &at, &text, &value, nullptr));
    // The failed call does not leave the 120 or 121 read before in place; it sets the value to
    // NaN.
    EXPECT_TRUE(std::isnan(value));
    EXPECT_FALSE(signal.GetSampleAtTime(8000, &index, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(index, -1);
    innerTime = 8000;
    // 8000 is the stored time 1000, in the first block. A thread that holds one block gets no
    // other, and as nothing was locked, no unlock belongs to this call.
    EXPECT_EQ(signal.LockSamples(innerTime, innerEnd, innerData, innerTimes, innerFirst), 0u);
    // The scan starts at index 0, outside the held block. It gives up without recording progress,
    // so it can start properly after the outer hold.
    EXPECT_FALSE(signal.UpdateMinMax());
    EXPECT_EQ(signal.GetMinMaxCache(test::kInt32Type).progress, 0);

    // The outer hold still reads what it was handed (ASan would report a
    // freed time array, and the block is still pinned).
    EXPECT_EQ(std::vector<std::int64_t>(times, times + 51), handedOut);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(signal.GetCurrentPlugin()->GetValue(data, i), 100.0 + i);

    // Another thread's unlock does nothing; the outer unlock releases all.
    std::thread([&] { signal.UnlockSamples(); }).join();
    // FormatValue counts from the start of the held block, so index 0 gives "100". That it still
    // works shows the other thread's unlock left this hold alone.
    EXPECT_EQ(signal.FormatValue(0, false, false), L"100");
    signal.UnlockSamples();
    // With the last hold gone there is no block to read from, and the text is empty.
    EXPECT_EQ(signal.FormatValue(0, false, false), L"");
    EXPECT_EQ(signal.GetDataSignal()->ReleaseSamples(), DM::StorageResult::InvalidCall);
    // After the outer hold the scan reaches every sample.
    while (signal.GetMinMaxCache(test::kInt32Type).progress < signal.GetSampleCount())
        signal.UpdateMinMax();
    EXPECT_EQ(signal.GetMin(), 0.0);
    EXPECT_EQ(signal.GetMax(), 179.0);
}

// One block as a reader saw it.
struct SeenBlock {
    std::int64_t firstIndex;
    std::vector<std::int64_t> times;
    std::vector<std::uint8_t> bytes;
    bool operator==(const SeenBlock&) const = default;
};

// Visits the blocks in time order by asking next for the end of the one just read. The end of the
// last block is the signal's end time, where the lock hands out nothing, and that finishes the
// walk.
std::vector<SeenBlock> WalkAllBlocks(CGuiSignal& signal) {
    std::vector<SeenBlock> seen;
    std::int64_t next = signal.GetStartTime();
    for (;;) {
        std::int64_t time = next;
        std::int64_t end = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        std::int64_t first = 0;
        // The lock lives for one pass of the loop, so the block is released before the next is
        // asked for and other threads get their turn in between.
        doc::SignalDataLock lock(&signal, time, end, data, times, first);
        if (lock.GetCount() == 0)
            return seen;
        SeenBlock block{first, std::vector<std::int64_t>(times, times + lock.GetCount() + 1), {}};
        // Raw samples are numbered within the held block. The bytes from the start of the first to
        // the end of the last are the whole block, and they must be copied before the lock ends.
        RawSample firstSample = signal.GetRawSample(0);
        RawSample lastSample = signal.GetRawSample(static_cast<int>(lock.GetCount()) - 1);
        const auto* from = static_cast<const std::uint8_t*>(firstSample.data);
        const auto* to = static_cast<const std::uint8_t*>(lastSample.data) + lastSample.size;
        block.bytes.assign(from, to);
        seen.push_back(std::move(block));
        next = end;
    }
}

struct SampleCase {
    const char* what;
    std::uint32_t signal;
    bool byTime;
    std::int64_t at;  // time or index
    bool found;
    std::int64_t index;
    std::int64_t time;
    const wchar_t* text;
    double value;  // NaN: none
};

// Unlike a lock, GetSampleAtTime accepts the end time itself: 2791 gives sample 179. Otherwise a
// time gives the last sample at or before it, so 2015 gives the one at 2010. A gap sample counts
// as found, but only its index and its time, with the flag set, are filled in.
TEST_F(SampleLock, SingleSamplesByTimeAndByIndex) {
    constexpr std::int64_t gap = DM::kGapFlag;
    const SampleCase cases[] = {
        {"the end time gives the last sample", 0, true, 2791, true, 179, 2790, L"179", 179},
        {"just before the first sample", 0, true, 999, false, -1, 0, L"", NAN},
        {"at a block's first sample", 0, true, 2000, true, 100, 2000, L"100", 100},
        {"between samples: the one in effect", 0, true, 2015, true, 101, 2010, L"101", 101},
        {"in the last slot of a block", 0, true, 1995, true, 99, 1990, L"99", 99},
        {"after the end", 0, true, 3000, false, -1, 0, L"", NAN},
        {"a gap sample gives only its time", 1, true, 135, true, 13, 130 | gap, L"", NAN},
        {"the first index", 0, false, 0, true, 0, 1000, L"0", 0},
        {"the last index", 0, false, 179, true, 179, 2790, L"179", 179},
        {"past the last index", 0, false, 180, false, 0, 0, L"", NAN},
        {"a negative index", 0, false, -1, false, 0, 0, L"", NAN},
        {"a gap sample by index", 1, false, 14, true, 14, 140 | gap, L"", NAN},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        CGuiSignal& signal = Make(0, c.signal);
        // The outputs start with values no row expects, which shows that each of them is written
        // even when nothing is found: index -1, time 0, empty text, NaN and an empty raw sample.
        std::int64_t index = 77;
        std::int64_t time = 77;
        CString text = L"stale";
        double value = 77;
        RawSample raw{&value, 1};
        const bool found = c.byTime ? signal.GetSampleAtTime(c.at, &index, &time, &text, &value, &raw)
                                    : signal.GetSampleAtIndex(c.at, &time, &text, &value, &raw);
        EXPECT_EQ(found, c.found);
        // The lookup by index has no index output, so there the variable keeps its starting value.
        if (c.byTime)
            EXPECT_EQ(index, c.index);
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(text, c.text);
        // NaN is unequal to itself, so these rows cannot go through the plain comparison in the
        // other branch.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value));
            EXPECT_EQ(raw.data, nullptr);
            EXPECT_EQ(raw.size, 0u);
        } else {
            EXPECT_EQ(value, c.value);
            // The size is asserted first because the copy below reads four bytes.
            ASSERT_EQ(raw.size, 4u);
            std::int32_t bytes = 0;
            std::memcpy(&bytes, raw.data, 4);
            EXPECT_EQ(bytes, static_cast<std::int32_t>(c.value));
        }
    }
}

TEST_F(SampleLock, TheFacadeGivesTimeValueAndRawSampleWithoutAText) {
    CGuiSignal& signal = Make(0, 0);
    // A negative offset moves times back: index 150 is stored at 2500 and shown at 1500, and the
    // last sample at 2790 becomes 1790.
    signal.SetTimeOffset(-1000);
    const doc::Signal& facade = signal;
    std::int64_t time = 0;
    double value = 0;
    RawSample raw;
    // Each output may be null if the caller does not want it; here that is the text, in the second
    // call the value and the raw sample.
    ASSERT_TRUE(facade.GetSampleAtIndex(150, &time, nullptr, &value, &raw));
    EXPECT_EQ(time, 1500);
    EXPECT_EQ(value, 150.0);
    EXPECT_EQ(raw.size, 4u);
    std::wstring text;
    std::int64_t index = 0;
    ASSERT_TRUE(facade.GetSampleAtTime(facade.GetEndTime(), &index, &time, &text, nullptr, nullptr));
    EXPECT_EQ(index, 179);
    EXPECT_EQ(time, 1790);
    EXPECT_EQ(text, L"179");
}

class GeneratedTraceLock : public test::SignalTraceTest {};

TEST_F(GeneratedTraceLock, WorkerThreadsAndTheUserInterfaceThreadBorrowBlocksInTurn) {
    tools::TraceGeneratorOptions options;
    options.sources = 1;
    options.numericSignals = 2;
    options.samplesPerSignal = 6000;
    options.samplesPerBlock = 500;
    ASSERT_EQ(tools::GenerateTrace(Path(), options), DM::StorageResult::Ok);
    ASSERT_EQ(m_trace.Open(Path().c_str(), false, true), DM::StorageResult::Ok);
    DM::Source* source = m_trace.GetSource(0);
    std::uint32_t index = 0;
    // Source slots may be empty, and string signals are passed over so that a numeric one is
    // tested. The loop relies on the options above having produced one.
    while (source->GetSignal(index) == nullptr || source->GetSignal(index)->GetType() == tools::kStringTypeId)
        ++index;
    CGuiSignal& signal = Make(0, index);
    // Read before any worker starts, so it is the undisturbed result that the concurrent walks
    // must match byte for byte.
    const std::vector<SeenBlock> reference = WalkAllBlocks(signal);
    // 6,000 samples in blocks of 500 should make 12. Having many blocks matters, since the threads
    // change places between them.
    ASSERT_GT(reference.size(), 10u);

    std::atomic<bool> workersDone{false};
    // One element for each worker, created before the threads start. No worker touches the other's
    // element, so the vector needs no lock of its own.
    std::vector<std::vector<SeenBlock>> seen(2);
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        // The worker number is captured by value because the loop variable changes and ends before
        // the threads do.
        workers.emplace_back([&, w] {
            for (int round = 0; round < 3; ++round)
                seen[static_cast<std::size_t>(w)] = WalkAllBlocks(signal);
        });
    }
    // The user-interface thread meanwhile asks for single samples.
    std::int64_t mismatches = 0;
    // 97 does not divide the block size, so the samples asked for lie at changing positions in
    // different blocks.
    for (std::int64_t i = 0; i < signal.GetSampleCount(); i += 97) {
        std::int64_t at = 0;
        RawSample raw;
        if (!signal.GetSampleAtIndex(i, &at, nullptr, nullptr, &raw))
            ++mismatches;
        std::int64_t found = -1;
        // Turns the time back into an index, which must be the one it came from. StampTime is
        // applied first because the time of a gap sample is returned with its flag.
        if (!signal.GetSampleAtTime(DM::StampTime(at), &found, nullptr, nullptr, nullptr, nullptr) ||
            found != i)
            ++mismatches;
    }
    // Joining comes before the results are read, and before the vector is destroyed: destroying a
    // std::thread that is still joinable ends the program.
    for (std::thread& worker : workers)
        worker.join();
    workersDone = true;
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(seen[0], reference);
    EXPECT_EQ(seen[1], reference);
}

// A DOUBLE signal (the program's numeric plug-in) of a block of 5,000
// samples, one of 4,500 and one of 100.
class SummaryKeeping : public test::SignalTraceTest {
protected:
    static constexpr std::uint32_t kDoubleType = 13;
    void SetUp() override {
        SignalTraceTest::SetUp();
        // The numeric plug-ins have to be there before the signals are made, as only a numeric
        // signal is summarized.
        ASSERT_GT(test::UseNumericPlugins(), 0);
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"MDF4 CAN");
            const std::size_t signal = writer.AddSignal(0, 0, L"Wave", kDoubleType, 8);
            std::int64_t start = 0;
            // The blocks start at 0, 50,000 and 95,000, the times the test below asks for.
            for (const int count : {5'000, 4'500, 100}) {
                std::vector<double> values;
                for (int i = 0; i < count; ++i)
                    values.push_back(std::sin(i / 100.0));
                EXPECT_EQ(writer.AppendBlock(signal, test::Stamps(start, 10, count), test::DoubleSamples(values)),
                          DM::StorageResult::Ok);
                start += 10 * count;
            }
        });
    }

    // The summary of the block at time, as the line pass of a drawing asks
    // for it; and how many samples the lock handed out.
    static const plotting::SampleSummary* SummaryAt(CGuiSignal& signal, std::int64_t time, std::uint32_t* count) {
        std::int64_t end = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        std::int64_t first = 0;
        // The lock ends when this function returns, so callers use the summary after the hold. It
        // belongs to the signal, not to the lock.
        doc::SignalDataLock lock(&signal, time, end, data, times, first);
        *count = lock.GetCount();
        // A pointer one value into the block is not the pointer that was handed out, so it gets no
        // summary even though a block is held.
        EXPECT_EQ(signal.SummarizeHeldBlock(static_cast<const double*>(data) + 1, static_cast<int>(*count)),
                  nullptr)
            << "only the held block has a summary";
        return signal.SummarizeHeldBlock(data, static_cast<int>(*count));
    }
};

TEST_F(SummaryKeeping, ABlockIsSummarizedOnceAndKeptPastItsHold) {
    // The total covers all signals in the process, so only its growth is compared.
    const std::size_t others = CGuiSignal::GetAllSummaryBytes();
    CGuiSignal& signal = Make(0, 0);
    ASSERT_TRUE(signal.GetCurrentPlugin()->IsNumeric());
    std::uint32_t count = 0;
    const plotting::SampleSummary* first = SummaryAt(signal, 0, &count);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCount(), 5'000u);
    const std::size_t bytes = signal.GetSummaryBytes();
    EXPECT_EQ(bytes, first->GetBytes());
    // The block is 5,000 * 8 = 40,000 bytes, so the summary must stay below 2,000.
    EXPECT_LT(bytes, 5'000 * sizeof(double) / 20) << "a summary is small beside its block";
    EXPECT_EQ(CGuiSignal::GetAllSummaryBytes(), others + bytes);

    // 49,990 is the last stamp of the first block. The same pointer shows that the summary was
    // found again and not rebuilt.
    EXPECT_EQ(SummaryAt(signal, 10 * 4'999, &count), first) << "the same block again: the kept summary";
    const plotting::SampleSummary* second = SummaryAt(signal, 50'000, &count);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetCount(), 4'500u);
    EXPECT_EQ(SummaryAt(signal, 95'000, &count), nullptr) << "100 samples are not worth one";
    // The lock did hand out the block, so the missing summary is due to its size and not to a
    // failed lock.
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(signal.GetSummaryBytes(), first->GetBytes() + second->GetBytes());
    // Without a lock there is nothing to summarize.
    EXPECT_EQ(signal.SummarizeHeldBlock(nullptr, 5'000), nullptr);
    EXPECT_EQ(signal.GetDataSignal()->ReleaseSamples(), DM::StorageResult::InvalidCall);
}

// A DINT signal of four blocks with distinct ranges: 0 to 6 (5,000
// samples), -7 to -3 (4,500), 1 to 2 with a gap sample of 1,000 (4,096)
// and 8 to 9 (100, too few to be summarized).
class SummaryRanges : public test::SignalTraceTest {
protected:
    static constexpr std::uint32_t kDintType = 9;
    void SetUp() override {
        SignalTraceTest::SetUp();
        ASSERT_GT(test::UseNumericPlugins(), 0);
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"Bus");
            const std::size_t signal = writer.AddSignal(0, 0, L"Steps", kDintType, 4);
            // The values run in a cycle from low to low + values - 1, so -7 with 5 values gives -7
            // to -3.
            struct Block {
                int count;
                std::int32_t low;
                int values;
                std::vector<int> gaps;
            };
            std::int64_t start = 0;
            for (const Block& block : {Block{5'000, 0, 7, {}}, Block{4'500, -7, 5, {}}, Block{4'096, 1, 2, {10}},
                                       Block{100, 8, 2, {}}}) {
                std::vector<std::int32_t> values;
                // The gap at position 10 of the third block carries 1,000. Counting it would make
                // it the maximum and give the mistake away.
                for (int i = 0; i < block.count; ++i)
                    values.push_back(block.gaps.empty() || i != 10 ? block.low + i % block.values : 1'000);
                EXPECT_EQ(writer.AppendBlock(signal, test::Stamps(start, 10, block.count, block.gaps),
                                             Int32Samples(values)),
                          DM::StorageResult::Ok);
                start += 10 * block.count;
            }
        });
    }

    // Draws each block as the line pass does: its summary is kept.
    static void Summarize(CGuiSignal& signal) {
        for (std::int64_t time = 0;;) {
            std::int64_t end = 0;
            const void* data = nullptr;
            const std::int64_t* times = nullptr;
            std::int64_t first = 0;
            doc::SignalDataLock lock(&signal, time, end, data, times, first);
            if (lock.GetCount() == 0)
                return;
            // The result is not needed, because the signal keeps the summary. The block of 100
            // samples gets none.
            signal.SummarizeHeldBlock(data, static_cast<int>(lock.GetCount()));
            // Stops the walk if a block's end does not lie after the time asked for, which would
            // otherwise repeat the same block forever.
            if (end <= time)
                return;
            time = end;
        }
    }
    // One call of UpdateMinMax covers only part of the signal. The loop ends because a failed read
    // also moves the progress, to the largest possible value.
    static void ScanAll(CGuiSignal& signal) {
        while (signal.GetMinMaxCache(kDintType).progress < signal.GetSampleCount())
            signal.UpdateMinMax();
    }
};

TEST_F(SummaryRanges, ADrawnBlockGivesItsValueRangeWithoutBeingRead) {
    // From the summaries, the range the samples give, the gap's value left out.
    CGuiSignal& drawn = Make(0, 0);
    Summarize(drawn);
    ScanAll(drawn);
    EXPECT_EQ(drawn.GetMinMaxCache(kDintType).progress, drawn.GetSampleCount());
    EXPECT_EQ(drawn.GetMin(), -7.0);
    // The 9 comes from the last block, which has no summary and is read. The 1,000 of the gap
    // sample is absent.
    EXPECT_EQ(drawn.GetMax(), 9.0);

    // With the storage signal unreadable, the summaries still give the first
    // two blocks' range; the block with a gap, whose summary does not tell
    // it, has to be read, and that ends the scan.
    CGuiSignal& again = Make(0, 0);
    Summarize(again);
    // Made before the storage signal is detached, like the one above, but never summarized. The
    // two differ only in that.
    CGuiSignal& never = Make(0, 0);
    StorageSignal(0, 0)->Detach();
    ScanAll(again);
    // The largest value marks a scan that was given up, so it is not tried again.
    EXPECT_EQ(again.GetMinMaxCache(kDintType).progress, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(again.GetMin(), -7.0);
    // 6 is the maximum of the two summarized blocks. The 9 of the last block is not reached, as
    // the scan ended at the third.
    EXPECT_EQ(again.GetMax(), 6.0);
    ScanAll(never);
    // A minimum above the maximum is the empty range: no sample has contributed to it.
    EXPECT_GT(never.GetMin(), never.GetMax()) << "without summaries nothing is known";
}

}  // namespace

}  // namespace gui_signal_sample_lock_test
