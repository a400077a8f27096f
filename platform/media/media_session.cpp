// The media session on the shared frame timeline: the topology's source is
// opened on the session's thread, which also plays it on the media clock one
// frame at a time (PlayStep, as the Media Engine does) and hands out the
// session's events through the asynchronous callback. The thread decodes
// without the session's lock and publishes the frame to show. The video
// renderer's part is the display control: new frames invalidate the video
// window, and RepaintVideo draws the current frame into it. Closing stops a
// decode in progress.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <thread>

#include "platform/media/internal/com_object.h"
#include "platform/media/internal/frame_painter.h"
#include "platform/media/internal/frame_timeline.h"
#include "platform/media/internal/media_clock.h"
#include "platform/media/internal/play_step.h"
#include "platform/media/internal/playback_position.h"
#include "platform/media/internal/session_objects.h"
#include "platform/user/paint.h"

namespace platform::media {
namespace {

// The session's state, shared by the session and its service objects.
class SessionCore {
public:
    explicit SessionCore(std::shared_ptr<MediaClock> clock) : m_clock(std::move(clock)) {
        m_thread = std::thread([this] { Run(); });
    }
    ~SessionCore() { Shutdown(); }

    enum class Command { Open, Start, Pause, Stop, Close };
    struct Request {
        Command command;
        std::wstring url;
        HWND window = nullptr;
        bool fromCurrent = true;  // Start: from the current position
        int64_t position = 0;     // Start: 100-ns
    };
    static Request Plain(Command command) { return Request{command, {}, nullptr, true, 0}; }

    HRESULT Queue(Request request) {
        std::unique_lock lock(m_mutex);
        if (m_shutdown)
            return MF_E_SHUTDOWN;
        // A close stops a decode in progress at once, a pause the clock: when
        // Pause returns, the position stands on the frame shown and no
        // further frame comes (a Start still queued plays until the pause).
        if (request.command == Command::Close && m_decodeInterrupt)
            m_decodeInterrupt->Raise();
        if (request.command == Command::Pause)
            PauseOnShownFrame(lock);
        m_requests.push_back(std::move(request));
        m_wake.notify_all();
        return S_OK;
    }
    HRESULT BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) {
        if (!callback)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return MF_E_SHUTDOWN;
        if (m_callback)
            return MF_E_MULTIPLE_BEGIN;
        callback->AddRef();
        if (state)
            state->AddRef();
        m_callback = ComPtr<IMFAsyncCallback>(callback);
        m_callbackState = ComPtr<IUnknown>(state);
        m_wake.notify_all();
        return S_OK;
    }
    HRESULT Shutdown() {
        {
            std::lock_guard lock(m_mutex);
            if (m_shutdown)
                return MF_E_SHUTDOWN;
            m_shutdown = true;
            if (m_decodeInterrupt)
                m_decodeInterrupt->Raise();
            m_wake.notify_all();
        }
        if (std::this_thread::get_id() == m_thread.get_id())
            m_thread.detach();  // shut down from inside a callback: the thread ends when it returns
        else
            m_thread.join();
        std::lock_guard lock(m_mutex);
        m_callback = ComPtr<IMFAsyncCallback>();
        m_callbackState = ComPtr<IUnknown>();
        m_events.clear();
        return S_OK;
    }

