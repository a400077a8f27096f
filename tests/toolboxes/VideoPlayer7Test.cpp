// The media-session video player on the layer's real media session, in the
// players' test host: opening on the first frame, seeks at rate 0, the
// topology's branches per stream kind, the log lines of a failed opening,
// closing against a session that never confirms it, and its picture under an
// X server. What both players do alike is in VideoPlayerTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/media/mfapi.h"
#include "platform/shell/objbase.h"
#include "platform/tests/media/ManualClock.h"
#include "platform/tests/media/MediaFiles.h"
#include "platform/tests/media/SessionDoubles.h"
#include "platform/user/simulate.h"
#include "platform/user/winuser.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/toolboxes/VideoPlayerHost.h"
#include "tests/toolboxes/VideoPlayerPicture.h"
#include "toolboxes/video/CVideoPlayer7.h"

namespace video_player7_test {

namespace {

using media_test::kSecond;
using media_test::kTenth;
using media_test::PresentationDouble;
using media_test::SilentSession;
using platform::media::testing::TestFrameColour;
using platform::media::testing::TestVideoOptions;

class VideoPlayer7 : public video_player_host::PlayerFixture<video_player_host::MediaSession> {
protected:
    // Waits, without handing anything over, until the session posted an event.
    bool EventQueued() {
        const UINT message = GetVideoPlayerEventMessage();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        MSG msg;
        while (!PeekMessageW(&msg, m_host.window, message, message, PM_NOREMOVE)) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
    // The frame the last seek at rate 0 asked for is shown (state 3).
    bool AwaitFrame() { return Await(MESessionScrubSampleComplete, Count(MESessionScrubSampleComplete) + 1); }

    // Opens the file whose first frame is at 0 in the whole window and shows
    // its third frame after a seek at rate 0, as the Video box does.
    void SeekToTheThirdFrame() {
        ASSERT_EQ(m_player->OpenFile(File("zero.mkv").c_str()), S_OK);
        ASSERT_TRUE(AwaitFrame());
        ASSERT_EQ(m_player->Resize(video_player_host::kWidth, video_player_host::kHeight), S_OK);
        ASSERT_EQ(m_player->Pause(), S_OK);
        ASSERT_EQ(m_player->Seek(2 * kTenth, false, 0), S_OK);
        ASSERT_TRUE(AwaitFrame());
    }

    // Plays from a paused or shown frame; the clock moves once the session
    // started, past the end of the one-second videos.
    void PlayToTheEnd() {
        const int started = Count(MESessionStarted);
        ASSERT_EQ(m_player->Play(), S_OK);
        EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_PLAYING);
        ASSERT_TRUE(Await(MESessionStarted, started + 1));
        m_clock->Advance(2 * kSecond);
        ASSERT_TRUE(Await(MEEndOfPresentation));
        EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_ENDED);
    }
};

TEST_F(VideoPlayer7, OpensOnTheFirstFrameAndCountsRelativePositionsFromItsStamp) {
    EXPECT_EQ(m_player->Seek(0, false, 0), MF_E_INVALIDREQUEST) << "no file";
    EXPECT_EQ(m_player->GetPosition(nullptr, false, 0), E_POINTER);
    ASSERT_EQ(m_player->OpenFile(File("late.mkv").c_str()), S_OK);
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_OPENING);
    EXPECT_FALSE(m_player->IsOpen());
    ASSERT_TRUE(AwaitFrame());
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_FRAME_SHOWN);
    EXPECT_TRUE(m_player->IsOpen());
    EXPECT_EQ(Position(), 2 * kSecond) << "the first frame";
    EXPECT_EQ(Position(true, 0), 0);
    EXPECT_EQ(Position(true, 5 * kSecond), 5 * kSecond);
    EXPECT_EQ(m_player->Seek(kTenth, true, 0), MF_E_INVALIDREQUEST) << "a frame shown after a seek";

    // A seek pauses the shown frame first, then shows the frame there.
    ASSERT_EQ(m_player->Pause(), S_OK) << "a shown frame pauses";
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_PAUSED);
    ASSERT_EQ(m_player->Seek(3 * kTenth, true, 0), S_OK);
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_SEEKING);
    ASSERT_TRUE(AwaitFrame());
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_FRAME_SHOWN);
    EXPECT_EQ(Position(), 23 * kTenth);
}

