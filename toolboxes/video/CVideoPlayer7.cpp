/*
 * Plays a video file through a Media Foundation media session. Opening reads the first video
 * sample's time, then queues a topology that joins each selected video stream to a renderer on the
 * video window. The session reports on its own thread to Invoke, which posts the event to the
 * notification window, and OnPlayerEvent changes the state on that window's thread. Display and
 * rate control exist only once the topology is ready, so seeks and plays asked for earlier are
 * remembered until then. A seek in a paused file starts the session at rate 0, which shows a
 * single frame. Stop must run before the last reference is dropped.
 */
#include "toolboxes/video/CVideoPlayer7.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "foundation/Log.h"
#include "foundation/Releaser.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfreadwrite.h"
#include "platform/media/propvariant.h"
#include "platform/user/winuser.h"
#include "platform/win32/event.h"
#include "platform/win32/handles.h"
#include "platform/win32/interlocked.h"

namespace {

// The longest time Stop blocks the user-interface thread while the session confirms its close.
constexpr DWORD kCloseWaitMilliseconds = 1000;
// StartSession's position for "from the current position".
constexpr LONGLONG kCurrentPosition = INT64_MAX;

// Read by OpenSteps each time it makes a session, so a change takes effect with the next file
// opened.
CVideoPlayer7::SessionFactory g_sessionFactory = nullptr;  // null: the layer's own

// Takes the pointer by reference, so the member itself becomes null and the null tests elsewhere
// (IsOpen, Repaint, StartSession) see that the object is gone. Null is left as it is.
template <class T>
void ReleaseAndClear(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// a + b - c held at the 64-bit range: a relative position far outside the
// file goes to its start or its end.
LONGLONG SaturatingShift(LONGLONG a, LONGLONG b, LONGLONG c) {
    // 128 bits hold any sum of three 64-bit values, so only the final result is clamped. With a =
    // INT64_MAX, b = 10 and c = 20 the partial sum passes the 64-bit range, yet the result is
    // exactly INT64_MAX - 10.
    const __int128 sum = static_cast<__int128>(a) + b - c;
    return static_cast<LONGLONG>(std::clamp<__int128>(sum, INT64_MIN, INT64_MAX));
}

// The source node of one stream, added to the topology.
HRESULT AddSourceNode(IMFTopology* topology, IMFMediaSource* source, IMFPresentationDescriptor* descriptor,
                      IMFStreamDescriptor* stream, IMFTopologyNode** node) {
    // A source node needs all three attributes set below: the source, its presentation descriptor
    // and the stream's descriptor. After a failure a node already made stays in *node, and the
    // caller's Releaser frees it.
    HRESULT hr = GraphEx_MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, node);
    if (LogHResultFailed(L"MF_MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, ...)", hr))
        return hr;
    hr = (*node)->SetUnknown(MF_TOPONODE_SOURCE, source);
    if (LogHResultFailed(L"SetUnknown(MF_TOPONODE_SOURCE, ...)", hr))
        return hr;
    hr = (*node)->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, descriptor);
    if (LogHResultFailed(L"SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, ...)", hr))
        return hr;
    hr = (*node)->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, stream);
    if (LogHResultFailed(L"SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, ...)", hr))
        return hr;
    hr = topology->AddNode(*node);
    LogHResultFailed(L"AddNode", hr);
    return hr;
}

// The renderer's node, added to the topology.
HRESULT AddOutputNode(IMFTopology* topology, IMFActivate* sink, IMFTopologyNode** node) {
    HRESULT hr = GraphEx_MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, node);
    if (LogHResultFailed(L"MF_MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, ...)", hr))
        return hr;
    // The node gets the activation object, not a finished renderer; the session creates the
    // renderer from it when it resolves the topology.
    hr = (*node)->SetObject(sink);
    if (LogHResultFailed(L"SetObject", hr))
        return hr;
    hr = (*node)->SetUINT32(MF_TOPONODE_STREAMID, 0);
    if (LogHResultFailed(L"SetUINT32(MF_TOPONODE_STREAMID, ...)", hr))
        return hr;
    // 0 is FALSE: the session may shut the renderer down once its node leaves the topology.
    hr = (*node)->SetUINT32(MF_TOPONODE_NOSHUTDOWN_ON_REMOVE, 0);
    if (LogHResultFailed(L"SetUINT32(MF_TOPONODE_NOSHUTDOWN_ON_REMOVE, ...)", hr))
        return hr;
    hr = topology->AddNode(*node);
    LogHResultFailed(L"AddNode", hr);
    return hr;
}

