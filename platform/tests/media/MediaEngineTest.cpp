// The Media Engine as the video player drives it: made through COM with a
// notify object and a playback window, opening, playing, pausing, seeking
// and ending with the events in order, frames drawn into the window, and no
// event after Shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "MediaEngines.h"
#include "MediaFiles.h"
#include "ManualClock.h"
#include "VideoWindows.h"
#include "platform/media/mfmediaengine.h"
#include "platform/user/winuser.h"

namespace platform_media_engine_test {

namespace {

using namespace media_test;

using Events = std::vector<DWORD>;
const Events kOpened = {MF_MEDIA_ENGINE_EVENT_LOADSTART, MF_MEDIA_ENGINE_EVENT_DURATIONCHANGE,
                            MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA, MF_MEDIA_ENGINE_EVENT_LOADEDDATA,
                            MF_MEDIA_ENGINE_EVENT_CANPLAY, MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH};

class MediaEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new MediaFolder;
        s_folder->Video("flat.mkv");
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        m_engine = MakeMediaEngine(&m_notify, m_window);
        ASSERT_NE(m_engine, nullptr);
    }
    void TearDown() override {
        if (m_engine) {
            m_engine->Shutdown();
            m_engine->Release();
        }
        if (m_window)
            DestroyWindow(m_window);
        CoUninitialize();
    }

    void Open(const std::string& name = "flat.mkv") {
        BSTR url = SysAllocString(s_folder->WidePath(name).c_str());
        ASSERT_EQ(m_engine->SetSource(url), S_OK);
        SysFreeString(url);
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH));
    }

    static MediaFolder* s_folder;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    ClockScope m_clockScope{m_clock};
    RecordingNotify m_notify;
    HWND m_window = nullptr;
    IMFMediaEngineEx* m_engine = nullptr;
};

MediaFolder* MediaEngineTest::s_folder = nullptr;

TEST_F(MediaEngineTest, OpeningSendsTheLoadEventsThenReportsStartAndDuration) {
    EXPECT_TRUE(std::isnan(m_engine->GetDuration()));
    Open();
    EXPECT_EQ(m_notify.Take(), kOpened);
    EXPECT_DOUBLE_EQ(m_engine->GetStartTime(), 2.0);
    EXPECT_DOUBLE_EQ(m_engine->GetCurrentTime(), 2.0);
    EXPECT_DOUBLE_EQ(m_engine->GetDuration(), 1.0);
    EXPECT_TRUE(m_engine->IsPaused());
    DWORD cx = 0, cy = 0;
    EXPECT_EQ(m_engine->GetNativeVideoSize(&cx, &cy), S_OK);
    EXPECT_EQ(cx, 64u);
    EXPECT_EQ(cy, 48u);
    EXPECT_EQ(m_notify.UnknownQueries(), 0) << "the notify object is never asked for IUnknown";
}

TEST_F(MediaEngineTest, AFileThatCannotBeOpenedSendsErrorWithItsCode) {
    BSTR url = SysAllocString(s_folder->WidePath("missing.mkv").c_str());
    ASSERT_EQ(m_engine->SetSource(url), S_OK);
    SysFreeString(url);
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_ERROR));
    EXPECT_EQ(m_notify.Take(), (Events{MF_MEDIA_ENGINE_EVENT_LOADSTART, MF_MEDIA_ENGINE_EVENT_ERROR}));
    EXPECT_EQ(m_notify.LastParams().first, DWORD_PTR{MF_MEDIA_ENGINE_ERR_SRC_NOT_SUPPORTED});
    EXPECT_EQ(static_cast<HRESULT>(m_notify.LastParams().second), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(MediaEngineTest, PlayFollowsTheClockToTheEnd) {
    Open();
    m_notify.Take();
    ASSERT_EQ(m_engine->Play(), S_OK);
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_PLAYING));
    EXPECT_EQ(m_notify.Take(), (Events{MF_MEDIA_ENGINE_EVENT_PLAY, MF_MEDIA_ENGINE_EVENT_PLAYING}));
    EXPECT_DOUBLE_EQ(m_engine->GetCurrentTime(), 2.0) << "the clock has not moved";
    m_clock->Advance(4 * kTenth);
    EXPECT_TRUE(Eventually([&] { return m_engine->GetCurrentTime() == 2.4; })) << m_engine->GetCurrentTime();
    m_clock->Advance(10 * kTenth);
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_ENDED));
    EXPECT_EQ(m_notify.Take(), (Events{MF_MEDIA_ENGINE_EVENT_TIMEUPDATE, MF_MEDIA_ENGINE_EVENT_PAUSE,
                                       MF_MEDIA_ENGINE_EVENT_ENDED}));
    EXPECT_DOUBLE_EQ(m_engine->GetCurrentTime(), 3.0) << "the end of the last frame";
    EXPECT_TRUE(m_engine->IsEnded());
    EXPECT_TRUE(m_engine->IsPaused());
}

