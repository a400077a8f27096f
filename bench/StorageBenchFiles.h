// The trace files the storage benchmarks work on: the large trace that
// scripts/bench generates, and a smaller one generated into the benchmark
// data folder ($ORV_BENCH_DIR, else a folder under the system's temporary
// folder) on first use and reused while it is there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/TraceGenerator.h"

namespace bench {

// The large trace, $ORV_BENCH_TRACE: scripts/bench generates it there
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

std::filesystem::path DataFolder();

// The process's resident memory (VmRSS), bytes.
std::uint64_t ResidentBytes();

}  // namespace bench
