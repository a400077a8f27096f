// The media-engine video player on the layer's real Media Engine, in the
// players' test host: its states over requests and events, creation without
// Media Foundation or with a failing engine (through engine doubles), its
// positions at the engine's limits, its notify part, its log lines and its
// picture under an X server. What both players do alike is in
// VideoPlayerTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/media/mfmediaengine.h"
#include "platform/tests/media/ManualClock.h"
#include "platform/tests/media/MediaEngineFactoryScope.h"
#include "platform/tests/media/MediaFiles.h"
#include "platform/user/simulate.h"
#include "platform/user/winuser.h"
#include "platform/win32/module.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/toolboxes/VideoPlayerHost.h"
#include "tests/toolboxes/VideoPlayerPicture.h"
#include "toolboxes/video/CVideoPlayer10.h"

namespace video_player10_test {

namespace {

using media_test::kSecond;
using media_test::kTenth;
using platform::media::testing::TestFrameColour;
using platform::media::testing::TestVideoOptions;

using video_player_picture::AsRgb;

// Tests the media-engine player in three settings: on the real engine with a hand-driven clock, on
// engine doubles, and on a screen. The real-engine tests run tables of requests and awaited events
// and compare result, state and position after them. The doubles replace the class factory through
// a global plan, which makes creation fail or fixes the engine's time. Events reach the player as
// messages posted to the host window, so a state changes only once its event has been awaited. The
// log functions are tested on their own, without a player.
class VideoPlayer10 : public video_player_host::PlayerFixture<video_player_host::MediaEngine> {};

// One step of a run: a request with its result and the state right after it,
// or waiting for an event with the state once it was handled.
enum class Op { OpenZero, OpenLate, OpenMissing, Play, Pause, Seek, Stop, Await, Advance };
struct Step {
    Op op;
    LONGLONG time = 0;  // Seek: position; Await: the event; Advance: 100-ns
    // With relative set, Seek counts the time from the start of the file, not from the current
    // position. Both this and the offset are passed to the player as they are.
    bool relative = false;
    LONGLONG offset = 0;
    HRESULT result = S_OK;
    // The numbers as the table uses them: 0 no file, 1 opening, 2 seeking, 4 playing, 5 paused or
    // ready, 6 ended, 7 error.
    int state = 0;
};

Step Seek(LONGLONG time, HRESULT result, int state, bool relative = false, LONGLONG offset = 0) {
    return Step{Op::Seek, time, relative, offset, result, state};
}
// Serves the requests without arguments; a seek has its own helper because it carries a time.
Step Request(Op op, HRESULT result, int state) { return Step{op, 0, false, 0, result, state}; }
// The event number travels in the time field. The result is S_OK because waiting makes no request
// and the runner leaves its result untouched.
Step AwaitEvent(DWORD event, int state) { return Step{Op::Await, event, false, 0, S_OK, state}; }

TEST_F(VideoPlayer10, StatesFollowRequestsAndEvents) {
    constexpr HRESULT kInvalid = MF_E_INVALIDREQUEST;
    constexpr DWORD kCanPlayThrough = MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Where the engine must stand at the end. The file opened by OpenLate begins at 2 s, so a
        // relative seek to 0.3 s ends at 23 tenths.
        LONGLONG position;  // 100-ns, after the steps
        // Counts the SEEKING events of the whole case, including those no step waits for, so a
        // seek that should have been dropped is noticed.
        int seeks;          // seeks the engine made
        bool open;
    };
    // S_FALSE means that a request was accepted but put off, and MF_E_INVALIDREQUEST that the
    // state does not allow it. During a seek only the newest target is kept: with 2 tenths
    // running, 4 is replaced by 6, so the engine seeks twice and ends at 6 tenths. A seek while
    // playing leaves state 4 until SEEKED arrives, and then it is 5. The 1 s file, advanced by 2
    // s, stops at its end of 1 s.
    const Case cases[] = {
        {"no file: nothing is allowed",
         {Request(Op::Play, kInvalid, 0), Request(Op::Pause, kInvalid, 0), Seek(kTenth, kInvalid, 0)},
         0, 0, false},
        {"play and a relative seek while opening apply when the file can play",
         {Request(Op::OpenLate, S_OK, 1), Seek(3 * kTenth, S_FALSE, 1, true, 0), Request(Op::Play, S_FALSE, 1),
          AwaitEvent(MF_MEDIA_ENGINE_EVENT_SEEKED, 5), AwaitEvent(MF_MEDIA_ENGINE_EVENT_PLAYING, 4)},
         23 * kTenth, 1, true},
        {"a seek to exactly 0 while opening is not applied",
         {Request(Op::OpenZero, S_OK, 1), Seek(0, S_FALSE, 1), AwaitEvent(kCanPlayThrough, 5),
          Seek(5 * kTenth, S_OK, 5), AwaitEvent(MF_MEDIA_ENGINE_EVENT_SEEKED, 5)},
         5 * kTenth, 1, true},
        {"pause while opening takes back the play",
         {Request(Op::OpenZero, S_OK, 1), Request(Op::Play, S_FALSE, 1), Request(Op::Pause, S_FALSE, 1),
          AwaitEvent(kCanPlayThrough, 5), Request(Op::Pause, kInvalid, 5)},
         0, 0, true},
        {"a seek before the start goes to the start",
         {Request(Op::OpenLate, S_OK, 1), AwaitEvent(kCanPlayThrough, 5), Seek(5 * kTenth, S_OK, 5),
          AwaitEvent(MF_MEDIA_ENGINE_EVENT_SEEKED, 5)},
         2 * kSecond, 1, true},
        {"of two seeks during a seek only the last is applied",
         {Request(Op::OpenZero, S_OK, 1), AwaitEvent(kCanPlayThrough, 5), Seek(2 * kTenth, S_OK, 5),
          AwaitEvent(MF_MEDIA_ENGINE_EVENT_SEEKING, 2), Seek(4 * kTenth, S_FALSE, 2), Seek(6 * kTenth, S_FALSE, 2),
          AwaitEvent(MF_MEDIA_ENGINE_EVENT_SEEKED, 5), AwaitEvent(MF_MEDIA_ENGINE_EVENT_SEEKING, 2),
          AwaitEvent(MF_MEDIA_ENGINE_EVENT_SEEKED, 5)},
         6 * kTenth, 2, true},
        {"a seek while playing pauses",
         {Request(Op::OpenZero, S_OK, 1), AwaitEvent(kCanPlayThrough, 5), Request(Op::Play, S_OK, 4),
          Request(Op::Play, kInvalid, 4), Seek(7 * kTenth, S_OK, 4), AwaitEvent(MF_MEDIA_ENGINE_EVENT_SEEKED, 5),
          Request(Op::Play, S_OK, 4), Request(Op::Pause, S_OK, 5)},
         7 * kTenth, 1, true},
        {"play after the end is refused",
         {Request(Op::OpenZero, S_OK, 1), AwaitEvent(kCanPlayThrough, 5), Request(Op::Play, S_OK, 4),
          AwaitEvent(MF_MEDIA_ENGINE_EVENT_PLAYING, 4), Step{Op::Advance, 2 * kSecond, false, 0, S_OK, 4}, AwaitEvent(MF_MEDIA_ENGINE_EVENT_ENDED, 6),
          Request(Op::Play, kInvalid, 6), Request(Op::Pause, kInvalid, 6), Seek(kTenth, kInvalid, 6)},
         kSecond, 0, true},
        {"a file that does not open is an error",
         {Request(Op::OpenMissing, S_OK, 1), AwaitEvent(MF_MEDIA_ENGINE_EVENT_ERROR, 7),
          Request(Op::Play, kInvalid, 7), Seek(kTenth, kInvalid, 7)},
         0, 0, false},
        {"events of a stopped file change nothing",
         {Request(Op::OpenZero, S_OK, 1), Request(Op::Stop, S_OK, 0), AwaitEvent(MF_MEDIA_ENGINE_EVENT_EMPTIED, 0),
          Request(Op::Play, kInvalid, 0)},
         0, 0, false},
    };
    // One player runs all the cases, so each must end with no file open for the next to start from
    // state 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The waits and the seek count look at the recorded events, so those of the previous case
        // must go first.
        m_host.events.clear();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& s = c.steps[i];
            HRESULT hr = S_OK;
            switch (s.op) {
            case Op::OpenZero:
                hr = m_player->OpenFile(File("zero.mkv").c_str());
                break;
            case Op::OpenLate:
                hr = m_player->OpenFile(File("late.mkv").c_str());
                break;
            case Op::OpenMissing:
                hr = m_player->OpenFile(File("missing.mkv").c_str());
                break;
            case Op::Play:
                hr = m_player->Play();
                break;
            case Op::Pause:
                hr = m_player->Pause();
                break;
            case Op::Seek:
                hr = m_player->Seek(s.time, s.relative, s.offset);
                break;
            case Op::Stop:
                hr = m_player->Stop();
                break;
            case Op::Await:
                // Asks for the nth occurrence of the event, n being the number of waits for it up
                // to and including this step. In the case with two seeks the second wait for
                // SEEKED passes 2, so the first SEEKED, already recorded, cannot satisfy it.
                ASSERT_TRUE(Await(static_cast<DWORD>(s.time), static_cast<int>(std::count_if(
                    c.steps.begin(), c.steps.begin() + static_cast<long>(i) + 1, [&](const Step& earlier) {
                        return earlier.op == Op::Await && earlier.time == s.time;
                    }))));
                break;
            case Op::Advance:
                // The clock moves only here, so playback passes exactly the time the step names,
                // however slowly the test runs.
                m_clock->Advance(s.time);
                break;
            }
            EXPECT_EQ(hr, s.result);
            EXPECT_EQ(m_player->GetState(), s.state);
        }
        EXPECT_EQ(Position(), c.position);
        EXPECT_EQ(m_player->IsOpen(), c.open);
        // Closing the file comes after every event of the steps.
        m_player->Stop();
        // Only a case that still has a file open waits for it to be emptied. Once EMPTIED has
        // arrived, the SEEKING events before it are recorded too and can be counted.
        ASSERT_TRUE(!c.open || Await(MF_MEDIA_ENGINE_EVENT_EMPTIED));
        EXPECT_EQ(std::count(m_host.events.begin(), m_host.events.end(), MF_MEDIA_ENGINE_EVENT_SEEKING), c.seeks);
    }
}

