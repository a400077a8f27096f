/*
 * Wraps zlib's one-shot calls and reduces their status codes to a length or a failure value.
 * Decompress is DecompressUpTo with an exact size demanded, and no state but the level lasts
 * between calls.
 */
#include "storage/container/ZlibCompression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace DM {

namespace {

// Deflate codes a 258-byte match in 2 bits at best, so no zlib stream
// decodes to more than 1032 times its own size.
constexpr std::uint64_t kMaxExpansion = 1032;

}  // namespace

// A stream that decodes to 90 bytes where rawSize is 100 fails here; one that needs more than 100
// already fails in DecompressUpTo.
bool ZlibCompression::Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) {
    std::optional<std::uint32_t> decoded = DecompressUpTo(dst, rawSize, src, srcSize);
    return decoded && *decoded == rawSize;
}

std::uint32_t ZlibCompression::Compress(void* dst, std::uint32_t capacity, const void* src,
                                        std::uint32_t srcSize) {
    // Holds the capacity going in and the bytes written coming out. Returning 0 for failure is
    // unambiguous, as even empty input makes a non-empty zlib stream.
    uLongf length = capacity;
    if (compress2(static_cast<Bytef*>(dst), &length, static_cast<const Bytef*>(src), srcSize, m_level) != Z_OK)
        return 0;
    return static_cast<std::uint32_t>(length);
}

std::uint32_t ZlibCompression::GetMaxCompressedSize(std::uint32_t srcSize) {
    return static_cast<std::uint32_t>(
        std::min<uLong>(compressBound(srcSize), std::numeric_limits<std::uint32_t>::max()));
}

std::uint64_t ZlibCompression::GetMaxDecompressedSize(const void*, std::uint32_t srcSize) {
    // The constant makes this a 64-bit product: 5,000,000 stored bytes give 5,160,000,000, more
    // than 32 bits hold.
    return srcSize * kMaxExpansion;
}

std::optional<std::uint32_t> ZlibCompression::DecompressUpTo(void* dst, std::uint32_t capacity,
                                                             const void* src, std::uint32_t srcSize) {
    uLongf length = capacity;
    if (uncompress(static_cast<Bytef*>(dst), &length, static_cast<const Bytef*>(src), srcSize) != Z_OK)
        return std::nullopt;
    return static_cast<std::uint32_t>(length);
}

std::unique_ptr<ICompression> ZlibCompression::Clone() const { return std::make_unique<ZlibCompression>(m_level); }

}  // namespace DM
