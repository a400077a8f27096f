// ZlibCompression stores payloads as a zlib stream made by compress2, without
// a trailer of its own (compression id 1); zlib's own Adler-32 guards it.
#pragma once

#include <optional>

#include "storage/container/ICompression.h"

namespace DM {

class ZlibCompression final : public ICompression {
public:
    static constexpr int kDefaultLevel = -1;  // zlib's default level

    explicit ZlibCompression(int level = kDefaultLevel) : m_level(level) {}

    bool Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) override;
    std::uint32_t Compress(void* dst, std::uint32_t capacity, const void* src,
                           std::uint32_t srcSize) override;
    std::uint32_t GetMaxCompressedSize(std::uint32_t srcSize) override;
    std::uint64_t GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) override;
    std::unique_ptr<ICompression> Clone() const override;

    // Decodes src into at most capacity bytes; the decoded length, or nothing
    // on any error. The time compression decodes its inner stream this way.
    std::optional<std::uint32_t> DecompressUpTo(void* dst, std::uint32_t capacity, const void* src,
                                                std::uint32_t srcSize);

private:
    int m_level;
};

}  // namespace DM
