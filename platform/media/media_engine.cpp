// The Media Engine: a worker thread opens, positions and plays the video
// through a FrameTimeline and reports each step to the notify object, in the
// order of the HTML media events. Playback follows the media clock one frame
// at a time (PlayStep): when decoding is slower than the video, the position
// waits for the frame being decoded, and frames are left out up to a key
// frame once the clock has run a key-frame interval ahead. The worker decodes without the engine's
// lock and then publishes the frame to show; a paint draws that frame,
// shared rather than copied, without the lock, so decoding and painting
// never wait for each other. Closing the source stops a decode in progress.
// With the preload hint "metadata" a source loads without a frame, so that
// the first frame decoded and shown is the one its owner seeks to.
#include "platform/media/internal/media_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <thread>

#include "platform/media/internal/com_object.h"
#include "platform/media/internal/frame_painter.h"
#include "platform/media/internal/frame_timeline.h"
#include "platform/media/internal/play_step.h"
#include "platform/media/internal/playback_position.h"
#include "platform/user/paint.h"

namespace platform::media {
namespace {

constexpr double kSecond = 1e7;  // 100-ns units per second

double Seconds(int64_t time) { return static_cast<double>(time) / kSecond; }

class MediaError final : public ComObject<IMFMediaError> {
public:
    MediaError(MF_MEDIA_ENGINE_ERR code, HRESULT hr) : m_code(code), m_hr(hr) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFMediaError); }
    USHORT GetErrorCode() override { return static_cast<USHORT>(m_code); }
    HRESULT GetExtendedErrorCode() override { return m_hr; }
    HRESULT SetErrorCode(MF_MEDIA_ENGINE_ERR error) override {
        m_code = error;
        return S_OK;
    }
    HRESULT SetExtendedErrorCode(HRESULT error) override {
        m_hr = error;
        return S_OK;
    }

private:
    MF_MEDIA_ENGINE_ERR m_code;
    HRESULT m_hr;
};

