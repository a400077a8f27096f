/*
 * Plays video files through one Media Engine and measures how well it keeps up with the system's
 * clock. The engine's events are collected under a mutex by a listener that the painting thread
 * waits on or polls. A play forgets the old events, sets the source, waits until the engine can
 * play through and paints a first frame. It then loops, painting and comparing three times in
 * 100-ns units: the engine's position, the last painted frame and the steady clock.
 */
#include "bench/MediaPlayback.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/Releaser.h"
#include "foundation/TimeUnits.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfmediaengine.h"
#include "platform/shell/objbase.h"
#include "platform/user/winuser.h"
#include "platform/win32/utf8.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// How often the painting thread looks for a new frame: as often as the
// system's timer tick, so that the lag measured is the engine's.
constexpr std::chrono::milliseconds kPaintLook{1};
// Fuses: opening the largest video takes seconds on a loaded machine.
constexpr std::chrono::seconds kOpenFuse{120};
// Counted from Play. When it runs out before the ended event, the record still gets its
// playSeconds but ok is false.
constexpr std::chrono::seconds kEndFuse{600};

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The engine's events for the painting thread to wait on, and when the
// engine reported that it let the file go.
class EventWaiter final : public IMFMediaEngineNotify {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid != IID_IMFMediaEngineNotify) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IMFMediaEngineNotify*>(this);
        // No reference is counted here: AddRef and Release are stubs, since the object is a member
        // of Impl.
        return S_OK;
    }
    ULONG AddRef() override { return 2; }  // lives as long as the player
    ULONG Release() override { return 1; }
    HRESULT EventNotify(DWORD event, DWORD_PTR, DWORD) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        // Stamped as the event arrives, so the time the waiting thread takes to wake is not
        // measured.
        if (event == MF_MEDIA_ENGINE_EVENT_EMPTIED)
            m_emptied = Clock::now();
        m_changed.notify_all();
        return S_OK;
    }

    void Clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    bool Seen(DWORD event) {
        std::lock_guard lock(m_mutex);
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }
    // Looks through the events kept since Clear, so one that came before the wait still counts. An
    // error ends the wait early; the second search, still under the lock, tells the wanted event
    // from an error or a run-out fuse.
    bool WaitFor(DWORD event, std::chrono::seconds fuse) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, fuse, [&] {
            return std::find(m_events.begin(), m_events.end(), event) != m_events.end() ||
                   std::find(m_events.begin(), m_events.end(), MF_MEDIA_ENGINE_EVENT_ERROR) != m_events.end();
        }) && std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }
    Clock::time_point Emptied() {
        std::lock_guard lock(m_mutex);
        return m_emptied;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<DWORD> m_events;
    Clock::time_point m_emptied{};
};

}  // namespace

// The engine is given the address of notify, so Impl stays in one place on the heap and must
// outlive the engine.
struct EnginePlayer::Impl {
    bool comInitialized = false;
    HWND window = nullptr;
    EventWaiter notify;
    IMFMediaEngineEx* engine = nullptr;

    // Paints the engine's new frame, as the video window's paint does; its
    // time, or none when no new frame is there.
    std::optional<int64_t> PaintNewFrame() {
        LONGLONG pts = 0;
        // S_FALSE means no new frame and is a success code, so the test is against S_OK and not
        // FAILED.
        if (engine->OnVideoStreamTick(&pts) != S_OK)
            return std::nullopt;
        const RECT client{0, 0, kPlaybackWindowWidth, kPlaybackWindowHeight};
        engine->TransferVideoFrame(nullptr, nullptr, &client, nullptr);
        return pts;
    }
    int64_t Position() { return SecondsToHundredNs(engine->GetCurrentTime()).value_or(0); }
    bool Close() {
        engine->SetSource(nullptr);
        return notify.WaitFor(MF_MEDIA_ENGINE_EVENT_EMPTIED, kOpenFuse);
    }
};

