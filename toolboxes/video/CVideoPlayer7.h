// CVideoPlayer7 is the video player on a Media Foundation media session with
// a playback topology: the Video box uses it below Windows 10 or when
// "ForceVideoToolboxPlayerVersion" is 7. It reads the time of the file's first
// video frame with a source reader, renders the file's video streams into the
// video window and plays no sound.
//
// Invoke runs on the session's thread and only posts "VideoPlayerEvent"
// (wParam: the event, referenced; lParam: its type) to the notification
// window; OnPlayerEvent, on the window's thread, releases that reference.
// Everything else runs on the user-interface thread.
#pragma once

#include <atomic>

#include "platform/media/mfidl.h"
#include "toolboxes/video/CVideoPlayer.h"

// Builds a topology that renders the source's selected video streams into
// the window through the video renderer; audio streams are left out. Every
// step is logged; the first failure ends it.
HRESULT CreatePlaybackTopology(IMFMediaSource* source, IMFPresentationDescriptor* descriptor, HWND videoWindow,
                               IMFTopology** topology);
// The branch of one stream: nothing for an unselected stream, S_FALSE for an
// audio stream, E_FAIL for a stream that is neither audio nor video.
HRESULT AddBranchToTopology(IMFTopology* topology, IMFMediaSource* source, IMFPresentationDescriptor* descriptor,
                            DWORD stream, HWND videoWindow);

class CVideoPlayer7 final : public CVideoPlayer, public IMFAsyncCallback {
public:
    // E_POINTER without player; E_FAIL when Media Foundation is not usable;
    // the error of CreateEventW when the close event cannot be made. On
    // success *player holds one reference.
    static HRESULT CreateInstance(HWND videoWindow, HWND notifyWindow, CVideoPlayer7** player);

    // Makes the players' media sessions; null puts back the layer's own.
    // Answers the previous one. Test seam: set it only while no player opens.
    using SessionFactory = HRESULT (*)(IMFAttributes* configuration, IMFMediaSession** session);
    static SessionFactory SetSessionFactory(SessionFactory factory);

    // CVideoPlayer
    HRESULT OpenFile(LPCWSTR path) override;
    bool IsOpen() override;
    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT Shutdown() override;
    HRESULT OnPlayerEvent(WPARAM wParam, LPARAM lParam) override;
    int GetState() override;
    HRESULT Seek(LONGLONG position, bool relative, LONGLONG offset) override;
    HRESULT GetPosition(LONGLONG* position, bool relative, LONGLONG offset) override;
    HRESULT Repaint() override;
    HRESULT Resize(int cx, int cy) override;

    // IMFAsyncCallback; Release is also CVideoPlayer's. Any thread.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetParameters(DWORD* flags, DWORD* queue) override;
    HRESULT Invoke(IMFAsyncResult* result) override;

private:
    CVideoPlayer7(HWND videoWindow, HWND notifyWindow);
    ~CVideoPlayer7() override;

    HRESULT OpenSteps(LPCWSTR path);
    HRESULT ReadFirstSampleTime(LPCWSTR path);
    HRESULT CreateMediaSource(LPCWSTR path);
    HRESULT StartSession(float rate, LONGLONG position);
    HRESULT OnTopologyStatus(IMFMediaEvent* event);
    HRESULT OnNewPresentation(IMFMediaEvent* event);
    void ReleaseRenderServices();
    // Takes this player's "VideoPlayerEvent" messages from the queue and
    // releases their events.
    void DropQueuedEvents();

    const HWND m_videoWindow;   // the renderer draws into it
    const HWND m_notifyWindow;  // receives "VideoPlayerEvent"
    LONG m_references = 1;      // interlocked
    // Auto-reset; signalled by Invoke at MESessionClosed. Closed only in the
    // destructor: a session that confirms its close late still signals it.
    HANDLE m_closeEvent = nullptr;
    // Written on the user-interface thread, read by Invoke.
    std::atomic<int> m_state{VIDEO_PLAYER_NO_FILE};
    LONGLONG m_endTime = 0;          // duration plus first sample time, 100-ns
    bool m_pendingPlay = false;
    bool m_seekAgain = false;        // a seek arrived while a frame was prepared at rate 0
    LONGLONG m_pendingSeek = 0;      // 100-ns
    LONGLONG m_firstSampleTime = 0;  // 100-ns; the start of relative positions
    // The session whose events Invoke posts: compared, never used there.
    std::atomic<IMFMediaSession*> m_currentSession{nullptr};
    // Referenced. Invoke never touches them: it gets the session as the
    // state of its event request.
    IMFMediaSession* m_session = nullptr;
    IMFMediaSource* m_source = nullptr;
    IMFVideoDisplayControl* m_display = nullptr;
    IMFRateControl* m_rate = nullptr;
    VideoFileFailureLog m_failures;
};
