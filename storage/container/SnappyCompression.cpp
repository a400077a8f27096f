/*
 * Compresses with Snappy and puts a checksum trailer behind the body; decoding checks that trailer
 * before Snappy sees the data. Decompress is DecompressUpTo with the added demand for an exact
 * length. The codec keeps no state between calls.
 */
#include "storage/container/SnappyCompression.h"

#include <snappy.h>

#include <algorithm>
#include <limits>

#include "storage/container/ContainerChecksum.h"

namespace DM {

namespace {

// A 3-byte copy element yields at most 64 bytes; nothing in Snappy's format
// expands more.
constexpr std::uint64_t kMaxExpansion = 22;

}  // namespace

bool SnappyCompression::Decompress(void* dst, std::uint32_t rawSize, const void* src,
                                   std::uint32_t srcSize) {
    // DecompressUpTo also accepts a result shorter than the buffer, so the length is compared
    // here.
    std::optional<std::uint32_t> decoded = DecompressUpTo(dst, rawSize, src, srcSize);
    return decoded && *decoded == rawSize;
}

std::uint32_t SnappyCompression::Compress(void* dst, std::uint32_t capacity, const void* src,
                                          std::uint32_t srcSize) {
    // GetMaxCompressedSize is capped at the 32-bit maximum, so a capacity can reach it and still
    // be less than the true worst case. The second test refuses such inputs.
    if (capacity < GetMaxCompressedSize(srcSize) ||
        snappy::MaxCompressedLength(srcSize) + kChecksumTrailerSize > std::numeric_limits<std::uint32_t>::max())
        return 0;
    size_t length = 0;
    snappy::RawCompress(static_cast<const char*>(src), srcSize, static_cast<char*>(dst), &length);
    WriteChecksumTrailer(dst, static_cast<std::uint32_t>(length));
    return static_cast<std::uint32_t>(length) + kChecksumTrailerSize;
}

std::uint32_t SnappyCompression::GetMaxCompressedSize(std::uint32_t srcSize) {
    return static_cast<std::uint32_t>(std::min<size_t>(snappy::MaxCompressedLength(srcSize) + kChecksumTrailerSize,
                                                       std::numeric_limits<std::uint32_t>::max()));
}

// Takes the smaller of the length the body declares and what its size could expand to: a body of
// 100 bytes gives at most 2200, whatever it declares. A body too short or without a readable
// length gives 0.
std::uint64_t SnappyCompression::GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) {
    if (srcSize < kChecksumTrailerSize)
        return 0;
    std::uint32_t bodySize = srcSize - kChecksumTrailerSize;
    size_t declared = 0;
    if (!snappy::GetUncompressedLength(static_cast<const char*>(src), bodySize, &declared))
        return 0;
    return std::min<std::uint64_t>(declared, bodySize * kMaxExpansion);
}

std::optional<std::uint32_t> SnappyCompression::DecompressUpTo(void* dst, std::uint32_t capacity,
                                                               const void* src, std::uint32_t srcSize) {
    if (!HasValidChecksumTrailer(src, srcSize))
        return std::nullopt;
    const char* body = static_cast<const char*>(src);
    std::uint32_t bodySize = srcSize - kChecksumTrailerSize;
    size_t length = 0;
    // RawUncompress is told no capacity and writes as many bytes as the body declares, so the
    // declared length must be held against capacity first.
    if (!snappy::GetUncompressedLength(body, bodySize, &length) || length > capacity)
        return std::nullopt;
    if (!snappy::RawUncompress(body, bodySize, static_cast<char*>(dst)))
        return std::nullopt;
    return static_cast<std::uint32_t>(length);
}

// There are no settings or state to carry over, so a new object will do.
std::unique_ptr<ICompression> SnappyCompression::Clone() const { return std::make_unique<SnappyCompression>(); }

}  // namespace DM
