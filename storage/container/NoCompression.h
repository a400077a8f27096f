// NoCompression stores payloads as their raw bytes (compression id 0).
#pragma once

#include "storage/container/ICompression.h"

namespace DM {

// The codec whose stored form is the raw form. It has no fields, so a clone is just a new object,
// and each size it reports is the one it was given.
class NoCompression final : public ICompression {
public:
    bool Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) override;
    std::uint32_t Compress(void* dst, std::uint32_t capacity, const void* src,
                           std::uint32_t srcSize) override;
    std::uint32_t GetMaxCompressedSize(std::uint32_t srcSize) override;
    std::uint64_t GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) override;
    std::unique_ptr<ICompression> Clone() const override;
};

}  // namespace DM
