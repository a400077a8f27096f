// The block read and write paths of the block cache, each against bare
// Zstandard on the same blocks in the same run, used as our code uses it (on
// one kept context). The figure that counts is "ratio": the bare codec's time
// over ours, so 1.0 means the path costs no more than the codec alone and 0.8
// that it takes 25 % longer. Ours and bare alternate within every iteration,
// so both see the same load.
//
// Read: a cache miss per block (the memory limit is 0): read the header and
// payload from the file, check both checksums, decompress, then evict at the
// next access. Bare: ZSTD_decompressDCtx on one kept context of the same
// frames held in memory. "ratio_per_frame" compares instead with
// ZSTD_decompress, which sets up a new context for every frame and so is
// slower than what our path does: it is not the aim. Warm: the file's pages
// are in the page cache (it was just written or read). Cold (/cold:1): the
// file is closed, its pages dropped and the file opened again before every
// iteration, so each block comes from the disk; the bare side stays in memory.
// Write: create a block in the cache, fill it, release it modified, and close
// the file (every block encoded, checksummed and written, then the
// directory). Bare: ZSTD_compressCCtx at level 5 of the same contents.
#include <benchmark/benchmark.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <stdexcept>
#include <vector>

#include "bench/StorageBenchFiles.h"
#include "storage/cache/BlockManager.h"
#include "storage/container/BlockFile.h"
#include "storage/container/ZstdCompression.h"
#include "storage/trace/SignalBlockFormat.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::size_t LargestBlock(const bench::DataBlockSet& set) {
    std::size_t largest = 0;
    for (const auto& contents : set.contents)
        largest = std::max(largest, contents.size());
    return largest;
}

// What CompareWithBare runs besides ours and the bare codec: prepare before
// every iteration, outside the timing; a second bare variant, timed after
// both and reported as "ratio_<name>".
struct Extras {
    std::function<void()> prepare;
    std::function<void()> variant;
    const char* variantName = "";
};

// Times ours and the bare codec in turn, alternating which goes first, and
// reports ours as the iteration's time.
template <class Ours, class Bare>
void CompareWithBare(benchmark::State& state, std::uint64_t rawBytes, Ours ours, Bare bare,
                     const Extras& extras = {}) {
    double oursSeconds = 0;
    double bareSeconds = 0;
    double variantSeconds = 0;
    bool bareFirst = false;
    for (auto _ : state) {
        if (extras.prepare)
            extras.prepare();
        Clock::time_point start = Clock::now();
        if (bareFirst)
            bare();
        Clock::time_point middle = Clock::now();
        ours();
        Clock::time_point end = Clock::now();
        if (!bareFirst)
            bare();
        Clock::time_point after = Clock::now();
        if (extras.variant) {
            extras.variant();
            variantSeconds += Seconds(after, Clock::now());
        }
        double own = Seconds(middle, end);
        oursSeconds += own;
        bareSeconds += bareFirst ? Seconds(start, middle) : Seconds(end, after);
        state.SetIterationTime(own);
        bareFirst = !bareFirst;
    }
    if (extras.variant)
        state.counters[std::string("ratio_") + extras.variantName] = variantSeconds / oursSeconds;
    const double bytes = static_cast<double>(rawBytes) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["zstd_bytes_per_second"] = benchmark::Counter(bytes / bareSeconds, benchmark::Counter::kDefaults,
                                                                 benchmark::Counter::kIs1024);
    state.counters["ratio"] = bareSeconds / oursSeconds;
}

