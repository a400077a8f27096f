// A video is opened by the bytes of its name, UTF-8 or not.
#include <gtest/gtest.h>

#include "MediaFiles.h"

namespace platform_video_file_name_test {

using namespace media_test;

TEST(VideoFileName, AVideoNamedInBytesThatAreNotUtf8OpensAndDecodes) {
    MediaFolder folder;
    folder.Video("v\xff\xfe.mkv");
    IMFSourceReader* reader = nullptr;
    ASSERT_EQ(MFCreateSourceReaderFromURL(folder.WidePath("v\xff\xfe.mkv").c_str(), nullptr, &reader), S_OK);
    SelectRgb32(reader);
    DWORD flags = 0;
    LONGLONG time = -1;
    IMFSample* sample = nullptr;
    EXPECT_EQ(reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, &time, &sample), S_OK);
    EXPECT_NE(sample, nullptr);
    if (sample)
        sample->Release();
    reader->Release();

    // The name with its bytes replaced is another, missing file.
    reader = nullptr;
    EXPECT_NE(MFCreateSourceReaderFromURL(platform::Utf8ToWide(folder.Path("v\xff\xfe.mkv")).c_str(), nullptr, &reader),
              S_OK);
    EXPECT_EQ(reader, nullptr);
}

}  // namespace platform_video_file_name_test
