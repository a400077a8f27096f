// A view's steps through the sixteen-signal trace as the block cache sees
// them (BM_ViewStep): seven threads, as the render workers, read every
// signal block by block over a tenth of the trace that no step read before
// ("new"), then over the tenth before it once more ("back"), as a view does
// when it scrolls on and back, at the budget a document sets (half the
// physical memory). The first tenth is read before the first step, untimed;
// each iteration goes a tenth further.
//
// The reads are meant as a BlockReadIntent (intent 0 automatic, 1 passing
// through, 2 kept). Counted per step: its time and the process's CPU time,
// the bytes handed out (a time block shared by eight signals counts eight
// times), and the pages the process touched for the first time (its minor
// page faults, 4 KiB each). What a step must pay: one whose blocks pass
// through can reuse memory already touched, so its fair count of fresh pages
// is about 0; one whose blocks the cache keeps takes fresh pages for the
// blocks it keeps, a tenth of the trace's distinct decoded blocks
// (`tenth_distinct_MiB`); a step over blocks kept decodes nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/FullTraceRead.h"
#include "bench/StorageBenchFiles.h"
#include "storage/common/BlockReadIntent.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr unsigned kReaders = 7;
constexpr int kTenths = 10;
constexpr double kPageBytes = 4096.0;

// The sums over one kind of step.
struct StepSums {
    double seconds = 0;
    double cpuSeconds = 0;
    double freshPages = 0;
    double handedOut = 0;
    int steps = 0;

    void Report(benchmark::State& state, const char* name) const {
        if (steps == 0)
            return;
        const std::string prefix(name);
        state.counters[prefix + "_ms"] = 1e3 * seconds / steps;
        state.counters[prefix + "_cpu_ms"] = 1e3 * cpuSeconds / steps;
        state.counters[prefix + "_fresh_MiB"] = freshPages * kPageBytes / kMiB / steps;
        state.counters[prefix + "_handed_out_MiB"] = handedOut / kMiB / steps;
    }
};

// Reads the tenth of every signal and adds what it took; false on failure.
bool Step(DM::Trace& trace, std::int64_t start, std::int64_t tenth, int which, DM::BlockReadIntent intent,
          StepSums& sums) {
    const bench::ProcessUsage before = bench::UsageNow();
    const Clock::time_point begin = Clock::now();
    const bench::FullReadCounts counts =
        bench::ReadSpanOfEverySignal(trace, start + which * tenth, start + (which + 1) * tenth, kReaders, intent);
    sums.seconds += std::chrono::duration<double>(Clock::now() - begin).count();
    const bench::ProcessUsage after = bench::UsageNow();
    sums.cpuSeconds += after.cpuSeconds - before.cpuSeconds;
    sums.freshPages += static_cast<double>(after.pageFaults - before.pageFaults);
    sums.handedOut += static_cast<double>(counts.touchedBytes);
    ++sums.steps;
    return !counts.failed;
}

void BM_ViewStep(benchmark::State& state) {
    const auto intent = static_cast<DM::BlockReadIntent>(state.range(0));
    DM::TraceHandle handle;
    if (handle.Open(bench::SixteenSignalTrace().c_str(), false, true) != DM::StorageResult::Ok) {
        state.SkipWithError("cannot open the sixteen-signal trace");
        return;
    }
    bench::ReadThrough(bench::SixteenSignalTrace());  // the file in the page cache
    handle->SetMemoryLimit(static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                           static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) / 2);
    DM::Signal* first = handle->GetSource(0)->GetSignal(0);
    const std::int64_t start = first->GetMinTime();
    const std::int64_t tenth = (first->GetMaxTime() - start) / kTenths;
    StepSums warmUp, ahead, back;
    int which = 0;
    if (!Step(*handle.GetTrace(), start, tenth, which, intent, warmUp)) {
        state.SkipWithError("a read failed");
        return;
    }
    for (auto _ : state) {
        ++which;
        if (which >= kTenths) {
            state.SkipWithError("the trace has no tenth left");
            break;
        }
        const double before = ahead.seconds;
        if (!Step(*handle.GetTrace(), start, tenth, which, intent, ahead) ||
            !Step(*handle.GetTrace(), start, tenth, which - 1, intent, back)) {
            state.SkipWithError("a read failed");
            break;
        }
        state.SetIterationTime(ahead.seconds - before);
    }
    ahead.Report(state, "new");
    back.Report(state, "back");
    DM::BlockManagerStatistics statistics;
    handle->GetStatistics(statistics);
    state.counters["cached_MiB_at_end"] = static_cast<double>(statistics.cachedBytes) / kMiB;
    static const std::uint64_t distinct = bench::DistinctSampleBlockBytes(bench::SixteenSignalTrace());
    state.counters["tenth_distinct_MiB"] = static_cast<double>(distinct) / kMiB / kTenths;
}

BENCHMARK(BM_ViewStep)
    ->ArgName("intent")
    ->Arg(static_cast<int>(DM::BlockReadIntent::Automatic))
    ->Arg(static_cast<int>(DM::BlockReadIntent::PassThrough))
    ->Arg(static_cast<int>(DM::BlockReadIntent::Keep))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

}  // namespace
