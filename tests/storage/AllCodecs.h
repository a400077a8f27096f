// One codec object for each compression id 0 to 6, as a trace registers them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "storage/common/LittleEndian.h"
#include "storage/container/ICompression.h"
#include "storage/container/NoCompression.h"
#include "storage/container/SnappyCompression.h"
#include "storage/container/ZlibCompression.h"
#include "storage/container/ZstdCompression.h"
#include "storage/trace/TimeCompression.h"

namespace test {

// Holds the codecs as members and hands out pointers to them, so a pointer from ById is good only
// as long as the struct it came from. The place in the table is the id, and an id from 7 up gives
// null, which callers have to check. MakeTimeBlock builds raw time blocks separately from the
// codecs.
struct AllCodecs {
    DM::NoCompression none;
    DM::ZlibCompression zlib;
    DM::TimeCompression timeZlib{DM::kCompressionTimeZlib, -1};
    DM::SnappyCompression snappy;
    DM::TimeCompression timeSnappy{DM::kCompressionTimeSnappy, 0};
    DM::ZstdCompression zstd;
    DM::TimeCompression timeZstd{DM::kCompressionTimeZstd, 5};

    DM::ICompression* ById(std::uint8_t id) {
        DM::ICompression* table[] = {&none, &zlib, &timeZlib, &snappy, &timeSnappy, &zstd, &timeZstd};
        return id < 7 ? table[id] : nullptr;
    }
};

// A time block: the head words (3, or 4 with the first 0), then the stamps.
inline std::vector<std::uint8_t> MakeTimeBlock(const std::vector<std::uint32_t>& head,
                                               const std::vector<std::uint64_t>& stamps) {
    // Nothing lies between the parts: 3 head words and 2 stamps take 12 + 16 = 28 bytes.
    std::vector<std::uint8_t> block(4 * head.size() + 8 * stamps.size());
    for (std::size_t i = 0; i < head.size(); ++i)
        DM::StoreLe32(block.data() + 4 * i, head[i]);
    for (std::size_t i = 0; i < stamps.size(); ++i)
        DM::StoreLe64(block.data() + 4 * head.size() + 8 * i, stamps[i]);
    return block;
}

}  // namespace test
