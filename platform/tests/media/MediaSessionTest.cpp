// The media session as the older video player drives it: a source resolved
// from the file, a topology of its video stream into the video renderer, the
// session's events in order for open, scrubbing at rate 0, play and end, the
// presentation clock, display and rate control, and no callback after
// Shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "MediaFiles.h"
#include "ManualClock.h"
#include "VideoWindows.h"
#include "platform/media/mfidl.h"

namespace platform_media_session_test {

namespace {

using namespace media_test;

// Asks for the next event after each one, as the player does, and records them.
class EventRecorder final : public IMFAsyncCallback {
public:
    // The session pointer is borrowed: the recorder takes no reference, so the session must be
    // alive whenever Invoke runs. The fixture keeps to this by shutting the session down before it
    // releases it.
    explicit EventRecorder(IMFMediaSession* session) : m_session(session) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // Even IID_IUnknown is refused, so a session that asks for more than the callback
        // interface fails here.
        if (riid != IID_IMFAsyncCallback) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    // Never deletes, even at zero, because the fixture's unique_ptr owns the recorder. The count
    // is there only so that a test can see who still holds a reference.
    ULONG Release() override { return --m_references; }  // lives on the test's stack
    HRESULT GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    // Completes the waiting request, copies out what the tests look at, asks for the next event
    // and only then records this one. Waiters are woken under the same lock that guards the lists.
    HRESULT Invoke(IMFAsyncResult* result) override {
        IMFMediaEvent* event = nullptr;
        // A request that ends without an event records nothing and asks for no other, so the chain
        // of requests stops here.
        if (FAILED(m_session->EndGetEvent(result, &event)))
            return S_OK;
        MediaEventType type = 0;
        HRESULT status = S_OK;
        // Starts at 0 for the events that carry no topology status. Line by line below, only a
        // MESessionTopologyStatus event passes its value on to the member, so later events do not
        // wipe it.
        UINT32 topologyStatus = 0;
        event->GetType(&type);
        event->GetStatus(&status);
        event->GetUINT32(MF_EVENT_TOPOLOGY_STATUS, &topologyStatus);
        event->Release();
        // MESessionClosed is the last event of a session, so no request is left waiting after it.
        // For other types the new request must be made here, or the session would have nobody to
        // deliver the next event to.
        if (type != MESessionClosed)
            m_session->BeginGetEvent(this, nullptr);
        std::lock_guard lock(m_mutex);
        m_events.push_back(type);
        m_statuses.push_back(status);
        if (type == MESessionTopologyStatus)
            m_topologyStatus = topologyStatus;
        m_changed.notify_all();
        return S_OK;
    }

    // Looks at the events recorded since the last Take, so an event that came before the call
    // counts at once. It removes nothing, and an old event of the same type also satisfies it:
    // call Take between two waits for one type. The limit is 20 seconds of real time, not of the
    // manual clock.
    bool WaitFor(MediaEventType type) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            return std::find(m_events.begin(), m_events.end(), type) != m_events.end();
        });
    }
    std::vector<MediaEventType> Take() {
        std::lock_guard lock(m_mutex);
        // Cleared together with the events, so that the two lists keep matching index for index.
        m_statuses.clear();
        return std::exchange(m_events, {});
    }
    std::vector<HRESULT> Statuses() {
        std::lock_guard lock(m_mutex);
        return m_statuses;
    }
    UINT32 TopologyStatus() {
        std::lock_guard lock(m_mutex);
        return m_topologyStatus;
    }
    size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }
    ULONG References() const { return m_references; }

private:
    IMFMediaSession* m_session;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<MediaEventType> m_events;
    std::vector<HRESULT> m_statuses;
    UINT32 m_topologyStatus = 0;
    // Starts at 1 for the owner's own reference. A count of 1 therefore means that nobody else
    // holds the callback.
    std::atomic<ULONG> m_references{1};
};

using Events = std::vector<MediaEventType>;

