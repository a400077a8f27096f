// CVideoPlayer10 is the video player on Media Foundation's Media Engine, the
// one the Video box uses from Windows 10 on. The engine renders into the video
// window and calls EventNotify on its own threads; EventNotify only posts
// "VideoPlayerEvent" to the notification window, whose thread hands the event
// back to OnPlayerEvent. A file opens with its metadata only: a seek asked
// for while it opens is the first frame shown (the file's first frame only
// without one), so that the Video box never shows the first frame on its
// way to the cursor's.
#pragma once

#include <optional>

#include "platform/media/mfmediaengine.h"
#include "platform/user/handles.h"
#include "toolboxes/video/CVideoPlayer.h"

class CVideoPlayer10 final : public CVideoPlayer, public IMFMediaEngineNotify {
public:
    // E_POINTER without player; E_FAIL when Media Foundation is not usable;
    // otherwise the result of making the engine's class factory. On success
    // *player holds one reference; an engine that could not be made leaves a
    // player that answers E_UNEXPECTED and never opens a file.
    static HRESULT CreateInstance(HWND videoWindow, HWND notifyWindow, CVideoPlayer10** player);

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

    // IMFMediaEngineNotify; Release is also CVideoPlayer's. Any thread.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT EventNotify(DWORD event, DWORD_PTR param1, DWORD param2) override;

private:
    CVideoPlayer10(HWND videoWindow, HWND notifyWindow);
    ~CVideoPlayer10() override;

    // A seek waiting until the engine can seek.
    struct PendingSeek {
        LONGLONG position;  // 100-ns
        bool fromStart;     // position counts from the start time
    };

    void CreateEngine(IMFMediaEngineClassFactory* factory);
    void OnLoadedMetadata();
    void OnCanPlay();
    // Both: takes the engine's start time, and starts the seek asked for
    // while the file opened (one to 0 is left out, the file starts there);
    // true when such a seek started.
    bool TakeStartAndApplySeek();
    // The engine's time of the seek, at least the start time (100-ns).
    LONGLONG PlayerTime(const PendingSeek& seek) const;
    // The log's line on the file that cannot be shown, with the engine's reason.
    void LogFailure();

    const HWND m_videoWindow;   // the engine draws into its client rectangle
    const HWND m_notifyWindow;  // receives "VideoPlayerEvent"
    LONG m_references = 1;      // interlocked
    int m_state = VIDEO_PLAYER_NO_FILE;
    LONGLONG m_startTime = 0;     // the engine's start time, 100-ns, taken when the metadata loaded and at "can play"
    std::optional<PendingSeek> m_pendingSeek;
    bool m_pendingPlay = false;
    IMFMediaEngineEx* m_engine = nullptr;  // referenced
    bool m_framePainted = false;  // a frame of the file opened last was drawn into the window
    VideoFileFailureLog m_failures;
};