// The renderer for a video stream; S_FALSE for audio, which is not played;
// E_FAIL for any other kind.
HRESULT CreateMediaSinkActivate(IMFStreamDescriptor* stream, HWND videoWindow, IMFActivate** activate) {
    Releaser<IMFMediaTypeHandler> handler;
    HRESULT hr = stream->GetMediaTypeHandler(&handler.object);
    if (FAILED(hr))
        return hr;
    GUID major{};
    hr = handler.object->GetMajorType(&major);
    if (FAILED(hr))
        return hr;
    // S_FALSE is a success code, so an audio stream gets no branch and yet does not stop the
    // topology from being built.
    if (major == MFMediaType_Audio)
        return S_FALSE;
    if (major == MFMediaType_Video)
        return GraphEx_MFCreateVideoRendererActivate(videoWindow, activate);
    return E_FAIL;
}

}  // namespace

// Adds source node and output node for one stream and connects them. The topology keeps its own
// references to the nodes, so the local ones can go at the return.
HRESULT AddBranchToTopology(IMFTopology* topology, IMFMediaSource* source, IMFPresentationDescriptor* descriptor,
                            DWORD stream, HWND videoWindow) {
    if (!topology || !source || !descriptor)
        return E_POINTER;
    Releaser<IMFStreamDescriptor> streamDescriptor;
    BOOL selected = FALSE;
    HRESULT hr = descriptor->GetStreamDescriptorByIndex(stream, &selected, &streamDescriptor.object);
    // A stream that is not selected returns the successful hr and adds nothing.
    if (LogHResultFailed(L"GetStreamDescriptorByIndex", hr) || !selected)
        return hr;
    Releaser<IMFActivate> sink;
    hr = CreateMediaSinkActivate(streamDescriptor.object, videoWindow, &sink.object);
    if (LogHResultFailed(L"CreateMediaSinkActivate", hr) || hr == S_FALSE)
        return hr;
    Releaser<IMFTopologyNode> sourceNode;
    hr = AddSourceNode(topology, source, descriptor, streamDescriptor.object, &sourceNode.object);
    if (LogHResultFailed(L"AddSourceNode", hr))
        return hr;
    Releaser<IMFTopologyNode> outputNode;
    hr = AddOutputNode(topology, sink.object, &outputNode.object);
    if (LogHResultFailed(L"AddOutputNode", hr))
        return hr;
    hr = sourceNode.object->ConnectOutput(0, outputNode.object, 0);
    LogHResultFailed(L"ConnectOutput", hr);
    return hr;
}

// Builds the whole topology or none: *topology stays null unless each stream's branch succeeded. A
// selected stream that is neither audio nor video therefore makes the whole call fail.
HRESULT CreatePlaybackTopology(IMFMediaSource* source, IMFPresentationDescriptor* descriptor, HWND videoWindow,
                               IMFTopology** topology) {
    if (!topology)
        return E_POINTER;
    *topology = nullptr;
    if (!source || !descriptor)
        return E_POINTER;
    Releaser<IMFTopology> made;
    HRESULT hr = GraphEx_MFCreateTopology(&made.object);
    if (LogHResultFailed(L"MF_MFCreateTopology", hr))
        return hr;
    DWORD count = 0;
    hr = descriptor->GetStreamDescriptorCount(&count);
    if (LogHResultFailed(L"GetStreamDescriptorCount", hr))
        return hr;
    for (DWORD i = 0; i < count; ++i) {
        hr = AddBranchToTopology(made.object, source, descriptor, i, videoWindow);
        if (LogHResultFailed(L"AddBranchToTopology", hr))
            return hr;
    }
    *topology = made.object;
    // The reference now belongs to the caller; clearing the pointer keeps the Releaser from
    // dropping it.
    made.object = nullptr;
    return S_OK;
}