TEST_F(VideoPlayer7, SeeksDuringAFrameAtRateZeroShowOnlyTheLast) {
    ASSERT_EQ(m_player->OpenFile(File("zero.mkv").c_str()), S_OK);
    EXPECT_EQ(m_player->Seek(2 * kTenth, false, 0), S_FALSE) << "remembered while opening";
    ASSERT_TRUE(AwaitFrame());
    EXPECT_EQ(Position(), 2 * kTenth);
    ASSERT_EQ(m_player->Pause(), S_OK);
    ASSERT_EQ(m_player->Seek(4 * kTenth, false, 0), S_OK);
    EXPECT_EQ(m_player->Seek(5 * kTenth, false, 0), S_FALSE);
    EXPECT_EQ(m_player->Seek(6 * kTenth, false, 0), S_FALSE);
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_SEEKING);
    const int before = Count(MESessionScrubSampleComplete);
    ASSERT_TRUE(Await(MESessionScrubSampleComplete, before + 2)) << "the first frame, then the last";
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_FRAME_SHOWN);
    EXPECT_EQ(Position(), 6 * kTenth);
    test::PumpMessages();
    EXPECT_EQ(Count(MESessionScrubSampleComplete), before + 2) << "the middle seek was never made";

    // Repaint while paused shows the current frame again at rate 0.
    ASSERT_EQ(m_player->Pause(), S_OK);
    EXPECT_EQ(m_player->Repaint(), S_OK);
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_SEEKING);
    ASSERT_TRUE(AwaitFrame());
    EXPECT_EQ(Position(), 6 * kTenth);
}

TEST_F(VideoPlayer7, PlaysToTheEndAndStopsWithoutLeavingEventsQueued) {
    ASSERT_EQ(m_player->OpenFile(File("zero.mkv").c_str()), S_OK);
    EXPECT_EQ(m_player->Play(), S_FALSE);
    ASSERT_TRUE(Await(MESessionTopologyStatus));
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_PLAYING);
    ASSERT_TRUE(Await(MESessionStarted)) << "before the pause: the clock moves only for the next start";
    EXPECT_EQ(m_player->Pause(), S_OK);
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_PAUSED);
    PlayToTheEnd();
    EXPECT_EQ(m_player->Play(), MF_E_INVALIDREQUEST);

    // Events posted but not yet handled are released by Stop (LSan).
    ASSERT_EQ(m_player->OpenFile(File("zero.mkv").c_str()), S_OK);
    ASSERT_TRUE(EventQueued());
    const size_t handled = m_host.events.size();
    EXPECT_EQ(m_player->Stop(), S_OK);
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_NO_FILE);
    EXPECT_FALSE(m_player->IsOpen());
    test::PumpMessages();
    EXPECT_EQ(m_host.events.size(), handled) << "nothing of the closed file arrives";
}

// What OpenFile writes to the video log category.
// The log file goes to logFolder.
std::string OpeningLog(CVideoPlayer7* player, const std::wstring& path, const std::string& logFolder,
                       HRESULT* result) {
    ResetLogForTests();
    test::ScopedEnvironment environment;
    environment.Set("TMPDIR", logFolder);
    environment.Set("ORVALEN_DEBUG_OUTPUT", "1");
    CRegistryProfile profile;
    profile.SetApplicationName(L"Orvalen");
    profile.SetRegistryKey(L"Vantreol");
    EXPECT_TRUE(profile.WriteProfileInt(L"Settings", L"LogVideoEvents", 1));
    LoadLogSettings(profile);
    std::string text;
    {
        CapturedStandardError debugger;
        *result = player->OpenFile(path.c_str());
        text = debugger.Text();
    }
    ResetLogForTests();
    return text;
}

// Each line found after the one before it.
void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in order in:\n" << text;
        at += line.size();
    }
}

TEST_F(VideoPlayer7, AFailedOpeningLogsItsStepsUpToTheFirstFailure) {
    HRESULT result = S_OK;
    const std::string text = OpeningLog(m_player, File("missing.mkv"), s_folder->Path(""), &result);
    EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_NO_FILE);
    ExpectLinesInOrder(text, {"CVideoPlayer7::OpenFile(" + s_folder->Path("missing.mkv") + ")",
                              "\tClose: 0x00000000 (OK)",
                              "\tMF_MFCreateSourceReaderFromURL: 0x80070002 (FAILED)",
                              "\tGetFirstSampleTime: 0x80070002 (FAILED)"});
    EXPECT_EQ(text.find("MF_MFCreateMediaSession"), std::string::npos) << "nothing after the failure";
}