    int64_t Time() {
        std::lock_guard lock(m_mutex);
        return m_position.At(m_clock->Now());
    }
    HRESULT SetRate(float rate) {
        if (!std::isfinite(rate) || rate < 0)
            return E_INVALIDARG;  // no reverse play here
        std::lock_guard lock(m_mutex);
        m_position.SetRate(rate, m_clock->Now());
        return S_OK;
    }
    float Rate() {
        std::lock_guard lock(m_mutex);
        return static_cast<float>(m_position.Rate());
    }
    bool Ready() {
        std::lock_guard lock(m_mutex);
        return m_shown.has_value() && !m_shutdown;
    }
    void SetDestination(const RECT* dst) {
        std::lock_guard lock(m_mutex);
        m_hasDestination = dst != nullptr;
        if (dst)
            NoteDestination(*dst);
    }
    // Draws without the lock: the frame's pixels are shared, not copied.
    HRESULT Repaint() {
        VideoFrame frame;
        VideoFormat format;
        RECT dst{};
        HWND window = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (!m_shown)
                return MF_E_INVALIDREQUEST;
            frame = m_shown->frame;
            format = m_shown->format;
            m_painted = m_shown->generation;
            dst = m_destination;
            window = m_window;
            if (!m_hasDestination)
                GetClientRect(window, &dst);
            NoteDestination(dst);
        }
        return PaintFrame(window, dst, frame, format, nullptr);
    }

private:
    // Frames are converted at the size of their picture in dst; the caller
    // holds the lock.
    void NoteDestination(const RECT& dst) {
        m_destination = dst;
        if (m_paintDestination.Note(dst))
            m_wake.notify_all();
    }
    // The thread's: the picture size for the timeline's frames.
    void ApplyPictureSize() {
        m_paintDestination.TakeChange();
        const SIZE size = m_paintDestination.PictureSize(m_timeline->Format());
        m_timeline->SetPictureSize(size.cx, size.cy);
    }
    // The frame to paint, as the thread published it; the caller holds the lock.
    void Publish() { m_shown = Shown{m_timeline->Format(), m_timeline->Current(), m_timeline->Generation()}; }
    // Stops the position on the frame shown; the caller holds the lock.
    void PauseOnShownFrame(std::unique_lock<std::mutex>& lock) {
        media::PauseOnShownFrame(lock, m_wake, *m_clock, m_position, m_shown);
    }
    // Runs step on the thread's timeline without the lock, then publishes.
    template <class Step>
    HRESULT Unlocked(std::unique_lock<std::mutex>& lock, Step&& step) {
        lock.unlock();
        const HRESULT hr = step(*m_timeline);
        lock.lock();
        Publish();
        return hr;
    }

    void Post(MediaEventType type, HRESULT status = S_OK, UINT32 topologyStatus = 0) {
        IMFMediaEvent* event = nullptr;
        CreateMediaEvent(type, status, nullptr, &event);
        if (type == MESessionTopologyStatus)
            event->SetUINT32(MF_EVENT_TOPOLOGY_STATUS, topologyStatus);
        m_events.emplace_back(event);
    }
    // Hands the next event to the waiting callback, without the lock held.
    void Deliver(std::unique_lock<std::mutex>& lock) {
        ComPtr<IMFAsyncCallback> callback = m_callback;
        ComPtr<IUnknown> state = m_callbackState;
        ComPtr<IMFMediaEvent> event = m_events.front();
        m_events.pop_front();
        m_callback = ComPtr<IMFAsyncCallback>();
        m_callbackState = ComPtr<IUnknown>();
        IMFAsyncResult* result = nullptr;
        CreateAsyncResult(event.Get(), state.Get(), &result);
        lock.unlock();
        try {
            callback->Invoke(result);
        } catch (...) {  // the receiver's failure stops at this border
        }
        result->Release();
        lock.lock();
    }
    void FrameChanged() {
        if (m_window)
            InvalidateRect(m_window, nullptr, FALSE);
    }

    void Run();
    void Handle(std::unique_lock<std::mutex>& lock, const Request& request);
    void Open(std::unique_lock<std::mutex>& lock, const Request& request);
    void Start(std::unique_lock<std::mutex>& lock, const Request& request);
    void Step(std::unique_lock<std::mutex>& lock);
    void Close();

