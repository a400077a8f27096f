#include "platform/media/internal/mpeg4_chunks.h"

#include <cctype>
#include <string_view>

namespace platform::media {
namespace {

constexpr uint8_t kPictureStartCode = 0xB6;    // a video object plane: one picture
constexpr uint8_t kUserDataStartCode = 0xB2;
constexpr uint8_t kSequenceStartCode = 0xB0;  // a visual object sequence: headers anew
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
    for (size_t at = from; at + 3 < size; ++at)
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 && (code == 0 || data[at + 3] == code))
            return at;
    return size;
}

// The picture's coding type, from the two bits after its start code at at.
enum class CodingType { Intra, Predicted, Bidirectional, Sprite };
CodingType TypeAt(const uint8_t* data, size_t at) { return static_cast<CodingType>(data[at + 4] >> 6); }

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

Mpeg4Picture FirstPicture(const uint8_t* data, size_t size) {
    const size_t at = data ? FindStartCode(data, size, 0, kPictureStartCode) : size;
    if (at + 4 >= size)
        return Mpeg4Picture::None;
    if (size <= kMostPlaceholderBytes)
        return Mpeg4Picture::NotCoded;
    return TypeAt(data, at) == CodingType::Bidirectional ? Mpeg4Picture::Bidirectional : Mpeg4Picture::Reference;
}

// The decoder decodes the kept picture with whatever chunk comes, unless the
// chunk starts the headers anew. Once it decoded a picture, it looks for a
// picture start code after what it read (from the start of the chunk when
// it decoded the kept one) and keeps the rest of the chunk from there when
// that picture is a B-frame (or an intra one).
PackedChunk TakePackedChunk(const uint8_t* data, size_t size, bool kept) {
    PackedChunk chunk;
    if (!data || size == 0)
        return chunk;
    const size_t first = FindStartCode(data, size, 0);
    chunk.decodesKept = kept && !(first + 3 < size && data[first + 3] == kSequenceStartCode);
    size_t from = 0;
    if (!chunk.decodesKept) {
        const size_t own = FindStartCode(data, size, 0, kPictureStartCode);
        if (own + 4 >= size || size <= kMostPlaceholderBytes)
            return chunk;  // no picture, or a placeholder: nothing decoded
        // Where the decoder stopped reading its picture: at the next start code at the latest.
        from = FindStartCode(data, size, own + 4);
    }
    if (size - from < kLeastKeptBytes)
        return chunk;
    const size_t next = FindStartCode(data, size, from, kPictureStartCode);
    if (next + 4 < size) {
        const CodingType type = TypeAt(data, next);
        chunk.keeps = type == CodingType::Bidirectional || type == CodingType::Intra;
    }
    return chunk;
}

}  // namespace platform::media
