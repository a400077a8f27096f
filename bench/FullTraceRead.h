// Reading a whole trace once, block by block, as a reader that shows every
// sample does: shared by the benchmark and the separate program that measures
// a fresh process's peak memory.
#pragma once

#include <cstdint>
#include <string>

namespace DM {
class Trace;
}

namespace bench {

struct FullReadCounts {
    std::uint64_t touchedBytes = 0;  // sample bytes and stamps as the signals hand them out
    std::uint64_t checksum = 0;      // of every stamp and sample byte, so none is skipped
    bool failed = false;
};

// Reads every sample of every signal once by index, touching each stamp and
// sample byte.
FullReadCounts ReadEverySample(DM::Trace& trace);

// The decoded size of the trace's sample data and time blocks, each counted
// once however many signals share it; 0 when the file cannot be read.
std::uint64_t DistinctSampleBlockBytes(const std::wstring& path);

}  // namespace bench