TEST_F(MediaEngineTest, PlayBeforeTheFileCanPlayStartsWhenItCan) {
    BSTR url = SysAllocString(s_folder->WidePath("flat.mkv").c_str());
    ASSERT_EQ(m_engine->SetSource(url), S_OK);
    SysFreeString(url);
    ASSERT_EQ(m_engine->Play(), S_OK);
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_PLAYING));
    Events events = m_notify.Take();
    // play comes once the request is handled: after loadstart or at once.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back(), DWORD{MF_MEDIA_ENGINE_EVENT_PLAYING});
    EXPECT_EQ(std::count(events.begin(), events.end(), DWORD{MF_MEDIA_ENGINE_EVENT_PLAY}), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), DWORD{MF_MEDIA_ENGINE_EVENT_CANPLAY}), 1);
}

TEST_F(MediaEngineTest, PauseHoldsThePosition) {
    Open();
    m_engine->Play();
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_PLAYING));
    m_clock->Advance(3 * kTenth);
    // The position reaches the frame's time before the frame shows.
    ASSERT_TRUE(Eventually([&] {
        LONGLONG pts = 0;
        return m_engine->OnVideoStreamTick(&pts) == S_OK && pts == 2 * kSecond + 3 * kTenth;
    }));
    m_notify.Take();
    ASSERT_EQ(m_engine->Pause(), S_OK);
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_PAUSE));
    EXPECT_EQ(m_notify.Take(), (Events{MF_MEDIA_ENGINE_EVENT_TIMEUPDATE, MF_MEDIA_ENGINE_EVENT_PAUSE}));
    m_clock->Advance(5 * kTenth);
    EXPECT_DOUBLE_EQ(m_engine->GetCurrentTime(), 2.3);
}

// Pause takes effect when it returns: the position is the time of the
// frame shown, and no frame follows, whether it comes before, while or after
// playback makes the next frame current (a frame of 320 x 240 pixels is
// converted without the engine's lock).
TEST_F(MediaEngineTest, PauseStopsAtOnceOnTheFrameShown) {
    TestVideoOptions options;
    options.width = 320;
    options.height = 240;
    options.frames = 40;
    Open(s_folder->Video("pausing.mkv", options));
    LONGLONG shown = -1;
    const RECT picture{0, 0, 320, 240};
    const auto takeNewFrame = [&] {
        LONGLONG pts = 0;
        if (m_engine->OnVideoStreamTick(&pts) != S_OK)
            return false;
        m_engine->TransferVideoFrame(nullptr, nullptr, &picture, nullptr);  // no window: marks it drawn
        shown = pts;
        return true;
    };
    ASSERT_TRUE(takeNewFrame()) << "the first frame";
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m_engine->Play(), S_OK);
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_PLAYING, i + 1));
        // The next frame is due; the engine looks at its clock every
        // millisecond (ManualClock), then decodes and converts it.
        m_clock->Advance(kTenth + (i % 3) * kTenth / 3);
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(250 * (i % 9));
        while (std::chrono::steady_clock::now() < until) {
        }
        ASSERT_EQ(m_engine->Pause(), S_OK);
        const double position = m_engine->GetCurrentTime();
        takeNewFrame();
        EXPECT_EQ(std::llround(position * kSecond), shown) << position;
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_PAUSE, i + 1));
        m_clock->Advance(kTenth);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EXPECT_FALSE(takeNewFrame()) << "a frame after the pause: " << shown;
        EXPECT_EQ(m_engine->GetCurrentTime(), position);
    }
    EXPECT_GE(shown, 2 * kSecond + 5 * kTenth) << "played on from pause to pause";
}

