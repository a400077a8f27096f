// trace_save_bench: what saves and the time merge do to a trace file.
//
// BM_RepeatedSaves: a generated trace opened writable and saved again and
// again with the same records (a "Document" record and one per signal, as a
// document saves them), or with records that every save changes, then
// closed, in one session or several; the file's length against its live
// blocks (every listed block and the directory) and one save's records (the
// XML blocks a save rewrites); with merging:1 the flush thread merges time
// blocks meanwhile, as it would. Aim: length <= 2 x live + one save's records.
//
// BM_OpenAfterKill: the writable open of a file that a killed session left
// longer than its directory, which searches the free space for copies left
// live, against the open of the same file closed cleanly.
//
// BM_MergeSteps: merge steps on a generated trace (whose signals share their
// time blocks on even block numbers, as the generator writes them) until no
// signal has a step left; own, shared time blocks and lists before and
// after, and the steps it took. BM_MergeByFlushThread: the same left to the
// trace's flush thread, until its count of own time blocks stays put.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/StorageBenchFiles.h"
#include "storage/cache/BlockHold.h"
#include "storage/container/BlockDirectory.h"
#include "storage/container/BlockFile.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/FileHeader.h"
#include "storage/container/ZstdCompression.h"
#include "storage/trace/ForEachSignal.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalBlockFormat.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What a closed trace file holds, read from its bytes: the bytes of its
// listed blocks by type, the directory's, and the file's length.
struct FileSpace {
    std::uint64_t length = 0;
    std::uint64_t live = 0;  // header, listed blocks and directory
    std::uint64_t xml = 0;   // the XML records among them
    std::map<std::uint32_t, std::uint64_t> blocksByType;
};

FileSpace SpaceOf(const std::filesystem::path& path) {
    const Bytes file = FileBytes(path);
    FileSpace space;
    space.length = file.size();
    DM::FileHeader header;
    std::copy(file.begin(), file.begin() + DM::FileHeader::kSize, header.GetBytes());
    const std::uint64_t at = header.GetDirectoryOffset();
    std::optional<DM::BlockHeader> directoryHeader = DM::BlockHeader::Decode(file.data() + at);
    if (!directoryHeader)
        throw std::runtime_error("no directory in " + path.string());
    Bytes raw(directoryHeader->rawSize);
    DM::ZstdCompression zstd;
    if (!zstd.Decompress(raw.data(), directoryHeader->rawSize, file.data() + at + DM::BlockHeader::kSize,
                         directoryHeader->storedSize))
        throw std::runtime_error("directory of " + path.string() + " does not decode");
    std::optional<DM::BlockDirectory> directory = DM::BlockDirectory::Decode(raw.data(), directoryHeader->rawSize);
    space.live = DM::FileHeader::kSize + directoryHeader->GetExtent();
    for (const DM::DirectoryEntry& entry : directory->blocks) {
        std::optional<DM::BlockHeader> block = DM::BlockHeader::Decode(file.data() + entry.offset);
        space.live += block->GetExtent();
        ++space.blocksByType[block->type];
        if (block->type == DM::kBlockTypeXml)
            space.xml += block->GetExtent();
    }
    return space;
}

// Copies the original over the work file; what the copy holds.
FileSpace FreshCopy(const std::filesystem::path& original, const std::filesystem::path& work) {
    std::filesystem::copy_file(original, work, std::filesystem::copy_options::overwrite_existing);
    return SpaceOf(work);
}

std::filesystem::path Generated(const std::string& name, const tools::TraceGeneratorOptions& options) {
    std::filesystem::path path = bench::DataFolder() / name;
    if (tools::GenerateTrace(path.wstring(), options) != DM::StorageResult::Ok)
        throw std::runtime_error("cannot generate " + path.string());
    return path;
}

