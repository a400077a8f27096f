// BlockDirectory is the contents of the directory block (id 0, type 1) that
// a block file writes at its end when it is closed:
//
//   0        4       u32 block count n
//   4        4       u32 free-area count m
//   8        12 * n  per block, by ascending id: u32 id, u64 offset of its header
//   8 + 12n  16 * m  per free area, by ascending offset: i64 offset, i64 size
//
// The raw size is exactly 8 + 12n + 16m; the directory does not list itself.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/container/BlockBuffer.h"
#include "storage/container/FreeAreaList.h"

namespace DM {

struct DirectoryEntry {
    std::uint32_t id = 0;
    std::uint64_t offset = 0;  // of the block's header
};

struct BlockDirectory {
    static constexpr std::uint32_t kHeadSize = 8;
    static constexpr std::uint32_t kEntrySize = 12;
    static constexpr std::uint32_t kAreaSize = 16;

    std::vector<DirectoryEntry> blocks;
    std::vector<FreeArea> freeAreas;

    void EncodeInto(BlockBuffer& out) const;
    // Nothing when the size does not match the counts or a free area has a
    // negative offset or a size below 1.
    static std::optional<BlockDirectory> Decode(const std::uint8_t* data, std::uint32_t size);
    // The largest raw size a directory of a file of fileLength bytes can have:
    // each block it lists takes a header in the file and each free area at
    // least one byte, so free areas of one byte list the most.
    static std::uint64_t MostRawSizeFor(std::uint64_t fileLength);
};

}  // namespace DM