// Gives each test a new session with one event request already waiting, and a clock that moves
// only when the test advances it. A test usually calls OpenReady, then starts, pauses or seeks,
// advances m_clock, and compares the recorded events and ClockTime with exact values.
class MediaSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new MediaFolder;
        // Written once and shared by the suite, with the default options: its presentation runs
        // from 2 s to 3 s, with frames a tenth of a second apart. The expected times in the tests
        // rest on this.
        s_folder->Video("flat.mkv");
    }
    // Deleting the folder object also removes its files from the disk.
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override {
        ASSERT_EQ(MFCreateMediaSession(nullptr, &m_session), S_OK);
        m_recorder = std::make_unique<EventRecorder>(m_session);
        // The first request of the chain. Invoke makes each later one, so tests need not ask for
        // events themselves.
        ASSERT_EQ(m_session->BeginGetEvent(m_recorder.get(), nullptr), S_OK);
    }
    void TearDown() override {
        if (m_session) {
            // Some tests have shut the session down already, so this can be the second call. It
            // comes before the release and while m_recorder still exists, since the session may
            // hold the recorder as its callback until then.
            m_session->Shutdown();
            m_session->Release();
        }
        // Null when no file was resolved, as in the tests that never open one or expect the
        // resolver to fail.
        if (m_source)
            m_source->Release();
    }

    // Resolves the file and builds the topology the player builds: the
    // selected video stream from the source node to the renderer's output
    // node, which draws into window (none: nowhere).
    HRESULT OpenTopology(const std::string& name, HWND window = nullptr) {
        IMFSourceResolver* resolver = nullptr;
        MFCreateSourceResolver(&resolver);
        MF_OBJECT_TYPE type{};
        IUnknown* object = nullptr;
        HRESULT hr = resolver->CreateObjectFromURL(s_folder->WidePath(name).c_str(), MF_RESOLUTION_MEDIASOURCE,
                                                   nullptr, &type, &object);
        resolver->Release();
        // Leaves m_source null, so the resolver's code reaches the caller and there is nothing
        // more to release.
        if (FAILED(hr))
            return hr;
        EXPECT_EQ(type, MF_OBJECT_MEDIASOURCE);
        // The query gives m_source a reference of its own, which TearDown releases. The one in
        // object is dropped right after.
        object->QueryInterface(IID_IMFMediaSource, reinterpret_cast<void**>(&m_source));
        object->Release();
        IMFPresentationDescriptor* presentation = nullptr;
        EXPECT_EQ(m_source->CreatePresentationDescriptor(&presentation), S_OK);
        EXPECT_EQ(presentation->GetUINT64(MF_PD_DURATION, &m_duration), S_OK);
        IMFTopology* topology = nullptr;
        MFCreateTopology(&topology);
        DWORD streams = 0;
        presentation->GetStreamDescriptorCount(&streams);
        // Every stream gets its own renderer and pair of nodes, and each is expected to be video.
        // Files opened through this helper must therefore have no audio stream.
        for (DWORD i = 0; i < streams; ++i) {
            BOOL selected = FALSE;
            IMFStreamDescriptor* stream = nullptr;
            presentation->GetStreamDescriptorByIndex(i, &selected, &stream);
            IMFMediaTypeHandler* handler = nullptr;
            stream->GetMediaTypeHandler(&handler);
            GUID major{};
            handler->GetMajorType(&major);
            handler->Release();
            EXPECT_EQ(major, MFMediaType_Video);
            IMFActivate* renderer = nullptr;
            MFCreateVideoRendererActivate(window, &renderer);
            IMFTopologyNode* sourceNode = nullptr;
            IMFTopologyNode* outputNode = nullptr;
            MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, &sourceNode);
            // A source node needs all three: the source, its presentation and the stream within it
            // that the node stands for.
            sourceNode->SetUnknown(MF_TOPONODE_SOURCE, m_source);
            sourceNode->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, presentation);
            sourceNode->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, stream);
            topology->AddNode(sourceNode);
            MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, &outputNode);
            outputNode->SetObject(renderer);
            outputNode->SetUINT32(MF_TOPONODE_STREAMID, 0);
            outputNode->SetUINT32(MF_TOPONODE_NOSHUTDOWN_ON_REMOVE, 0);
            topology->AddNode(outputNode);
            // Output 0 of the source node feeds input 0 of the renderer's node. Both nodes are in
            // the topology by now.
            EXPECT_EQ(sourceNode->ConnectOutput(0, outputNode, 0), S_OK);
            // Drops only the references made in this round; the topology keeps its nodes, and the
            // nodes keep the objects set on them.
            for (IUnknown* done : std::initializer_list<IUnknown*>{outputNode, sourceNode, renderer, stream})
                done->Release();
        }
        // Success means only that the session took the request. Readiness arrives later as an
        // event, which OpenReady waits for.
        hr = m_session->SetTopology(0, topology);
        topology->Release();
        presentation->Release();
        return hr;
    }

    // Opens a file and returns once its topology is ready, with m_rate set and the recorder
    // emptied. It returns void because the ASSERT macros require that. The caller must release
    // m_rate.
    void OpenReady(const std::string& name = "flat.mkv", HWND window = nullptr) {
        ASSERT_EQ(OpenTopology(name, window), S_OK);
        ASSERT_TRUE(m_recorder->WaitFor(MESessionTopologyStatus));
        // Compares the whole list, so an extra event or another order fails too. Take also leaves
        // the list empty, so a test sees only the events it causes.
        EXPECT_EQ(m_recorder->Take(), (Events{MESessionTopologySet, MESessionTopologyStatus}));
        EXPECT_EQ(m_recorder->TopologyStatus(), MF_TOPOSTATUS_READY);
        ASSERT_EQ(MFGetService(m_session, MF_RATE_CONTROL_SERVICE, IID_IMFRateControl, reinterpret_cast<void**>(&m_rate)),
                  S_OK);
    }

    // Starts at a position in 100-ns units, which is what GUID_NULL as the time format means. The
    // position is on the file's own time line: the first frame of flat.mkv is at 2 * kSecond, not
    // at 0.
    HRESULT StartAt(LONGLONG position) {
        PROPVARIANT start;
        PropVariantInit(&start);
        start.vt = VT_I8;
        start.hVal.QuadPart = position;
        return m_session->Start(&GUID_NULL, &start);
    }
    MFTIME ClockTime() {
        IMFClock* clock = nullptr;
        m_session->GetClock(&clock);
        IMFPresentationClock* presentationClock = nullptr;
        clock->QueryInterface(IID_IMFPresentationClock, reinterpret_cast<void**>(&presentationClock));
        // Stays -1 if no time is written, which cannot be mistaken for a position in the file.
        MFTIME time = -1;
        presentationClock->GetTime(&time);
        presentationClock->Release();
        clock->Release();
        return time;
    }

    static MediaFolder* s_folder;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    // Declared after m_clock, which it is built from. Both exist before SetUp makes the session
    // and outlast TearDown.
    ClockScope m_clockScope{m_clock};
    IMFMediaSession* m_session = nullptr;
    std::unique_ptr<EventRecorder> m_recorder;
    IMFMediaSource* m_source = nullptr;
    // Set by OpenReady and released by each test that calls it; TearDown leaves it alone.
    IMFRateControl* m_rate = nullptr;
    UINT64 m_duration = 0;
};

