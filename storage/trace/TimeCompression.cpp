#include "storage/trace/TimeCompression.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

#include "foundation/TraceTime.h"
#include "storage/common/LittleEndian.h"
#include "storage/trace/SignalBlockFormat.h"

namespace DM {

namespace {

// The time block's head (SignalBlockFormat.h) is copied as it is; each stamp
// after it is coded on its own.
constexpr std::uint64_t kFlagBit = static_cast<std::uint64_t>(kGapFlag);
constexpr std::uint64_t kSignBit = 1ull << 63;
constexpr std::uint32_t kOneWordForm = 0x80000000u;
constexpr std::uint32_t kOneWordFlag = 0x40000000u;
constexpr std::uint32_t kMaxOneWordStep = 0x3FFFFFFFu;

// Codes the stamps after the head of src into coded (which has room for
// srcSize bytes); the coded length, or nothing when a stamp cannot be coded.
std::optional<std::uint32_t> CodeStamps(std::uint8_t* coded, const std::uint8_t* src, std::uint32_t headSize,
                                        std::uint32_t srcSize) {
    std::memcpy(coded, src, headSize);
    std::uint32_t out = headSize;
    std::uint64_t prev = 0;
    for (std::uint32_t in = headSize; in < srcSize; in += kStampSize) {
        std::uint64_t stamp = LoadLe64(src + in);
        // Bit 63 would read back as the one-word form: such a stamp cannot be
        // coded, and coding it without that bit would change it unnoticed.
        if (stamp & kSignBit)
            return std::nullopt;
        std::uint64_t time = stamp & ~kFlagBit;
        if (time >= prev && time - prev <= kMaxOneWordStep) {
            std::uint32_t word = kOneWordForm | static_cast<std::uint32_t>(time - prev);
            if (stamp & kFlagBit)
                word |= kOneWordFlag;
            StoreLe32(coded + out, word);
            out += 4;
        } else {
            StoreLe32(coded + out, static_cast<std::uint32_t>(stamp >> 32));
            StoreLe32(coded + out + 4, static_cast<std::uint32_t>(stamp));
            out += 8;
        }
        prev = time;
    }
    return out;
}

// Bit 62 of the stamp that a one-word form carries.
std::uint64_t FlagOfWord(std::uint32_t word) { return static_cast<std::uint64_t>(word & kOneWordFlag) << 32; }

// Where a decoding has got to: bytes of the coded stream read and of the
// block written, and the last stamp's time.
struct DecodePosition {
    std::uint32_t in;
    std::uint32_t out;
    std::uint64_t prev;
};

// Decodes groups of four one-word forms, the stream of stamps less than about
// a second apart, as far as they go and the stream and the block have room
// for whole groups. A group that holds a two-word form, or whose times would
// run into the flag bit, is left to DecodeOneStamp.
void DecodeOneWordGroups(std::uint8_t* dst, std::uint32_t rawSize, const std::uint8_t* coded,
                         std::uint32_t codedSize, DecodePosition& at) {
    std::uint32_t groups = std::min((codedSize - at.in) / 16, (rawSize - at.out) / (4 * kStampSize));
    const std::uint8_t* from = coded + at.in;
    std::uint8_t* to = dst + at.out;
    std::uint64_t prev = at.prev;
    for (; groups > 0; --groups, from += 16, to += 4 * kStampSize) {
        const std::uint32_t w0 = LoadLe32(from);
        const std::uint32_t w1 = LoadLe32(from + 4);
        const std::uint32_t w2 = LoadLe32(from + 8);
        const std::uint32_t w3 = LoadLe32(from + 12);
        if ((w0 & w1 & w2 & w3 & kOneWordForm) == 0)
            break;
        const std::uint64_t t0 = prev + (w0 & kMaxOneWordStep);
        const std::uint64_t t1 = t0 + (w1 & kMaxOneWordStep);
        const std::uint64_t t2 = t1 + (w2 & kMaxOneWordStep);
        const std::uint64_t t3 = t2 + (w3 & kMaxOneWordStep);
        if (t3 & kFlagBit)
            break;
        if (((w0 | w1 | w2 | w3) & kOneWordFlag) == 0) {
            StoreLe64(to, t0);
            StoreLe64(to + 8, t1);
            StoreLe64(to + 16, t2);
            StoreLe64(to + 24, t3);
        } else {
            StoreLe64(to, t0 | FlagOfWord(w0));
            StoreLe64(to + 8, t1 | FlagOfWord(w1));
            StoreLe64(to + 16, t2 | FlagOfWord(w2));
            StoreLe64(to + 24, t3 | FlagOfWord(w3));
        }
        prev = t3;
    }
    at = {static_cast<std::uint32_t>(from - coded), static_cast<std::uint32_t>(to - dst), prev};
}

enum class StampStep { Decoded, StreamEnds, BlockFull };

// Decodes the form at the position, of either size, with every check.
StampStep DecodeOneStamp(std::uint8_t* dst, std::uint32_t rawSize, const std::uint8_t* coded,
                         std::uint32_t codedSize, DecodePosition& at) {
    if (codedSize - at.in < 4)
        return StampStep::StreamEnds;
    std::uint32_t word = LoadLe32(coded + at.in);
    std::uint64_t stamp;
    if (word & kOneWordForm) {
        stamp = (at.prev + (word & kMaxOneWordStep)) | FlagOfWord(word);
        at.in += 4;
    } else {
        if (codedSize - at.in < 8)
            return StampStep::StreamEnds;
        stamp = (static_cast<std::uint64_t>(word) << 32) | LoadLe32(coded + at.in + 4);
        at.in += 8;
    }
    if (rawSize - at.out < kStampSize)
        return StampStep::BlockFull;
    StoreLe64(dst + at.out, stamp);
    at.out += kStampSize;
    at.prev = stamp & ~kFlagBit;
    return StampStep::Decoded;
}

// Decodes the coded stream into exactly rawSize bytes at dst.
bool DecodeStamps(std::uint8_t* dst, std::uint32_t rawSize, const std::uint8_t* coded,
                  std::uint32_t codedSize) {
    if (codedSize < kShortTimeHeadSize)
        return false;
    std::uint32_t headSize = TimeHeadSize(coded);
    if (codedSize < headSize || rawSize < headSize)
        return false;
    std::memcpy(dst, coded, headSize);
    DecodePosition at{headSize, headSize, 0};
    for (;;) {
        DecodeOneWordGroups(dst, rawSize, coded, codedSize, at);
        StampStep step = DecodeOneStamp(dst, rawSize, coded, codedSize, at);
        if (step == StampStep::BlockFull)
            return false;
        if (step == StampStep::StreamEnds)
            break;
    }
    return at.in == codedSize && at.out == rawSize;
}

}  // namespace

TimeCompression::TimeCompression(std::uint32_t innerType, int level)
    : m_innerType(innerType), m_level(level), m_inner(MakeInnerCodec(innerType, level)) {}

std::uint32_t TimeCompression::Compress(void* dst, std::uint32_t capacity, const void* src,
                                        std::uint32_t srcSize) {
    ICompression* inner = GetInnerCodec();
    if (!inner || srcSize < kShortTimeHeadSize)
        return 0;
    const auto* block = static_cast<const std::uint8_t*>(src);
    std::uint32_t headSize = TimeHeadSize(block);
    if (srcSize < headSize || (srcSize - headSize) % kStampSize != 0)
        return 0;
    std::optional<std::uint32_t> codedSize = CodeStamps(m_scratch.Resize(srcSize), block, headSize, srcSize);
    if (!codedSize)
        return 0;
    return inner->Compress(dst, capacity, m_scratch.GetData(), *codedSize);
}

bool TimeCompression::Decompress(void* dst, std::uint32_t rawSize, const void* src, std::uint32_t srcSize) {
    if (!GetInnerCodec())
        return false;
    // The coded stream is never longer than the block it codes.
    std::uint8_t* coded = m_scratch.Resize(rawSize);
    std::optional<std::uint32_t> codedSize = DecompressInner(coded, rawSize, src, srcSize);
    return codedSize && DecodeStamps(static_cast<std::uint8_t*>(dst), rawSize, coded, *codedSize);
}

std::uint32_t TimeCompression::GetMaxCompressedSize(std::uint32_t srcSize) {
    ICompression* inner = GetInnerCodec();
    return inner ? inner->GetMaxCompressedSize(srcSize) : 0;
}

std::uint64_t TimeCompression::GetMaxDecompressedSize(const void* src, std::uint32_t srcSize) {
    // Every 8-byte stamp takes at least one 4-byte word of the coded stream.
    ICompression* inner = GetInnerCodec();
    return inner ? 2 * inner->GetMaxDecompressedSize(src, srcSize) : 0;
}

TimeCompression::InnerCodec TimeCompression::MakeInnerCodec(std::uint32_t innerType, int level) {
    switch (innerType) {
        case kCompressionZlib:
        case kCompressionTimeZlib:
            return ZlibCompression(level);
        case kCompressionSnappy:
        case kCompressionTimeSnappy:
            return SnappyCompression();
        case kCompressionZstd:
        case kCompressionTimeZstd:
            return InnerCodec(std::in_place_type<ZstdCompression>, level);
        default:
            return std::monostate();
    }
}

ICompression* TimeCompression::GetInnerCodec() {
    return std::visit(
        [](auto& inner) -> ICompression* {
            if constexpr (std::is_base_of_v<ICompression, std::decay_t<decltype(inner)>>)
                return &inner;
            else
                return nullptr;
        },
        m_inner);
}

std::optional<std::uint32_t> TimeCompression::DecompressInner(void* dst, std::uint32_t capacity,
                                                              const void* src, std::uint32_t srcSize) {
    return std::visit(
        [&](auto& inner) -> std::optional<std::uint32_t> {
            if constexpr (std::is_base_of_v<ICompression, std::decay_t<decltype(inner)>>)
                return inner.DecompressUpTo(dst, capacity, src, srcSize);
            else
                return std::nullopt;
        },
        m_inner);
}

std::unique_ptr<ICompression> TimeCompression::Clone() const {
    return std::make_unique<TimeCompression>(m_innerType, m_level);
}

}  // namespace DM
