// CVideoFrameReader decodes single frames of one video file on a worker
// thread of its own, so that render workers never wait for decoding: they ask
// for a frame, return, and pick it up on a later pass.
//
// States: 0 idle or failed, 1 opening requested, 2 open and idle, 3 frame
// requested, 4 frame ready. Open is accepted in 0, 2 and 4; RequestFrame in 2
// and 4; TakeFrame in 4. Every call but the thread's takes the lock.
//
// Several render tasks may draw one signal at once and share the reader, so
// each request carries its requester: a frame goes only to the task that
// asked for it, and a frame handed out stays untouched (no decode, no open)
// until its taker gives it back. Each open gets a new generation number, so a
// task notices when another task opened a different file in between.
// Asked for nothing for a while, the reader lets its decoder go and opens the
// file again at the next request. While the Video box plays a video of large
// frames its decoder comes first: the reader's open or read in progress
// stops, it lets its decoder go and waits for its turn, opening nothing until
// the turn is free, so that the two decoders are never held at once.
//
// A frame time names the frame whose time stamp it is within the file's
// rounding of (platform/media/frame_times.h): a read takes the first frame
// at or after the position less that tolerance.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/gdi/wingdi.h"
#include "platform/mfc/afx.h"
#include "platform/media/mfidl.h"
#include "platform/media/mfreadwrite.h"
#include "platform/mfc/criticalsection.h"

class CSingleLock;
class CWinThread;

class CVideoFrameReader {
public:
    enum State : int { kIdle = 0, kOpening = 1, kOpen = 2, kFrameRequested = 3, kFrameReady = 4 };

    // Makes the source reader for a local file; the program's one goes
    // through Media Foundation (OpenWithMediaFoundation), tests hand in fakes.
    using SourceReaderOpener = std::function<HRESULT(LPCWSTR path, IMFSourceReader** reader)>;

    // What one requester sees: states 3 and 4 of another requester read as 3
    // (busy); aspect is the open file's display aspect ratio (1.333 before an
    // open succeeded).
    struct View {
        int state = kIdle;
        double aspect = 0;
        std::uint64_t generation = 0;
        // An open or read waits for a player's decoder to let go.
        bool waitingForTurn = false;
    };

    // MFCreateSourceReaderFromURL with RGB32 conversion on; fails when Media
    // Foundation is not usable.
    static HRESULT OpenWithMediaFoundation(LPCWSTR path, IMFSourceReader** reader);

    // A reader asked for nothing for this long lets its decoder and its last
    // frame go (a 4096 x 4096 video's decoder holds about 200 MB, which the
    // Video box's player needs while it plays); the file's format stays
    // known, and the next request opens the file again. The thumbnails of one
    // paint are asked for well within it.
    static constexpr DWORD kIdleReleaseMs = 2000;
    // How often a reader that a player's decoder put off asks whether its
    // turn is free: well within the time a refused reader counts as
    // waiting, which has an idle player let its decoder go.
    static constexpr DWORD kBusyRetryMs = 250;

    explicit CVideoFrameReader(SourceReaderOpener opener = OpenWithMediaFoundation,
                               DWORD idleReleaseMs = kIdleReleaseMs);
    ~CVideoFrameReader();
    CVideoFrameReader(const CVideoFrameReader&) = delete;
    CVideoFrameReader& operator=(const CVideoFrameReader&) = delete;

    // Asks the thread to open path (an empty path fails as a missing file).
    // Opening the path that is open already changes nothing.
    // MF_E_INVALIDREQUEST while an open or read runs, a frame waits for
    // another requester or is handed out, and while the file that another
    // requester opened waits for that requester's first frame request (so two
    // tasks on different files take turns instead of reopening for ever).
    // generation receives the open's number.
    HRESULT Open(LPCWSTR path, std::uint64_t* generation, const void* requester = nullptr);
    // Asks for the frame at position (100-ns units), or, when relative, at the
    // file's first frame time + position - offset. Refused (MF_E_INVALIDREQUEST)
    // unless the state is 2, or 4 of this requester, and generation is the
    // current one.
    HRESULT RequestFrame(std::int64_t position, bool relative, std::int64_t offset, const void* requester,
                         std::uint64_t generation);
    // Hands out the ready frame of this requester: the header of a 32-bit DIB
    // and its pixels, width x |height| x 4 bytes, which are the decoded
    // sample's own (never copied). Both stay the reader's and unchanged until
    // ReturnFrame. E_POINTER for a null out pointer.
    HRESULT TakeFrame(const BITMAPINFO** header, const void** pixels, const void* requester);
    void ReturnFrame(const void* requester);
    // The requester leaves: a frame it asked for goes to nobody.
    void Abandon(const void* requester);