// An engine whose current time the test sets; everything else answers S_OK.
class EngineDouble final : public IMFMediaEngineEx {
public:
    explicit EngineDouble(double seconds) : m_seconds(seconds) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // The three interfaces lie on one inheritance chain, so a single pointer serves them all.
        // Others get a null pointer with E_NOINTERFACE, as COM requires.
        if (riid != IID_IMFMediaEngine && riid != IID_IMFMediaEngineEx && riid != IID_IUnknown) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IMFMediaEngineEx*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        // The new count is copied first, because the member must not be read once the object has
        // deleted itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT SetSource(BSTR) override { return S_OK; }
    HRESULT SetPreload(MF_MEDIA_ENGINE_PRELOAD) override { return S_OK; }
    BOOL IsSeeking() override { return FALSE; }
    // The value is fixed when the double is made, so a test that wants another time has to create
    // another player.
    double GetCurrentTime() override { return m_seconds; }
    HRESULT SetCurrentTime(double) override { return S_OK; }
    double GetStartTime() override { return 0; }
    double GetDuration() override { return 1; }
    BOOL IsPaused() override { return TRUE; }
    BOOL IsEnded() override { return FALSE; }
    HRESULT Play() override { return S_OK; }
    HRESULT Pause() override { return S_OK; }
    HRESULT GetNativeVideoSize(DWORD*, DWORD*) override { return S_OK; }
    HRESULT Shutdown() override { return S_OK; }
    HRESULT TransferVideoFrame(IUnknown*, const MFVideoNormalizedRect*, const RECT*, const MFARGB*) override {
        return S_OK;
    }
    // S_FALSE says that no new frame is ready, so the double never offers a picture to transfer.
    HRESULT OnVideoStreamTick(LONGLONG*) override { return S_FALSE; }
    HRESULT GetError(IMFMediaError** error) override {
        *error = nullptr;
        return S_OK;
    }
    HRESULT UpdateVideoStream(const MFVideoNormalizedRect*, const RECT*, const MFARGB*) override { return S_OK; }

private:
    // Private, so that the double can be neither put on the stack nor deleted directly, only
    // through Release.
    ~EngineDouble() = default;
    // Starts at 1, the reference of whoever created the object. CreateInstance hands that one to
    // its caller without a further AddRef.
    std::atomic<ULONG> m_references{1};
    const double m_seconds;
};

