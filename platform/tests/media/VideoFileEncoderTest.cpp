// Videos that the developer tools encode read back through the source reader
// as the video data type reads them: every frame, at its time, with its
// picture; the same pictures give the same bytes; what FFmpeg refuses comes
// back as a reason.
#include "platform/media/encoder/video_file_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "MediaFiles.h"

namespace platform_video_file_encoder_test {
namespace {

using namespace media_test;
using platform::media::EncodeVideoFile;
using platform::media::VideoEncoding;

// Pictures drawn by DrawFlat go through EncodeVideoFile into a MediaFolder of the test's own. The
// first test decodes the file sample by sample and works out the expected time and colour from the
// frame number, the second compares the bytes of two files, and the third spoils one input per
// case and compares the error text. DrawFlat and the read-back repeat the size and rate of
// SmallEncoding as plain numbers, so a change there must be carried to both.
constexpr uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// At 10 frames a second frame 7 belongs at 7 * kTenth. A key frame interval of 4 is shorter than
// the clips of 6 and 12 frames, so they run past the first interval.
VideoEncoding SmallEncoding() {
    VideoEncoding encoding;
    encoding.width = 64;
    encoding.height = 48;
    encoding.framesPerSecond = 10;
    encoding.keyFrameInterval = 4;
    return encoding;
}

// Frame i is flat in the i-th colour.
void DrawFlat(int frame, uint32_t* pixels) {
    // Writes 64 * 48 = 3072 pixels with no gap between rows, so the buffer must hold that many.
    // Frame 6 takes colour 6 % 4 = 2, 0x0000FF; neighbouring frames differ, which makes a lost or
    // repeated frame show.
    std::fill(pixels, pixels + 64 * 48, kColours[frame % std::size(kColours)]);
}

TEST(VideoFileEncoder, EveryFrameReadsBackAtItsTimeWithItsPicture) {
    MediaFolder folder;
    constexpr int kFrames = 12;
    std::string error;
    ASSERT_TRUE(EncodeVideoFile(folder.Path("flat.mkv"), SmallEncoding(), kFrames, DrawFlat, &error)) << error;

    // Opened as the video data type opens its files.
    IMFAttributes* attributes = nullptr;
    ASSERT_EQ(MFCreateAttributes(&attributes, 1), S_OK);
    attributes->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, 1);
    IMFSourceReader* reader = nullptr;
    const HRESULT opened = MFCreateSourceReaderFromURL(folder.WidePath("flat.mkv").c_str(), attributes, &reader);
    // Released before the result is checked, because a failed ASSERT returns from the test at
    // once.
    attributes->Release();
    ASSERT_EQ(opened, S_OK);
    SelectRgb32(reader);
    // The loop has no bound of its own: it ends at the end of the stream or at a failed ASSERT. By
    // then i has counted the samples, so both a missing and a surplus frame fail against kFrames.
    for (int i = 0;; ++i) {
        SCOPED_TRACE(i);
        DWORD flags = 0;
        LONGLONG time = 0;
        IMFSample* sample = nullptr;
        ASSERT_EQ(reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, &time, &sample), S_OK);
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM) {
            EXPECT_EQ(i, kFrames);
            break;
        }
        // ReadSample can succeed without delivering a sample, and MiddlePixel needs one.
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(time, i * kTenth);
        const uint32_t middle = MiddlePixel(sample, 64, 48);
        EXPECT_TRUE(ColourNear(middle, kColours[i % std::size(kColours)])) << std::hex << middle;
        sample->Release();
    }
    reader->Release();
}

TEST(VideoFileEncoder, TheSamePicturesGiveTheSameBytes) {
    MediaFolder folder;
    ASSERT_TRUE(EncodeVideoFile(folder.Path("a.mkv"), SmallEncoding(), 6, DrawFlat));
    ASSERT_TRUE(EncodeVideoFile(folder.Path("b.mkv"), SmallEncoding(), 6, DrawFlat));
    const std::string a = ReadBytes(folder.Path("a.mkv"));
    // Two empty strings would compare equal, so the first file must be shown to hold something.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadBytes(folder.Path("b.mkv")));
}

TEST(VideoFileEncoder, WhatCannotBeWrittenGivesAReason) {
    MediaFolder folder;
    const struct {
        const char* what;
        std::string path;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(VideoEncoding&);
        const char* reason;
    } cases[] = {
        {"unknown encoder", folder.Path("a.mkv"), [](VideoEncoding& e) { e.encoder = "no-such-codec"; },
         "no such encoder"},
        {"unknown container", folder.Path("b.mkv"), [](VideoEncoding& e) { e.container = "no-such-format"; },
         "no such container"},
        {"odd width", folder.Path("c.mkv"), [](VideoEncoding& e) { e.width = 63; },
         "the size, rate or count is out of range"},
        {"no rate", folder.Path("d.mkv"), [](VideoEncoding& e) { e.framesPerSecond = 0; },
         "the size, rate or count is out of range"},
        {"missing folder", folder.Path("missing/e.mkv"), [](VideoEncoding&) {}, "cannot write the file"},
    };
    for (const auto& c : cases) {
        // A fresh encoding for each case keeps one case's change out of the next. The missing
        // folder case changes nothing here and fails by its path alone.
        VideoEncoding encoding = SmallEncoding();
        c.change(encoding);
        std::string error;
        EXPECT_FALSE(EncodeVideoFile(c.path, encoding, 3, DrawFlat, &error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
}

}  // namespace
}  // namespace platform_video_file_encoder_test
