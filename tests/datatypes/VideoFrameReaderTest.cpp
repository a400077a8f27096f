// The video row's frame reader on the program's source reader and real
// videos: the frame each frame time names where the container rounded the
// frames' times, and the wait for the Video box's decoder of large frames,
// which opens nothing until the reader's turn is free.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "datatypes/CVideoFrameReader.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/shell/objbase.h"
#include "platform/tests/media/ManualClock.h"
#include "platform/tests/media/MediaEngines.h"
#include "platform/tests/media/MediaFiles.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"

namespace video_frame_reader_test {

namespace {

using media_test::kSecond;
using platform::media::testing::TestFrameColour;
using platform::media::testing::TestVideoOptions;

bool Busy(int state) { return state == CVideoFrameReader::kOpening || state == CVideoFrameReader::kFrameRequested; }

// Whether the reader finished what it was asked within 20 s.
bool AwaitIdle(CVideoFrameReader& reader) {
    return media_test::Eventually([&] { return !Busy(reader.GetState()); });
}

class VideoFrameReaderTest : public ::testing::Test {
protected:
    void SetUp() override { GraphEx_Init(); }
    void TearDown() override { GraphEx_Exit(); }

    media_test::MediaFolder m_folder;
};

// A 30-a-second video in Matroska keeps whole milliseconds: frame 2 (66.667
// ms) is stored at 67 ms, frame 4 (133.333 ms) at 133 ms. Each frame time of
// the trace shows its own frame, whichever way the file rounded it.
TEST_F(VideoFrameReaderTest, EachFrameTimeShowsItsOwnFrameWhereverTheFileRoundedIt) {
    TestVideoOptions options;
    options.frames = 30;
    options.framesPerSecond = 30;
    options.keyFrameInterval = 10;
    options.firstFrameTenths = 0;
    const std::string file = m_folder.Video("thirty.mkv", options);
    CVideoFrameReader reader;
    std::uint64_t generation = 0;
    ASSERT_EQ(reader.Open(CString(m_folder.WidePath(file).c_str()), &generation), S_OK);
    ASSERT_TRUE(AwaitIdle(reader));
    ASSERT_EQ(reader.GetState(), CVideoFrameReader::kOpen);
    const int requester = 0;
    for (const int frame : {1, 2, 4, 5, 14, 13, 29, 0}) {
        SCOPED_TRACE(frame);
        const LONGLONG position = std::llround(frame * static_cast<double>(kSecond) / 30);
        ASSERT_EQ(reader.RequestFrame(position, false, 0, &requester, generation), S_OK);
        ASSERT_TRUE(AwaitIdle(reader));
        const BITMAPINFO* header = nullptr;
        const void* pixels = nullptr;
        ASSERT_EQ(reader.TakeFrame(&header, &pixels, &requester), S_OK);
        const int width = header->bmiHeader.biWidth;
        const int height = std::abs(header->bmiHeader.biHeight);
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, static_cast<const std::uint8_t*>(pixels) + (height / 2 * width + width / 2) * 4, 3);
        reader.ReturnFrame(&requester);
        EXPECT_TRUE(media_test::ColourNear(pixel, TestFrameColour(frame))) << std::hex << pixel;
    }
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A file the row cannot read says why in the line after "Opening the video
// file", once for each open.
TEST_F(VideoFrameReaderTest, AFileThatCannotBeReadSaysWhyOnce) {
    TestVideoOptions mpeg2;
    mpeg2.encoder = "mpeg2video";
    const std::string file = m_folder.Video("mpeg2.mkv", mpeg2);
    std::string log;
    {
        test::EnabledLogCategory videoLog(L"LogVideoEvents", m_folder.Path(""));
        CapturedStandardError debugger;
        CVideoFrameReader reader;
        std::uint64_t generation = 0;
        ASSERT_EQ(reader.Open(CString(m_folder.WidePath(file).c_str()), &generation), S_OK);
        ASSERT_TRUE(AwaitIdle(reader));
        EXPECT_EQ(reader.GetState(), CVideoFrameReader::kIdle);
        reader.Close();
        log = debugger.Text();
    }
    EXPECT_EQ(Count(log, "Opening the video file"), 1u) << log;
    EXPECT_EQ(Count(log, "The video file \"" + m_folder.Path(file) +
                             "\" cannot be read: its video codec is not one the viewer decodes"),
              1u)
        << log;
}

// While the Video box plays a video of large frames, the row's reader of the
// same file waits for its turn: one line in the log for each wait, and the
// file is not opened again until the player stands idle and lets its decoder go.
TEST_F(VideoFrameReaderTest, AReaderWaitingForThePlayersDecoderOpensNothingAndSaysSoOncePerWait) {
    constexpr DWORD kShortIdleMs = 200;  // the decoder is let go soon after the open
    TestVideoOptions large;
    large.width = 1280;
    large.height = 720;
    large.frames = 5;
    const std::string file = m_folder.Video("large.mkv", large);
    const std::wstring path = m_folder.WidePath(file);

    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    media_test::ClockScope clock(std::make_shared<media_test::ManualClock>());  // playing waits for it
    media_test::RecordingNotify events;
    IMFMediaEngineEx* engine = media_test::MakeMediaEngine(&events);
    ASSERT_NE(engine, nullptr);
    BSTR url = SysAllocString(path.c_str());
    ASSERT_EQ(engine->SetSource(url), S_OK);
    SysFreeString(url);
    ASSERT_TRUE(events.WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAY));
    ASSERT_EQ(engine->Play(), S_OK);
    ASSERT_TRUE(events.WaitFor(MF_MEDIA_ENGINE_EVENT_PLAYING));

