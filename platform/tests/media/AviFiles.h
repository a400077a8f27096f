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

// An AVI index entry's flag for a key frame (AVIIF_KEYFRAME).
constexpr uint32_t kAviKeyFrame = 0x10;

// Where each entry of an AVI's index for a video chunk starts, in order: 16
// bytes each, its id, flags, offset and size, 32 bits each.
inline std::vector<size_t> VideoIndexEntries(const std::string& bytes) {
    std::vector<size_t> entries;
    const size_t index = bytes.rfind("idx1");
    if (index == std::string::npos)
        return entries;
    const size_t end = std::min(bytes.size(), index + 8 + Le32(bytes, index + 4));
    for (size_t entry = index + 8; entry + 16 <= end; entry += 16)
        if (bytes.compare(entry, 4, "00dc") == 0)
            entries.push_back(entry);
    return entries;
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
    if (movi == std::string::npos)
        return chunks;
    for (const size_t entry : VideoIndexEntries(bytes)) {
        if (entry < movi)
            return {};
        const bool key = (Le32(bytes, entry + 4) & kAviKeyFrame) != 0;
        // Offsets count from "movi", to the chunk's header of 8 bytes.
        chunks.push_back({movi + Le32(bytes, entry + 8) + 8, Le32(bytes, entry + 12), key});
    }
    return chunks;
}

// An MPEG-4 picture (a video object plane) starts with this code, then two
// bits of its coding type.
inline const std::string kPictureStart("\0\0\1\xB6", 4);

// A picture's coding type, 'I', 'P', 'B' or 'S', from its first byte after
// its start code.
inline char CodingType(uint8_t firstByte) { return "IPBS"[firstByte >> 6]; }

// The coding type of the first picture in a chunk: 'I', 'P', 'B' or 'S'
// (two bits after its start code); 0 without a picture.
inline char FirstPictureType(const std::string& bytes, const AviChunk& chunk) {
    const size_t picture = bytes.find(kPictureStart, chunk.data);
    if (picture == std::string::npos || picture + kPictureStart.size() >= chunk.data + chunk.size)
        return 0;
    return CodingType(static_cast<uint8_t>(bytes[picture + kPictureStart.size()]));
}

// Rewrites each entry of an AVI's index for a video chunk with
// rewrite(chunk, entry), the chunks counted in the index's order: a forged
// index.
template <class Rewrite>
void ForgeIndex(const std::string& path, Rewrite&& rewrite) {
    std::string bytes = ReadBytes(path);
    const std::vector<size_t> entries = VideoIndexEntries(bytes);
    ASSERT_FALSE(entries.empty()) << "an index of video chunks";
    for (size_t chunk = 0; chunk < entries.size(); ++chunk)
        rewrite(chunk, &bytes[entries[chunk]]);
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
    // The flag lies in the lowest byte of the flags.
    ForgeIndex(path, [&](size_t, char* entry) { entry[4] = static_cast<char>(entry[4] | kAviKeyFrame); });
}

// The index sends the video chunks but the first (by which FFmpeg's demuxer
// tells where offsets count from) whose first picture's coding type (as
// FirstPictureType gives it) moved holds past the file's end, each to an
// offset of its own.
template <class Moved>
void PointPastTheEnd(const std::string& path, Moved&& moved) {
    const std::string bytes = ReadBytes(path);
    const std::vector<AviChunk> chunks = AviVideoChunks(bytes);
    ForgeIndex(path, [&](size_t chunk, char* entry) {
        if (chunk == 0 || chunk >= chunks.size() || !moved(FirstPictureType(bytes, chunks[chunk])))
            return;
        const uint32_t offset = static_cast<uint32_t>(bytes.size() + 16 * chunk);
        for (int i = 0; i < 4; ++i)
            entry[8 + i] = static_cast<char>(offset >> (8 * i));
    });
}

// Cuts an AVI in the middle of its last B-frame (the index, written after
// the chunks, goes too).
inline void CutInsideTheLastBFrame(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    const std::vector<AviChunk> chunks = AviVideoChunks(bytes);
    for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) {
        const size_t end = chunk->data + chunk->size;
        ASSERT_LE(end, bytes.size());
        if (chunk->size < kPictureStart.size() + 1)
            continue;
        const size_t picture = bytes.rfind(kPictureStart, end - kPictureStart.size() - 1);
        const bool bidirectional = picture != std::string::npos && picture >= chunk->data &&
                                   CodingType(static_cast<uint8_t>(bytes[picture + kPictureStart.size()])) == 'B';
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
