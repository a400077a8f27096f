// A fresh folder of videos written at test time, and helpers that read frames
// the way the program's callers do.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/media/mfapi.h"
#include "platform/media/mfreadwrite.h"
#include "platform/media/propvariant.h"
#include "platform/media/testing/test_video.h"
#include "platform/win32/errors.h"
#include "platform/win32/utf8.h"

namespace media_test {

using platform::media::testing::TestFrameColour;
using platform::media::testing::TestVideoOptions;

constexpr LONGLONG kSecond = 10000000;  // 100-ns units
constexpr LONGLONG kTenth = kSecond / 10;

class MediaFolder {
public:
    MediaFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-media-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~MediaFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;

    std::string Path(const std::string& name) const { return (m_path / name).string(); }
    std::wstring WidePath(const std::string& name) const { return platform::NativeToWide(Path(name)); }
    // Writes a video; the name, for chaining.
    std::string Video(const std::string& name, const TestVideoOptions& options = {}) const {
        std::string error;
        if (!platform::media::testing::WriteTestVideo(Path(name), options, &error))
            throw std::runtime_error("cannot write " + name + ": " + error);
        return name;
    }
    std::string Text(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return name;
    }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Asks for RGB32 and selects the first video stream, as the video data type
// does.
inline void SelectRgb32(IMFSourceReader* reader) {
    IMFMediaType* type = nullptr;
    ASSERT_EQ(MFCreateMediaType(&type), S_OK);
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
    EXPECT_EQ(reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, nullptr, type), S_OK);
    type->Release();
    EXPECT_EQ(reader->SetStreamSelection(MF_SOURCE_READER_FIRST_VIDEO_STREAM, TRUE), S_OK);
}

// SetCurrentPosition with a position in 100-ns units.
inline HRESULT SeekTo(IMFSourceReader* reader, LONGLONG position) {
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_I8;
    value.hVal.QuadPart = position;
    return reader->SetCurrentPosition(GUID_NULL, value);
}

// Each channel within the tolerance that lossy coding of a flat colour leaves.
inline bool ColourNear(uint32_t actual, uint32_t expected, int tolerance = 24) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (actual >> shift) & 0xFF;
        const int e = (expected >> shift) & 0xFF;
        if (a - e > tolerance || e - a > tolerance)
            return false;
    }
    return true;
}

// The 0x00RRGGBB value of the pixel in the middle of a sample's frame.
inline uint32_t MiddlePixel(IMFSample* sample, int width, int height) {
    IMFMediaBuffer* buffer = nullptr;
    if (FAILED(sample->ConvertToContiguousBuffer(&buffer)))
        return 0xFFFFFFFF;
    BYTE* bytes = nullptr;
    DWORD length = 0;
    buffer->Lock(&bytes, nullptr, &length);
    uint32_t pixel = 0xFFFFFFFF;
    const size_t offset = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
    if (offset + 4 <= length)
        pixel = (bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16);
    buffer->Unlock();
    buffer->Release();
    return pixel;
}

}  // namespace media_test