MediaFolder* MediaSessionTest::s_folder = nullptr;

TEST_F(MediaSessionTest, TopologyBecomesReadyWithTheRenderServices) {
    IMFVideoDisplayControl* display = nullptr;
    EXPECT_EQ(MFGetService(m_session, MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                           reinterpret_cast<void**>(&display)),
              MF_E_UNSUPPORTED_SERVICE)
        << "no renderer before the topology is ready";
    OpenReady();
    // Ten tenths make 10,000,000 units, one second. The duration is a length and does not include
    // the 2 s at which the file begins.
    EXPECT_EQ(static_cast<LONGLONG>(m_duration), 10 * kTenth);
    ASSERT_EQ(MFGetService(m_session, MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                           reinterpret_cast<void**>(&display)),
              S_OK);
    EXPECT_EQ(display->SetRenderingPrefs(MFVideoRenderPrefs_DoNotClipToDevice), S_OK);
    display->Release();
    m_rate->Release();
    EXPECT_EQ(ClockTime(), 2 * kSecond) << "the first frame's time";
}

TEST_F(MediaSessionTest, StartAtRateZeroShowsOneFrameThenReportsTheScrubComplete) {
    OpenReady();
    ASSERT_EQ(m_rate->SetRate(FALSE, 0.0f), S_OK);
    ASSERT_EQ(StartAt(2 * kSecond + 5 * kTenth), S_OK);
    ASSERT_TRUE(m_recorder->WaitFor(MESessionScrubSampleComplete));
    EXPECT_EQ(m_recorder->Take(), (Events{MESessionStarted, MESessionScrubSampleComplete}));
    // Half a second passes on the manual clock, yet the position must stay at 2.5 s.
    m_clock->Advance(5 * kTenth);
    EXPECT_EQ(ClockTime(), 2 * kSecond + 5 * kTenth) << "rate 0 holds the position";
    m_rate->Release();
}