CVideoPlayer7::CVideoPlayer7(HWND videoWindow, HWND notifyWindow)
    : m_videoWindow(videoWindow), m_notifyWindow(notifyWindow) {}

// The last reference is gone: no session holds this callback any more, so
// nothing can signal the close event.
CVideoPlayer7::~CVideoPlayer7() {
    // Null when Media Foundation was not usable or the event could not be made.
    if (m_closeEvent)
        CloseHandle(m_closeEvent);
}

// Null brings the default back. The answer is not null even when no factory was set, so a caller
// can call through it or pass it back later.
CVideoPlayer7::SessionFactory CVideoPlayer7::SetSessionFactory(SessionFactory factory) {
    const SessionFactory previous = g_sessionFactory ? g_sessionFactory : &GraphEx_MFCreateMediaSession;
    g_sessionFactory = factory;
    return previous;
}

// *player is set only on success; otherwise it stays null and the new object is let go through
// Release.
HRESULT CVideoPlayer7::CreateInstance(HWND videoWindow, HWND notifyWindow, CVideoPlayer7** player) {
    if (!player)
        return E_POINTER;
    *player = nullptr;
    auto* created = new (std::nothrow) CVideoPlayer7(videoWindow, notifyWindow);
    if (!created)
        return E_OUTOFMEMORY;
    HRESULT hr = E_FAIL;
    if (GraphEx_IsMediaFoundationUsable()) {
        // Auto-reset and not signalled at first: the wait in Stop that sees the signal also takes
        // it back.
        created->m_closeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        hr = created->m_closeEvent ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    }
    if (SUCCEEDED(hr))
        *player = created;
    else
        created->Release();
    return hr;
}

HRESULT CVideoPlayer7::OpenFile(LPCWSTR path) {
    if (!path)
        return E_POINTER;
    LogMessage(CAT_VIDEO, L"CVideoPlayer7::OpenFile(%ls)", path);
    // The earlier file goes first, with its session and queued events. A failed close is only
    // logged and does not keep the new file from opening.
    LogHResultFailed(L"Close", Stop());
    m_failures.Opening(path);
    // What OpenSteps made before a failing step stays in the members until the next Stop frees it.
    const HRESULT hr = OpenSteps(path);
    if (FAILED(hr)) {
        m_state = VIDEO_PLAYER_NO_FILE;
        m_failures.Failed(hr);
    }
    return hr;
}

// Success means only that the topology was queued; whether the file can play comes later as an
// event. The first sample time is read first, because the end time is derived from it.
HRESULT CVideoPlayer7::OpenSteps(LPCWSTR path) {
    HRESULT hr = ReadFirstSampleTime(path);
    if (LogHResultFailed(L"GetFirstSampleTime", hr))
        return hr;
    hr = (g_sessionFactory ? g_sessionFactory : &GraphEx_MFCreateMediaSession)(nullptr, &m_session);
    if (LogHResultFailed(L"MF_MFCreateMediaSession", hr))
        return hr;
    // Set before the first event request, as Invoke posts only events whose session equals this
    // one.
    m_currentSession = m_session;
    // The session rides along as the request's state: Invoke never reads
    // m_session, which the user-interface thread changes.
    hr = m_session->BeginGetEvent(this, m_session);
    if (LogHResultFailed(L"BeginGetEvent", hr))
        return hr;
    hr = CreateMediaSource(path);
    if (LogHResultFailed(L"CreateMediaSource", hr))
        return hr;
    Releaser<IMFPresentationDescriptor> descriptor;
    hr = m_source->CreatePresentationDescriptor(&descriptor.object);
    if (LogHResultFailed(L"CreatePresentationDescriptor", hr))
        return hr;
    UINT64 duration = 0;
    hr = descriptor.object->GetUINT64(MF_PD_DURATION, &duration);
    if (LogHResultFailed(L"GetUINT64(MF_PD_DURATION)", hr))
        return hr;
    // The end is the last position Seek allows. A duration of 100,000,000 (10 s) with a first
    // sample at 400,000 ends at 100,400,000. The unsigned duration is capped before the cast,
    // which could otherwise turn it negative.
    m_endTime = SaturatingShift(static_cast<LONGLONG>(std::min<UINT64>(duration, INT64_MAX)), m_firstSampleTime, 0);
    Releaser<IMFTopology> topology;
    hr = CreatePlaybackTopology(m_source, descriptor.object, m_videoWindow, &topology.object);
    if (LogHResultFailed(L"CreatePlaybackTopology", hr))
        return hr;
    hr = m_session->SetTopology(0, topology.object);
    if (LogHResultFailed(L"SetTopology", hr))
        return hr;
    // Forgets requests made for an earlier file. The events of SetTopology reach this thread
    // through the message queue, so they find the opening state set here.
    m_pendingPlay = false;
    m_pendingSeek = 0;
    m_state = VIDEO_PLAYER_OPENING;
    return hr;
}