TEST_F(VideoPlayer7, AFileWithSoundPlaysItsVideoWithoutTheSound) {
    HRESULT result = E_FAIL;
    const std::string text = OpeningLog(m_player, File("sound.mkv"), s_folder->Path(""), &result);
    ASSERT_EQ(result, S_OK);
    ExpectLinesInOrder(text, {"\tMF_MFCreateMediaSession: 0x00000000 (OK)", "\tGetStreamDescriptorCount: 0x00000000 (OK)",
                              "\tCreateMediaSinkActivate: 0x00000000 (OK)", "\tConnectOutput: 0x00000000 (OK)",
                              "\tAddBranchToTopology: 0x00000000 (OK)",
                              "\tCreateMediaSinkActivate: 0x00000001 (OK)",
                              "\tAddBranchToTopology: 0x00000001 (OK)", "\tCreatePlaybackTopology: 0x00000000 (OK)",
                              "\tSetTopology: 0x00000000 (OK)"});
    ASSERT_TRUE(AwaitFrame());
    PlayToTheEnd();
    EXPECT_EQ(Position(), kSecond) << "the video's end";
}

// The media source of a file, as the player resolves it; null on failure.
IMFMediaSource* ResolveSource(const std::wstring& path) {
    IMFSourceResolver* resolver = nullptr;
    if (FAILED(MFCreateSourceResolver(&resolver)))
        return nullptr;
    MF_OBJECT_TYPE type{};
    IUnknown* object = nullptr;
    IMFMediaSource* source = nullptr;
    if (SUCCEEDED(resolver->CreateObjectFromURL(path.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type, &object))) {
        object->QueryInterface(IID_IMFMediaSource, reinterpret_cast<void**>(&source));
        object->Release();
    }
    resolver->Release();
    return source;
}

TEST_F(VideoPlayer7, EachSelectedVideoStreamGetsABranchAudioNoneOtherKindsFail) {
    const GUID other = MF_MT_SUBTYPE;  // any GUID that is no major type
    struct Case {
        const char* name;
        std::vector<PresentationDouble::Stream> streams;
        HRESULT result;
        WORD nodes;  // in the topology CreatePlaybackTopology made
    };
    const Case cases[] = {
        {"video", {{MFMediaType_Video, true}}, S_OK, 2},
        {"video and audio: the audio plays without sound", {{MFMediaType_Audio, true}, {MFMediaType_Video, true}}, S_OK, 2},
        {"an unselected stream of another kind adds nothing", {{MFMediaType_Video, true}, {other, false}}, S_OK, 2},
        {"a selected stream of another kind fails", {{MFMediaType_Video, true}, {other, true}}, E_FAIL, 0},
        {"two video streams", {{MFMediaType_Video, true}, {MFMediaType_Video, true}}, S_OK, 4},
    };
    HWND window = reinterpret_cast<HWND>(0x1234);  // only handed to the renderer's activation
    IMFMediaSource* source = ResolveSource(File("zero.mkv"));
    ASSERT_NE(source, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* descriptor = new PresentationDouble(c.streams);
        IMFTopology* topology = nullptr;
        EXPECT_EQ(CreatePlaybackTopology(source, descriptor, window, &topology), c.result);
        WORD nodes = 0;
        if (topology) {
            topology->GetNodeCount(&nodes);
            topology->Release();
        }
        EXPECT_EQ(nodes, c.nodes);
        descriptor->Release();
    }
    // One branch alone: S_FALSE for audio, E_FAIL for another kind.
    IMFTopology* topology = nullptr;
    ASSERT_EQ(MFCreateTopology(&topology), S_OK);
    auto* descriptor = new PresentationDouble({{MFMediaType_Audio, true}, {other, true}, {MFMediaType_Video, true}});
    EXPECT_EQ(AddBranchToTopology(topology, source, descriptor, 0, window), S_FALSE);
    EXPECT_EQ(AddBranchToTopology(topology, source, descriptor, 1, window), E_FAIL);
    EXPECT_EQ(AddBranchToTopology(topology, source, descriptor, 2, window), S_OK);
    WORD nodes = 0;
    topology->GetNodeCount(&nodes);
    EXPECT_EQ(nodes, 2);
    descriptor->Release();
    topology->Release();
    source->Shutdown();
    source->Release();
}

