// Reading the large generated trace (about 1 GiB of raw samples, made by
// scripts/bench: 64 numeric signals on 4 sources and a string signal) through
// trace handles, read-only, from the page cache (it was just generated):
// opening it until every signal is listed, reading one signal by time at
// random positions, and the resident memory after reading all of it once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "bench/StorageBenchFiles.h"
#include "storage/BlockManagerStatistics.h"
#include "storage/Signal.h"
#include "storage/Source.h"
#include "storage/Trace.h"
#include "storage/TraceHandle.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;

// Calls visit for every signal of every source of the open trace.
std::size_t ForEachSignal(DM::Trace& trace, const std::function<void(DM::Signal&)>& visit) {
    std::size_t signals = 0;
    for (std::uint32_t slot = 0; slot < trace.GetSourceCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        if (source == nullptr)
            continue;
        for (std::uint32_t index = 0; index < source->GetSignalCount(); ++index)
            if (DM::Signal* signal = source->GetSignal(index)) {
                visit(*signal);
                ++signals;
            }
    }
    return signals;
}

bool OpenLarge(DM::TraceHandle& handle, benchmark::State& state) {
    if (bench::LargeTracePath().empty()) {
        state.SkipWithError("no large trace: run scripts/bench, or set ORV_BENCH_TRACE to a generated trace");
        return false;
    }
    if (handle.Open(bench::LargeTracePath().c_str(), false, true) == DM::StorageResult::Ok)
        return true;
    state.SkipWithError("cannot open the large trace");
    return false;
}

void BM_OpenLargeTraceAndListSignals(benchmark::State& state) {
    std::size_t listed = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        DM::TraceHandle handle;
        if (!OpenLarge(handle, state))
            return;
        samples = 0;
        listed = ForEachSignal(*handle.GetTrace(), [&](DM::Signal& signal) {
            benchmark::DoNotOptimize(signal.GetName());
            samples += signal.GetSampleCount();
        });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        handle.Close();
    }
    state.counters["signals"] = static_cast<double>(listed);
    state.counters["samples"] = static_cast<double>(samples);
}

// Each access pins the block pair that holds a random time of the signal and
// reads the sample there; p50 and p99 of the accesses in microseconds. The
// argument is the cache budget in MiB (0: every access misses).
void BM_RandomTimeAccess(benchmark::State& state) {
    DM::TraceHandle handle;
    if (!OpenLarge(handle, state))
        return;
    handle->SetMemoryLimit(static_cast<std::uint64_t>(state.range(0)) << 20);
    DM::Signal* signal = handle->GetSource(0)->GetSignal(0);
    std::mt19937_64 random(5);
    std::uniform_int_distribution<std::int64_t> times(signal->GetMinTime(), signal->GetMaxTime() - 1);
    std::vector<double> latencies;
    for (auto _ : state) {
        const std::int64_t wanted = times(random);
        Clock::time_point start = Clock::now();
        std::int64_t time = wanted;
        std::int64_t first = -1;
        const std::uint8_t* data = nullptr;
        DM::StampArray stamps;
        std::uint32_t count = 0;
        if (signal->AccessSamplesByTime(time, data, stamps, first, count) != DM::StorageResult::Ok || count == 0) {
            state.SkipWithError("an access failed");
            break;
        }
        // The sample at the time: the last one that starts at or before it.
        std::uint32_t low = 0;
        std::uint32_t high = count;
        while (high - low > 1) {
            std::uint32_t mid = (low + high) / 2;
            (DM::StampTime(stamps[mid]) <= wanted ? low : high) = mid;
        }
        benchmark::DoNotOptimize(data[low * signal->GetSampleSize()]);
        signal->ReleaseSamples();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e6);
    }
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    state.counters["signal_MiB"] =
        static_cast<double>(signal->GetSampleCount()) * (signal->GetSampleSize() + 8) / kMiB;
}

// Reads every sample of every signal once, block by block, summing the
// stamps and sample bytes so that all of them are touched; then reports the
// resident memory against the cache budget (the default memory limit).
void BM_ResidentMemoryAfterFullRead(benchmark::State& state) {
    for (auto _ : state) {
        const std::uint64_t before = bench::ResidentBytes();
        DM::TraceHandle handle;
        if (!OpenLarge(handle, state))
            return;
        std::uint64_t touched = 0;
        std::uint64_t sum = 0;
        bool failed = false;
        ForEachSignal(*handle.GetTrace(), [&](DM::Signal& signal) {
            for (std::int64_t next = 0;;) {
                std::int64_t index = next;
                const std::uint8_t* data = nullptr;
                DM::StampArray stamps;
                std::uint32_t count = 0;
                if (signal.AccessSamplesByIndex(index, data, stamps, count) != DM::StorageResult::Ok) {
                    failed = true;
                    break;
                }
                if (count == 0)
                    break;
                for (std::uint32_t i = 0; i < count; ++i)
                    sum += static_cast<std::uint64_t>(stamps[i]);
                std::vector<std::uint32_t> sizes;
                std::vector<std::uint32_t> offsets;
                signal.GetSampleLayout(data, count, sizes, offsets);
                const std::uint32_t bytes = offsets.back() + sizes.back();
                for (std::uint32_t i = 0; i < bytes; ++i)
                    sum += data[i];
                touched += bytes + 8ull * count;
                next = index + count;
            }
            signal.ReleaseSamples();
        });
        benchmark::DoNotOptimize(sum);
        const std::uint64_t after = bench::ResidentBytes();
        DM::BlockManagerStatistics statistics;
        handle->GetStatistics(statistics);
        malloc_trim(0);
        const std::uint64_t trimmed = bench::ResidentBytes();
        handle.Close();
        if (failed)
            state.SkipWithError("a signal did not read");
        state.SetBytesProcessed(static_cast<std::int64_t>(touched));
        state.counters["read_MiB"] = static_cast<double>(touched) / kMiB;
        state.counters["budget_MiB"] = static_cast<double>(statistics.memoryLimit) / kMiB;
        state.counters["cached_MiB"] = static_cast<double>(statistics.cachedBytes) / kMiB;
        state.counters["rss_MiB"] = static_cast<double>(after) / kMiB;
        state.counters["rss_growth_MiB"] = (static_cast<double>(after) - static_cast<double>(before)) / kMiB;
        state.counters["rss_trimmed_MiB"] = static_cast<double>(trimmed) / kMiB;
    }
}

BENCHMARK(BM_OpenLargeTraceAndListSignals)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomTimeAccess)->Arg(32)->Arg(8)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_ResidentMemoryAfterFullRead)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