// Uses a source reader of its own, apart from the session's source, and frees it on return. The
// time stays 0 when the stream ends without a sample, which counts as success.
HRESULT CVideoPlayer7::ReadFirstSampleTime(LPCWSTR path) {
    m_firstSampleTime = 0;
    Releaser<IMFSourceReader> reader;
    HRESULT hr = GraphEx_MFCreateSourceReaderFromURL(path, nullptr, &reader.object);
    if (LogHResultFailed(L"MF_MFCreateSourceReaderFromURL", hr))
        return hr;
    hr = reader.object->SetStreamSelection(MF_SOURCE_READER_FIRST_VIDEO_STREAM, TRUE);
    if (LogHResultFailed(L"SetStreamSelection", hr))
        return hr;
    // ReadSample can succeed without delivering a sample, for example at a gap in the stream, so
    // it is repeated until a sample, the end or an error comes.
    for (;;) {
        DWORD flags = 0;
        LONGLONG stamp = 0;
        Releaser<IMFSample> sample;
        hr = reader.object->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, &stamp,
                                       &sample.object);
        if (FAILED(hr) || (flags & MF_SOURCE_READERF_ENDOFSTREAM))
            return hr;
        if (sample.object) {
            hr = sample.object->GetSampleTime(&m_firstSampleTime);
            return hr;
        }
    }
}

// Resolves the path synchronously, so it blocks until the source exists. m_source then holds a
// reference, and Stop shuts the source down before releasing it.
HRESULT CVideoPlayer7::CreateMediaSource(LPCWSTR path) {
    Releaser<IMFSourceResolver> resolver;
    HRESULT hr = GraphEx_MFCreateSourceResolver(&resolver.object);
    if (LogHResultFailed(L"MF_MFCreateSourceResolver", hr))
        return hr;
    MF_OBJECT_TYPE type{};
    Releaser<IUnknown> object;
    hr = resolver.object->CreateObjectFromURL(path, MF_RESOLUTION_MEDIASOURCE, nullptr, &type, &object.object);
    if (LogHResultFailed(L"CreateObjectFromURL", hr))
        return hr;
    hr = object.object->QueryInterface(IID_IMFMediaSource, reinterpret_cast<void**>(&m_source));
    LogHResultFailed(L"QueryInterface", hr);
    return hr;
}

// True from the moment the topology is ready until Stop, so still false while the state is
// VIDEO_PLAYER_OPENING and still true at the end of the file.
bool CVideoPlayer7::IsOpen() { return m_display != nullptr; }

int CVideoPlayer7::GetState() { return m_state; }