TEST_F(MediaSessionTest, PlayRunsOnTheClockToTheEndOfThePresentation) {
    OpenReady();
    ASSERT_EQ(m_rate->SetRate(FALSE, 1.0f), S_OK);
    PROPVARIANT current;
    // An empty value means start from the current position, here the first frame at 2 s, where
    // StartAt would name a position.
    PropVariantInit(&current);
    ASSERT_EQ(m_session->Start(&GUID_NULL, &current), S_OK);
    // Waits for the start first, so that the advance below falls within playback.
    ASSERT_TRUE(m_recorder->WaitFor(MESessionStarted));
    m_clock->Advance(3 * kTenth);
    EXPECT_TRUE(Eventually([&] { return ClockTime() == 2 * kSecond + 3 * kTenth; })) << ClockTime();
    // 2.3 s plus 1 s would be 3.3 s, beyond the end at 3 s. The clock must stop at 3 s and not run
    // on.
    m_clock->Advance(10 * kTenth);
    ASSERT_TRUE(m_recorder->WaitFor(MESessionEnded));
    EXPECT_EQ(m_recorder->Take(), (Events{MESessionStarted, MEEndOfPresentation, MESessionEnded}));
    EXPECT_EQ(ClockTime(), 3 * kSecond);
    m_rate->Release();
}

TEST_F(MediaSessionTest, PauseAndCloseAreReportedInOrder) {
    OpenReady();
    ASSERT_EQ(StartAt(2 * kSecond), S_OK);
    ASSERT_EQ(m_session->Pause(), S_OK);
    ASSERT_EQ(m_session->Close(), S_OK);
    // The three calls above are made without waiting in between, so the list below shows that the
    // session keeps their order. MESessionClosed comes last, which makes it the one to wait for.
    ASSERT_TRUE(m_recorder->WaitFor(MESessionClosed));
    EXPECT_EQ(m_recorder->Take(), (Events{MESessionStarted, MESessionPaused, MESessionClosed}));
    m_rate->Release();
}

