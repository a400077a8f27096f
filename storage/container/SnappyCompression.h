// SnappyCompression stores payloads in Snappy's raw format followed by the
// container's checksum trailer (compression id 3).
#pragma once

#include <optional>

#include "storage/container/ICompression.h"

namespace DM {

class SnappyCompression final : public ICompression {
public:
    bool Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) override;
    // Snappy writes up to its worst case whatever the input, so a capacity
    // below GetMaxCompressedSize fails instead of overrunning dst.
    std::uint32_t Compress(void* dst, std::uint32_t capacity, const void* src,
                           std::uint32_t srcSize) override;
    std::uint32_t GetMaxCompressedSize(std::uint32_t srcSize) override;
    std::uint64_t GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) override;
    std::unique_ptr<ICompression> Clone() const override;

    // Checks the trailer and decodes into at most capacity bytes; the decoded
    // length, or nothing on any error.
    std::optional<std::uint32_t> DecompressUpTo(void* dst, std::uint32_t capacity, const void* src,
                                                std::uint32_t srcSize);
};

}  // namespace DM