// What the class factory double does: the creation result of the factory
// itself, that of CreateInstance, and the time of the engine it makes.
struct FactoryPlan {
    HRESULT factory = S_OK;
    HRESULT engine = S_OK;
    double seconds = 0;
};
// A global, because CreateFactoryDouble is passed as a plain function and can carry no data of its
// own. It is read at the time of each creation, so a test sets it before it creates a player.
FactoryPlan g_plan;

class FactoryDouble final : public IMFMediaEngineClassFactory {
public:
    // Answers every interface asked for with itself, which will do because it is used only as the
    // class factory.
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    // A failing plan gives a null engine along with its error code, so the two outputs agree.
    HRESULT CreateInstance(DWORD, IMFAttributes*, IMFMediaEngine** engine) override {
        *engine = SUCCEEDED(g_plan.engine) ? new EngineDouble(g_plan.seconds) : nullptr;
        return g_plan.engine;
    }

private:
    ~FactoryDouble() = default;
    std::atomic<ULONG> m_references{1};
};

HRESULT CreateFactoryDouble(REFIID riid, void** ppv) {
    if (FAILED(g_plan.factory)) {
        *ppv = nullptr;
        return g_plan.factory;
    }
    // The new factory has one reference and QueryInterface adds the caller's. Releasing the first
    // leaves exactly one, held through ppv.
    auto* factory = new FactoryDouble;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

// The engine doubles need no window, file or clock.
class VideoPlayer10Doubles : public testing::Test {
protected:
    // COM comes up before the graphics and media set-up, and TearDown undoes the two in the
    // reverse order.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        GraphEx_Init();
    }
    void TearDown() override {
        // Puts the plan back to success and time 0, so that a failure planned by one test does not
        // reach the next.
        g_plan = {};
        GraphEx_Exit();
        CoUninitialize();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the double is in place
    // for the whole test.
    media_test::MediaEngineFactoryScope m_factory{&CreateFactoryDouble};
};

TEST_F(VideoPlayer10Doubles, CreationNeedsMediaFoundationAndTheFactory) {
    // A pointer that is not null on entry shows that a failing CreateInstance writes null to it.
    // It is never dereferenced.
    auto* player = reinterpret_cast<CVideoPlayer10*>(1);
    g_plan.factory = REGDB_E_CLASSNOTREG;
    EXPECT_EQ(CVideoPlayer10::CreateInstance(nullptr, nullptr, &player), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(player, nullptr);
    g_plan.factory = S_OK;
    // Ends the initialisation done by SetUp, so that the next GraphEx_Init looks for Media
    // Foundation afresh, this time with mf.dll hidden.
    GraphEx_Exit();
    {
        platform::testing::HiddenSystemExport hidden("mf.dll");
        GraphEx_Init();
        ASSERT_FALSE(GraphEx_IsMediaFoundationUsable());
        player = reinterpret_cast<CVideoPlayer10*>(1);
        // The planned factory would succeed now, so this E_FAIL comes from Media Foundation being
        // unusable and not from the factory's own code, which the first part saw passed on.
        EXPECT_EQ(CVideoPlayer10::CreateInstance(nullptr, nullptr, &player), E_FAIL);
        EXPECT_EQ(player, nullptr);
        GraphEx_Exit();
    }
    // Balances the GraphEx_Exit that TearDown will call, and runs after the export is visible
    // again.
    GraphEx_Init();
}

TEST_F(VideoPlayer10Doubles, WithoutAnEngineEveryCallThatNeedsOneIsUnexpected) {
    g_plan.engine = E_FAIL;
    CVideoPlayer10* player = nullptr;
    // Creation succeeds although the engine could not be made; the failure shows only in the calls
    // that need the engine.
    ASSERT_EQ(CVideoPlayer10::CreateInstance(nullptr, nullptr, &player), S_OK);
    ASSERT_NE(player, nullptr);
    // An arbitrary start value. It must still be 5 after the calls, as GetPosition does not write
    // its output when there is no engine.
    LONGLONG position = 5;
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
        {"OpenFile", [&] { return player->OpenFile(L"/any.mkv"); }},
        {"Play", [&] { return player->Play(); }},
        {"Pause", [&] { return player->Pause(); }},
        {"Stop", [&] { return player->Stop(); }},
        {"Seek", [&] { return player->Seek(kSecond, false, 0); }},
        {"GetPosition", [&] { return player->GetPosition(&position, false, 0); }},
        {"Repaint", [&] { return player->Repaint(); }},
        {"Resize", [&] { return player->Resize(10, 10); }},
    };
    // State and open flag are checked after each call, so a refused OpenFile that left the player
    // in state 1 would be noticed under its own name.
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), E_UNEXPECTED) << name;
        EXPECT_EQ(player->GetState(), 0) << name;
        EXPECT_FALSE(player->IsOpen()) << name;
    }
    EXPECT_EQ(position, 5);
    // An event needs no engine to be accepted, unlike the requests above.
    EXPECT_EQ(player->OnPlayerEvent(MF_MEDIA_ENGINE_EVENT_CANPLAY, 0), S_OK);
    EXPECT_EQ(player->Shutdown(), S_OK);
    // No engine was made that could hold a reference to the player, so the owner's is the last and
    // the count reaches 0.
    EXPECT_EQ(player->Release(), 0u);
}