TEST_F(MediaEngineTest, SeekingSendsSeekingThenSeekedAndKeepsWithinTheFile) {
    Open();
    m_notify.Take();
    const struct {
        double asked;
        double reached;
    } cases[] = {{2.45, 2.45}, {0.5, 2.0}, {9.0, 3.0}, {2.0, 2.0}, {1e15, 3.0}, {-1e15, 2.0}};  // beyond 64-bit counts
    for (const auto& c : cases) {
        ASSERT_EQ(m_engine->SetCurrentTime(c.asked), S_OK);
        EXPECT_DOUBLE_EQ(m_engine->GetCurrentTime(), c.reached) << "at once, before the frame";
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_SEEKED));
        EXPECT_EQ(m_notify.Take(), (Events{MF_MEDIA_ENGINE_EVENT_SEEKING, MF_MEDIA_ENGINE_EVENT_TIMEUPDATE,
                                           MF_MEDIA_ENGINE_EVENT_SEEKED}))
            << c.asked;
        EXPECT_DOUBLE_EQ(m_engine->GetCurrentTime(), c.reached) << c.asked;
    }
}

TEST_F(MediaEngineTest, StreamTickOffersEachNewFrameOnce) {
    Open();
    LONGLONG pts = -1;
    ASSERT_EQ(m_engine->OnVideoStreamTick(&pts), S_OK);
    EXPECT_EQ(pts, 2 * kSecond);
    const RECT all{0, 0, 64, 48};
    EXPECT_EQ(m_engine->TransferVideoFrame(nullptr, nullptr, &all, nullptr), E_INVALIDARG) << "no playback window";
    // A first rectangle has the frame converted again at its picture's size
    // (16:9 in 64 x 48), offered once more; the same rectangle again, never.
    ASSERT_TRUE(Eventually([&] { return m_engine->OnVideoStreamTick(&pts) == S_OK; }));
    EXPECT_EQ(pts, 2 * kSecond);
    EXPECT_EQ(m_engine->TransferVideoFrame(nullptr, nullptr, &all, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_engine->OnVideoStreamTick(&pts), S_FALSE) << "transferred already";
    ASSERT_EQ(m_engine->SetCurrentTime(2.55), S_OK);
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_SEEKED));
    ASSERT_EQ(m_engine->OnVideoStreamTick(&pts), S_OK);
    EXPECT_EQ(pts, 2 * kSecond + 5 * kTenth) << "the frame at or before the position";
    EXPECT_EQ(m_engine->OnVideoStreamTick(nullptr), E_POINTER);
}

class MediaEngineWindowTest : public MediaEngineTest {
protected:
    void SetUp() override {
        m_window = MakeVideoWindow(200, 200);
        ASSERT_NE(m_window, nullptr);
        MediaEngineTest::SetUp();
    }
};

