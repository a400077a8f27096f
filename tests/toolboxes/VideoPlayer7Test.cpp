// The media-session video player on the layer's real media session, hosted by
// a test window that hands each posted "VideoPlayerEvent" to the player as
// the Video box's video window does: positions from the first frame's stamp,
// seeks at rate 0, the topology's branches per stream kind, the log lines of
// a failed opening, and closing against a session that never confirms it.
// Playback follows a clock the tests move by hand.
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

// The video window: hands each "VideoPlayerEvent" to its player (none after
// the owner let go of it) and records the event types it handled.
struct Host {
    HWND window = nullptr;
    CVideoPlayer* player = nullptr;
    std::vector<LPARAM> events;
};

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == GetVideoPlayerEventMessage()) {
        auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (host && host->player) {
            host->events.push_back(lParam);
            host->player->OnPlayerEvent(wParam, lParam);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeHostWindow(Host& host) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &HostProc;
    windowClass.lpszClassName = L"VideoPlayer7TestHost";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"video", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120,
                                  nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host));
    return window;
}

class VideoPlayer7 : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new media_test::MediaFolder;
        TestVideoOptions zero;
        zero.firstFrameTenths = 0;
        s_folder->Video("zero.mkv", zero);
        s_folder->Video("late.mkv");  // ten frames from 2 s on, a tenth each
        TestVideoOptions sound = zero;
        sound.audio = true;
        s_folder->Video("sound.mkv", sound);
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        GraphEx_Init();
        m_host.window = MakeHostWindow(m_host);
        ASSERT_NE(m_host.window, nullptr);
        ASSERT_EQ(CVideoPlayer7::CreateInstance(m_host.window, m_host.window, &m_player), S_OK);
        m_host.player = m_player;
    }
    void TearDown() override {
        // As the video window lets go: Shutdown, Release, later events dropped.
        if (m_player) {
            m_player->Shutdown();
            m_host.player = nullptr;
            m_player->Release();
        }
        test::PumpMessages();
        DestroyWindow(m_host.window);
        GraphEx_Exit();
        CoUninitialize();
    }

    static std::wstring File(const char* name) { return s_folder->WidePath(name); }

    // Hands over posted messages until the event type has been handled count
    // times in all; false when it never comes.
    bool Await(MediaEventType type, int count = 1) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::count(m_host.events.begin(), m_host.events.end(), static_cast<LPARAM>(type)) < count) {
            MSG msg;
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
                continue;
            }
            if (std::chrono::steady_clock::now() > until)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return true;
    }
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
    int Count(MediaEventType type) const {
        return static_cast<int>(std::count(m_host.events.begin(), m_host.events.end(), static_cast<LPARAM>(type)));
    }
    // The frame the last seek at rate 0 asked for is shown (state 3).
    bool AwaitFrame() { return Await(MESessionScrubSampleComplete, Count(MESessionScrubSampleComplete) + 1); }

    // Opens the file whose first frame is at 0 in the whole window and shows
    // its third frame after a seek at rate 0, as the Video box does.
    void SeekToTheThirdFrame() {
        ASSERT_EQ(m_player->OpenFile(File("zero.mkv").c_str()), S_OK);
        ASSERT_TRUE(AwaitFrame());
        ASSERT_EQ(m_player->Resize(160, 120), S_OK);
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

    LONGLONG Position(bool relative = false, LONGLONG offset = 0) {
        LONGLONG position = -1;
        EXPECT_EQ(m_player->GetPosition(&position, relative, offset), S_OK);
        return position;
    }

    static media_test::MediaFolder* s_folder;
    std::shared_ptr<media_test::ManualClock> m_clock = std::make_shared<media_test::ManualClock>();
    media_test::ClockScope m_clockScope{m_clock};
    Host m_host;
    CVideoPlayer7* m_player = nullptr;
};

media_test::MediaFolder* VideoPlayer7::s_folder = nullptr;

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

    // Absolute and relative targets, and where the session went (100-ns).
    struct Case {
        const char* name;
        LONGLONG target;
        bool relative;
        LONGLONG offset;
        LONGLONG position;
    };
    const Case cases[] = {
        {"relative, from the first frame's stamp", 3 * kTenth, true, 0, 23 * kTenth},
        {"relative with an offset", 7 * kSecond + 4 * kTenth, true, 7 * kSecond, 24 * kTenth},
        {"past the end: the end time includes the stamp", 100 * kSecond, false, 0, 3 * kSecond},
        {"relative past the end", INT64_MAX, true, -kSecond, 3 * kSecond},
        {"negative: 0, the file's first frame", -5 * kSecond, false, 0, 2 * kSecond},
        {"absolute", 25 * kTenth, false, 0, 25 * kTenth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_player->Pause(), S_OK) << "a shown frame pauses";
        EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_PAUSED);
        ASSERT_EQ(m_player->Seek(c.target, c.relative, c.offset), S_OK);
        EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_SEEKING);
        ASSERT_TRUE(AwaitFrame());
        EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_FRAME_SHOWN);
        EXPECT_EQ(Position(), c.position);
    }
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

// The media-engine player's picture test at the same cursor: the third
// frame's colour over the video area, black bars above and below it.
TEST_F(VideoPlayer7, TheThirdFrameFillsTheVideoAreaAfterASeek) {
    ASSERT_NO_FATAL_FAILURE(SeekToTheThirdFrame());
    ASSERT_EQ(m_player->Repaint(), S_OK);
    video_player_picture::ExpectThirdFrameBetweenBars(m_host.window, "video-player7-third-frame.png");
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

TEST_F(VideoPlayer7, SessionEventsMeetRequestsOfTheWindowsThread) {
    for (int round = 0; round < 12; ++round) {
        ASSERT_EQ(m_player->OpenFile(File(round % 2 ? "late.mkv" : "sound.mkv").c_str()), S_OK);
        m_player->Seek(round * kTenth / 2, round % 3 == 0, kSecond);
        test::PumpMessages();
        m_player->Play();
        m_player->Seek(kTenth, false, 0);
        test::PumpMessages();
        EXPECT_EQ(m_player->Stop(), S_OK);
        EXPECT_EQ(m_player->GetState(), VIDEO_PLAYER_NO_FILE);
    }
    ASSERT_EQ(m_player->OpenFile(File("zero.mkv").c_str()), S_OK);
    ASSERT_TRUE(AwaitFrame());
    EXPECT_TRUE(m_player->IsOpen());
}

TEST(VideoPlayer7Creation, NeedsAnOutPointerAndMediaFoundation) {
    EXPECT_EQ(CVideoPlayer7::CreateInstance(nullptr, nullptr, nullptr), E_POINTER);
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
    if (!std::getenv("ORVALEN_TEST_UNDER_XVFB") || !std::getenv("DISPLAY"))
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
