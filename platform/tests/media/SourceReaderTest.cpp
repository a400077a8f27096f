// The source reader as the video data type drives it: RGB32 frames of the
// first video stream, their time stamps, size, stride, pixel aspect and
// duration, positioning, and the codes of files it cannot read.
#include <gtest/gtest.h>

#include <memory>

#include "MediaFiles.h"

namespace platform_source_reader_test {

namespace {

using namespace media_test;

struct Release {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Release>;

class SourceReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new MediaFolder;
        s_folder->Video("flat.mkv");
    }
    static void TearDownTestSuite() { delete s_folder; }

    // Opens as the video data type does: RGB32 requested, first video stream selected.
    static Owned<IMFSourceReader> Open(const std::string& name) {
        IMFAttributes* attributes = nullptr;
        EXPECT_EQ(MFCreateAttributes(&attributes, 1), S_OK);
        attributes->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, 1);
        IMFSourceReader* reader = nullptr;
        const HRESULT hr = MFCreateSourceReaderFromURL(s_folder->WidePath(name).c_str(), attributes, &reader);
        attributes->Release();
        EXPECT_EQ(hr, S_OK) << name;
        if (!reader)
            return nullptr;
        SelectRgb32(reader);
        return Owned<IMFSourceReader>(reader);
    }

    static HRESULT Seek(IMFSourceReader* reader, LONGLONG position) { return SeekTo(reader, position); }

    struct Read {
        HRESULT hr;
        DWORD flags;
        LONGLONG time;
        uint32_t colour;  // middle pixel, 0xFFFFFFFF without a sample
    };
    static Read Next(IMFSourceReader* reader, int width = 64, int height = 48) {
        Read read{};
        IMFSample* sample = nullptr;
        read.hr = reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &read.flags, &read.time, &sample);
        read.colour = sample ? MiddlePixel(sample, width, height) : 0xFFFFFFFF;
        if (sample)
            sample->Release();
        return read;
    }

    // The frame the video data type shows for a position: seek, then decode
    // forward keeping the last sample while it lies before the position.
    static Read FrameAt(IMFSourceReader* reader, LONGLONG position) {
        EXPECT_EQ(Seek(reader, position), S_OK);
        Read kept{E_FAIL, 0, -1, 0xFFFFFFFF};
        for (;;) {
            const Read read = Next(reader);
            if (FAILED(read.hr) || (read.flags & MF_SOURCE_READERF_ENDOFSTREAM))
                return kept;
            kept = read;
            if (read.time >= position)
                return kept;
        }
    }

    static MediaFolder* s_folder;
};

MediaFolder* SourceReaderTest::s_folder = nullptr;

TEST_F(SourceReaderTest, CurrentTypeIsTopDownRgb32WithTheFilesSizeAndPixelAspect) {
    auto reader = Open("flat.mkv");
    ASSERT_TRUE(reader);
    IMFMediaType* type = nullptr;
    ASSERT_EQ(reader->GetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, &type), S_OK);
    GUID subtype{};
    EXPECT_EQ(type->GetGUID(MF_MT_SUBTYPE, &subtype), S_OK);
    EXPECT_EQ(subtype, MFVideoFormat_RGB32);
    UINT32 width = 0, height = 0, numerator = 0, denominator = 0, stride = 0;
    EXPECT_EQ(MFGetAttributeSize(type, MF_MT_FRAME_SIZE, &width, &height), S_OK);
    EXPECT_EQ(MFGetAttributeRatio(type, MF_MT_PIXEL_ASPECT_RATIO, &numerator, &denominator), S_OK);
    EXPECT_EQ(type->GetUINT32(MF_MT_DEFAULT_STRIDE, &stride), S_OK);
    type->Release();
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 48u);
    EXPECT_EQ(numerator, 4u);
    EXPECT_EQ(denominator, 3u);
    EXPECT_EQ(static_cast<INT32>(stride), 64 * 4) << "positive: the rows run top-down";
}

TEST_F(SourceReaderTest, DurationIsTheLengthOfTheFramesFromTheFirst) {
    auto reader = Open("flat.mkv");
    ASSERT_TRUE(reader);
    PROPVARIANT duration;
    PropVariantInit(&duration);
    ASSERT_EQ(reader->GetPresentationAttribute(MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION, &duration), S_OK);
    EXPECT_EQ(duration.vt, VT_UI8);
    EXPECT_EQ(static_cast<LONGLONG>(duration.uhVal.QuadPart), 10 * kTenth);
}

