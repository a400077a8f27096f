// The trace files the storage benchmarks work on: the large trace that
// scripts/bench generates, and a smaller one generated into the benchmark
// data folder ($ORVALEN_BENCH_DIR, else bench-data beside the program, in the
// build folder) on first use and reused while the options it was made with
// are the same.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/ProcessMemory.h"
#include "tools/TraceGenerator.h"

namespace bench {

// The large trace, $ORVALEN_BENCH_TRACE: scripts/bench generates it there
// (about 1 GiB of raw samples); empty when the variable is not set.
const std::wstring& LargeTracePath();

// The data blocks of a smaller generated trace (one signal of each numeric
// type), as the block file stores them: Zstandard level 5.
struct DataBlockSet {
    std::wstring path;  // the trace that holds them
    std::vector<std::uint32_t> ids;
    std::vector<std::vector<std::uint8_t>> contents;  // raw, as a reader gets them
    std::uint64_t rawBytes = 0;
};
const DataBlockSet& DataBlocks();

// The trace of the parallel read benchmarks, generated into the data folder:
// 16 numeric signals on 2 sources, 7 M samples each 1 ms apart (1.12 x 10^8).
const std::wstring& SixteenSignalTrace();

std::filesystem::path DataFolder();

// Writes the file's dirty pages and drops all of its pages from the page
// cache (pages some process maps stay), so that the next read comes from the disk.
bool DropFromPageCache(const std::filesystem::path& path);

// Reads the file once so that all of it is in the page cache; the seconds it took.
double ReadThrough(const std::filesystem::path& path);

// The "name value" lines of a run of trace_full_read (beside this program)
// on the trace with the further arguments, or nothing when it failed.
std::map<std::string, double> RunTraceFullRead(const std::filesystem::path& trace, const std::string& arguments);

}  // namespace bench
