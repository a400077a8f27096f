// ZstdCompression stores payloads as one Zstandard frame followed by the
// container's checksum trailer (compression id 5, the id of every block this
// program creates).
#pragma once

#include <optional>

#include "storage/container/ICompression.h"

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;

namespace DM {

// Owns one compression context and one decompression context (made at the
// first decoding), so one object serves one thread at a time.
class ZstdCompression final : public ICompression {
public:
    static constexpr int kDefaultLevel = 5;

    explicit ZstdCompression(int level = kDefaultLevel);
    ~ZstdCompression();
    ZstdCompression(ZstdCompression&& other) noexcept;
    ZstdCompression(const ZstdCompression&) = delete;
    ZstdCompression& operator=(const ZstdCompression&) = delete;
    ZstdCompression& operator=(ZstdCompression&&) = delete;

    bool Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) override;
    std::uint32_t Compress(void* dst, std::uint32_t capacity, const void* src,
                           std::uint32_t srcSize) override;
    std::uint32_t GetMaxCompressedSize(std::uint32_t srcSize) override;
    std::uint64_t GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) override;
    std::unique_ptr<ICompression> Clone() const override;

    // Checks the trailer and decodes into at most capacity bytes; the decoded
    // length, or nothing on any error.
    std::optional<std::uint32_t> DecompressUpTo(void* dst, std::uint32_t capacity, const void* src,
                                                std::uint32_t srcSize);

private:
    int m_level;
    ZSTD_CCtx_s* m_context;
    // Kept from call to call: a fresh context per frame costs its allocation
    // and set-up every time.
    ZSTD_DCtx_s* m_decoder = nullptr;
};

}  // namespace DM