TEST_F(MediaEngineWindowTest, TransferDrawsTheFrameOfThePositionKeptToItsShape) {
    Open();
    const struct {
        double position;
        int frame;
    } cases[] = {{2.0, 0}, {2.05, 0}, {2.1, 1}, {2.55, 5}, {0.5, 0}, {9.0, 9}};
    const MFARGB border{0x20, 0x40, 0x60, 0xFF};  // blue, green, red, alpha
    RECT client{};
    GetClientRect(m_window, &client);
    for (const auto& c : cases) {
        ASSERT_EQ(m_engine->SetCurrentTime(c.position), S_OK);
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_SEEKED));
        m_notify.Take();
        LONGLONG pts = 0;
        if (m_engine->OnVideoStreamTick(&pts) == S_OK) {
            ASSERT_EQ(m_engine->TransferVideoFrame(nullptr, nullptr, &client, &border), S_OK);
        }
        EXPECT_TRUE(ColourNear(WindowColourAt(m_window, 100, 100), TestFrameColour(c.frame))) << c.position;
    }
    // 64 x 48 pixels of aspect 4:3 show 16:9: bars above and below in a square.
    EXPECT_EQ(WindowColourAt(m_window, 100, 20), 0x604020u);
    EXPECT_EQ(WindowColourAt(m_window, 100, 180), 0x604020u);
    EXPECT_NE(WindowColourAt(m_window, 100, 50), 0x604020u);
}

// The engine presents frames itself: each new current frame (the opened
// file's first, a seek's, a played one) asks the playback window to paint.
TEST_F(MediaEngineWindowTest, ANewFrameAsksThePlaybackWindowToPaint) {
    auto awaitPaintRequest = [&] {
        RECT update{};
        for (int i = 0; i < 2000; ++i) {
            if (GetUpdateRect(m_window, &update, FALSE))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    ValidateRect(m_window, nullptr);
    Open();
    EXPECT_TRUE(awaitPaintRequest()) << "opened";
    ValidateRect(m_window, nullptr);
    ASSERT_EQ(m_engine->SetCurrentTime(2.55), S_OK);
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_SEEKED));
    EXPECT_TRUE(awaitPaintRequest()) << "seeked";
    ValidateRect(m_window, nullptr);
    ASSERT_EQ(m_engine->Play(), S_OK);
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_PLAYING));
    m_clock->Advance(2 * kTenth);
    EXPECT_TRUE(awaitPaintRequest()) << "played on";
}

// With the preload hint "metadata" a source loads its format and times but
// no frame: the first frame decoded and shown is the one of the first seek
// (the Video box's cursor), of playing, or, once the hint is automatic
// again, the file's first; "loadeddata" and "canplay" follow that frame.
TEST_F(MediaEngineWindowTest, LoadingTheMetadataOnlyShowsNoFrameBeforeTheOneAskedFor) {
    const struct {
        const char* name;
        std::function<HRESULT(IMFMediaEngineEx&)> ask;
        Events events;
        LONGLONG shown;  // the first frame's time, 100-ns
    } cases[] = {
        {"a seek",
         [](IMFMediaEngineEx& engine) { return engine.SetCurrentTime(2.55); },
         {MF_MEDIA_ENGINE_EVENT_SEEKING, MF_MEDIA_ENGINE_EVENT_TIMEUPDATE, MF_MEDIA_ENGINE_EVENT_SEEKED,
          MF_MEDIA_ENGINE_EVENT_LOADEDDATA, MF_MEDIA_ENGINE_EVENT_CANPLAY, MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH},
         2 * kSecond + 5 * kTenth},
        {"the hint automatic again",
         [](IMFMediaEngineEx& engine) { return engine.SetPreload(MF_MEDIA_ENGINE_PRELOAD_AUTOMATIC); },
         {MF_MEDIA_ENGINE_EVENT_LOADEDDATA, MF_MEDIA_ENGINE_EVENT_CANPLAY, MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH},
         2 * kSecond},
        {"playing",
         [](IMFMediaEngineEx& engine) { return engine.Play(); },
         {MF_MEDIA_ENGINE_EVENT_PLAY, MF_MEDIA_ENGINE_EVENT_PLAYING, MF_MEDIA_ENGINE_EVENT_LOADEDDATA,
          MF_MEDIA_ENGINE_EVENT_CANPLAY, MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH},
         2 * kSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_engine->SetPreload(MF_MEDIA_ENGINE_PRELOAD_METADATA), S_OK);
        BSTR url = SysAllocString(s_folder->WidePath("flat.mkv").c_str());
        ASSERT_EQ(m_engine->SetSource(url), S_OK);
        SysFreeString(url);
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA));
        Events loaded = m_notify.Take();
        EXPECT_EQ(Events(loaded.end() - 3, loaded.end()),
                  (Events{MF_MEDIA_ENGINE_EVENT_LOADSTART, MF_MEDIA_ENGINE_EVENT_DURATIONCHANGE,
                          MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA}));
        EXPECT_DOUBLE_EQ(m_engine->GetStartTime(), 2.0);
        EXPECT_DOUBLE_EQ(m_engine->GetDuration(), 1.0);
        ValidateRect(m_window, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time enough to decode a frame
        LONGLONG pts = -1;
        EXPECT_EQ(m_engine->OnVideoStreamTick(&pts), S_FALSE) << "no frame yet";
        RECT update{};
        EXPECT_FALSE(GetUpdateRect(m_window, &update, FALSE)) << "nothing to paint";
        EXPECT_TRUE(m_notify.Take().empty());

        ASSERT_EQ(c.ask(*m_engine), S_OK);
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH));
        EXPECT_EQ(m_notify.Take(), c.events);
        ASSERT_EQ(m_engine->OnVideoStreamTick(&pts), S_OK);
        EXPECT_EQ(pts, c.shown);
        EXPECT_TRUE(GetUpdateRect(m_window, &update, FALSE)) << "the frame asks to be painted";
        ASSERT_EQ(m_engine->SetSource(nullptr), S_OK);
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_EMPTIED));
        m_notify.Take();
    }
}