class MediaEngine final : public ComObject<IMFMediaEngineEx> {
public:
    MediaEngine(IMFMediaEngineNotify* notify, HWND window, std::shared_ptr<MediaClock> clock)
        : m_notify(notify), m_window(window), m_clock(std::move(clock)) {
        m_notify->AddRef();
        m_thread = std::thread([this] { Run(); });
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFMediaEngine, IID_IMFMediaEngineEx);
    }

    HRESULT SetSource(BSTR url) override {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return MF_E_SHUTDOWN;
        // What was asked of the old source is void, and a decode of it in
        // progress stops at once.
        m_requests.clear();
        StopDecoding();
        m_requests.push_back(Request{url ? Command::Open : Command::Close, url ? std::wstring(url) : std::wstring(), 0});
        if (url)
            m_emptiedOwed = true;
        m_error.reset();
        m_paused = true;
        m_ended = false;
        m_position.Pause(m_clock->Now());
        m_position.Reset(0, m_clock->Now());
        m_wake.notify_all();
        return S_OK;
    }
    HRESULT SetPreload(MF_MEDIA_ENGINE_PRELOAD preload) override {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return MF_E_SHUTDOWN;
        m_preload = preload;
        if (!LoadsMetadataOnly(preload)) {
            // A source that waits with its metadata loads its first frame now.
            m_requests.push_back(Request{Command::LoadFirstFrame, {}, 0});
            m_wake.notify_all();
        }
        return S_OK;
    }
    BOOL IsSeeking() override {
        std::lock_guard lock(m_mutex);
        return m_seeking;
    }
    double GetCurrentTime() override {
        std::lock_guard lock(m_mutex);
        return Seconds(Position());
    }
    HRESULT SetCurrentTime(double seconds) override {
        if (!std::isfinite(seconds))
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return MF_E_SHUTDOWN;
        if (!m_shown)
            return MF_E_INVALIDREQUEST;
        // Held to the file before rounding: a time far outside it fits no 64-bit count.
        const int64_t target = std::llround(
            std::clamp(seconds * kSecond, static_cast<double>(m_shown->start), static_cast<double>(m_shown->end)));
        // The new position shows at once; the frame follows on the worker.
        m_position.Reset(target, m_clock->Now());
        m_ended = false;
        m_seeking = true;
        m_requests.push_back(Request{Command::Seek, {}, target});
        m_wake.notify_all();
        return S_OK;
    }
    double GetStartTime() override {
        std::lock_guard lock(m_mutex);
        return m_shown ? Seconds(m_shown->start) : 0.0;
    }
    double GetDuration() override {
        std::lock_guard lock(m_mutex);
        return m_shown ? Seconds(m_shown->end - m_shown->start) : std::numeric_limits<double>::quiet_NaN();
    }
    BOOL IsPaused() override {
        std::lock_guard lock(m_mutex);
        return m_paused;
    }
    BOOL IsEnded() override {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }
    HRESULT Play() override { return Queue(Command::Play); }
    // Takes effect at once: when it returns, the position stands on the frame
    // shown and no further frame comes (the events follow on the worker). A
    // Play still queued plays until the queued pause.
    HRESULT Pause() override {
        std::unique_lock lock(m_mutex);
        if (m_shutdown)
            return MF_E_SHUTDOWN;
        PauseOnShownFrame(lock);
        m_requests.push_back(Request{Command::Pause, {}, 0});
        m_wake.notify_all();
        return S_OK;
    }
    HRESULT GetNativeVideoSize(DWORD* cx, DWORD* cy) override {
        std::lock_guard lock(m_mutex);
        if (!m_shown)
            return E_FAIL;
        if (cx)
            *cx = static_cast<DWORD>(m_shown->format.width);
        if (cy)
            *cy = static_cast<DWORD>(m_shown->format.height);
        return S_OK;
    }
    HRESULT Shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            if (m_shutdown)
                return MF_E_SHUTDOWN;
            m_shutdown = true;
            StopDecoding();
            m_wake.notify_all();
        }
        // A Shutdown from inside a notification cannot wait for its own thread;
        // that thread sends nothing more and ends when the notification returns.
        if (std::this_thread::get_id() != m_thread.get_id())
            m_thread.join();
        return S_OK;
    }
    HRESULT TransferVideoFrame(IUnknown* surface, const MFVideoNormalizedRect*, const RECT* dst,
                               const MFARGB* border) override {
        if (surface)
            return E_INVALIDARG;  // frames go to the playback window only
        if (!dst)
            return E_POINTER;
        Shown shown;
        {
            std::lock_guard lock(m_mutex);
            if (m_shutdown)
                return MF_E_SHUTDOWN;
            if (!m_shown)
                return MF_E_INVALIDREQUEST;
            shown = *m_shown;  // the frame's pixels are shared, not copied
            m_transferred = shown.generation;
            SetDestination(*dst);
        }
        return PaintFrame(m_window, *dst, shown.frame, shown.format, border);
    }
    HRESULT OnVideoStreamTick(LONGLONG* pts) override {
        if (!pts)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return MF_E_SHUTDOWN;
        if (!m_shown || m_shown->generation == m_transferred)
            return S_FALSE;
        *pts = m_shown->frame.time;
        return S_OK;
    }
    HRESULT GetError(IMFMediaError** error) override {
        if (!error)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        *error = m_error ? new MediaError(m_error->code, m_error->hr) : nullptr;
        return S_OK;
    }
    HRESULT UpdateVideoStream(const MFVideoNormalizedRect*, const RECT* dst, const MFARGB*) override {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return MF_E_SHUTDOWN;
        // Frames are drawn where TransferVideoFrame says; the next one draws anew.
        m_transferred = 0;
        if (dst)
            SetDestination(*dst);
        return S_OK;
    }

