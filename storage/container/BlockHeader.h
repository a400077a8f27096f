// BlockHeader is the 20-byte header in front of every block's payload:
//
//   0  2  u16 mark: 0xCCBB live, 0xBBDD deleted
//   2  4  u32 block id (1 and up; 0 only for the directory block)
//   6  1  block type
//   7  1  compression id
//   8  4  u32 stored size: payload bytes that follow the header
//  12  4  u32 raw size: contents after decompression; 0 for an empty block
//  16  4  u32 checksum of bytes 2 to 15
//
// The mark lies outside the checksum, so a block is deleted by rewriting its
// mark alone.
#pragma once

#include <cstdint>
#include <optional>

namespace DM {

struct BlockHeader {
    static constexpr std::uint32_t kSize = 20;
    static constexpr std::uint16_t kLiveMark = 0xCCBB;
    static constexpr std::uint16_t kDeletedMark = 0xBBDD;
    // Neither: free space where a block was, which a scan passes over.
    static constexpr std::uint16_t kNoMark = 0;
    // The marks' first bytes as the file holds them (little-endian): where a
    // scan of the bytes looks for a header.
    static constexpr std::uint8_t kLiveMarkFirstByte = kLiveMark & 0xFF;
    static constexpr std::uint8_t kDeletedMarkFirstByte = kDeletedMark & 0xFF;

    std::uint16_t mark = kLiveMark;
    std::uint32_t id = 0;
    std::uint8_t type = 0;
    std::uint8_t compression = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t rawSize = 0;

    // Header and payload: the bytes the block takes in the file.
    std::uint64_t GetExtent() const { return kSize + static_cast<std::uint64_t>(storedSize); }

    // Writes the 20 bytes, checksum included.
    void Encode(std::uint8_t* out) const;
    // Reads 20 bytes; nothing when their checksum is wrong.
    static std::optional<BlockHeader> Decode(const std::uint8_t* in);
};

}  // namespace DM