// A video whose every frame is broken (its bytes zeroed, as a damaged file
// has them) loads its metadata, then fails with a decoding error at its
// first frame, whichever asked for it.
TEST_F(MediaEngineTest, AVideoWithoutADecodableFrameFailsWhenItsFirstFrameIsAskedFor) {
    TestVideoOptions broken;
    broken.rewriteFrame = [](int, std::vector<uint8_t>& bytes) { std::fill(bytes.begin(), bytes.end(), uint8_t{0}); };
    s_folder->Video("broken.mkv", broken);
    for (const MF_MEDIA_ENGINE_PRELOAD preload : {MF_MEDIA_ENGINE_PRELOAD_AUTOMATIC, MF_MEDIA_ENGINE_PRELOAD_METADATA}) {
        SCOPED_TRACE(preload);
        ASSERT_EQ(m_engine->SetPreload(preload), S_OK);
        BSTR url = SysAllocString(s_folder->WidePath("broken.mkv").c_str());
        ASSERT_EQ(m_engine->SetSource(url), S_OK);
        SysFreeString(url);
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA));
        if (preload == MF_MEDIA_ENGINE_PRELOAD_METADATA) {
            // Nothing is decoded until a frame is asked for, and the last
            // source's error went with it.
            IMFMediaError* none = nullptr;
            ASSERT_EQ(m_engine->GetError(&none), S_OK);
            EXPECT_EQ(none, nullptr) << "a new source has no error yet";
            ASSERT_EQ(m_engine->SetCurrentTime(0.5), S_OK);
        }
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_ERROR));
        EXPECT_EQ(m_notify.LastParams().first, DWORD_PTR{MF_MEDIA_ENGINE_ERR_DECODE});
        EXPECT_TRUE(std::isnan(m_engine->GetDuration())) << "no source any more";
        IMFMediaError* error = nullptr;
        ASSERT_EQ(m_engine->GetError(&error), S_OK);
        ASSERT_NE(error, nullptr) << "the engine tells why";
        EXPECT_EQ(error->GetErrorCode(), MF_MEDIA_ENGINE_ERR_DECODE);
        EXPECT_EQ(error->GetExtendedErrorCode(), MF_E_INVALID_STREAM_DATA);
        error->Release();
        const Events events = m_notify.Take();
        EXPECT_EQ(std::count(events.begin(), events.end(), DWORD{MF_MEDIA_ENGINE_EVENT_CANPLAY}), 0);
    }
}