private:
    enum class Command { Open, Close, Seek, Play, Pause, LoadFirstFrame };
    struct Request {
        Command command;
        std::wstring url;
        int64_t time;  // 100-ns, for Seek
    };

    ~MediaEngine() override {
        Shutdown();
        if (m_thread.joinable()) {
            if (std::this_thread::get_id() == m_thread.get_id())
                m_thread.detach();  // the last reference went in a notification; the thread touches nothing more
            else
                m_thread.join();
        }
        m_notify->Release();
    }

    HRESULT Queue(Command command) {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return MF_E_SHUTDOWN;
        m_requests.push_back(Request{command, {}, 0});
        m_wake.notify_all();
        return S_OK;
    }

    // The playback position; the caller holds the lock.
    int64_t Position() const { return m_position.At(m_clock->Now()); }
    // Stops the position on the frame shown; the caller holds the lock.
    void PauseOnShownFrame(std::unique_lock<std::mutex>& lock) {
        media::PauseOnShownFrame(lock, m_wake, *m_clock, m_position, m_shown);
    }

    // Frames are converted at the size of their picture in dst, the
    // rectangle the paint draws into; the caller holds the lock.
    void SetDestination(const RECT& dst) {
        if (m_destination.Note(dst))
            m_wake.notify_all();
    }
    // The worker's: the picture size for the timeline's frames.
    void ApplyPictureSize() {
        m_destination.TakeChange();
        const SIZE size = m_destination.PictureSize(m_timeline->Format());
        m_timeline->SetPictureSize(size.cx, size.cy);
    }

    static bool LoadsMetadataOnly(MF_MEDIA_ENGINE_PRELOAD preload) {
        return preload == MF_MEDIA_ENGINE_PRELOAD_METADATA || preload == MF_MEDIA_ENGINE_PRELOAD_NONE;
    }

    // Raises the open file's decode interrupt; the caller holds the lock.
    void StopDecoding() {
        if (m_decodeInterrupt)
            m_decodeInterrupt->Raise();
    }

    // Sends an event without holding the lock; nothing after Shutdown. An
    // exception thrown by the receiver stops at this border.
    void Emit(std::unique_lock<std::mutex>& lock, DWORD event, DWORD_PTR param1 = 0, DWORD param2 = 0) {
        if (m_shutdown)
            return;
        lock.unlock();
        try {
            m_notify->EventNotify(event, param1, param2);
        } catch (...) {
        }
        lock.lock();
    }

    // The engine presents its frames in the playback window: a new current
    // frame asks the window to paint, and its paint transfers the frame.
    void FrameChanged() {
        if (m_window)
            InvalidateRect(m_window, nullptr, FALSE);
    }

    // Runs step on the worker's timeline without the lock (the worker alone
    // touches the timeline), then publishes what it shows.
    template <class Step>
    void Unlocked(std::unique_lock<std::mutex>& lock, Step&& step) {
        lock.unlock();
        step(*m_timeline);
        lock.lock();
        Publish();
    }
    // Plays from where the position stands.
    void MovePosition() {
        m_position.Play(m_clock->Now());
        m_position.HoldAt(PlaybackHold(*m_timeline));
    }
    void Publish() {
        m_shown = Shown{m_timeline->StartTime(), m_timeline->EndTime(), m_timeline->Format(), m_timeline->Current(),
                        m_timeline->Generation()};
    }
    void Run();
    void Handle(std::unique_lock<std::mutex>& lock, const Request& request);
    void Open(std::unique_lock<std::mutex>& lock, const std::wstring& url);
    void LoadFirstFrame(std::unique_lock<std::mutex>& lock);
    void FirstFrameShown(std::unique_lock<std::mutex>& lock);
    void FailLoading(std::unique_lock<std::mutex>& lock, HRESULT hr);
    void ReportError(std::unique_lock<std::mutex>& lock, MF_MEDIA_ENGINE_ERR code, HRESULT hr);
    void StartPlaying(std::unique_lock<std::mutex>& lock);
    void Step(std::unique_lock<std::mutex>& lock);
    void CloseTimeline();

    std::mutex m_mutex;  // guards everything below but the constants
    std::condition_variable m_wake;
    IMFMediaEngineNotify* const m_notify;  // referenced
    const HWND m_window;
    const std::shared_ptr<MediaClock> m_clock;
    std::deque<Request> m_requests;
    // The open file as the other threads see it: the worker publishes it
    // after each step of its timeline.
    struct Shown {
        int64_t start = 0;  // 100-ns, the first frame's time
        int64_t end = 0;    // 100-ns, the end of the last frame
        VideoFormat format;
        VideoFrame frame;  // the current frame
        uint64_t generation = 0;
    };
    std::optional<Shown> m_shown;  // while a file is open
    std::unique_ptr<FrameTimeline> m_timeline;  // the worker's alone, while a file is open
    std::shared_ptr<DecodeInterrupt> m_decodeInterrupt;  // the timeline's, for any thread to raise
    bool m_shutdown = false;
    bool m_paused = true;
    bool m_ended = false;
    bool m_seeking = false;
    bool m_emptiedOwed = false;  // a source was set: closing it sends "emptied"
    struct Error {
        MF_MEDIA_ENGINE_ERR code;
        HRESULT hr;
    };
    std::optional<Error> m_error;  // of the current source
    MF_MEDIA_ENGINE_PRELOAD m_preload = MF_MEDIA_ENGINE_PRELOAD_AUTOMATIC;
    // The source loaded its metadata only: its first frame shown owes
    // "loadeddata", "canplay" and "canplaythrough".
    bool m_loadedDataOwed = false;
    PlaybackPosition m_position;  // playing: the clock moves it
    uint64_t m_transferred = 0;  // generation of the frame drawn last
    PaintDestination m_destination;
    std::thread m_thread;  // last: starts when the rest is ready
};