// All starts of the session go through here: rate 0 shows the frame at position and rate 1 plays
// from it. The position is in the session's own time, already clamped by the caller.
HRESULT CVideoPlayer7::StartSession(float rate, LONGLONG position) {
    // After a seek the session is still running at rate 0, and Media Foundation changes between
    // zero and non-zero rates only while paused or stopped.
    if (m_state == VIDEO_PLAYER_FRAME_SHOWN) {
        const HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    // Both requests count as served from here on, even if a later step fails. The callers passed
    // their values as arguments, so clearing the flags does not lose them.
    m_pendingPlay = false;
    m_seekAgain = false;
    if (!m_session || !m_rate)
        return E_UNEXPECTED;
    HRESULT hr = m_rate->SetRate(FALSE, rate);
    if (FAILED(hr))
        return hr;
    // Left empty, the variant tells Start to go on from the current position; VT_I8 gives an
    // absolute one.
    PROPVARIANT start;
    PropVariantInit(&start);
    if (position != kCurrentPosition) {
        start.vt = VT_I8;
        start.hVal.QuadPart = position;
    }
    // The state goes first: the session's thread may report the start (at
    // the end, a seek's end of presentation, which a seeking player takes as
    // its frame) before Start returns here.
    const int before = m_state;
    m_state = rate == 0.0f ? VIDEO_PLAYER_SEEKING : VIDEO_PLAYER_PLAYING;
    hr = m_session->Start(&GUID_NULL, &start);
    // Start was refused, so no event will follow to correct the state set above.
    if (FAILED(hr))
        m_state = before;
    return hr;
}

// Resumes at the frame in the window. While a seek is under way, while already playing and at the
// end of the file the request is refused.
HRESULT CVideoPlayer7::Play() {
    switch (m_state) {
    case VIDEO_PLAYER_OPENING:
        m_pendingPlay = true;
        return S_FALSE;
    case VIDEO_PLAYER_FRAME_SHOWN:
    case VIDEO_PLAYER_PAUSED:
        if (!m_session || !m_source)
            return E_UNEXPECTED;
        return StartSession(1.0f, kCurrentPosition);
    default:
        return MF_E_INVALIDREQUEST;
    }
}

// Also the step StartSession uses to leave rate 0. While the file opens it only takes back a
// remembered Play.
HRESULT CVideoPlayer7::Pause() {
    switch (m_state) {
    case VIDEO_PLAYER_OPENING:
        m_pendingPlay = false;
        return S_FALSE;
    case VIDEO_PLAYER_FRAME_SHOWN:
    case VIDEO_PLAYER_PLAYING: {
        if (!m_session || !m_source)
            return E_UNEXPECTED;
        const HRESULT hr = m_session->Pause();
        // The session pauses asynchronously; the state changes as soon as it accepts the request,
        // without waiting for its event.
        if (SUCCEEDED(hr))
            m_state = VIDEO_PLAYER_PAUSED;
        return hr;
    }
    default:
        return MF_E_INVALIDREQUEST;
    }
}

HRESULT CVideoPlayer7::Seek(LONGLONG position, bool relative, LONGLONG offset) {
    // With a first sample at 400,000 and an offset of 1,000,000, the relative position 5,000,000
    // becomes 5,000,000 + 400,000 - 1,000,000 = 4,400,000.
    LONGLONG time = relative ? SaturatingShift(position, m_firstSampleTime, offset) : position;
    // The inner max keeps the upper bound from falling below 0, as std::clamp needs its bounds in
    // order; a negative first sample time can make m_endTime negative.
    time = std::clamp<LONGLONG>(time, 0, std::max<LONGLONG>(m_endTime, 0));
    switch (m_state) {
    case VIDEO_PLAYER_OPENING:
        m_pendingSeek = time;
        return S_FALSE;
    case VIDEO_PLAYER_SEEKING:
        // One seek runs at a time and only the newest waiting one is kept. If 20 and then 30 are
        // asked for while 10 is being shown, 30 follows 10 and 20 is skipped.
        m_seekAgain = true;
        m_pendingSeek = time;
        return S_FALSE;
    case VIDEO_PLAYER_PLAYING:
        return StartSession(1.0f, time);
    case VIDEO_PLAYER_PAUSED:
        return StartSession(0.0f, time);
    default:
        return MF_E_INVALIDREQUEST;
    }
}

// The inverse of Seek's conversion: with the numbers there, 4,400,000 + 1,000,000 - 400,000 gives
// 5,000,000 again. On failure *position is left untouched.
HRESULT CVideoPlayer7::GetPosition(LONGLONG* position, bool relative, LONGLONG offset) {
    if (!position)
        return E_POINTER;
    if (!m_session)
        return MF_E_INVALIDREQUEST;
    Releaser<IMFClock> clock;
    HRESULT hr = m_session->GetClock(&clock.object);
    if (FAILED(hr))
        return hr;
    Releaser<IMFPresentationClock> presentation;
    hr = clock.object->QueryInterface(IID_IMFPresentationClock, reinterpret_cast<void**>(&presentation.object));
    if (FAILED(hr))
        return hr;
    MFTIME time = 0;
    hr = presentation.object->GetTime(&time);
    if (FAILED(hr))
        return hr;
    *position = relative ? SaturatingShift(time, offset, m_firstSampleTime) : time;
    return hr;
}

HRESULT CVideoPlayer7::Repaint() {
    if (!m_display)
        return S_FALSE;
    // Seeks to the current position again at rate 0, so that the renderer gets the frame anew.
    // That turns the state to seeking, so a further Repaint before the frame arrives does not
    // start another seek.
    if (m_state == VIDEO_PLAYER_FRAME_SHOWN || m_state == VIDEO_PLAYER_PAUSED) {
        LONGLONG position = 0;
        if (SUCCEEDED(GetPosition(&position, false, 0)))
            StartSession(0.0f, position);
    }
    // The display draws the session's current frame, and fails without one.
    return SUCCEEDED(m_display->RepaintVideo()) ? S_OK : S_FALSE;
}

// Maps the whole frame (0 to 1 in both directions) to the client area. Without a display the size
// is not kept.
HRESULT CVideoPlayer7::Resize(int cx, int cy) {
    if (!m_display)
        return S_OK;
    const MFVideoNormalizedRect source{0.0f, 0.0f, 1.0f, 1.0f};
    const RECT destination{0, 0, cx, cy};
    return m_display->SetVideoPosition(&source, &destination);
}

// Both services belong to the session's current topology, so they are dropped together, before the
// session closes or a new topology's services are fetched.
void CVideoPlayer7::ReleaseRenderServices() {
    ReleaseAndClear(m_display);
    ReleaseAndClear(m_rate);
}

HRESULT CVideoPlayer7::Stop() {
    ReleaseRenderServices();
    HRESULT hr = S_OK;
    if (m_session) {
        // The state and the cleared session pointer go before Close: from then on Invoke posts
        // none of this session's events, but still signals the close.
        m_state = VIDEO_PLAYER_CLOSING;
        m_currentSession = nullptr;
        hr = m_session->Close();
        // Close is asynchronous: Invoke sets the event when MESessionClosed arrives. The shutdowns
        // below follow whether the wait was answered or timed out.
        if (SUCCEEDED(hr))
            WaitForSingleObject(m_closeEvent, kCloseWaitMilliseconds);
        if (SUCCEEDED(hr)) {
            // The session does not shut down a source it was given; that is left to the
            // application.
            if (m_source)
                m_source->Shutdown();
            m_session->Shutdown();
        }
    }
    ReleaseAndClear(m_source);
    ReleaseAndClear(m_session);
    m_state = VIDEO_PLAYER_NO_FILE;
    // Events posted before the close began are still queued, each with a reference, and would
    // otherwise be taken for events of the next file.
    DropQueuedEvents();
    return hr;
}

HRESULT CVideoPlayer7::Shutdown() {
    const HRESULT hr = Stop();
    // The session's thread may have passed its checks in Invoke and posted just after Stop emptied
    // the queue.
    DropQueuedEvents();
    return hr;
}

// PeekMessageW finds only messages for windows of the calling thread, so this must run on the
// notification window's thread. Each message removed carries the reference Invoke added.
void CVideoPlayer7::DropQueuedEvents() {
    const UINT message = GetVideoPlayerEventMessage();
    MSG msg;
    while (PeekMessageW(&msg, m_notifyWindow, message, message, PM_REMOVE))
        if (auto* event = reinterpret_cast<IMFMediaEvent*>(msg.wParam))
            event->Release();
}

HRESULT CVideoPlayer7::OnPlayerEvent(WPARAM wParam, LPARAM lParam) {
    auto* event = reinterpret_cast<IMFMediaEvent*>(wParam);
    if (!event)
        return E_POINTER;
    // Takes over the reference that Invoke added for the message, so every return below frees the
    // event.
    Releaser<IMFMediaEvent> release{event};
    HRESULT status = S_OK;
    // Two results: hr tells whether the status could be read, status whether the reported
    // operation worked.
    HRESULT hr = event->GetStatus(&status);
    if (FAILED(hr))
        return hr;
    if (FAILED(status)) {
        // The session could not open the file: no file, as after a failed open.
        if (static_cast<MediaEventType>(lParam) == MESessionTopologySet) {
            m_state = VIDEO_PLAYER_NO_FILE;
            m_failures.Failed(status);
        }
        return status;
    }
    // Goes by lParam, not by the event's own type, because Invoke may post an end of presentation
    // as a completed seek.
    switch (static_cast<MediaEventType>(lParam)) {
    case MESessionScrubSampleComplete:
        if (m_state == VIDEO_PLAYER_SEEKING) {
            // A newer seek came in meanwhile: it starts at once, and the state stays seeking
            // instead of passing through frame shown.
            if (m_seekAgain)
                return StartSession(0.0f, m_pendingSeek);
            m_state = VIDEO_PLAYER_FRAME_SHOWN;
        }
        return S_OK;
    case MESessionTopologyStatus:
        return OnTopologyStatus(event);
    case MENewPresentation:
        return OnNewPresentation(event);
    case MEEndOfPresentation:
        m_state = VIDEO_PLAYER_ENDED;
        return S_OK;
    default:
        return S_OK;
    }
}

HRESULT CVideoPlayer7::OnTopologyStatus(IMFMediaEvent* event) {
    UINT32 status = 0;
    if (FAILED(event->GetUINT32(MF_EVENT_TOPOLOGY_STATUS, &status)) || status != MF_TOPOSTATUS_READY)
        return S_OK;
    // A new presentation brings a second ready topology; without this, the pointers of the first
    // would be overwritten and their references lost.
    ReleaseRenderServices();
    if (!m_session)
        return E_UNEXPECTED;  // an event of a file closed meanwhile
    HRESULT hr = GraphEx_MFGetService(m_session, MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                                      reinterpret_cast<void**>(&m_display));
    if (LogHResultSucceeded(L"MF_MFGetService(..., MR_VIDEO_RENDER_SERVICE, ...)", hr))
        hr = GraphEx_MFGetService(m_session, MF_RATE_CONTROL_SERVICE, IID_IMFRateControl,
                                  reinterpret_cast<void**>(&m_rate));
    if (LogHResultFailed(L"MF_MFGetService", hr)) {
        ReleaseRenderServices();
        m_state = VIDEO_PLAYER_ERROR;
        return hr;
    }
    // Set before StartSession, which falls back to this state if the session refuses to start.
    m_state = VIDEO_PLAYER_PAUSED;
    m_failures.Opened();
    // Without this preference the renderer clips a window that straddles two monitors to one of
    // them.
    m_display->SetRenderingPrefs(MFVideoRenderPrefs_DoNotClipToDevice);
    // Serves what was asked for during opening: a remembered Play starts at the remembered
    // position, otherwise that position's frame is shown. Without a seek the position is 0.
    return StartSession(m_pendingPlay ? 1.0f : 0.0f, m_pendingSeek);
}

// The source announces a further presentation: its descriptor gets a new topology, and the player
// goes through opening again until that one is ready.
HRESULT CVideoPlayer7::OnNewPresentation(IMFMediaEvent* event) {
    PROPVARIANT value;
    PropVariantInit(&value);
    HRESULT hr = event->GetValue(&value);
    if (FAILED(hr))
        return hr;
    Releaser<IMFPresentationDescriptor> descriptor;
    if (value.vt != VT_UNKNOWN || !value.punkVal ||
        FAILED(value.punkVal->QueryInterface(IID_IMFPresentationDescriptor,
                                             reinterpret_cast<void**>(&descriptor.object))))
        hr = MF_E_INVALIDTYPE;
    // Releases the variant's reference on both paths; descriptor holds its own by now.
    PropVariantClear(&value);
    if (FAILED(hr))
        return hr;
    if (!m_session || !m_source)
        return E_UNEXPECTED;
    Releaser<IMFTopology> topology;
    hr = CreatePlaybackTopology(m_source, descriptor.object, m_videoWindow, &topology.object);
    if (SUCCEEDED(hr)) {
        m_pendingPlay = false;
        m_pendingSeek = 0;
        m_state = VIDEO_PLAYER_OPENING;
        hr = m_session->SetTopology(0, topology.object);
    }
    return hr;
}

HRESULT CVideoPlayer7::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    // Answers to the callback interface alone; even IUnknown is refused.
    if (riid != IID_IMFAsyncCallback) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    *ppv = static_cast<IMFAsyncCallback*>(this);
    AddRef();
    return S_OK;
}

