// A document's signal read sample by sample, against the storage's own
// sample access in the same run: one DOUBLE signal of 2^20 samples in blocks
// of 8192 (a rising ramp, so that the value-change search finds no event and
// walks to the end).
//
// Measured, per sample:
// - BM_SingleSamplesStorage: the baseline, AccessSamplesByIndex, the value
//   read from the block, ReleaseSamples; BM_SingleSamplesSignal:
//   CGuiSignal::GetSampleAtIndex (time and display value), as the table and
//   the measure tool box ask. Both with the time offset 0 and 1 s, warm (every
//   block in the block cache) and cold (the trace opened afresh before each
//   pass; its file in the page cache).
// - BM_EventWalkStorage: the baseline, every sample's value and time read
//   block by block from storage and handed to the data type's GetEventTime;
//   BM_ValueChangeSearch: CGuiSignal::FindNextValueChange from the first
//   sample with an unlimited distance, which does the same through the signal.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/StorageBenchFiles.h"
#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/DataTypeViewSettings.h"
#include "datatypes/PluginContext.h"
#include "document/CGuiSignal.h"
#include "platform/win32/windows.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"
#include "tools/TraceFileWriter.h"
#include "tests/support/TestPlugins.h"

namespace {

constexpr std::uint32_t kDoubleType = 13;
constexpr std::int64_t kSamples = 1 << 20;
constexpr std::int64_t kBlockSamples = 8192;
constexpr std::int64_t kPeriod = 1'000'000;  // ns
constexpr std::int64_t kFirstTime = 1'704'067'200'000'000'000;
constexpr std::int64_t kPass = 1 << 16;  // samples read per pass of the single-sample benchmarks

const std::wstring& TracePath() {
    static const std::wstring path = [] {
        const std::filesystem::path file = bench::DataFolder() / "signal-samples.ovtrace";
        tools::TraceFileWriter writer;
        if (writer.Create(file.wstring()) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot create " + file.string());
        writer.AddSource(0, L"Bus", L"MDF4 Bus");  // a source whose offsets may be set
        const std::size_t signal = writer.AddSignal(0, 0, L"Ramp", kDoubleType, 8);
        for (std::int64_t first = 0; first < kSamples; first += kBlockSamples) {
            std::vector<std::int64_t> stamps;
            std::vector<std::uint8_t> bytes(kBlockSamples * sizeof(double));
            for (std::int64_t i = 0; i < kBlockSamples; ++i) {
                stamps.push_back(kFirstTime + (first + i) * kPeriod);
                const double value = static_cast<double>(first + i);
                std::memcpy(bytes.data() + i * sizeof(double), &value, sizeof(double));
            }
            if (writer.AppendBlock(signal, stamps, bytes) != DM::StorageResult::Ok)
                throw std::runtime_error("cannot write " + file.string());
        }
        if (writer.Close() != DM::StorageResult::Ok)
            throw std::runtime_error("cannot close " + file.string());
        return file.wstring();
    }();
    return path;
}

// The trace open read-only, its signal as a document shows it through the
// program's DOUBLE data type.
struct OpenSignal {
    explicit OpenSignal(std::int64_t offset) {
        static const int registered = test::UseNumericPlugins();
        (void)registered;
        context.UseViewSettings(settings);
        if (trace.Open(TracePath().c_str(), false, true) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot open the trace");
        storage = trace->GetSource(0)->GetSignal(0);
        signal = std::make_unique<CGuiSignal>(storage, nullptr, nullptr, &context);
        signal->SetTimeOffset(offset);
    }

    DataTypeViewSettings settings;
    PluginContext context;
    DM::TraceHandle trace;
    DM::Signal* storage = nullptr;
    std::unique_ptr<CGuiSignal> signal;
};

// Where a pass starts: a different stretch each time, block-aligned or not.
std::int64_t PassStart(std::int64_t pass) { return (pass * 104'729 * 7) % (kSamples - kPass); }

// args: offset in seconds, cold (1) or warm (0).
void SingleSampleArgs(benchmark::internal::Benchmark* b) {
    for (int offset : {0, 1})
        for (int cold : {0, 1})
            b->Args({offset, cold});
    b->ArgNames({"offset_s", "cold"});
}

// A cold pass opens the trace afresh, outside the timing.
void ReopenWhenCold(benchmark::State& state, std::unique_ptr<OpenSignal>& open) {
    if (state.range(1) == 0)
        return;
    state.PauseTiming();
    open.reset();
    open = std::make_unique<OpenSignal>(state.range(0) * 1'000'000'000);
    state.ResumeTiming();
}

void BM_SingleSamplesStorage(benchmark::State& state) {
    auto open = std::make_unique<OpenSignal>(state.range(0) * 1'000'000'000);
    double sum = 0;
    std::int64_t pass = 0;
    for (auto _ : state) {
        ReopenWhenCold(state, open);
        const std::int64_t start = PassStart(pass++);
        for (std::int64_t index = start; index < start + kPass; ++index) {
            std::int64_t first = index;
            const std::uint8_t* data = nullptr;
            DM::StampArray stamps;
            std::uint32_t count = 0;
            if (open->storage->AccessSamplesByIndex(first, data, stamps, count) != DM::StorageResult::Ok)
                state.SkipWithError("storage access failed");
            double value = 0;
            std::memcpy(&value, data + (index - first) * sizeof(double), sizeof(double));
            sum += value + static_cast<double>(stamps[static_cast<std::size_t>(index - first)] & 1);
            open->storage->ReleaseSamples();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPass);
}
BENCHMARK(BM_SingleSamplesStorage)->Apply(SingleSampleArgs)->Unit(benchmark::kMillisecond);

void BM_SingleSamplesSignal(benchmark::State& state) {
    auto open = std::make_unique<OpenSignal>(state.range(0) * 1'000'000'000);
    double sum = 0;
    std::int64_t pass = 0;
    for (auto _ : state) {
        ReopenWhenCold(state, open);
        const std::int64_t start = PassStart(pass++);
        for (std::int64_t index = start; index < start + kPass; ++index) {
            std::int64_t time = 0;
            double value = 0;
            if (!open->signal->GetSampleAtIndex(index, &time, nullptr, &value, nullptr))
                state.SkipWithError("sample access failed");
            sum += value + static_cast<double>(time & 1);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPass);
}
BENCHMARK(BM_SingleSamplesSignal)->Apply(SingleSampleArgs)->Unit(benchmark::kMillisecond);

void BM_EventWalkStorage(benchmark::State& state) {
    OpenSignal open(0);
    CSignalTypePlugin* plugin = open.signal->GetCurrentPlugin();
    std::int64_t events = 0;
    for (auto _ : state) {
        double before = 0, at = 0;
        std::int64_t beforeTime = 0, atTime = 0;
        for (std::int64_t index = 0; index < kSamples;) {
            std::int64_t first = index;
            const std::uint8_t* data = nullptr;
            DM::StampArray stamps;
            std::uint32_t count = 0;
            if (open.storage->AccessSamplesByIndex(first, data, stamps, count) != DM::StorageResult::Ok)
                state.SkipWithError("storage access failed");
            for (std::uint32_t i = static_cast<std::uint32_t>(index - first); i < count; ++i, ++index) {
                const double value = plugin->GetDisplayValue(data, static_cast<int>(i));
                const std::int64_t time = DM::StampTime(stamps[i]);
                std::int64_t event = 0;
                if (index >= 2 && plugin->GetEventTime(before, beforeTime, at, atTime, value, time, &event))
                    ++events;
                before = at;
                beforeTime = atTime;
                at = value;
                atTime = time;
            }
            open.storage->ReleaseSamples();
        }
    }
    benchmark::DoNotOptimize(events);
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_EventWalkStorage)->Unit(benchmark::kMillisecond);

void BM_ValueChangeSearch(benchmark::State& state) {
    OpenSignal open(0);
    bool found = false;
    for (auto _ : state) {
        std::int64_t time = kFirstTime;
        found = open.signal->FindNextValueChange(time, CGuiSignal::kUnlimitedDistance, GetTickCount64() + 600'000);
    }
    if (found)
        state.SkipWithError("the ramp holds no event");
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ValueChangeSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
