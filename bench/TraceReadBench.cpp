// Reading the large generated trace (about 1 GiB of raw samples, made by
// scripts/bench: 64 numeric signals on 4 sources and a string signal) through
// trace handles, read-only, from the page cache (it was just generated):
// opening it until every signal is listed, reading one signal by time at
// random positions, and reading all of it once in a fresh process, warm and
// cold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/FullTraceRead.h"
#include "bench/StorageBenchFiles.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"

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
        state.SkipWithError("no large trace: run scripts/bench, or set ORVALEN_BENCH_TRACE to a generated trace");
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

// A fresh process opens the large trace read-only and reads every sample of
// every signal once (trace_full_read); the argument is 0 for a warm run (the
// file in the page cache) and 1 for a cold one (its pages dropped first).
// Throughput counts distinct decoded bytes: each data and time block once,
// however many signals share it. The peak resident memory (VmHWM) is that
// process's whole peak, program and libraries included, against the cache
// budget (the default memory limit).
void BM_FullTraceRead(benchmark::State& state) {
    if (bench::LargeTracePath().empty()) {
        state.SkipWithError("no large trace: run scripts/bench, or set ORVALEN_BENCH_TRACE to a generated trace");
        return;
    }
    const std::filesystem::path trace(bench::LargeTracePath());
    static const std::uint64_t distinct = bench::DistinctSampleBlockBytes(bench::LargeTracePath());
    const bool cold = state.range(0) != 0;
    std::map<std::string, double> values;
    double seconds = 0;
    for (auto _ : state) {
        if (!cold) {
            bench::ReadThrough(trace);
        } else if (!bench::DropFromPageCache(trace)) {
            state.SkipWithError("cannot drop the trace's pages");
            return;
        }
        values = bench::RunTraceFullRead(trace, "");
        if (values.empty()) {
            state.SkipWithError("trace_full_read failed");
            return;
        }
        state.SetIterationTime(values["seconds"]);
        seconds += values["seconds"];
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["distinct_MiB"] = static_cast<double>(distinct) / kMiB;
    state.counters["distinct_MiB_per_s"] = static_cast<double>(distinct) / kMiB * runs / seconds;
    state.counters["handed_out_MiB"] = values["touched_bytes"] / kMiB;
    state.counters["budget_MiB"] = values["budget_bytes"] / kMiB;
    state.counters["cached_MiB"] = values["cached_bytes"] / kMiB;
    state.counters["peak_rss_MiB"] = values["peak_rss_bytes"] / kMiB;
    state.counters["end_rss_anon_MiB"] = values["rss_anon_bytes"] / kMiB;
    state.counters["end_rss_file_MiB"] = values["rss_file_bytes"] / kMiB;
}

BENCHMARK(BM_OpenLargeTraceAndListSignals)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomTimeAccess)->Arg(32)->Arg(8)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_FullTraceRead)->ArgName("cold")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