void MediaEngine::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_shutdown) {
        if (m_timeline && m_destination.TakeChange()) {
            // A new size shows at the next frame; standing still, the current
            // one is converted again.
            ApplyPictureSize();
            if (!m_position.Playing() && !m_timeline->Suspended()) {
                Unlocked(lock, [](FrameTimeline& timeline) { timeline.ConvertCurrentAgain(); });
                FrameChanged();
            }
        } else if (!m_requests.empty()) {
            const Request request = std::move(m_requests.front());
            m_requests.pop_front();
            Handle(lock, request);
        } else if (m_position.Playing() && m_timeline) {
            Step(lock);
        } else {
            StandIdle(lock, m_wake, m_timeline.get());
        }
    }
}

void MediaEngine::Handle(std::unique_lock<std::mutex>& lock, const Request& request) {
    switch (request.command) {
    case Command::Open:
        Open(lock, request.url);
        break;
    case Command::Close:
        // A Play queued before the close may have started playing again:
        // nothing is left to play, and the loop must not step a closed file.
        m_position.Pause(m_clock->Now());
        m_paused = true;
        if (m_timeline || m_emptiedOwed) {
            CloseTimeline();
            m_emptiedOwed = false;
            Emit(lock, MF_MEDIA_ENGINE_EVENT_EMPTIED);
        }
        break;
    case Command::Seek:
        if (!m_timeline)
            break;
        Emit(lock, MF_MEDIA_ENGINE_EVENT_SEEKING);
        Unlocked(lock, [&](FrameTimeline& timeline) { timeline.SeekTo(request.time); });
        m_position.Reset(request.time, m_clock->Now());
        m_position.HoldAt(PlaybackHold(*m_timeline));
        FrameChanged();
        m_seeking = false;
        Emit(lock, MF_MEDIA_ENGINE_EVENT_TIMEUPDATE);
        Emit(lock, MF_MEDIA_ENGINE_EVENT_SEEKED);
        FirstFrameShown(lock);
        break;
    case Command::Play:
        if (!m_paused)
            break;
        m_paused = false;
        if (m_ended && m_timeline) {  // playing after the end starts again
            m_ended = false;
            const int64_t start = m_timeline->StartTime();
            Unlocked(lock, [start](FrameTimeline& timeline) { timeline.SeekTo(start); });
            m_position.Reset(start, m_clock->Now());
            FrameChanged();
        }
        Emit(lock, MF_MEDIA_ENGINE_EVENT_PLAY);
        if (m_timeline)
            StartPlaying(lock);
        break;
    case Command::Pause:
        if (m_paused)
            break;
        PauseOnShownFrame(lock);
        m_paused = true;
        Emit(lock, MF_MEDIA_ENGINE_EVENT_TIMEUPDATE);
        Emit(lock, MF_MEDIA_ENGINE_EVENT_PAUSE);
        break;
    case Command::LoadFirstFrame:
        LoadFirstFrame(lock);
        break;
    }
}

void MediaEngine::CloseTimeline() {
    m_timeline.reset();
    m_decodeInterrupt.reset();
    m_shown.reset();
    m_loadedDataOwed = false;
}

void MediaEngine::Open(std::unique_lock<std::mutex>& lock, const std::wstring& url) {
    m_position.Pause(m_clock->Now());  // until the new file can play
    if (m_timeline) {
        CloseTimeline();
        Emit(lock, MF_MEDIA_ENGINE_EVENT_EMPTIED);
    }
    Emit(lock, MF_MEDIA_ENGINE_EVENT_LOADSTART);
    if (std::any_of(m_requests.begin(), m_requests.end(),
                    [](const Request& r) { return r.command == Command::Open || r.command == Command::Close; }))
        return;  // a newer source was asked for meanwhile
    auto timeline = std::make_unique<FrameTimeline>();
    m_decodeInterrupt = timeline->Interrupt();
    lock.unlock();  // opening reads the file's streams
    const HRESULT hr = timeline->Open(url);
    lock.lock();
    if (FAILED(hr) || m_decodeInterrupt->IsRaised()) {
        m_decodeInterrupt.reset();
        // A load stopped by a newer source is emptied by it; a failed one is no source.
        if (!timeline->Interrupt()->IsRaised()) {
            m_emptiedOwed = false;
            ReportError(lock, MF_MEDIA_ENGINE_ERR_SRC_NOT_SUPPORTED, hr);
        }
        return;
    }
    m_timeline = std::move(timeline);
    ApplyPictureSize();
    m_position.SetEnd(m_timeline->EndTime());
    m_position.Reset(m_timeline->StartTime(), m_clock->Now());
    m_transferred = 0;
    Publish();
    m_loadedDataOwed = true;
    for (DWORD event : {MF_MEDIA_ENGINE_EVENT_DURATIONCHANGE, MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA})
        Emit(lock, event);
    if (m_timeline && !LoadsMetadataOnly(m_preload))
        LoadFirstFrame(lock);
    if (!m_paused && m_timeline)  // Play came before the file could play
        StartPlaying(lock);
}