TEST_F(SourceReaderTest, SamplesArriveInOrderStampedFromTheStreamsStartThenEndOfStream) {
    auto reader = Open("flat.mkv");
    ASSERT_TRUE(reader);
    for (int i = 0; i < 10; ++i) {
        const Read read = Next(reader.get());
        ASSERT_EQ(read.hr, S_OK) << i;
        EXPECT_EQ(read.flags, 0u) << i;
        EXPECT_EQ(read.time, 2 * kSecond + i * kTenth) << i;
        EXPECT_TRUE(ColourNear(read.colour, TestFrameColour(i))) << i << std::hex << " got " << read.colour;
    }
    const Read end = Next(reader.get());
    EXPECT_EQ(end.hr, S_OK);
    EXPECT_EQ(end.flags, MF_SOURCE_READERF_ENDOFSTREAM);
    EXPECT_EQ(end.colour, 0xFFFFFFFFu) << "no sample at the end";
}

TEST_F(SourceReaderTest, PositionGoesToTheKeyFrameAtOrBeforeIt) {
    auto reader = Open("flat.mkv");  // key frames at 2.0 s and 2.5 s
    ASSERT_TRUE(reader);
    const struct {
        LONGLONG position;
        LONGLONG keyFrame;
    } cases[] = {
        {0, 2 * kSecond},  // before the first frame
        {2 * kSecond, 2 * kSecond},
        {2 * kSecond + 3 * kTenth + 5 * kTenth / 10, 2 * kSecond},
        {2 * kSecond + 5 * kTenth, 2 * kSecond + 5 * kTenth},
        {2 * kSecond + 8 * kTenth, 2 * kSecond + 5 * kTenth},
        {60 * kSecond, 2 * kSecond + 5 * kTenth},  // after the last
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Seek(reader.get(), c.position), S_OK);
        EXPECT_EQ(Next(reader.get()).time, c.keyFrame) << c.position;
    }
}

TEST_F(SourceReaderTest, DecodingForwardFromTheKeyFrameShowsTheFrameOfEachTime) {
    auto reader = Open("flat.mkv");
    ASSERT_TRUE(reader);
    const struct {
        LONGLONG position;
        int frame;
    } cases[] = {
        {0, 0},                              // before the first frame
        {2 * kSecond, 0},                    // on the first
        {2 * kSecond + kTenth / 2, 1},       // between frames: the next one
        {2 * kSecond + 4 * kTenth, 4},       // just before a key frame
        {2 * kSecond + 7 * kTenth, 7},       // after a key frame
        {2 * kSecond + 9 * kTenth, 9},       // the last
        {5 * kSecond, 9},                    // after the last: the last
    };
    for (const auto& c : cases) {
        const Read read = FrameAt(reader.get(), c.position);
        EXPECT_EQ(read.time, 2 * kSecond + c.frame * kTenth) << c.position;
        EXPECT_TRUE(ColourNear(read.colour, TestFrameColour(c.frame))) << c.position;
    }
}

// Where the file stores frames out of order (MPEG-4 Part 2 with B-frames in
// MP4, whose groups of pictures start open), each frame's position still
// gives that frame: also the B-frames just before a key frame, which follow
// it in the file and refer to the frame before it.
TEST_F(SourceReaderTest, EachFramesPositionGivesItsFrameWhereTheFileStoresFramesOutOfOrder) {
    TestVideoOptions options;
    options.frames = 30;
    options.keyFrameInterval = 10;
    options.bFrames = 2;
    options.container = "mp4";
    options.firstFrameTenths = 0;
    s_folder->Video("b-frames.mp4", options);
    auto reader = Open("b-frames.mp4");
    ASSERT_TRUE(reader);
    for (int frame = 0; frame < options.frames; ++frame) {
        const Read read = FrameAt(reader.get(), frame * kTenth);
        EXPECT_EQ(read.time, frame * kTenth) << frame;
        EXPECT_TRUE(ColourNear(read.colour, TestFrameColour(frame))) << frame << std::hex << " got " << read.colour;
    }
}

TEST_F(SourceReaderTest, MotionJpegInAviReadsAsWell) {
    TestVideoOptions options;
    options.encoder = "mjpeg";
    options.container = "avi";
    options.firstFrameTenths = 0;
    options.aspectNumerator = 1;
    options.aspectDenominator = 1;
    auto reader = Open(s_folder->Video("mjpeg.avi", options));
    ASSERT_TRUE(reader);
    const Read read = FrameAt(reader.get(), 3 * kTenth);
    EXPECT_EQ(read.time, 3 * kTenth);
    EXPECT_TRUE(ColourNear(read.colour, TestFrameColour(3)));
}

