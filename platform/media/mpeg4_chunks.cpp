#include "platform/media/internal/mpeg4_chunks.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

namespace platform::media {
namespace {

constexpr uint8_t kPictureStartCode = 0xB6;    // a video object plane: one picture
constexpr uint8_t kUserDataStartCode = 0xB2;
constexpr uint8_t kSequenceStartCode = 0xB0;  // a visual object sequence: headers anew
constexpr uint8_t kGroupStartCode = 0xB3;     // a group of pictures, with a time code
constexpr uint8_t kFirstLayerStartCode = 0x20;  // video object layers: 0x20 to 0x2F
constexpr uint8_t kLastLayerStartCode = 0x2F;
// The most bytes of a placeholder picture (its start code, type and time):
// FFmpeg's own bound for telling one.
constexpr size_t kMostPlaceholderBytes = 19;
// What the decoder reads of a user data string.
constexpr size_t kMostUserDataBytes = 255;
// The decoder keeps a packed picture only with more than this many bytes
// after what it decoded.
constexpr size_t kLeastKeptBytes = 8;

// The offset of the first start code (00 00 01 code) at or after from whose
// code is code (any code for 0), or size.
size_t FindStartCode(const uint8_t* data, size_t size, size_t from, uint8_t code = 0) {
    // By the start codes' 01, which memchr finds fast: a chunk of a large
    // picture is searched once for each frame.
    for (size_t one = from + 2; one + 1 < size;) {
        const void* found = std::memchr(data + one, 1, size - 1 - one);
        if (!found)
            break;
        one = static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
        if (data[one - 1] == 0 && data[one - 2] == 0 && (code == 0 || data[one + 1] == code))
            return one - 2;
        ++one;
    }
    return size;
}

// The bits of a header, most significant first; reads past the end give
// zeros and mark the reader exhausted.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : m_data(data), m_bits(size * 8) {}
    uint32_t Bits(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 1 | Bit();
        return value;
    }
    uint32_t Bit() {
        if (m_at >= m_bits) {
            m_exhausted = true;
            return 0;
        }
        const uint32_t bit = (m_data[m_at / 8] >> (7 - m_at % 8)) & 1;
        ++m_at;
        return bit;
    }
    bool Exhausted() const { return m_exhausted; }

private:
    const uint8_t* m_data;
    size_t m_bits;
    size_t m_at = 0;
    bool m_exhausted = false;
};

// The bits a count below limit takes (FFmpeg's time_increment_bits: at least one).
int BitsFor(int64_t limit) {
    int bits = 1;
    while (bits < 16 && (int64_t{1} << bits) < limit)
        ++bits;
    return bits;
}

// A video object layer's header after its start code, as far as its clock.
bool ReadLayerHeader(const uint8_t* data, size_t size, Mpeg4Layer& layer) {
    constexpr uint32_t kExtendedAspect = 15;
    constexpr uint32_t kGreyscaleShape = 3;
    constexpr int kRateControlBits = 79;  // the video buffer's parameters, with their markers
    BitReader bits(data, size);
    bits.Bits(1 + 8);  // random_accessible_vol, video_object_type_indication
    uint32_t version = 1;
    if (bits.Bit()) {  // is_object_layer_identifier
        version = bits.Bits(4);
        bits.Bits(3);
    }
    if (bits.Bits(4) == kExtendedAspect)
        bits.Bits(16);
    if (bits.Bit()) {  // vol_control_parameters
        bits.Bits(2 + 1);
        if (bits.Bit())
            bits.Bits(kRateControlBits);
    }
    if (bits.Bits(2) == kGreyscaleShape && version != 1)
        bits.Bits(4);
    bits.Bit();  // marker
    const int64_t ticksPerSecond = bits.Bits(16);
    bits.Bit();  // marker
    if (bits.Exhausted() || ticksPerSecond == 0)
        return false;
    Mpeg4Layer read;
    read.ticksPerSecond = ticksPerSecond;
    read.incrementBits = BitsFor(ticksPerSecond);
    if (bits.Bit())  // fixed_vop_rate
        read.ticksPerFrame = bits.Bits(read.incrementBits);
    if (bits.Exhausted())
        return false;
    layer = read;
    return true;
}

// A picture's header after its start code: its type, its time, whether coded.
void ReadPictureHeader(const uint8_t* data, size_t size, const Mpeg4Layer& layer, Mpeg4Vop& vop) {
    BitReader bits(data, size);
    vop.type = static_cast<Mpeg4CodingType>(bits.Bits(2));
    if (layer.ticksPerSecond <= 0)
        return;
    // Each 1 is a second on; the header's own bits bound the count.
    while (bits.Bit() && !bits.Exhausted())
        ++vop.seconds;
    bits.Bit();  // marker
    vop.ticks = bits.Bits(layer.incrementBits);
    bits.Bit();  // marker
    vop.coded = bits.Bit() != 0;
    vop.timed = !bits.Exhausted();
}

// A group of pictures' time code, in seconds.
int64_t GroupSeconds(const uint8_t* data, size_t size) {
    BitReader bits(data, size);
    const int64_t hours = bits.Bits(5);
    const int64_t minutes = bits.Bits(6);
    bits.Bit();  // marker
    const int64_t seconds = bits.Bits(6);
    return seconds + 60 * (minutes + 60 * hours);
}

// DivX's user data, "DivX<version>b<build>p" or "DivX<version>Build<build>p",
// as the decoder reads it: the 'p' says packed.
bool SaysPacked(std::string_view text) {
    auto digits = [&text] {
        size_t count = 0;
        while (count < text.size() && std::isdigit(static_cast<unsigned char>(text[count])))
            ++count;
        text.remove_prefix(count);
        return count > 0;
    };
    if (!text.starts_with("DivX"))
        return false;
    text.remove_prefix(4);
    if (!digits())
        return false;
    if (text.starts_with("Build"))
        text.remove_prefix(5);
    else if (text.starts_with("b"))
        text.remove_prefix(1);
    else
        return false;
    return digits() && text.starts_with("p");
}

}  // namespace