    std::mutex m_mutex;  // guards everything below but the thread
    std::condition_variable m_wake;
    const std::shared_ptr<MediaClock> m_clock;
    std::deque<Request> m_requests;
    std::deque<ComPtr<IMFMediaEvent>> m_events;
    ComPtr<IMFAsyncCallback> m_callback;  // the pending BeginGetEvent
    ComPtr<IUnknown> m_callbackState;
    std::unique_ptr<FrameTimeline> m_timeline;  // the thread's alone
    std::shared_ptr<DecodeInterrupt> m_decodeInterrupt;  // the timeline's, for any thread to raise
    struct Shown {
        VideoFormat format;
        VideoFrame frame;  // shared with the timeline, not copied
        uint64_t generation = 0;  // the timeline's, for this frame
    };
    std::optional<Shown> m_shown;  // while a file is open
    uint64_t m_painted = 0;  // the generation of the frame painted last
    HWND m_window = nullptr;
    RECT m_destination{};
    bool m_hasDestination = false;
    PaintDestination m_paintDestination;
    bool m_shutdown = false;
    PlaybackPosition m_position;
    std::thread m_thread;  // last: starts when the rest is ready
};

void SessionCore::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_shutdown) {
        if (m_timeline && m_paintDestination.TakeChange()) {
            // A new size shows at the next frame; standing still, the current
            // one is converted again.
            ApplyPictureSize();
            if (!m_position.Playing() && !m_timeline->Suspended()) {
                Unlocked(lock, [](FrameTimeline& timeline) { return timeline.ConvertCurrentAgain(); });
                FrameChanged();
            }
        } else if (!m_requests.empty()) {
            const Request request = std::move(m_requests.front());
            m_requests.pop_front();
            Handle(lock, request);
        } else if (m_callback && !m_events.empty()) {
            Deliver(lock);
        } else if (m_position.Playing() && m_timeline) {
            Step(lock);
        } else {
            StandIdle(lock, m_wake, m_timeline.get());
        }
    }
}

void SessionCore::Handle(std::unique_lock<std::mutex>& lock, const Request& request) {
    switch (request.command) {
    case Command::Open:
        Open(lock, request);
        break;
    case Command::Start:
        Start(lock, request);
        break;
    case Command::Pause:
        if (!m_timeline) {
            Post(MESessionPaused, MF_E_INVALIDREQUEST);
            break;
        }
        PauseOnShownFrame(lock);
        Post(MESessionPaused);
        break;
    case Command::Stop:
        m_position.Pause(m_clock->Now());
        Post(MESessionStopped);
        break;
    case Command::Close:
        Close();
        Post(MESessionClosed);
        break;
    }
}

void SessionCore::Open(std::unique_lock<std::mutex>& lock, const Request& request) {
    Close();
    m_window = request.window;
    auto timeline = std::make_unique<FrameTimeline>();
    m_decodeInterrupt = timeline->Interrupt();
    lock.unlock();  // opening reads the file's streams
    HRESULT hr = timeline->Open(request.url);
    lock.lock();
    if (SUCCEEDED(hr)) {
        m_timeline = std::move(timeline);
        ApplyPictureSize();  // the first frame is converted at its picture's size
        hr = Unlocked(lock, [](FrameTimeline& opened) { return opened.ShowFirstFrame(); });
    }
    Post(MESessionTopologySet, hr);
    if (FAILED(hr)) {
        Close();
        return;
    }
    m_position.SetEnd(m_timeline->EndTime());
    m_position.Reset(m_timeline->StartTime(), m_clock->Now());
    Post(MESessionTopologyStatus, S_OK, MF_TOPOSTATUS_READY);
}

void SessionCore::Close() {
    m_position.Pause(m_clock->Now());
    m_timeline.reset();
    m_decodeInterrupt.reset();
    m_shown.reset();
    m_painted = 0;  // the next file's frames count from 1
}