// A record of settings; a save number other than 0 changes their values and
// count, as a document's edits change its records from save to save.
DM::XmlString Record(const char* root, std::size_t settings, int save) {
    if (save != 0)
        settings += static_cast<std::size_t>(save * 37 % 11);
    DM::XmlString record(true);
    record.OpenElement(root, true);
    for (std::size_t k = 0; k < settings; ++k)
        record.WriteInt64Element(("Setting" + std::to_string(k)).c_str(),
                                 static_cast<std::int64_t>(k * 7919 + static_cast<std::size_t>(save)));
    record.CloseElement(true);
    return record;
}

// One session: the trace opened writable, saves of the records (the same
// ones, or changed by every save), closed. Without merging, the flush thread
// waits on the trace lock throughout.
double SaveSession(const std::filesystem::path& path, int saves, bool merging, bool changing) {
    DM::Trace trace;
    if (trace.Open(path.wstring().c_str(), false, !merging) != DM::StorageResult::Ok)
        throw std::runtime_error("cannot open " + path.string());
    std::optional<DM::TraceLock> flushThreadHeld;
    if (!merging) {
        flushThreadHeld.emplace(trace);
        if (trace.Reopen(false) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot write " + path.string());
    }
    const auto start = std::chrono::steady_clock::now();
    for (int save = 0; save < saves; ++save) {
        const int edit = changing ? save + 1 : 0;
        trace.BeginSave();
        DM::XmlString document = Record("Document", 120, edit);
        trace.GetMetaData().WriteDocument(0, document);
        DM::ForEachSignal(trace, [&](DM::Signal& signal) {
            DM::XmlString settings = Record("Signal", 12, edit);
            signal.GetMetaData().WriteDocument(0, settings);
        });
        if (trace.Save() != DM::StorageResult::Ok)
            throw std::runtime_error("a save failed");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Closed as Close would, the flush thread still held: once read-only,
    // its cycles change nothing.
    if (!merging && trace.Reopen(true) != DM::StorageResult::Ok)
        throw std::runtime_error("the close failed");
    flushThreadHeld.reset();
    if (trace.Close() != DM::StorageResult::Ok)
        throw std::runtime_error("the close failed");
    return seconds;
}

// Arguments: saves per session, sessions, whether the flush thread merges,
// whether each save changes the records.
void BM_RepeatedSaves(benchmark::State& state) {
    const int saves = static_cast<int>(state.range(0));
    const int sessions = static_cast<int>(state.range(1));
    const bool merging = state.range(2) != 0;
    const bool changing = state.range(3) != 0;
    const std::filesystem::path original = Generated("saves.ovtrace", tools::TraceGeneratorOptions{});
    const std::filesystem::path work = bench::DataFolder() / "saves-work.ovtrace";
    FileSpace before;
    FileSpace after;
    double saveSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = FreshCopy(original, work);
        state.ResumeTiming();
        saveSeconds = 0;
        for (int session = 0; session < sessions; ++session)
            saveSeconds += SaveSession(work, saves, merging, changing);
        state.PauseTiming();
        after = SpaceOf(work);
        state.ResumeTiming();
    }
    const double bound = 2.0 * static_cast<double>(after.live) + static_cast<double>(after.xml);
    state.counters["file_before_B"] = static_cast<double>(before.length);
    state.counters["live_before_B"] = static_cast<double>(before.live);
    state.counters["file_after_B"] = static_cast<double>(after.length);
    state.counters["live_after_B"] = static_cast<double>(after.live);
    state.counters["one_save_records_B"] = static_cast<double>(after.xml);
    state.counters["file_over_bound"] = static_cast<double>(after.length) / bound;
    state.counters["ms_per_save"] = 1000.0 * saveSeconds / (saves * sessions);
}
BENCHMARK(BM_RepeatedSaves)
    ->ArgNames({"saves", "sessions", "merging", "changing"})
    ->Args({1000, 1, 0, 0})
    ->Args({1000, 1, 1, 0})
    ->Args({200, 3, 1, 0})
    ->Args({1000, 1, 0, 1})
    ->Args({1000, 1, 1, 1})
    ->Args({200, 3, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A trace of 64 numeric signals on 4 sources, 200,000 samples each in blocks
// of 4,096: 49 block pairs per signal, a source's signals sharing the time
// blocks of its first one on even block numbers.
tools::TraceGeneratorOptions MergeOptions() {
    tools::TraceGeneratorOptions options;
    options.sources = 4;
    options.numericSignals = 64;
    options.samplesPerSignal = 200'000;
    options.samplesPerBlock = 4096;
    return options;
}

void CountTimeBlocks(benchmark::State& state, const std::string& when, const FileSpace& space) {
    state.counters[when + "_own"] = static_cast<double>(space.blocksByType.count(DM::kBlockTypeOwnTime)
                                                             ? space.blocksByType.at(DM::kBlockTypeOwnTime)
                                                             : 0);
    state.counters[when + "_shared"] = static_cast<double>(space.blocksByType.count(DM::kBlockTypeSharedTime)
                                                                ? space.blocksByType.at(DM::kBlockTypeSharedTime)
                                                                : 0);
}

void BM_MergeSteps(benchmark::State& state) {
    const std::filesystem::path original = Generated("merge.ovtrace", MergeOptions());
    const std::filesystem::path work = bench::DataFolder() / "merge-work.ovtrace";
    FileSpace before;
    FileSpace after;
    std::int64_t steps = 0;
    double stepSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = FreshCopy(original, work);
        DM::Trace trace;
        // Opened read-only, the flush thread neither merges nor saves; the
        // steps run with the trace lock held, as the flush thread's do.
        if (trace.Open(work.wstring().c_str(), false, true) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot open " + work.string());
        std::optional<DM::TraceLock> hold(trace);
        trace.Reopen(false);
        state.ResumeTiming();
        steps = 0;
        const auto start = std::chrono::steady_clock::now();
        for (bool any = true; any;) {
            any = false;
            for (std::uint32_t slot = 0; slot < trace.GetSourceCount(); ++slot)
                if (DM::Source* source = trace.GetSource(slot); source != nullptr && source->MergeTimeStep()) {
                    any = true;
                    ++steps;
                }
        }
        stepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        hold.reset();
        trace.Close();
        after = SpaceOf(work);
        state.ResumeTiming();
    }
    CountTimeBlocks(state, "before", before);
    CountTimeBlocks(state, "after", after);
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["us_per_step"] = steps > 0 ? 1e6 * stepSeconds / static_cast<double>(steps) : 0;
    state.counters["file_before_B"] = static_cast<double>(before.length);
    state.counters["file_after_B"] = static_cast<double>(after.length);
}
BENCHMARK(BM_MergeSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

// The own time blocks an open trace's signals name.
std::size_t OwnTimeBlocks(DM::Trace& trace) {
    DM::TraceLock lock(trace);
    std::size_t own = 0;
    DM::ForEachSignal(trace, [&](DM::Signal& signal) {
        DM::BlockHold directory(trace.GetStore(), DM::BlockAccessMode::Read);
        if (directory.Access(signal.GetKey()->DirBlockId) != DM::StorageResult::Ok)
            return;
        DM::SignalDirectoryView entries(directory->GetData(), directory->GetSize());
        for (std::uint32_t k = 0; k < entries.GetEntryCount(); ++k) {
            DM::BlockHold time(trace.GetStore(), DM::BlockAccessMode::Read);
            if (time.Access(entries[k].timeBlockId) == DM::StorageResult::Ok &&
                time->GetType() == DM::kBlockTypeOwnTime)
                ++own;
        }
    });
    return own;
}

void BM_MergeByFlushThread(benchmark::State& state) {
    const std::filesystem::path original = Generated("merge.ovtrace", MergeOptions());
    const std::filesystem::path work = bench::DataFolder() / "merge-flush-work.ovtrace";
    constexpr auto kPoll = std::chrono::seconds(1);
    constexpr int kSteadyPolls = 5;  // the count unchanged this many polls in a row: done
    constexpr auto kMost = std::chrono::minutes(5);
    FileSpace before;
    FileSpace after;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = FreshCopy(original, work);
        state.ResumeTiming();
        DM::Trace trace;
        if (trace.Open(work.wstring().c_str(), false, false) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot open " + work.string());
        const auto start = std::chrono::steady_clock::now();
        auto settled = start;
        std::size_t own = OwnTimeBlocks(trace);
        for (int steady = 0; steady < kSteadyPolls && std::chrono::steady_clock::now() - start < kMost;) {
            std::this_thread::sleep_for(kPoll);
            std::size_t now = OwnTimeBlocks(trace);
            steady = now == own ? steady + 1 : 0;
            if (now != own)
                settled = std::chrono::steady_clock::now();
            own = now;
        }
        seconds = std::chrono::duration<double>(settled - start).count();
        trace.Close();
        state.PauseTiming();
        after = SpaceOf(work);
        state.ResumeTiming();
    }
    CountTimeBlocks(state, "before", before);
    CountTimeBlocks(state, "after", after);
    state.counters["seconds_to_settle"] = seconds;
}
BENCHMARK(BM_MergeByFlushThread)->Iterations(1)->Unit(benchmark::kSecond);

// A trace whose free space is spread over the file: the merge benchmark's
// trace with every other block deleted and committed. Opened writable after
// a session that wrote a block and ended without a commit (as a kill ends
// it), the open searches the free space for copies left live and marks
// them; a clean file opens without that search, the baseline. cold:1 drops
// the file from the page cache before each open.
void BM_OpenAfterKill(benchmark::State& state) {
    const bool killed = state.range(0) != 0;
    const bool cold = state.range(1) != 0;
    const std::filesystem::path original = Generated("merge.ovtrace", MergeOptions());
    const std::filesystem::path holed = bench::DataFolder() / "holed.ovtrace";
    std::uint64_t freeBytes = 0;
    {
        std::filesystem::copy_file(original, holed, std::filesystem::copy_options::overwrite_existing);
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        if (file.Open(holed.wstring().c_str(), false, false) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot open " + holed.string());
        const std::uint32_t blocks = file.GetBlockCount();
        for (std::uint32_t id = 3; id <= blocks; id += 2)
            file.DeleteBlock(id);
        if (file.Close(false) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot close " + holed.string());
    }
    const std::filesystem::path work = bench::DataFolder() / "holed-work.ovtrace";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(holed, work, std::filesystem::copy_options::overwrite_existing);
        if (killed) {
            DM::BlockFile session(DM::kTraceFileMagics, DM::kTraceFileVersion);
            session.Open(work.wstring().c_str(), false, false);
            DM::BlockData block(DM::kBlockTypeXml, DM::kCompressionZstd);
            std::fill_n(block.Resize(100), 100, std::uint8_t{'x'});
            session.WriteBlock(block);
            session.Close(true);
        }
        if (cold)
            bench::DropFromPageCache(work);
        DM::BlockFile file(DM::kTraceFileMagics, DM::kTraceFileVersion);
        state.ResumeTiming();
        if (file.Open(work.wstring().c_str(), false, false) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot open " + work.string());
        state.PauseTiming();
        std::uint64_t abandoned = 0;
        file.GetSpaceCounters(freeBytes, abandoned);
        file.Close(true);
        state.ResumeTiming();
    }
    state.counters["free_B"] = static_cast<double>(freeBytes);
    state.counters["file_B"] = static_cast<double>(std::filesystem::file_size(work));
}
BENCHMARK(BM_OpenAfterKill)
    ->ArgNames({"killed", "cold"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
