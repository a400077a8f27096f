// AVI files read and cut at the byte level, as the tests make damaged and
// unusual recordings of the test writer's videos.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MediaFiles.h"

namespace media_test {

// The 32-bit little-endian number at at.
inline uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// The video chunks an AVI's index lists, in order: where each one's data
// starts in the file, its bytes (0: an empty chunk), and whether it is a key frame.
struct AviChunk {
    size_t data = 0;
    size_t size = 0;
    bool key = false;
};
inline std::vector<AviChunk> AviVideoChunks(const std::string& bytes) {
    std::vector<AviChunk> chunks;
    const size_t movi = bytes.find("movi");
    const size_t index = bytes.rfind("idx1");
    if (movi == std::string::npos || index == std::string::npos || index < movi)
        return chunks;
    const size_t end = std::min(bytes.size(), index + 8 + Le32(bytes, index + 4));
    for (size_t entry = index + 8; entry + 16 <= end; entry += 16) {
        if (bytes.compare(entry, 4, "00dc") != 0)
            continue;
        constexpr uint32_t kKeyFrame = 0x10;  // AVIIF_KEYFRAME
        const bool key = (Le32(bytes, entry + 4) & kKeyFrame) != 0;
        // Offsets count from "movi", to the chunk's header of 8 bytes.
        chunks.push_back({movi + Le32(bytes, entry + 8) + 8, Le32(bytes, entry + 12), key});
    }
    return chunks;
}

// The coding type of the first picture in a chunk: 'I', 'P', 'B' or 'S'
// (two bits after its start code); 0 without a picture.
inline char FirstPictureType(const std::string& bytes, const AviChunk& chunk) {
    const std::string pictureStart("\0\0\1\xB6", 4);
    const size_t picture = bytes.find(pictureStart, chunk.data);
    if (picture == std::string::npos || picture + pictureStart.size() >= chunk.data + chunk.size)
        return 0;
    return "IPBS"[static_cast<uint8_t>(bytes[picture + pictureStart.size()]) >> 6];
}

// Rewrites each entry of an AVI's index for a video chunk (its flags at 4,
// its size at 12, 32 bits each) with rewrite(chunk, entry), the chunks
// counted in the index's order: a forged index.
template <class Rewrite>
void ForgeIndex(const std::string& path, Rewrite&& rewrite) {
    std::string bytes = ReadBytes(path);
    const size_t index = bytes.rfind("idx1");
    ASSERT_NE(index, std::string::npos);
    const size_t end = std::min(bytes.size(), index + 8 + Le32(bytes, index + 4));
    size_t chunk = 0;
    for (size_t entry = index + 8; entry + 16 <= end; entry += 16)
        if (bytes.compare(entry, 4, "00dc") == 0)
            rewrite(chunk++, &bytes[entry]);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The index lists count video chunks from the first'th on as empty, though
// the file keeps their data.
inline void ListAsEmpty(const std::string& path, size_t first, size_t count) {
    ForgeIndex(path, [&](size_t chunk, char* entry) {
        if (chunk >= first && chunk < first + count)
            std::fill(entry + 12, entry + 16, '\0');
    });
}

// The index marks every video chunk as a key frame, empty ones too.
inline void MarkEveryChunkAsKeyFrame(const std::string& path) {
    constexpr char kKeyFrame = 0x10;  // AVIIF_KEYFRAME, in the flags' lowest byte
    ForgeIndex(path, [&](size_t, char* entry) { entry[4] |= kKeyFrame; });
}

// Cuts an AVI in the middle of its last B-frame (the index, written after
// the chunks, goes too).
inline void CutInsideTheLastBFrame(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    const std::vector<AviChunk> chunks = AviVideoChunks(bytes);
    const std::string pictureStart("\0\0\1\xB6", 4);
    for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) {
        const size_t end = chunk->data + chunk->size;
        ASSERT_LE(end, bytes.size());
        if (chunk->size < pictureStart.size() + 1)
            continue;
        const size_t picture = bytes.rfind(pictureStart, end - pictureStart.size() - 1);
        const bool bidirectional = picture != std::string::npos && picture >= chunk->data &&
                                   static_cast<uint8_t>(bytes[picture + 4]) >> 6 == 2;  // its coding type
        if (bidirectional) {
            std::filesystem::resize_file(path, (picture + end) / 2);
            return;
        }
    }
    FAIL() << "no B-frame";
}

// Cuts an AVI where its index starts, as a recording ends that was stopped
// before it could write the index.
inline void CutAtTheIndex(const std::string& path) {
    const size_t index = ReadBytes(path).rfind("idx1");
    ASSERT_NE(index, std::string::npos);
    std::filesystem::resize_file(path, index);
}

}  // namespace media_test