// At rate 0 the frame of the position is shown and the session stays there
// (scrubbing); at another rate it plays from the position.
void SessionCore::Start(std::unique_lock<std::mutex>& lock, const Request& request) {
    if (!m_timeline) {
        Post(MESessionStarted, MF_E_INVALIDREQUEST);
        return;
    }
    const int64_t position =
        request.fromCurrent ? m_position.At(m_clock->Now())
                            : std::clamp(request.position, m_timeline->StartTime(), m_timeline->EndTime());
    if (!request.fromCurrent)
        Unlocked(lock, [position](FrameTimeline& timeline) { return timeline.SeekTo(position); });
    m_position.Pause(m_clock->Now());
    m_position.Reset(position, m_clock->Now());
    // Only a frame not painted yet asks for a paint: the video renderer's
    // owner shows its frame again by a start at rate 0 from its paint, which
    // would otherwise paint again, and start again, for ever.
    if (m_shown && m_shown->generation != m_painted)
        FrameChanged();
    Post(MESessionStarted);
    if (m_position.Rate() == 0.0) {
        Post(position >= m_timeline->EndTime() ? MEEndOfPresentation : MESessionScrubSampleComplete);
        return;
    }
    m_position.Play(m_clock->Now());
    m_position.HoldAt(PlaybackHold(*m_timeline));
}

void SessionCore::Step(std::unique_lock<std::mutex>& lock) {
    const PlayStepResult result = PlayStep(lock, m_wake, *m_clock, *m_timeline, m_position, [this] {
        Publish();
        FrameChanged();
    });
    if (result != PlayStepResult::Ended)
        return;
    m_position.Pause(m_clock->Now());
    m_position.Reset(m_timeline->EndTime(), m_clock->Now());
    Post(MEEndOfPresentation);
    Post(MESessionEnded);
}

class DisplayControl final : public ComObject<IMFVideoDisplayControl> {
public:
    explicit DisplayControl(std::shared_ptr<SessionCore> core) : m_core(std::move(core)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFVideoDisplayControl); }
    HRESULT SetVideoPosition(const MFVideoNormalizedRect*, const RECT* dst) override {
        m_core->SetDestination(dst);
        return S_OK;
    }
    HRESULT SetRenderingPrefs(DWORD) override { return S_OK; }  // frames are never clipped to a device here
    HRESULT RepaintVideo() override { return m_core->Repaint(); }

private:
    std::shared_ptr<SessionCore> m_core;
};

class RateControl final : public ComObject<IMFRateControl> {
public:
    explicit RateControl(std::shared_ptr<SessionCore> core) : m_core(std::move(core)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFRateControl); }
    HRESULT SetRate(BOOL, float rate) override { return m_core->SetRate(rate); }
    HRESULT GetRate(BOOL* thin, float* rate) override {
        if (thin)
            *thin = FALSE;
        if (!rate)
            return E_POINTER;
        *rate = m_core->Rate();
        return S_OK;
    }

private:
    std::shared_ptr<SessionCore> m_core;
};

class PresentationClock final : public ComObject<IMFPresentationClock> {
public:
    explicit PresentationClock(std::shared_ptr<SessionCore> core) : m_core(std::move(core)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFClock, IID_IMFPresentationClock);
    }
    HRESULT GetTime(MFTIME* time) override {
        if (!time)
            return E_POINTER;
        *time = m_core->Time();
        return S_OK;
    }

private:
    std::shared_ptr<SessionCore> m_core;
};

class MediaSession final : public ComObject<IMFMediaSession>, public IMFGetService {
public:
    MediaSession() : m_core(std::make_shared<SessionCore>(CurrentMediaClock())) {}
    ~MediaSession() override { m_core->Shutdown(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv && riid == IID_IMFGetService) {
            *ppv = static_cast<IMFGetService*>(this);
            AddRef();
            return S_OK;
        }
        return Answer(riid, ppv, IID_IMFMediaEventGenerator, IID_IMFMediaSession);
    }
    ULONG AddRef() override { return ComObject<IMFMediaSession>::AddRef(); }
    ULONG Release() override { return ComObject<IMFMediaSession>::Release(); }

