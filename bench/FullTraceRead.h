// Reading a whole trace once, block by block, as a reader that shows every
// sample does: shared by the benchmarks and the separate program that
// measures a fresh process's time and peak memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/common/BlockReadIntent.h"

namespace DM {
class Trace;
}

namespace bench {

// Where one reading thread's time went, in seconds: on a CPU, waiting for
// one (runnable, which a loaded machine makes long and a free core would
// not), and in all (the rest is waiting on locks, loads and the disk).
struct ReaderTimes {
    double cpu = 0;
    double runQueue = 0;
    double wall = 0;
};

struct FullReadCounts {
    std::uint64_t touchedBytes = 0;  // sample bytes and stamps as the signals hand them out
    std::uint64_t checksum = 0;      // of every stamp and sample byte, so none is skipped
    bool failed = false;
    std::vector<ReaderTimes> readers;  // one per thread
};

// Reads every sample of every signal once by index, touching each stamp and
// sample byte unless told not to (then only the blocks are handed out).
// Several threads read disjoint signals: each takes the next signal not yet
// taken, the signals with the most bytes first.
FullReadCounts ReadEverySample(DM::Trace& trace, unsigned threads = 1, bool touch = true);

// Reads the blocks of every signal that hold the times from `from` up to
// `to`, as a view draws a span: by time, block by block, touching every stamp
// and sample byte; threads at a time, as ReadEverySample, each with its
// reads meant as intent.
FullReadCounts ReadSpanOfEverySignal(DM::Trace& trace, std::int64_t from, std::int64_t to, unsigned threads,
                                     DM::BlockReadIntent intent);

// The decoded size of the trace's sample data and time blocks, each counted
// once however many signals share it; 0 when the file cannot be read.
std::uint64_t DistinctSampleBlockBytes(const std::wstring& path);

// The same distinct blocks as bare Zstandard frames (for a time block, the
// frame of its coded stamps), each with the size it decodes to, encoded as the
// trace's codecs encode them; empty when the file cannot be read or holds
// blocks of another codec.
struct BareFrames {
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint32_t> decodedSizes;  // of the frame (for a time block, its coded stamps)
    std::vector<std::uint32_t> blockSizes;    // of the block as a reader gets it
    // Whether several signals read the block (a time block they share): a
    // cache that serves them all keeps it.
    std::vector<bool> shared;
    std::uint64_t rawBytes = 0;  // the blocks' decoded contents, as DistinctSampleBlockBytes
    // Where each block lies in the file: its header's offset and the bytes
    // header and payload take (the stored payload is the frame and the
    // container's 4-byte checksum trailer).
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint32_t> extents;
};
BareFrames DistinctSampleBlockFrames(const std::wstring& path);

}  // namespace bench