void BM_BlockReadPath(benchmark::State& state) {
    const bench::DataBlockSet& set = bench::DataBlocks();
    const bool cold = state.range(0) != 0;
    // The bare frames: what the codec stores, without the container's trailer.
    std::vector<std::vector<std::uint8_t>> frames;
    ZSTD_CCtx* compressor = ZSTD_createCCtx();
    for (const auto& contents : set.contents) {
        std::vector<std::uint8_t> frame(ZSTD_compressBound(contents.size()));
        frame.resize(ZSTD_compressCCtx(compressor, frame.data(), frame.size(), contents.data(), contents.size(),
                                       DM::ZstdCompression::kDefaultLevel));
        frames.push_back(std::move(frame));
    }
    ZSTD_freeCCtx(compressor);
    std::vector<std::uint8_t> output(LargestBlock(set));
    ZSTD_DCtx* decoder = ZSTD_createDCtx();

    DM::BlockManager store(DM::kTraceFileMagics, DM::kTraceFileVersion);
    if (store.Open(set.path.c_str(), false, true) != DM::StorageResult::Ok) {
        state.SkipWithError("cannot open the block set");
        return;
    }
    store.SetMemoryLimit(0);  // every access a miss
    bool failed = false;
    Extras extras;
    extras.variantName = "per_frame";
    extras.variant = [&] {
        for (std::size_t i = 0; i < frames.size(); ++i)
            failed |= ZSTD_decompress(output.data(), set.contents[i].size(), frames[i].data(), frames[i].size()) !=
                      set.contents[i].size();
        benchmark::ClobberMemory();
    };
    if (cold) {
        extras.prepare = [&] {
            store.Close(false);
            failed |= !bench::DropFromPageCache(std::filesystem::path(set.path));
            failed |= store.Open(set.path.c_str(), false, true) != DM::StorageResult::Ok;
            store.SetMemoryLimit(0);
        };
    }
    CompareWithBare(
        state, set.rawBytes,
        [&] {
            for (std::uint32_t id : set.ids) {
                DM::Block* block = nullptr;
                failed |= store.AccessBlock(id, &block, DM::BlockAccessMode::Read) != DM::StorageResult::Ok;
                if (block == nullptr)
                    continue;
                benchmark::DoNotOptimize(block->GetData());
                store.ReleaseBlock(&block, DM::BlockAccessMode::Read, false);
            }
        },
        [&] {
            for (std::size_t i = 0; i < frames.size(); ++i)
                failed |= ZSTD_decompressDCtx(decoder, output.data(), set.contents[i].size(), frames[i].data(),
                                              frames[i].size()) != set.contents[i].size();
            benchmark::ClobberMemory();
        },
        extras);
    ZSTD_freeDCtx(decoder);
    store.Close(false);
    state.counters["blocks"] = static_cast<double>(set.ids.size());
    std::uint64_t frameBytes = 0;
    for (const auto& frame : frames)
        frameBytes += frame.size();
    state.counters["compression_ratio"] = static_cast<double>(set.rawBytes) / static_cast<double>(frameBytes);
    if (failed)
        state.SkipWithError("a block did not read");
}

void BM_BlockWritePath(benchmark::State& state) {
    const bench::DataBlockSet& set = bench::DataBlocks();
    const std::wstring path = (bench::DataFolder() / "write-path.ovtrace").wstring();
    std::vector<std::uint8_t> output(ZSTD_compressBound(LargestBlock(set)));
    ZSTD_CCtx* compressor = ZSTD_createCCtx();
    DM::BlockManager store(DM::kTraceFileMagics, DM::kTraceFileVersion);
    store.SetMemoryLimit(std::uint64_t{1} << 32);  // every block stays cached until the close writes it
    bool failed = false;
    CompareWithBare(
        state, set.rawBytes,
        [&] {
            failed |= store.Open(path.c_str(), true, false) != DM::StorageResult::Ok;
            for (const auto& contents : set.contents) {
                DM::Block* block = nullptr;
                failed |= store.CreateBlock(&block, DM::BlockAccessMode::Write, DM::kBlockTypeSampleData,
                                            DM::kCompressionZstd) != DM::StorageResult::Ok;
                if (block == nullptr)
                    continue;
                std::memcpy(block->Resize(static_cast<std::uint32_t>(contents.size())), contents.data(),
                            contents.size());
                store.ReleaseBlock(&block, DM::BlockAccessMode::Write, true);
            }
            failed |= store.Close(false) != DM::StorageResult::Ok;
        },
        [&] {
            for (const auto& contents : set.contents)
                failed |= ZSTD_isError(ZSTD_compressCCtx(compressor, output.data(), output.size(), contents.data(),
                                                         contents.size(), DM::ZstdCompression::kDefaultLevel));
            benchmark::ClobberMemory();
        });
    ZSTD_freeCCtx(compressor);
    std::filesystem::remove(std::filesystem::path(path));
    if (failed)
        state.SkipWithError("a block did not write");
}

// The machine is shared: the median of five runs steadies the ratio.
BENCHMARK(BM_BlockReadPath)->ArgName("cold")->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BlockReadPath)->ArgName("cold")->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BlockWritePath)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
