// CVideoPlayer is the video player the Video box's video window hosts: it
// opens one video file, draws its frames into the window and reports its media
// framework's progress to that window as the registered message
// "VideoPlayerEvent", which the window hands back to OnPlayerEvent on its own
// thread. Positions and times are 100-ns units.
//
// Everything but the reference counting runs on the user-interface thread.
#pragma once

#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

// The state numbers both players share (GetState).
enum VideoPlayerState : int {
    VIDEO_PLAYER_NO_FILE = 0,
    VIDEO_PLAYER_OPENING = 1,  // Play and Seek are remembered until the file can play
    VIDEO_PLAYER_SEEKING = 2,  // media session: showing a frame at rate 0
    VIDEO_PLAYER_FRAME_SHOWN = 3,  // media session only: paused on a frame after a seek at rate 0
    VIDEO_PLAYER_PLAYING = 4,
    VIDEO_PLAYER_PAUSED = 5,  // paused, ready
    VIDEO_PLAYER_ENDED = 6,
    VIDEO_PLAYER_ERROR = 7,
    VIDEO_PLAYER_CLOSING = 8,  // media session only
};

class CVideoPlayer {
public:
    // Starts opening a video file; the player reports the rest as events.
    virtual HRESULT OpenFile(LPCWSTR path) = 0;
    virtual bool IsOpen() = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Pause() = 0;
    // Closes the file.
    virtual HRESULT Stop() = 0;
    // Frees the media objects; the owner calls it before its last Release.
    virtual HRESULT Shutdown() = 0;
    // One posted "VideoPlayerEvent" (its wParam and lParam), on the window's thread.
    virtual HRESULT OnPlayerEvent(WPARAM wParam, LPARAM lParam) = 0;
    // A VideoPlayerState.
    virtual int GetState() = 0;
    // relative: position counts in the time base in which the file's first
    // frame has the time offset (100-ns); otherwise in the player's own.
    virtual HRESULT Seek(LONGLONG position, bool relative, LONGLONG offset) = 0;
    virtual HRESULT GetPosition(LONGLONG* position, bool relative, LONGLONG offset) = 0;
    // Redraws the current frame into the window; only while the player is
    // open. S_OK once the window holds a frame of the open file (drawn now
    // or before), S_FALSE while the player has drawn none of it yet (the
    // window still holds what was drawn into it last, of another file or none).
    virtual HRESULT Repaint() = 0;
    // The window's client size changed (pixels).
    virtual HRESULT Resize(int cx, int cy) = 0;
    // Drops the owner's reference through the player's COM part; the last one
    // deletes the player.
    virtual ULONG Release() = 0;
    // Frees nothing but the object itself.
    virtual ~CVideoPlayer() = default;
};

// The registered message "VideoPlayerEvent": wParam the framework's event,
// lParam its parameter.
UINT GetVideoPlayerEventMessage();

// Both write "\t<name>: 0x<code> (FAILED)" or "(OK)" in the video log
// category. LogHResultFailed answers whether hr failed, LogHResultSucceeded
// whether it succeeded.
bool LogHResultFailed(LPCWSTR name, HRESULT hr);
bool LogHResultSucceeded(LPCWSTR name, HRESULT hr);

// The line of the video log category that says why a video file cannot be
// shown, from the result that opening or decoding it gave: once for each
// file in a row, as the Video box tries a file again at each move of the
// red cursor and each playback step.
class VideoFileFailureLog {
public:
    // The player opens path: another file than the last one is news.
    void Opening(const std::wstring& path);
    // The file opened: its next failure is news again.
    void Opened() { m_logged = false; }
    void Failed(HRESULT hr);

private:
    std::wstring m_path;
    bool m_logged = false;
};
