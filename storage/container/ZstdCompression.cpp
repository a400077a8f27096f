/*
 * Compresses a payload into a Zstandard frame with a checksum trailer behind it, and verifies that
 * trailer before decoding. Every size passed in or out counts the trailer, so the methods add or
 * subtract it around the zstd calls. The compression context exists from construction, the
 * decoding one from the first DecompressUpTo.
 */
#include "storage/container/ZstdCompression.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_decompressBound
#include <zstd.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/mfc/afx.h"
#include "storage/container/ContainerChecksum.h"

namespace DM {

namespace {

// A 4-byte run-length block yields at most 128 KiB; nothing in Zstandard's
// format expands more.
constexpr std::uint64_t kMaxExpansion = 32768;

}  // namespace

ZstdCompression::ZstdCompression(int level) : m_level(level), m_context(ZSTD_createCCtx()) {
    if (!m_context)
        AfxThrowMemoryException();
}

ZstdCompression::~ZstdCompression() {
    // Both calls accept null, which a moved-from object holds, as does m_decoder before the first
    // decoding.
    ZSTD_freeCCtx(m_context);
    ZSTD_freeDCtx(m_decoder);
}

// Leaves null behind so that each context is freed once; the moved-from object must not compress
// again.
ZstdCompression::ZstdCompression(ZstdCompression&& other) noexcept
    : m_level(other.m_level),
      m_context(std::exchange(other.m_context, nullptr)),
      m_decoder(std::exchange(other.m_decoder, nullptr)) {}

bool ZstdCompression::Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) {
    std::optional<std::uint32_t> decoded = DecompressUpTo(dst, rawSize, src, srcSize);
    return decoded && *decoded == rawSize;
}

std::uint32_t ZstdCompression::Compress(void* dst, std::uint32_t capacity, const void* src,
                                        std::uint32_t srcSize) {
    // Keeps the unsigned subtraction below from wrapping to a huge capacity.
    if (capacity < kChecksumTrailerSize)
        return 0;
    // Zstandard is offered less than the whole buffer, so the trailer fits even when the frame
    // fills its share.
    size_t length = ZSTD_compressCCtx(m_context, dst, capacity - kChecksumTrailerSize, src, srcSize, m_level);
    if (ZSTD_isError(length))
        return 0;
    WriteChecksumTrailer(dst, static_cast<std::uint32_t>(length));
    return static_cast<std::uint32_t>(length) + kChecksumTrailerSize;
}

std::uint32_t ZstdCompression::GetMaxCompressedSize(std::uint32_t srcSize) {
    return static_cast<std::uint32_t>(std::min<size_t>(ZSTD_compressBound(srcSize) + kChecksumTrailerSize,
                                                       std::numeric_limits<std::uint32_t>::max()));
}

std::uint64_t ZstdCompression::GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) {
    if (srcSize < kChecksumTrailerSize)
        return 0;
    std::uint32_t bodySize = srcSize - kChecksumTrailerSize;
    unsigned long long bound = ZSTD_decompressBound(src, bodySize);
    if (bound == ZSTD_CONTENTSIZE_ERROR)
        return 0;
    // The bound may rest on a content size the frame merely declares, so it is capped by what the
    // format can yield: a 100-byte body gives at most 3,276,800.
    return std::min<std::uint64_t>(bound, bodySize * kMaxExpansion);
}

std::optional<std::uint32_t> ZstdCompression::DecompressUpTo(void* dst, std::uint32_t capacity,
                                                             const void* src, std::uint32_t srcSize) {
    if (!HasValidChecksumTrailer(src, srcSize))
        return std::nullopt;
    // Failing to allocate throws, because an empty result would read as a damaged payload.
    if (!m_decoder && !(m_decoder = ZSTD_createDCtx()))
        AfxThrowMemoryException();
    // Decodes as ZSTD_decompress does, on the kept context.
    size_t length = ZSTD_decompressDCtx(m_decoder, dst, capacity, src, srcSize - kChecksumTrailerSize);
    if (ZSTD_isError(length))
        return std::nullopt;
    return static_cast<std::uint32_t>(length);
}

// The copy shares only the level and makes its own contexts, so it can serve another thread.
std::unique_ptr<ICompression> ZstdCompression::Clone() const { return std::make_unique<ZstdCompression>(m_level); }

}  // namespace DM