bool DeclaresPackedBFrames(const uint8_t* data, size_t size) {
    if (!data)
        return false;
    for (size_t at = FindStartCode(data, size, 0, kUserDataStartCode); at < size;
         at = FindStartCode(data, size, at + 4, kUserDataStartCode)) {
        const size_t text = at + 4;
        size_t end = text;
        // Up to the next start code's leading zeros.
        auto startCodeAt = [&](size_t at) { return data[at] == 0 && at + 1 < size && data[at + 1] == 0; };
        while (end < size && end - text < kMostUserDataBytes && !startCodeAt(end))
            ++end;
        if (SaysPacked(std::string_view(reinterpret_cast<const char*>(data + text), end - text)))
            return true;
    }
    return false;
}

bool ReadMpeg4Layer(const uint8_t* data, size_t size, Mpeg4Layer& layer) {
    if (!data)
        return false;
    for (size_t at = FindStartCode(data, size, 0); at < size; at = FindStartCode(data, size, at + 4))
        if (data[at + 3] >= kFirstLayerStartCode && data[at + 3] <= kLastLayerStartCode &&
            ReadLayerHeader(data + at + 4, size - at - 4, layer))
            return true;
    return false;
}

Mpeg4Chunk ReadMpeg4Chunk(const uint8_t* data, size_t size, Mpeg4Layer& layer) {
    Mpeg4Chunk chunk;
    if (!data)
        return chunk;
    bool group = false;
    int64_t groupSeconds = 0;
    const size_t first = FindStartCode(data, size, 0);
    chunk.startsSequence = first < size && data[first + 3] == kSequenceStartCode;
    for (size_t at = first; at < size; at = FindStartCode(data, size, at + 4)) {
        const uint8_t code = data[at + 3];
        const uint8_t* header = data + at + 4;
        const size_t headerSize = size - at - 4;
        if (!chunk.vops.empty() && chunk.vops.back().end == size)
            chunk.vops.back().end = at;
        if (code >= kFirstLayerStartCode && code <= kLastLayerStartCode) {
            ReadLayerHeader(header, headerSize, layer);
        } else if (code == kGroupStartCode) {
            group = true;
            groupSeconds = GroupSeconds(header, headerSize);
        } else if (code == kPictureStartCode && chunk.vops.size() < kMostVopsInAChunk && headerSize > 0) {
            Mpeg4Vop vop;
            vop.offset = at;
            vop.end = size;
            vop.groupStart = std::exchange(group, false);
            vop.groupSeconds = groupSeconds;
            ReadPictureHeader(header, headerSize, layer, vop);
            chunk.vops.push_back(vop);
        }
    }
    return chunk;
}

Mpeg4Picture FirstPicture(const Mpeg4Chunk& chunk, size_t size) {
    if (chunk.vops.empty())
        return Mpeg4Picture::None;
    if (size <= kMostPlaceholderBytes || !chunk.vops.front().coded)
        return Mpeg4Picture::NotCoded;
    return chunk.vops.front().Reference() ? Mpeg4Picture::Reference : Mpeg4Picture::Bidirectional;
}

// The decoder decodes the kept picture with whatever chunk comes, unless the
// chunk starts the headers anew. Once it decoded a picture, it looks for a
// picture start code after what it read (from the start of the chunk when
// it decoded the kept one) and keeps the rest of the chunk from there when
// that picture is a B-frame (or an intra one).
PackedChunk TakePackedChunk(const Mpeg4Chunk& chunk, size_t size, bool kept) {
    PackedChunk taken;
    if (size == 0)
        return taken;
    taken.decodesKept = kept && !chunk.startsSequence;
    size_t from = 0;
    if (!taken.decodesKept) {
        const Mpeg4Picture own = FirstPicture(chunk, size);
        if (own == Mpeg4Picture::None || own == Mpeg4Picture::NotCoded)
            return taken;  // no picture, or a placeholder: nothing decoded
        taken.decoded = 0;
        // Where the decoder stopped reading its picture: at the next start code at the latest.
        from = chunk.vops.front().end;
    }
    if (size - from < kLeastKeptBytes)
        return taken;
    for (size_t i = 0; i < chunk.vops.size(); ++i) {
        if (chunk.vops[i].offset < from)
            continue;
        const Mpeg4CodingType type = chunk.vops[i].type;
        if (type == Mpeg4CodingType::Bidirectional || type == Mpeg4CodingType::Intra)
            taken.kept = static_cast<int>(i);
        break;
    }
    return taken;
}

}  // namespace platform::media