// A failed step leaves engine null, which Ready reports; the destructor then frees what was made
// so far.
EnginePlayer::EnginePlayer() : m_impl(std::make_unique<Impl>()) {
    Impl& d = *m_impl;
    // S_FALSE (already initialized on this thread) also needs its CoUninitialize; a failure must
    // not get one.
    d.comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = L"MediaBenchVideoWindow";
    RegisterClassExW(&windowClass);
    d.window = CreateWindowExW(0, windowClass.lpszClassName, L"video", WS_POPUP | WS_VISIBLE, 0, 0, kPlaybackWindowWidth,
                               kPlaybackWindowHeight, nullptr, nullptr, nullptr, nullptr);
    Releaser<IMFMediaEngineClassFactory> factory;
    Releaser<IMFAttributes> attributes;
    Releaser<IMFMediaEngine> engine;
    if (!d.window ||
        FAILED(CoCreateInstance(CLSID_MFMediaEngineClassFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMFMediaEngineClassFactory, reinterpret_cast<void**>(&factory.object))) ||
        FAILED(MFCreateAttributes(&attributes.object, 3)))
        return;
    attributes.object->SetUnknown(MF_MEDIA_ENGINE_CALLBACK, &d.notify);
    attributes.object->SetUINT64(MF_MEDIA_ENGINE_PLAYBACK_HWND, reinterpret_cast<UINT64>(d.window));
    attributes.object->SetUINT32(MF_MEDIA_ENGINE_VIDEO_OUTPUT_FORMAT, DXGI_FORMAT_B8G8R8A8_UNORM);
    // QueryInterface takes a reference of its own, which the destructor releases.
    if (SUCCEEDED(factory.object->CreateInstance(0, attributes.object, &engine.object)) &&
        FAILED(engine.object->QueryInterface(IID_IMFMediaEngineEx, reinterpret_cast<void**>(&d.engine))))
        d.engine = nullptr;
    // The window's size, as the player tells the engine when its window is sized.
    const MFVideoNormalizedRect source{0.0f, 0.0f, 1.0f, 1.0f};
    const RECT destination{0, 0, kPlaybackWindowWidth, kPlaybackWindowHeight};
    const MFARGB border{0, 0, 0, 0};
    if (d.engine)
        d.engine->UpdateVideoStream(&source, &destination, &border);
}

// The engine goes first, as it uses both the listener and the window; COM is left last.
EnginePlayer::~EnginePlayer() {
    Impl& d = *m_impl;
    if (d.engine) {
        d.engine->Shutdown();
        d.engine->Release();
    }
    if (d.window)
        DestroyWindow(d.window);
    if (d.comInitialized)
        CoUninitialize();
}

bool EnginePlayer::Ready() const { return m_impl->engine != nullptr; }

PlayRecord EnginePlayer::Play(const std::string& file, double stopAfterSeconds) {
    Impl& d = *m_impl;
    PlayRecord record;
    if (!d.engine)
        return record;
    // Before SetSource: a can-play-through or ended event left from the previous file would
    // otherwise pass for this one's.
    d.notify.Clear();
    const Clock::time_point opened = Clock::now();
    BSTR url = SysAllocString(platform::Utf8ToWide(file).c_str());
    d.engine->SetSource(url);
    SysFreeString(url);
    if (!d.notify.WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH, kOpenFuse))
        return record;
    std::optional<int64_t> shown = d.PaintNewFrame();
    if (!shown)
        return record;
    record.openSeconds = SecondsBetween(opened, Clock::now());
    const int64_t start = d.Position();
    // A duration that does not convert counts as 0, so end equals start.
    const int64_t end = start + SecondsToHundredNs(d.engine->GetDuration()).value_or(0);

    d.engine->Play();
    const Clock::time_point started = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Tested before the stop time: a video that has ended by then counts as played through,
        // and stopSeconds stays -1.
        if (d.notify.Seen(MF_MEDIA_ENGINE_EVENT_ENDED) || now - started > kEndFuse)
            break;
        if (stopAfterSeconds >= 0 && SecondsBetween(started, now) >= stopAfterSeconds) {
            const Clock::time_point stopped = Clock::now();
            if (!d.Close())
                return record;
            record.stopSeconds = SecondsBetween(stopped, d.notify.Emptied());
            record.playSeconds = SecondsBetween(started, stopped);
            record.ok = true;
            return record;
        }
        if (const std::optional<int64_t> painted = d.PaintNewFrame()) {
            // The frame painted before Play is not counted: a video of 120 frames, all shown,
            // gives 119.
            if (*painted != *shown)
                ++record.framesShown;
            shown = painted;
        }
        const int64_t position = d.Position();
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started).count();
        // Nanoseconds over 100: 1 s is 10,000,000 units. Capped at end, so waiting for the ended
        // event does not count as falling behind.
        const int64_t real = std::min(end, start + elapsed / 100);
        // Taken on passes without a new frame too, so it grows while a frame stands: at 30 frames
        // a second, position 1,000,000 over a frame at 666,667 gives 333,333, one frame's length.
        record.worstLag = std::max(record.worstLag, position - *shown);
        record.worstBehind = std::max(record.worstBehind, real - position);
        std::this_thread::sleep_for(kPaintLook);
    }
    // Taken before Close, so that closing is not part of the play time.
    record.playSeconds = SecondsBetween(started, Clock::now());
    record.ok = d.notify.Seen(MF_MEDIA_ENGINE_EVENT_ENDED) && d.Close();
    return record;
}

}  // namespace bench