TEST_F(MediaEngineTest, AnExceptionInTheReceiverDoesNotStopTheEngine) {
    m_notify.ThrowOn(MF_MEDIA_ENGINE_EVENT_LOADSTART);
    Open();
    EXPECT_EQ(m_notify.Take(), kOpened);
}

TEST_F(MediaEngineTest, NothingIsSentAfterShutdownAndTheNotifyObjectIsReleased) {
    Open();
    m_engine->Play();
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_PLAYING));
    ASSERT_EQ(m_engine->Shutdown(), S_OK);
    m_notify.Take();
    m_clock->Advance(20 * kTenth);
    EXPECT_EQ(m_engine->Play(), MF_E_SHUTDOWN);
    EXPECT_EQ(m_engine->SetCurrentTime(2.5), MF_E_SHUTDOWN);
    EXPECT_EQ(m_engine->Shutdown(), MF_E_SHUTDOWN);
    std::this_thread::yield();
    EXPECT_TRUE(m_notify.Take().empty());
    m_engine->Release();
    m_engine = nullptr;
    EXPECT_EQ(m_notify.References(), 1u) << "the engine let go of the notify object";
}

TEST_F(MediaEngineTest, ClosingTheSourceEmptiesTheEngine) {
    // Play just before: its request is handled after the close began, on
    // the engine's thread, and the close must still stop the playing.
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "right after Play" : "while paused");
        Open();
        m_notify.Take();
        if (playing)
            ASSERT_EQ(m_engine->Play(), S_OK);
        ASSERT_EQ(m_engine->SetSource(nullptr), S_OK);
        ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_EMPTIED));
        const Events events = m_notify.Take();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), DWORD{MF_MEDIA_ENGINE_EVENT_EMPTIED});
        EXPECT_TRUE(std::isnan(m_engine->GetDuration()));
        m_clock->Advance(kTenth);  // the engine's thread would step the closed file now
        EXPECT_DOUBLE_EQ(m_engine->GetCurrentTime(), 0.0);
    }
}

// A manual clock on which each frame playback decodes takes three frames'
// time, and whose decodes the test can hold: a decoder slower than the
// video, caught in the middle of a frame.
class SlowDecodeClock final : public platform::media::MediaClock {
public:
    int64_t Now() override { return m_now.load(); }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t deadline) override {
        if (Now() < deadline)
            wake.wait_for(lock, std::chrono::milliseconds(1));
    }
    void FramesDecoded(uint64_t count) override {
        std::unique_lock lock(m_mutex);
        m_decodes += count;
        m_now += static_cast<int64_t>(count) * 3 * kTenth;
        m_held = m_hold;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_hold; });
        m_held = false;
    }
    // From now on each decode waits until Release; true once one waits.
    bool HoldNextDecode() {
        std::unique_lock lock(m_mutex);
        m_hold = true;
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_held; });
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_hold = false;
        m_changed.notify_all();
    }
    uint64_t Decodes() {
        std::lock_guard lock(m_mutex);
        return m_decodes;
    }

private:
    std::atomic<int64_t> m_now{1000000000};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_decodes = 0;
    bool m_hold = false;
    bool m_held = false;
};

class MediaEngineSlowDecoderTest : public MediaEngineTest {
protected:
    static void SetUpTestSuite() {
        MediaEngineTest::SetUpTestSuite();
        TestVideoOptions options;
        options.frames = 40;
        options.keyFrameInterval = 10;
        s_folder->Video("long.mkv", options);
    }
    std::shared_ptr<SlowDecodeClock> m_slowClock = std::make_shared<SlowDecodeClock>();
    ClockScope m_slowClockScope{m_slowClock};
};

