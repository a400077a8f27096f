// ICompression is the codec of one stored form of block payloads, named in
// every block header by an 8-bit compression id.
#pragma once

#include <cstdint>
#include <memory>

namespace DM {

// The compression ids of the trace container. The id names the stored form,
// so its meaning never changes.
enum CompressionId : std::uint8_t {
    kCompressionNone = 0,
    kCompressionZlib = 1,
    kCompressionTimeZlib = 2,
    kCompressionSnappy = 3,
    kCompressionTimeSnappy = 4,
    kCompressionZstd = 5,
    kCompressionTimeZstd = 6,
};

// A codec object serves one thread at a time; Clone gives another thread its
// own.
class ICompression {
public:
    virtual ~ICompression() = default;

    // Decodes src into exactly rawSize bytes at dst; false on any error, on a
    // checksum mismatch and whenever the decoded size differs from rawSize.
    virtual bool Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) = 0;
    // Encodes src into at most capacity bytes at dst; the stored size, 0 on failure.
    virtual std::uint32_t Compress(void* dst, std::uint32_t capacity, const void* src,
                                   std::uint32_t srcSize) = 0;
    // A capacity that always suffices for Compress of srcSize bytes.
    virtual std::uint32_t GetMaxCompressedSize(std::uint32_t srcSize) = 0;
    // The most bytes that the stored form src could decode to, judged from its
    // size and its own length fields without decoding it. Stored sizes come
    // from files, so a raw size above this is corrupt and must be refused
    // before a buffer of that size is allocated.
    virtual std::uint64_t GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) = 0;
    // A codec of the same stored form and settings with state of its own.
    virtual std::unique_ptr<ICompression> Clone() const = 0;
};

}  // namespace DM