// Pause takes effect when it returns: the presentation clock stands at the
// time of the frame the renderer shows, and no frame follows, whether it
// comes before, while or after playback makes the next frame current.
TEST_F(MediaSessionTest, PauseStopsAtOnceOnTheFrameShown) {
    HWND window = MakeVideoWindow(320, 240);
    ASSERT_NE(window, nullptr);
    TestVideoOptions options;
    options.width = 320;
    options.height = 240;
    // Forty frames last 4 s. The 30 rounds below advance playback by at most 39,999,990 units,
    // just under 4 s, so it does not reach the end.
    options.frames = 40;
    OpenReady(s_folder->Video("pausing.mkv", options), window);
    IMFVideoDisplayControl* display = nullptr;
    ASSERT_EQ(MFGetService(m_session, MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                           reinterpret_cast<void**>(&display)),
              S_OK);
    // The colour in the middle of the frame the renderer draws.
    const auto colourShown = [&] {
        // Draws the renderer's current frame first, so that the pixel read is not left over from
        // an earlier drawing.
        EXPECT_EQ(display->RepaintVideo(), S_OK);
        return WindowColourAt(window, 160, 120);
    };
    ASSERT_EQ(m_rate->SetRate(FALSE, 1.0f), S_OK);
    MFTIME time = 0;
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        PROPVARIANT current;
        PropVariantInit(&current);
        ASSERT_EQ(m_session->Start(&GUID_NULL, &current), S_OK);
        ASSERT_TRUE(m_recorder->WaitFor(MESessionStarted));
        // The next frame is due; the session looks at its clock every
        // millisecond (ManualClock), then decodes and converts it.
        m_clock->Advance(kTenth + (i % 3) * kTenth / 3);
        // Varies the moment of the pause from 0 to 2000 microseconds of real time after the
        // advance. In round 4, for example, the clock moves 1,333,333 units and the pause follows
        // 1000 microseconds later. The loop spins because a sleep is too coarse for steps of 250
        // microseconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(250 * (i % 9));
        while (std::chrono::steady_clock::now() < until) {
        }
        ASSERT_EQ(m_session->Pause(), S_OK);
        // Read straight after Pause returns, without waiting for MESessionPaused, because the
        // pause must already hold by then.
        time = ClockTime();
        const uint32_t shown = colourShown();
        EXPECT_EQ((time - 2 * kSecond) % kTenth, 0) << "a frame's time: " << time;
        // The time gives the frame's index: 2.3 s is 3,000,000 units after the start, so the
        // window must show the colour of frame 3.
        EXPECT_TRUE(ColourNear(shown, TestFrameColour(static_cast<int>((time - 2 * kSecond) / kTenth))))
            << time << " " << std::hex << shown;
        ASSERT_TRUE(m_recorder->WaitFor(MESessionPaused));
        // Empties the list, or the next round's wait would be satisfied by this round's
        // MESessionStarted.
        m_recorder->Take();
        // Makes another frame due while paused, then leaves the session a few milliseconds to show
        // it wrongly.
        m_clock->Advance(kTenth);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EXPECT_EQ(colourShown(), shown) << "a frame after the pause";
        EXPECT_EQ(ClockTime(), time);
    }
    // Without this the checks above would also pass if playback never left the first frame.
    EXPECT_GE(time, 2 * kSecond + 5 * kTenth) << "played on from pause to pause";
    display->Release();
    m_rate->Release();
    // The renderer draws into the window, so the session is shut down before the window goes.
    m_session->Shutdown();
    DestroyWindow(window);
}

// The older player shows its frame again by a start at rate 0 from its
// paint: a start asks for a paint only while its frame is not painted yet,
// so that a player at rest does not start and paint for ever.
TEST_F(MediaSessionTest, AStartAsksForAPaintOnlyForAFrameNotPaintedYet) {
    HWND window = MakeVideoWindow(64, 48);
    ASSERT_NE(window, nullptr);
    // Clears the update region that a new window may have, so that it is not taken for a paint the
    // session asked for.
    ValidateRect(window, nullptr);
    OpenReady("flat.mkv", window);
    IMFVideoDisplayControl* display = nullptr;
    ASSERT_EQ(MFGetService(m_session, MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                           reinterpret_cast<void**>(&display)),
              S_OK);
    // Frames are converted at their size in the window, the current one again
    // once the window tells it.
    const RECT client{0, 0, 64, 48};
    ASSERT_EQ(display->SetVideoPosition(nullptr, &client), S_OK);
    // Gives the conversion at the new size time to finish. The call after it clears any paint that
    // was asked for meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ValidateRect(window, nullptr);
    ASSERT_EQ(m_rate->SetRate(FALSE, 0.0f), S_OK);
    const struct {
        const char* name;
        LONGLONG position;
        bool paint;  // asked for
    } cases[] = {
        {"the first frame, not painted yet", 2 * kSecond, true},
        {"the same frame again, painted", 2 * kSecond, false},
        {"another frame", 2 * kSecond + 3 * kTenth, true},
        {"that frame again, painted", 2 * kSecond + 3 * kTenth, false},
    };
    // The cases depend on their order, since each starts from the frame that the one before it
    // left painted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(StartAt(c.position), S_OK);
        ASSERT_TRUE(m_recorder->WaitFor(MESessionScrubSampleComplete));
        m_recorder->Take();
        RECT update{};
        // A non-empty update region is the sign that a paint was asked for. Reading it with FALSE
        // does not erase the background.
        EXPECT_EQ(GetUpdateRect(window, &update, FALSE) != FALSE, c.paint);
        // Plays the part of the window's paint: the frame counts as painted from here on, and
        // validating the window readies it for the next case.
        ASSERT_EQ(display->RepaintVideo(), S_OK);
        ValidateRect(window, nullptr);
    }
    display->Release();
    m_rate->Release();
    m_session->Shutdown();
    DestroyWindow(window);
}