TEST_F(SourceReaderTest, ReadingWithoutSelectingTheStreamIsRefused) {
    IMFSourceReader* reader = nullptr;
    ASSERT_EQ(MFCreateSourceReaderFromURL(s_folder->WidePath("flat.mkv").c_str(), nullptr, &reader), S_OK);
    DWORD flags = 0;
    IMFSample* sample = nullptr;
    EXPECT_EQ(reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, nullptr, &sample),
              MF_E_INVALIDREQUEST);
    EXPECT_EQ(reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, nullptr, nullptr), E_POINTER);
    reader->Release();
}

HRESULT OpenCode(const std::wstring& url) {
    IMFSourceReader* reader = reinterpret_cast<IMFSourceReader*>(1);
    const HRESULT hr = MFCreateSourceReaderFromURL(url.c_str(), nullptr, &reader);
    EXPECT_EQ(reader, FAILED(hr) ? nullptr : reader);
    if (reader && SUCCEEDED(hr))
        reader->Release();
    return hr;
}

TEST_F(SourceReaderTest, FilesThatCannotBeReadGiveTheirCodes) {
    const std::string whole = ReadBytes(s_folder->Path("flat.mkv"));
    // An AVI whose codec tag no decoder knows.
    TestVideoOptions options;
    options.container = "avi";
    std::string avi = ReadBytes(s_folder->Path(s_folder->Video("unknown.avi", options)));
    for (size_t at = avi.find("FMP4"); at != std::string::npos; at = avi.find("FMP4", at))
        avi.replace(at, 4, "QQQQ");
    // Frames wider than the layer accepts.
    TestVideoOptions wide;
    wide.encoder = "mjpeg";
    wide.container = "avi";
    wide.width = 8200;
    wide.height = 8;
    wide.frames = 1;
    s_folder->Video("wide.avi", wide);
    const struct {
        std::wstring url;
        HRESULT expected;
    } cases[] = {
        {s_folder->WidePath("missing.mkv"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {s_folder->WidePath("no-folder/x.mkv"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {s_folder->WidePath(""), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},  // the folder
        {s_folder->WidePath(s_folder->Text("empty.mkv", "")), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {s_folder->WidePath(s_folder->Text("cut.mkv", whole.substr(0, 40))), MF_E_INVALID_FILE_FORMAT},
        {s_folder->WidePath(s_folder->Text("text.mkv", "not a video at all\n")), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {s_folder->WidePath(s_folder->Text("unknown-codec.avi", avi)), MF_E_TOPO_CODEC_NOT_FOUND},
        {s_folder->WidePath("wide.avi"), MF_E_TOPO_CODEC_NOT_FOUND},
        // Demuxers that open further names found in the file are not offered.
        {s_folder->WidePath(s_folder->Text("list.ffconcat", "ffconcat version 1.0\nfile 'flat.mkv'\n")),
         MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {s_folder->WidePath(s_folder->Text("list.m3u8", "#EXTM3U\n#EXTINF:1,\nflat.mkv\n#EXT-X-ENDLIST\n")),
         MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {L"http://127.0.0.1:9/flat.mkv", MF_E_UNSUPPORTED_SCHEME},
        {L"concat:" + s_folder->WidePath("flat.mkv"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},  // a name, not a protocol
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenCode(c.url), c.expected) << platform::WideToUtf8(c.url);
    EXPECT_EQ(OpenCode(L"file://" + s_folder->WidePath("flat.mkv")), S_OK);
}

TEST_F(SourceReaderTest, AFileCutInItsFramesGivesTheFramesBeforeTheCutThenEndOfStream) {
    TestVideoOptions options;
    options.flat = false;  // frames big enough that half the file holds only some of them
    options.frames = 30;
    const std::string whole = ReadBytes(s_folder->Path(s_folder->Video("patterned.mkv", options)));
    auto reader = Open(s_folder->Text("half.mkv", whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(reader);
    int frames = 0;
    for (Read read = Next(reader.get()); SUCCEEDED(read.hr) && !(read.flags & MF_SOURCE_READERF_ENDOFSTREAM);
         read = Next(reader.get()))
        ++frames;
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 30);
}

}  // namespace

}  // namespace platform_source_reader_test