SilentSession* g_session = nullptr;

HRESULT MakeSilentSession(IMFAttributes*, IMFMediaSession** session) {
    g_session->AddRef();
    *session = g_session;
    return S_OK;
}

// Puts the silent session in the players' place while it lives.
class SilentSessionScope {
public:
    SilentSessionScope() {
        g_session = new SilentSession;
        m_previous = CVideoPlayer7::SetSessionFactory(&MakeSilentSession);
    }
    ~SilentSessionScope() {
        CVideoPlayer7::SetSessionFactory(m_previous);
        g_session->Release();
        g_session = nullptr;
    }

private:
    CVideoPlayer7::SessionFactory m_previous = nullptr;
};

TEST_F(VideoPlayer7, StopReturnsWhenTheSessionNeverConfirmsTheClose) {
    SilentSessionScope scope;
    ASSERT_EQ(m_player->OpenFile(File("zero.mkv").c_str()), S_OK);
    g_session->Report(MESessionTopologySet);  // posted, and left in the queue
    EXPECT_EQ(m_player->Stop(), S_OK) << "after waiting for the close in vain";
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_NO_FILE);
    test::PumpMessages();
    EXPECT_TRUE(m_host.events.empty()) << "the queued event was taken back and released";

    // Late: an event of the session Stop let go of, then its close, and
    // after them the player goes while the session still holds its callback.
    g_session->Report(MESessionStarted);
    test::PumpMessages();
    EXPECT_TRUE(m_host.events.empty()) << "a closed session's events are not posted";
    g_session->Report(MESessionClosed);  // signals the close event, still open
    m_player->Shutdown();
    m_host.player = nullptr;
    m_player->Release();  // the last reference: the close event is closed now
    m_player = nullptr;
}

TEST(VideoPlayer7Creation, NeedsMediaFoundation) {
    CVideoPlayer7* player = reinterpret_cast<CVideoPlayer7*>(1);
    EXPECT_EQ(CVideoPlayer7::CreateInstance(nullptr, nullptr, &player), E_FAIL) << "GraphEx not started";
    EXPECT_EQ(player, nullptr);
}

// On an X server: seek, play and pause as the Video box does, read back from
// screenshots.
class VideoPlayer7UnderXvfb : public VideoPlayer7 {
protected:
    uint32_t ShownColour(const char* shotName) {
        m_player->Repaint();
        UpdateWindow(m_host.window);
        return video_player_picture::ScreenPixel(m_host.window, s_folder->Path(shotName), 80, 60);
    }
};

TEST_F(VideoPlayer7UnderXvfb, PlaysPausesAndSeeksOnTheScreen) {
    if (!std::getenv("ORV_TEST_UNDER_XVFB") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under xvfb-run (CTest's toolboxes.VideoPlayerUnderXvfb)";
    ASSERT_NO_FATAL_FAILURE(SeekToTheThirdFrame());
    // The repaint's seek may complete while the screenshot is taken: count from before it.
    const int scrubbed = Count(MESessionScrubSampleComplete);
    EXPECT_TRUE(media_test::ColourNear(ShownColour("video7-seek.png"), TestFrameColour(2)));
    ASSERT_TRUE(Await(MESessionScrubSampleComplete, scrubbed + 1)) << "the repaint showed the frame again at rate 0";

    const int started = Count(MESessionStarted);
    ASSERT_EQ(m_player->Play(), S_OK);
    ASSERT_TRUE(Await(MESessionStarted, started + 1));
    m_clock->Advance(4 * kTenth);
    // The session's thread reaches that position's frame on its own.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until;) {
        m_player->Repaint();
        if (media_test::ColourNear(video_player_picture::AsRgb(platform::GetWindowPixel(m_host.window, 80, 60)),
                                   TestFrameColour(6)))
            break;
    }
    EXPECT_TRUE(media_test::ColourNear(ShownColour("video7-playing.png"), TestFrameColour(6)));
    ASSERT_EQ(m_player->Pause(), S_OK);
    EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_PAUSED);
    EXPECT_TRUE(media_test::ColourNear(ShownColour("video7-paused.png"), TestFrameColour(6)));
    EXPECT_EQ(Position(), 6 * kTenth);
}

}  // namespace
}  // namespace video_player7_test