TEST_F(MediaSessionTest, AFileThatCannotBeResolvedGivesItsCode) {
    // Both calls fail in the resolver, before a source or topology is made.
    EXPECT_EQ(OpenTopology("missing.mkv"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // The list names a video that exists in the same folder, so the refusal is for the list itself
    // and not for a missing file.
    EXPECT_EQ(OpenTopology(s_folder->Text("list.ffconcat", "ffconcat version 1.0\nfile 'flat.mkv'\n")),
              MF_E_UNSUPPORTED_BYTESTREAM_TYPE);
}

TEST_F(MediaSessionTest, ASecondRequestForAnEventWhileOneWaitsIsRefused) {
    // The request made in SetUp is still waiting, because no file has been opened to cause an
    // event.
    EXPECT_EQ(m_session->BeginGetEvent(m_recorder.get(), nullptr), MF_E_MULTIPLE_BEGIN);
}

TEST_F(MediaSessionTest, NothingIsDeliveredAfterShutdownAndTheCallbackIsReleased) {
    OpenReady();
    ASSERT_EQ(StartAt(2 * kSecond), S_OK);
    ASSERT_EQ(m_session->Shutdown(), S_OK);
    // Only the number is compared, since how many events arrive before the shutdown depends on
    // timing.
    const size_t seen = m_recorder->Count();
    EXPECT_EQ(m_session->Pause(), MF_E_SHUTDOWN);
    // Two seconds would carry playback from 2 s past the end at 3 s, so a session still running
    // would have events to report.
    m_clock->Advance(20 * kTenth);
    EXPECT_EQ(m_recorder->Count(), seen);
    // The remaining reference is the one the recorder starts with.
    EXPECT_EQ(m_recorder->References(), 1u) << "the session let go of the callback";
    m_rate->Release();
}

// The source lists the file's video stream first, then its audio streams,
// all selected; the session renders the video alone.
TEST(MediaSourceStreams, TheVideoStreamComesFirstThenTheAudioStreams) {
    MediaFolder folder;
    struct Case {
        bool audio;
        std::vector<GUID> majors;
    };
    const Case cases[] = {{false, {MFMediaType_Video}}, {true, {MFMediaType_Video, MFMediaType_Audio}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audio ? "with audio" : "video alone");
        TestVideoOptions options;
        options.audio = c.audio;
        const std::string name = folder.Video(c.audio ? "sound.mkv" : "silent.mkv", options);
        IMFSourceResolver* resolver = nullptr;
        ASSERT_EQ(MFCreateSourceResolver(&resolver), S_OK);
        MF_OBJECT_TYPE type{};
        IUnknown* object = nullptr;
        ASSERT_EQ(resolver->CreateObjectFromURL(folder.WidePath(name).c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr,
                                                &type, &object),
                  S_OK);
        resolver->Release();
        IMFMediaSource* source = nullptr;
        object->QueryInterface(IID_IMFMediaSource, reinterpret_cast<void**>(&source));
        object->Release();
        IMFPresentationDescriptor* presentation = nullptr;
        ASSERT_EQ(source->CreatePresentationDescriptor(&presentation), S_OK);
        DWORD count = 0;
        presentation->GetStreamDescriptorCount(&count);
        std::vector<GUID> majors;
        for (DWORD i = 0; i < count; ++i) {
            BOOL selected = FALSE;
            IMFStreamDescriptor* stream = nullptr;
            ASSERT_EQ(presentation->GetStreamDescriptorByIndex(i, &selected, &stream), S_OK);
            EXPECT_TRUE(selected);
            IMFMediaTypeHandler* handler = nullptr;
            stream->GetMediaTypeHandler(&handler);
            GUID major{};
            handler->GetMajorType(&major);
            majors.push_back(major);
            handler->Release();
            stream->Release();
        }
        // Compares count and order together: an extra stream, or audio before video, fails.
        EXPECT_EQ(majors, c.majors);
        presentation->Release();
        // A media source must be shut down before its last release; here no session does it.
        source->Shutdown();
        source->Release();
    }
}

}  // namespace

}  // namespace platform_media_session_test
