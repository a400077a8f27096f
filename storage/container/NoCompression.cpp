/*
 * Copies payloads unchanged in both directions, so the stored size and the raw size must agree and
 * both size limits are simply the size given.
 */
#include "storage/container/NoCompression.h"

#include <cstring>

namespace DM {

bool NoCompression::Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) {
    if (srcSize != rawSize)
        return false;
    // An empty payload may come with null pointers, which memcpy must not get even for 0 bytes.
    if (rawSize != 0)
        std::memcpy(dst, src, rawSize);
    return true;
}

std::uint32_t NoCompression::Compress(void* dst, std::uint32_t capacity, const void* src,
                                      std::uint32_t srcSize) {
    if (capacity < srcSize)
        return 0;
    if (srcSize != 0)
        std::memcpy(dst, src, srcSize);
    return srcSize;
}

std::uint32_t NoCompression::GetMaxCompressedSize(std::uint32_t srcSize) { return srcSize; }

std::uint64_t NoCompression::GetMaxDecompressedSize(const void*, std::uint32_t srcSize) { return srcSize; }

std::unique_ptr<ICompression> NoCompression::Clone() const { return std::make_unique<NoCompression>(); }

}  // namespace DM