ULONG CVideoPlayer7::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }

ULONG CVideoPlayer7::Release() {
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    // Returns the local count, as the object may already be deleted here.
    return static_cast<ULONG>(left);
}

// E_NOTIMPL makes Media Foundation use its default behaviour for the callback.
HRESULT CVideoPlayer7::GetParameters(DWORD*, DWORD*) { return E_NOTIMPL; }

// On the session's thread: the session comes from the request's state, the
// state is atomic, and all else happens where the event is posted to.
HRESULT CVideoPlayer7::Invoke(IMFAsyncResult* result) {
    if (!result)
        return S_OK;
    Releaser<IUnknown> state;
    Releaser<IMFMediaSession> session;
    if (FAILED(result->GetState(&state.object)) || !state.object ||
        FAILED(state.object->QueryInterface(IID_IMFMediaSession, reinterpret_cast<void**>(&session.object))))
        return S_OK;
    Releaser<IMFMediaEvent> event;
    MediaEventType type = 0;
    // EndGetEvent completes the request and hands over the event.
    if (FAILED(session.object->EndGetEvent(result, &event.object)) || FAILED(event.object->GetType(&type)))
        return S_OK;
    // The close is the session's last event, so no further one is requested; it wakes Stop. After
    // any other event the next request goes out first, since each request delivers just one.
    if (type == MESessionClosed)
        SetEvent(m_closeEvent);
    else if (FAILED(session.object->BeginGetEvent(this, session.object)))
        return S_OK;
    // Read once, so that both tests below judge the same state even if the user-interface thread
    // changes it in between.
    const int playerState = m_state;
    // A seek to the very end yields the end of the presentation instead of a frame. Posted as a
    // completed seek, it leads OnPlayerEvent to the frame shown state or the next waiting seek,
    // not to the ended state.
    if (playerState == VIDEO_PLAYER_SEEKING && type == MEEndOfPresentation) {
        session.object->Pause();
        type = MESessionScrubSampleComplete;
    }
    // A session Stop let go of reports late (it never confirmed the close):
    // no one would handle or release its events.
    if (playerState != VIDEO_PLAYER_CLOSING && session.object == m_currentSession.load()) {
        // This reference travels with the message; OnPlayerEvent or DropQueuedEvents releases it.
        // If posting fails, it is released right here.
        event.object->AddRef();
        if (!PostMessageW(m_notifyWindow, GetVideoPlayerEventMessage(), reinterpret_cast<WPARAM>(event.object),
                          static_cast<LPARAM>(type)))
            event.object->Release();
    }
    return S_OK;
}
