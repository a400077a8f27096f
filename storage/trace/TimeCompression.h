// TimeCompression stores time blocks: it delta-codes their 64-bit time stamps
// into 32-bit words and hands the coded stream to zlib, Snappy or Zstandard
// (compression ids 2, 4 and 6).
//
// A time block is a head of 12 bytes (16 when its first u32 is 0), copied
// unchanged, followed by signed 64-bit stamps with bit 63 clear; bit 62 is a
// flag that travels with its stamp and is no part of its time. Each stamp is
// coded as one word when it lies 0 to 0x3FFFFFFF ns after the previous one
// (bit 31 set, bit 30 the flag, bits 0-29 the step), otherwise as two words:
// the stamp's upper half (bit 31 clear) and its lower half.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "storage/container/BlockBuffer.h"
#include "storage/container/ICompression.h"
#include "storage/container/SnappyCompression.h"
#include "storage/container/ZlibCompression.h"
#include "storage/container/ZstdCompression.h"

namespace DM {

// Holds a scratch buffer and, over Zstandard, a compression context: one
// object serves one thread at a time.
class TimeCompression final : public ICompression {
public:
    // innerType: 1 or 2 zlib, 3 or 4 Snappy, 5 or 6 Zstandard; any other
    // type makes every operation fail. level goes to zlib or Zstandard.
    TimeCompression(std::uint32_t innerType, int level);

    bool Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) override;
    std::uint32_t Compress(void* dst, std::uint32_t capacity, const void* src,
                           std::uint32_t srcSize) override;
    std::uint32_t GetMaxCompressedSize(std::uint32_t srcSize) override;
    std::uint64_t GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) override;
    std::unique_ptr<ICompression> Clone() const override;

private:
    using InnerCodec = std::variant<std::monostate, ZlibCompression, SnappyCompression, ZstdCompression>;

    static InnerCodec MakeInnerCodec(std::uint32_t innerType, int level);
    // The general codec of the inner family; null for an invalid inner type.
    ICompression* GetInnerCodec();
    std::optional<std::uint32_t> DecompressInner(void* dst, std::uint32_t capacity, const void* src,
                                                 std::uint32_t srcSize);

    std::uint32_t m_innerType;
    int m_level;
    InnerCodec m_inner;
    BlockBuffer m_scratch;  // the coded stream; reused from call to call
};

}  // namespace DM