// Each step of playback decodes one frame at most: closing the source while
// a frame is being decoded ends decoding with that frame, however far the
// clock has run ahead of the frames.
TEST_F(MediaEngineSlowDecoderTest, ClosingWhilePlayingEndsDecodingWithTheFrameInProgress) {
    Open("long.mkv");
    ASSERT_EQ(m_engine->Play(), S_OK);
    ASSERT_TRUE(m_slowClock->HoldNextDecode()) << "playback decodes";
    ASSERT_EQ(m_engine->SetSource(nullptr), S_OK);
    const uint64_t decodes = m_slowClock->Decodes();
    m_slowClock->Release();
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_EMPTIED));
    EXPECT_EQ(m_slowClock->Decodes(), decodes) << "no frame decoded after the close";
}

// A player's decoder and a source reader's of large frames are never open at
// once, the player's first; a player standing idle lets its decoder go for a
// reader that waits, and takes it back for its next frame.
TEST_F(MediaEngineTest, APlayerOfLargeFramesComesBeforeASourceReader) {
    TestVideoOptions large;
    large.width = 1280;
    large.height = 720;
    large.frames = 20;
    s_folder->Video("large.mkv", large);
    const HRESULT kBusy = HRESULT_FROM_WIN32(ERROR_BUSY);
    auto makeReader = [&](const std::string& name, IMFSourceReader** reader) {
        const HRESULT hr = MFCreateSourceReaderFromURL(s_folder->WidePath(name).c_str(), nullptr, reader);
        if (SUCCEEDED(hr))
            SelectRgb32(*reader);
        return hr;
    };
    auto read = [](IMFSourceReader* reader) {
        DWORD flags = 0;
        IMFSample* sample = nullptr;
        const HRESULT hr = reader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, nullptr, &sample);
        if (sample)
            sample->Release();
        return hr;
    };
    IMFSourceReader* reader = nullptr;
    ASSERT_EQ(makeReader("large.mkv", &reader), S_OK);
    ASSERT_EQ(read(reader), S_OK);
    IMFSourceReader* small = nullptr;
    ASSERT_EQ(makeReader("flat.mkv", &small), S_OK);

    Open("large.mkv");
    EXPECT_EQ(read(reader), kBusy) << "the player's decoder stopped the reader's";
    EXPECT_EQ(read(reader), kBusy);
    reader->Release();
    EXPECT_EQ(read(small), S_OK) << "small frames take no turns";
    small->Release();

    // Refused while the player holds its decoder; the refusal has the idle
    // player let it go.
    reader = nullptr;
    EXPECT_EQ(makeReader("large.mkv", &reader), kBusy);
    ASSERT_TRUE(Eventually([&] { return makeReader("large.mkv", &reader) == S_OK; }));
    ASSERT_EQ(read(reader), S_OK);

    // The player's next frame: it takes its decoder back, and the reader gives way.
    m_notify.Take();
    ASSERT_EQ(m_engine->SetCurrentTime(2.55), S_OK);
    ASSERT_TRUE(m_notify.WaitFor(MF_MEDIA_ENGINE_EVENT_SEEKED));
    LONGLONG pts = 0;
    ASSERT_EQ(m_engine->OnVideoStreamTick(&pts), S_OK);
    EXPECT_EQ(pts, 2 * kSecond + 5 * kTenth);
    EXPECT_EQ(read(reader), kBusy);
    reader->Release();
}

TEST(MediaEngineFactory, CreationNeedsTheNotifyObject) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IMFMediaEngineClassFactory* factory = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_MFMediaEngineClassFactory, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IMFMediaEngineClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    IMFAttributes* attributes = nullptr;
    MFCreateAttributes(&attributes, 1);
    IMFMediaEngine* engine = nullptr;
    EXPECT_EQ(factory->CreateInstance(0, attributes, &engine), E_INVALIDARG);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(factory->CreateInstance(0, nullptr, &engine), E_POINTER);
    attributes->Release();
    factory->Release();
    CoUninitialize();
}

}  // namespace

}  // namespace platform_media_engine_test