TEST_F(VideoPlayer10Doubles, APositionBeyondTheCountableRangeIsZeroAndFails) {
    struct Case {
        double seconds;
        bool relative;
        LONGLONG offset;
        HRESULT result;
        LONGLONG position;
    };
    // 9.3e11 s are 9.3e18 counts, just over the 9.22e18 that a LONGLONG can hold.
    const double huge = 9.3e11;  // seconds: beyond 2^63 100-ns counts
    // 1.5 s give 15000000 counts. 2^39 s give about 5.5e18, which still fits and must come out
    // exact. An offset of the largest LONGLONG added to 1 s overflows and fails, while 1 s with an
    // offset of minus 1 s is a true 0 with S_OK, so only the result tells it from a failure.
    const Case cases[] = {
        {1.5, false, 0, S_OK, 15000000},
        {0.25, false, 0, S_OK, 2500000},
        {std::nan(""), false, 0, E_FAIL, 0},
        {std::numeric_limits<double>::infinity(), false, 0, E_FAIL, 0},
        {-std::numeric_limits<double>::infinity(), false, 0, E_FAIL, 0},
        {huge, false, 0, E_FAIL, 0},
        {-huge, false, 0, E_FAIL, 0},
        {549755813888.0, false, 0, S_OK, 5497558138880000000},  // 2^39 s
        {1.0, true, std::numeric_limits<LONGLONG>::max(), E_FAIL, 0},
        {1.0, true, -kSecond, S_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Set before CreateInstance, since the engine double takes its time when it is
        // constructed.
        g_plan.seconds = c.seconds;
        CVideoPlayer10* player = nullptr;
        ASSERT_EQ(CVideoPlayer10::CreateInstance(nullptr, nullptr, &player), S_OK);
        // Starts at -1 so that the expected 0 of a failing row proves that GetPosition wrote it.
        // With an engine the output is cleared on failure; without one it is left alone.
        LONGLONG position = -1;
        EXPECT_EQ(player->GetPosition(&position, c.relative, c.offset), c.result);
        EXPECT_EQ(position, c.position);
        player->Shutdown();
        player->Release();
    }
}

TEST_F(VideoPlayer10, TheNotifyPartAnswersItsOwnInterfaceOnly) {
    IMFMediaEngineNotify* notify = m_player;
    void* answer = reinterpret_cast<void*>(1);
    // Even IUnknown is refused here, so code that holds only this pointer cannot reach the
    // player's other interfaces or the engine through it.
    EXPECT_EQ(notify->QueryInterface(IID_IUnknown, &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(notify->QueryInterface(IID_IMFMediaEngine, &answer), E_NOINTERFACE);
    ASSERT_EQ(notify->QueryInterface(IID_IMFMediaEngineNotify, &answer), S_OK);
    // Compared as the address of the notify part, which may differ from that of the whole player
    // object.
    EXPECT_EQ(answer, static_cast<void*>(notify));
    // The engine holds one reference, the owner one, the answer one.
    EXPECT_EQ(notify->Release(), 2u);
    // The call only posts a message to the host window. The event becomes wParam and the first
    // parameter, 7, becomes lParam.
    EXPECT_EQ(notify->EventNotify(MF_MEDIA_ENGINE_EVENT_ENDED, 7, 0), S_OK);
    MSG msg;
    // The filter takes this one message number, and PM_REMOVE takes it off the queue, so it is
    // looked at here and not dispatched.
    ASSERT_TRUE(PeekMessageW(&msg, m_host.window, GetVideoPlayerEventMessage(), GetVideoPlayerEventMessage(), PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(MF_MEDIA_ENGINE_EVENT_ENDED));
    EXPECT_EQ(msg.lParam, 7);
}

TEST(VideoPlayerLog, TheLinesNameTheStepItsCodeAndTheOutcome) {
    // The log settings outlast a test, so they are reset here and again at the end.
    ResetLogForTests();
    media_test::MediaFolder folder;
    test::ScopedEnvironment environment;
    // Temporary files go to the test's own folder while the log is in use.
    environment.Set("TMPDIR", folder.Path(""));
    environment.Set("ORVALEN_DEBUG_OUTPUT", "1");
    CRegistryProfile profile;
    profile.SetApplicationName(L"Orvalen");
    profile.SetRegistryKey(L"Vantreol");
    struct Case {
        HRESULT hr;
        bool failed;
        const char* line;
    };
    const Case cases[] = {
        {E_FAIL, true, "\tCreate topology: 0x80004005 (FAILED)"},
        {S_FALSE, false, "\tCreate topology: 0x00000001 (OK)"},
    };
    {
        CapturedStandardError debugger;
        // With the category off nothing is written, yet the answer is still right, so callers can
        // rely on the return value whatever the settings are.
        EXPECT_TRUE(LogHResultFailed(L"Create topology", E_FAIL));
        EXPECT_EQ(debugger.Text().find("Create topology"), std::string::npos) << "the category is off";
    }
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LogVideoEvents", 1));
    // Writing the profile value alone changes nothing; the log takes up its settings in this call.
    LoadLogSettings(profile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each case, so that the two lines searched for below come from this
        // case's calls.
        CapturedStandardError debugger;
        // S_FALSE counts as success, since only codes with the top bit set are failures. So
        // 0x00000001 is logged as OK and 0x80004005 as FAILED.
        EXPECT_EQ(LogHResultFailed(L"Create topology", c.hr), c.failed);
        EXPECT_EQ(LogHResultSucceeded(L"Create topology", c.hr), !c.failed);
        const std::string text = debugger.Text();
        const size_t first = text.find(c.line);
        ASSERT_NE(first, std::string::npos) << text;
        // The search goes on one character after the first hit, so it succeeds only if the line is
        // there a second time.
        EXPECT_NE(text.find(c.line, first + 1), std::string::npos) << "both functions write the line";
    }
    ResetLogForTests();
}

// On an X server, as a person sees it (run by CTest's toolboxes.VideoPlayerUnderXvfb):
// the window shows the third frame after a seek, later frames while it plays,
// and stays on its frame when paused.
class VideoPlayer10UnderXvfb : public VideoPlayer10 {
protected:
    uint32_t ScreenPixel(const char* shotName, int x, int y) {
        return video_player_picture::ScreenPixel(m_host.window, s_folder->Path(shotName), x, y);
    }
    void ShowFrame() {
        // Repaint comes first, and UpdateWindow then has a pending WM_PAINT handled at once
        // instead of when the queue is next pumped.
        m_player->Repaint();
        UpdateWindow(m_host.window);
    }
};

TEST_F(VideoPlayer10UnderXvfb, PlaysPausesAndSeeksOnTheScreen) {
    // Both variables are needed: a display alone could be someone's desktop, where other windows
    // might cover the pixels that are read.
    if (!std::getenv("ORVALEN_TEST_UNDER_XVFB") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under xvfb-run (CTest's toolboxes.VideoPlayerUnderXvfb)";
    ASSERT_EQ(m_player->OpenFile(File("zero.mkv").c_str()), S_OK);
    ASSERT_TRUE(Await(MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH));
    // Frames last a tenth of a second and are numbered from 0, so 2 tenths is frame 2, the third
    // one.
    ASSERT_EQ(m_player->Seek(2 * kTenth, false, 0), S_OK);
    ASSERT_TRUE(Await(MF_MEDIA_ENGINE_EVENT_SEEKED));
    ShowFrame();
    EXPECT_TRUE(media_test::ColourNear(ScreenPixel("video-seek.png", 80, 60), TestFrameColour(2)));

    ASSERT_EQ(m_player->Play(), S_OK);
    ASSERT_TRUE(Await(MF_MEDIA_ENGINE_EVENT_PLAYING));
    // Playback goes on from the seek position: 2 tenths plus 4 give 6 tenths, frame 6.
    m_clock->Advance(4 * kTenth);
    // The engine's thread reaches that position's frame on its own; the
    // position waits at each frame until it is shown.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until;) {
        ShowFrame();
        // Polls the window's pixel directly; the screenshot is taken only once, after the loop.
        if (media_test::ColourNear(AsRgb(platform::GetWindowPixel(m_host.window, 80, 60)), TestFrameColour(6)))
            break;
    }
    EXPECT_EQ(Position(), 6 * kTenth);
    EXPECT_TRUE(media_test::ColourNear(ScreenPixel("video-playing.png", 80, 60), TestFrameColour(6)));
    ASSERT_EQ(m_player->Pause(), S_OK);
    // The clock may move on only after the engine has reported the pause, or the advance could
    // still count as playing time.
    ASSERT_TRUE(Await(MF_MEDIA_ENGINE_EVENT_PAUSE));
    // A player that was still running would go from 6 to 8 tenths, so an unchanged position and
    // colour show that the pause holds.
    m_clock->Advance(2 * kTenth);
    ShowFrame();
    EXPECT_EQ(m_player->GetState(), 5);
    EXPECT_EQ(Position(), 6 * kTenth);
    EXPECT_TRUE(media_test::ColourNear(ScreenPixel("video-paused.png", 80, 60), TestFrameColour(6)));
}

}  // namespace

}  // namespace video_player10_test