    HRESULT BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override {
        return m_core->BeginGetEvent(callback, state);
    }
    HRESULT EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override {
        if (!result || !event)
            return E_POINTER;
        *event = nullptr;
        IUnknown* object = nullptr;
        HRESULT hr = result->GetObject(&object);
        if (FAILED(hr))
            return E_INVALIDARG;
        hr = object->QueryInterface(IID_IMFMediaEvent, reinterpret_cast<void**>(event));
        object->Release();
        return FAILED(hr) ? E_INVALIDARG : S_OK;
    }
    HRESULT SetTopology(DWORD, IMFTopology* topology) override;
    HRESULT Start(const GUID* format, const PROPVARIANT* position) override {
        if (format && *format != GUID_NULL)
            return MF_E_UNSUPPORTED_TIME_FORMAT;
        SessionCore::Request request = SessionCore::Plain(SessionCore::Command::Start);
        if (position && position->vt == VT_I8) {
            request.fromCurrent = false;
            request.position = position->hVal.QuadPart;
        } else if (position && position->vt != VT_EMPTY) {
            return MF_E_INVALIDTYPE;
        }
        return m_core->Queue(std::move(request));
    }
    HRESULT Pause() override { return m_core->Queue(SessionCore::Plain(SessionCore::Command::Pause)); }
    HRESULT Stop() override { return m_core->Queue(SessionCore::Plain(SessionCore::Command::Stop)); }
    HRESULT Close() override { return m_core->Queue(SessionCore::Plain(SessionCore::Command::Close)); }
    HRESULT Shutdown() override { return m_core->Shutdown(); }
    HRESULT GetClock(IMFClock** clock) override {
        if (!clock)
            return E_POINTER;
        *clock = new PresentationClock(m_core);
        return S_OK;
    }
    // The renderer's display control once the topology is ready; the rate control.
    HRESULT GetService(REFGUID service, REFIID riid, LPVOID* ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        IUnknown* made = nullptr;
        if (service == MR_VIDEO_RENDER_SERVICE && m_core->Ready())
            made = new DisplayControl(m_core);
        else if (service == MF_RATE_CONTROL_SERVICE)
            made = new RateControl(m_core);
        else
            return MF_E_UNSUPPORTED_SERVICE;
        const HRESULT hr = made->QueryInterface(riid, ppv);
        made->Release();
        return hr;
    }

private:
    std::shared_ptr<SessionCore> m_core;
};

// The source of the topology's source node and the window of the renderer
// its output feeds.
HRESULT MediaSession::SetTopology(DWORD, IMFTopology* topology) {
    if (!topology)
        return E_POINTER;
    WORD count = 0;
    topology->GetNodeCount(&count);
    for (WORD i = 0; i < count; ++i) {
        ComPtr<IMFTopologyNode> node;
        MF_TOPOLOGY_TYPE type{};
        if (FAILED(topology->GetNode(i, node.Receive())) || FAILED(node->GetNodeType(&type)) ||
            type != MF_TOPOLOGY_SOURCESTREAM_NODE)
            continue;
        ComPtr<FileMediaSource> source;
        ComPtr<IMFTopologyNode> output;
        ComPtr<IUnknown> sink;
        ComPtr<VideoRendererActivate> renderer;
        if (FAILED(node->GetUnknown(MF_TOPONODE_SOURCE, IID_FileMediaSource, reinterpret_cast<void**>(source.Receive()))) ||
            FAILED(node->GetOutput(0, output.Receive(), nullptr)) || FAILED(output->GetObject(sink.Receive())) ||
            FAILED(sink->QueryInterface(IID_VideoRendererActivate, reinterpret_cast<void**>(renderer.Receive()))))
            continue;
        const std::wstring url = source->Url();
        if (url.empty())
            return MF_E_SHUTDOWN;
        return m_core->Queue(SessionCore::Request{SessionCore::Command::Open, url, renderer->Window(), true, 0});
    }
    return MF_E_INVALIDREQUEST;  // no video branch to render
}

}  // namespace
}  // namespace platform::media

HRESULT MFCreateMediaSession(IMFAttributes*, IMFMediaSession** ppMediaSession) {
    if (!ppMediaSession)
        return E_POINTER;
    *ppMediaSession = new platform::media::MediaSession;
    return S_OK;
}