    int GetState();
    double GetAspectRatio();
    HRESULT GetLastResult();
    View GetView(const void* requester);

    // Stops the thread, waits until it has ended and frees what it used. A
    // read in progress is stopped through the source reader's media source
    // (its Shutdown); a source reader without one is stopped between two
    // samples. The destructor calls it.
    void Close();
    // Whether Close has begun.
    bool IsClosing() const { return m_stopRequest.load() != 0; }

private:
    struct Format {
        LONG width = 0;
        LONG height = 0;  // negative for top-down rows
        double aspect = 0;
        // How far a position may lie from a frame's time stamp and still
        // name it, 100-ns units; 0 for a source that says nothing of its
        // rounding.
        std::int64_t frameTimeTolerance = 0;
    };

    static UINT ThreadProc(LPVOID reader);
    void Run();
    void StartThreadLocked();
    HRESULT OpenFile(const CString& path, Format& format, std::int64_t& endTime, std::int64_t& firstFrameTime);
    HRESULT AttachSourceReader(const CString& path, Format& format);
    HRESULT UpdateFormat(Format& format);
    HRESULT ReadSampleAt(std::int64_t position, std::int64_t endTime, bool keepLast, Format& format,
                         IMFSample** sample);
    HRESULT ReadFrame(std::int64_t position, std::int64_t endTime, Format& format, IMFMediaBuffer** frame);
    void ReleaseSourceReader();
    void ReleaseFrameLocked();
    void OpenRequestedFile(CSingleLock& guard);
    void ReadRequestedFrame(CSingleLock& guard);
    // Whether hr says a player's decoder refused the source reader: then it
    // is let go, and the state stays to be tried again once the turn is free.
    bool PutOffWhenBusy(HRESULT hr);
    // The thread's, lock held, after a wake while put off: whether the
    // request still waits for its turn (nothing is opened meanwhile).
    bool StillPutOff();

    SourceReaderOpener m_opener;
    const DWORD m_idleReleaseMs;
    std::atomic<LONG> m_stopRequest{0};
    CWinThread* m_thread = nullptr;
    HANDLE m_wake = nullptr;  // manual reset
    CCriticalSection m_lock;

    // The source reader is the thread's alone while it runs.
    IMFSourceReader* m_sourceReader = nullptr;
    bool m_retryBusy = false;  // the thread's: an open or read waits for a player's decoder to go
    bool m_waitingForTurn = false;  // the same, guarded by the lock
    bool m_waitLogged = false;  // the thread's: the log says the request waits
    // Guarded by the lock: Close shuts it down to stop a read in progress.
    IMFMediaSource* m_mediaSource = nullptr;
    int m_state = kIdle;
    HRESULT m_lastResult = 1;
    // The ready or lent frame: its sample's buffer, locked while held, and the
    // header that describes its pixels.
    IMFMediaBuffer* m_frameBuffer = nullptr;
    const BYTE* m_framePixels = nullptr;
    BITMAPINFO m_frameHeader{};
    CString m_path;
    std::int64_t m_endTime = 0;  // 100-ns units
    std::int64_t m_firstFrameTime = 0;
    std::int64_t m_requestedPosition = 0;
    Format m_format;

    std::uint64_t m_generation = 0;
    const void* m_requester = nullptr;  // whose frame is requested or ready
    const void* m_openedFor = nullptr;  // who opened the file and has not asked for a frame yet
    bool m_frameLent = false;
};
