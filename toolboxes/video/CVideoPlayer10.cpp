#include "toolboxes/video/CVideoPlayer10.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "foundation/Log.h"
#include "foundation/Releaser.h"
#include "foundation/TimeUnits.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/shell/objbase.h"
#include "platform/user/winuser.h"
#include "platform/win32/interlocked.h"

namespace {

// a + b held at the 64-bit range: a position far outside the file seeks to
// its start or its end.
LONGLONG SaturatingAdd(LONGLONG a, LONGLONG b) {
    LONGLONG sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

LONGLONG SaturatingSubtract(LONGLONG a, LONGLONG b) {
    LONGLONG difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? INT64_MAX : INT64_MIN;
    return difference;
}

}  // namespace

CVideoPlayer10::CVideoPlayer10(HWND videoWindow, HWND notifyWindow)
    : m_videoWindow(videoWindow), m_notifyWindow(notifyWindow) {}

CVideoPlayer10::~CVideoPlayer10() = default;

HRESULT CVideoPlayer10::CreateInstance(HWND videoWindow, HWND notifyWindow, CVideoPlayer10** player) {
    if (!player)
        return E_POINTER;
    *player = nullptr;
    auto* created = new (std::nothrow) CVideoPlayer10(videoWindow, notifyWindow);
    if (!created)
        return E_OUTOFMEMORY;
    HRESULT hr = E_FAIL;
    if (GraphEx_IsMediaFoundationUsable()) {
        IMFMediaEngineClassFactory* factory = nullptr;
        hr = CoCreateInstance(CLSID_MFMediaEngineClassFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IMFMediaEngineClassFactory, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(hr)) {
            created->CreateEngine(factory);
            factory->Release();
        }
    }
    if (SUCCEEDED(hr))
        *player = created;
    else
        created->Release();
    return hr;
}

// A failing step leaves the player without an engine.
void CVideoPlayer10::CreateEngine(IMFMediaEngineClassFactory* factory) {
    Releaser<IMFAttributes> attributes;
    if (FAILED(GraphEx_MFCreateAttributes(&attributes.object, 1)))
        return;
    attributes.object->SetUnknown(MF_MEDIA_ENGINE_CALLBACK, static_cast<IMFMediaEngineNotify*>(this));
    attributes.object->SetUINT64(MF_MEDIA_ENGINE_PLAYBACK_HWND, reinterpret_cast<UINT64>(m_videoWindow));
    attributes.object->SetUINT32(MF_MEDIA_ENGINE_VIDEO_OUTPUT_FORMAT, DXGI_FORMAT_B8G8R8A8_UNORM);
    Releaser<IMFMediaEngine> engine;
    if (FAILED(factory->CreateInstance(0, attributes.object, &engine.object)) || !engine.object)
        return;
    if (FAILED(engine.object->QueryInterface(IID_IMFMediaEngineEx, reinterpret_cast<void**>(&m_engine))))
        m_engine = nullptr;
}

HRESULT CVideoPlayer10::OpenFile(LPCWSTR path) {
    if (!m_engine)
        return E_UNEXPECTED;
    // A null source would close the engine and leave the player opening forever.
    if (!path)
        return E_POINTER;
    BSTR url = SysAllocString(path);
    if (!url)
        return E_OUTOFMEMORY;
    // No frame before the one of the seek that follows (OnLoadedMetadata).
    m_engine->SetPreload(MF_MEDIA_ENGINE_PRELOAD_METADATA);
    const HRESULT hr = m_engine->SetSource(url);
    SysFreeString(url);
    m_failures.Opening(path);
    m_framePainted = false;
    m_pendingPlay = false;
    m_pendingSeek.reset();
    m_state = SUCCEEDED(hr) ? VIDEO_PLAYER_OPENING : VIDEO_PLAYER_NO_FILE;
    return hr;
}

bool CVideoPlayer10::IsOpen() {
    return m_state != VIDEO_PLAYER_NO_FILE && m_state != VIDEO_PLAYER_ERROR && m_state != VIDEO_PLAYER_CLOSING;
}

HRESULT CVideoPlayer10::Play() {
    if (!m_engine)
        return E_UNEXPECTED;
    if (m_state == VIDEO_PLAYER_OPENING) {
        m_pendingPlay = true;
        return S_FALSE;
    }
    if (m_state != VIDEO_PLAYER_PAUSED)
        return MF_E_INVALIDREQUEST;
    const HRESULT hr = m_engine->Play();
    if (SUCCEEDED(hr))
        m_state = VIDEO_PLAYER_PLAYING;
    return hr;
}

HRESULT CVideoPlayer10::Pause() {
    if (!m_engine)
        return E_UNEXPECTED;
    if (m_state == VIDEO_PLAYER_OPENING) {
        m_pendingPlay = false;
        return S_FALSE;
    }
    if (m_state != VIDEO_PLAYER_PLAYING)
        return MF_E_INVALIDREQUEST;
    const HRESULT hr = m_engine->Pause();
    if (SUCCEEDED(hr))
        m_state = VIDEO_PLAYER_PAUSED;
    return hr;
}

HRESULT CVideoPlayer10::Stop() {
    if (!m_engine)
        return E_UNEXPECTED;
    m_state = VIDEO_PLAYER_NO_FILE;
    m_framePainted = false;
    m_engine->SetSource(nullptr);
    return S_OK;
}

HRESULT CVideoPlayer10::Shutdown() {
    if (m_engine) {
        m_engine->Shutdown();
        m_engine->Release();  // the engine lets go of this player's notify part
        m_engine = nullptr;
    }
    return S_OK;
}

HRESULT CVideoPlayer10::Seek(LONGLONG position, bool relative, LONGLONG offset) {
    if (!m_engine)
        return E_UNEXPECTED;
    if (m_state <= VIDEO_PLAYER_NO_FILE)
        return MF_E_INVALIDREQUEST;
    // Kept relative to the start time until it is applied: while opening the
    // start time is not known yet.
    const PendingSeek request{relative ? SaturatingSubtract(position, offset) : position,
                              relative};
    switch (m_state) {
    case VIDEO_PLAYER_OPENING:
    case VIDEO_PLAYER_SEEKING:
        m_pendingSeek = request;
        return S_FALSE;
    case VIDEO_PLAYER_PLAYING:
    case VIDEO_PLAYER_PAUSED:
        m_engine->Pause();
        return m_engine->SetCurrentTime(HundredNsToSeconds(PlayerTime(request)));
    default:
        return MF_E_INVALIDREQUEST;
    }
}

LONGLONG CVideoPlayer10::PlayerTime(const PendingSeek& seek) const {
    const LONGLONG time = seek.fromStart ? SaturatingAdd(seek.position, m_startTime) : seek.position;
    return time < m_startTime ? m_startTime : time;
}

HRESULT CVideoPlayer10::GetPosition(LONGLONG* position, bool relative, LONGLONG offset) {
    if (!m_engine)
        return E_UNEXPECTED;
    if (!position)
        return E_POINTER;
    *position = 0;
    // A time that is not finite or lies beyond the 64-bit range has no count.
    const std::optional<std::int64_t> ticks = SecondsToHundredNs(m_engine->GetCurrentTime());
    if (!ticks)
        return E_FAIL;
    LONGLONG time = *ticks;
    if (relative && (__builtin_sub_overflow(time, m_startTime, &time) || __builtin_add_overflow(time, offset, &time)))
        return E_FAIL;
    *position = time;
    return S_OK;
}

HRESULT CVideoPlayer10::OnPlayerEvent(WPARAM wParam, LPARAM) {
    // Events of a file closed by Stop may still be queued; without a file
    // they change nothing.
    if (m_state == VIDEO_PLAYER_NO_FILE)
        return S_OK;
    switch (wParam) {
    case MF_MEDIA_ENGINE_EVENT_ERROR:
        LogFailure();
        m_state = VIDEO_PLAYER_ERROR;
        break;
    case MF_MEDIA_ENGINE_EVENT_PLAY:
        m_state = VIDEO_PLAYER_PLAYING;
        break;
    case MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA:
        OnLoadedMetadata();
        break;
    case MF_MEDIA_ENGINE_EVENT_CANPLAY:
        OnCanPlay();
        break;
    case MF_MEDIA_ENGINE_EVENT_SEEKING:
        m_state = VIDEO_PLAYER_SEEKING;
        break;
    case MF_MEDIA_ENGINE_EVENT_SEEKED:
        m_state = VIDEO_PLAYER_PAUSED;
        if (m_pendingSeek && m_engine)
            m_engine->SetCurrentTime(HundredNsToSeconds(PlayerTime(*std::exchange(m_pendingSeek, std::nullopt))));
        break;
    case MF_MEDIA_ENGINE_EVENT_ENDED:
        m_state = VIDEO_PLAYER_ENDED;
        break;
    default:
        break;
    }
    return S_OK;
}

// The file's start and duration are known, no frame is decoded yet: the
// frame of a seek asked for meanwhile is the first one shown; without one
// (or with a seek to 0, where the file starts anyway) the file's first frame
// loads. Either way "can play" follows that frame.
void CVideoPlayer10::OnLoadedMetadata() {
    if (!m_engine || m_state != VIDEO_PLAYER_OPENING)
        return;
    if (TakeStartAndApplySeek())
        return;
    m_engine->SetPreload(MF_MEDIA_ENGINE_PRELOAD_AUTOMATIC);
}

// The file can play: remembered requests take effect. A seek to 0 is left
// out, the file starts there anyway.
void CVideoPlayer10::OnCanPlay() {
    m_state = VIDEO_PLAYER_PAUSED;
    m_failures.Opened();
    if (!m_engine)
        return;  // events posted before Shutdown
    TakeStartAndApplySeek();
    if (std::exchange(m_pendingPlay, false))
        Play();
}

bool CVideoPlayer10::TakeStartAndApplySeek() {
    m_startTime = SecondsToHundredNs(m_engine->GetStartTime()).value_or(0);
    if (!m_pendingSeek)
        return false;
    const LONGLONG time = PlayerTime(*std::exchange(m_pendingSeek, std::nullopt));
    return time > 0 && SUCCEEDED(m_engine->SetCurrentTime(HundredNsToSeconds(time)));
}

void CVideoPlayer10::LogFailure() {
    HRESULT why = E_FAIL;
    Releaser<IMFMediaError> error;
    if (m_engine && SUCCEEDED(m_engine->GetError(&error.object)) && error.object)
        why = error.object->GetExtendedErrorCode();
    m_failures.Failed(why);
}

HRESULT CVideoPlayer10::Repaint() {
    if (!m_engine)
        return E_UNEXPECTED;
    LONGLONG due = 0;
    if (m_engine->OnVideoStreamTick(&due) == S_OK) {
        RECT client{};
        GetClientRect(m_videoWindow, &client);
        if (SUCCEEDED(m_engine->TransferVideoFrame(nullptr, nullptr, &client, nullptr))) {
            m_framePainted = true;
            LogMessage(CAT_VIDEO, L"Frame of %.4f s painted", HundredNsToSeconds(due));
        }
    }
    return m_framePainted ? S_OK : S_FALSE;
}

HRESULT CVideoPlayer10::Resize(int cx, int cy) {
    if (!m_engine)
        return E_UNEXPECTED;
    const MFVideoNormalizedRect source{0.0f, 0.0f, 1.0f, 1.0f};
    const RECT destination{0, 0, cx, cy};
    const MFARGB border{0, 0, 0, 0};
    return m_engine->UpdateVideoStream(&source, &destination, &border);
}

int CVideoPlayer10::GetState() { return m_state; }

HRESULT CVideoPlayer10::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    // The notify interface only, not even IUnknown.
    if (riid != IID_IMFMediaEngineNotify) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    *ppv = static_cast<IMFMediaEngineNotify*>(this);
    AddRef();
    return S_OK;
}

ULONG CVideoPlayer10::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }

ULONG CVideoPlayer10::Release() {
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT CVideoPlayer10::EventNotify(DWORD event, DWORD_PTR param1, DWORD) {
    PostMessageW(m_notifyWindow, GetVideoPlayerEventMessage(), event, static_cast<LPARAM>(param1));
    return S_OK;
}