    std::atomic<int> opens{0};
    std::string log;
    {
        test::EnabledLogCategory videoLog(L"LogVideoEvents", m_folder.Path(""));
        CapturedStandardError debugger;
        CVideoFrameReader reader(
            [&](LPCWSTR opened, IMFSourceReader** reader) {
                ++opens;
                return CVideoFrameReader::OpenWithMediaFoundation(opened, reader);
            },
            kShortIdleMs);
        std::uint64_t generation = 0;
        ASSERT_EQ(reader.Open(CString(path.c_str()), &generation), S_OK);
        ASSERT_TRUE(media_test::Eventually([&] { return reader.GetView(nullptr).waitingForTurn; }));
        // Several of the reader's looks at its turn while the player plays.
        std::this_thread::sleep_for(std::chrono::milliseconds(6 * CVideoFrameReader::kBusyRetryMs));
        EXPECT_EQ(opens.load(), 1) << "the refused open only";
        EXPECT_EQ(reader.GetState(), CVideoFrameReader::kOpening);

        // Paused, the player stands idle and lets its decoder go for the reader.
        ASSERT_EQ(engine->Pause(), S_OK);
        ASSERT_TRUE(AwaitIdle(reader));
        EXPECT_EQ(reader.GetState(), CVideoFrameReader::kOpen);
        EXPECT_FALSE(reader.GetView(nullptr).waitingForTurn);
        EXPECT_EQ(opens.load(), 2) << "opened once more, when its turn came";

        // Let go while idle, the reader waits again for a frame asked while
        // the player plays; a wait whose requester leaves ends with it, so the
        // next wait is a line of its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * kShortIdleMs));
        ASSERT_EQ(engine->Play(), S_OK);
        ASSERT_TRUE(events.WaitFor(MF_MEDIA_ENGINE_EVENT_PLAYING, 2));
        const int requester = 0;
        for (int wait = 0; wait < 2; ++wait) {
            SCOPED_TRACE(wait);
            ASSERT_TRUE(media_test::Eventually([&] {
                return reader.RequestFrame(0, false, 0, &requester, generation) == S_OK;
            }));
            ASSERT_TRUE(media_test::Eventually([&] { return reader.GetView(nullptr).waitingForTurn; }));
            if (wait == 0) {
                reader.Abandon(&requester);
                ASSERT_TRUE(AwaitIdle(reader));
            }
        }
        ASSERT_EQ(engine->Pause(), S_OK);
        ASSERT_TRUE(AwaitIdle(reader));
        EXPECT_EQ(reader.GetState(), CVideoFrameReader::kFrameReady);
        reader.Close();
        log = debugger.Text();
    }
    EXPECT_EQ(Count(log, "Opening the video file"), 1u) << log;
    EXPECT_EQ(Count(log, "waits for the Video box's decoder"), 3u) << log;
    engine->Shutdown();
    engine->Release();
    CoUninitialize();
}

}  // namespace

}  // namespace video_frame_reader_test