// The first frame of a source that loaded its metadata only.
void MediaEngine::LoadFirstFrame(std::unique_lock<std::mutex>& lock) {
    if (!m_timeline || !m_loadedDataOwed || m_timeline->Generation() != 0)
        return;
    HRESULT hr = S_OK;
    Unlocked(lock, [&hr](FrameTimeline& timeline) { hr = timeline.ShowFirstFrame(); });
    if (FAILED(hr) && !m_decodeInterrupt->IsRaised()) {
        FailLoading(lock, hr);
        return;
    }
    FrameChanged();
    FirstFrameShown(lock);
}

// Once a loaded source shows its first frame, whichever: it can play.
void MediaEngine::FirstFrameShown(std::unique_lock<std::mutex>& lock) {
    if (!m_loadedDataOwed || !m_timeline)
        return;
    if (m_timeline->Generation() == 0) {
        if (m_timeline->Ended() && !m_decodeInterrupt->IsRaised())
            FailLoading(lock, MF_E_INVALID_STREAM_DATA);  // a video without a frame
        return;
    }
    m_loadedDataOwed = false;
    for (DWORD event : {MF_MEDIA_ENGINE_EVENT_LOADEDDATA, MF_MEDIA_ENGINE_EVENT_CANPLAY,
                        MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH})
        Emit(lock, event);
}

// A source whose frames cannot be decoded: no source any more.
void MediaEngine::FailLoading(std::unique_lock<std::mutex>& lock, HRESULT hr) {
    m_position.Pause(m_clock->Now());
    m_paused = true;
    CloseTimeline();
    m_emptiedOwed = false;
    ReportError(lock, MF_MEDIA_ENGINE_ERR_DECODE, hr);
}

// The source failed: GetError tells why until the next source is set.
void MediaEngine::ReportError(std::unique_lock<std::mutex>& lock, MF_MEDIA_ENGINE_ERR code, HRESULT hr) {
    m_error = Error{code, hr};
    Emit(lock, MF_MEDIA_ENGINE_EVENT_ERROR, code, static_cast<DWORD>(hr));
}

void MediaEngine::StartPlaying(std::unique_lock<std::mutex>& lock) {
    MovePosition();
    Emit(lock, MF_MEDIA_ENGINE_EVENT_PLAYING);
}

// Shows the frame of the clock's position one frame at a time, and ends
// playback at the end of the last frame.
void MediaEngine::Step(std::unique_lock<std::mutex>& lock) {
    const PlayStepResult result = PlayStep(lock, m_wake, *m_clock, *m_timeline, m_position, [this] {
        Publish();
        FrameChanged();
    });
    if (result == PlayStepResult::Presented)
        FirstFrameShown(lock);
    if (result != PlayStepResult::Ended)
        return;
    m_position.Pause(m_clock->Now());
    m_position.Reset(m_timeline->EndTime(), m_clock->Now());
    m_paused = true;
    m_ended = true;
    Emit(lock, MF_MEDIA_ENGINE_EVENT_TIMEUPDATE);
    Emit(lock, MF_MEDIA_ENGINE_EVENT_PAUSE);
    Emit(lock, MF_MEDIA_ENGINE_EVENT_ENDED);
}

}  // namespace

HRESULT CreateMediaEngine(IMFMediaEngineNotify* notify, HWND window, IMFMediaEngine** engine) {
    if (!notify || !engine)
        return E_POINTER;
    *engine = new MediaEngine(notify, window, CurrentMediaClock());
    return S_OK;
}

}  // namespace platform::media
