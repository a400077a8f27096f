/*
 * Rewrites the key-frame flags in an AVI's index by a caller's choice. The whole file is read into
 * memory, each video entry of the index is followed to its chunk, and the coding type found there
 * goes to the predicate. Nothing is written until that walk has ended, so a file without video
 * entries stays untouched.
 */
#include "platform/media/testing/avi_index_marks.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace platform::media::testing {
namespace {

// AVI's index entries: 16 bytes each, the chunk's id, flags, offset (from
// "movi", to the chunk's header of 8 bytes) and size, 32 bits each.
constexpr size_t kEntryBytes = 16;
constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kKeyFrameFlag = 0x10;  // AVIIF_KEYFRAME
// An MPEG-4 picture starts with this code, then two bits of its coding type.
const std::string kPictureStart("\0\0\1\xB6", 4);

// Builds the value from the highest byte down: 10 02 00 00 gives 0x210. Four bytes must lie from
// at on.
uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

bool Fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool MarkAviKeyFrames(const std::string& path, const std::function<bool(char pictureType)>& keyFrame,
                      std::string* error) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t movi = bytes.find("movi");
    const size_t index = bytes.rfind("idx1");
    if (movi == std::string::npos || index == std::string::npos || index + kChunkHeaderBytes > bytes.size())
        return Fail(error, "no index");
    const size_t end = std::min(bytes.size(), index + kChunkHeaderBytes + Le32(bytes, index + 4));
    bool video = false;
    for (size_t entry = index + kChunkHeaderBytes; entry + kEntryBytes <= end; entry += kEntryBytes) {
        if (bytes.compare(entry + 2, 2, "dc") != 0)
            continue;
        video = true;
        // An offset of 4 means a header right after the letters "movi", so that chunk's data
        // starts at movi + 12.
        const size_t data = movi + Le32(bytes, entry + 8) + kChunkHeaderBytes;
        const size_t size = Le32(bytes, entry + 12);
        const size_t picture = data < bytes.size() ? bytes.find(kPictureStart, data) : std::string::npos;
        const size_t typeAt = picture + kPictureStart.size();
        // The search above runs to the end of the file, so a picture found past this chunk must
        // not count. The top two bits pick the letter: 0x50 gives 1, a P.
        const char type = picture != std::string::npos && typeAt < data + size && typeAt < bytes.size()
                              ? "IPBS"[static_cast<uint8_t>(bytes[typeAt]) >> 6]
                              : 0;
        const uint8_t flags = static_cast<uint8_t>(bytes[entry + 4]);
        // The flags are little-endian, so bit 0x10 lies in their first byte; the other flags keep
        // their values.
        bytes[entry + 4] = static_cast<char>(keyFrame(type) ? flags | kKeyFrameFlag : flags & ~kKeyFrameFlag);
    }
    if (!video)
        return Fail(error, "no video chunks in the index");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return out.good() || Fail(error, "cannot write the file");
}

}  // namespace platform::media::testing
