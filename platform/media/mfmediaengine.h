// Media Foundation's Media Engine: plays a video file into a window. The
// engine reports its progress through IMFMediaEngineNotify from a thread of
// its own; TransferVideoFrame draws the current frame into the playback
// window. Audio is not played.
#pragma once

#include "platform/media/mfobjects.h"
#include "platform/shell/objbase.h"

// {B44392DA-499B-446B-A4CB-005FEAD0E6D5}
inline constexpr CLSID CLSID_MFMediaEngineClassFactory = {
    0xB44392DA, 0x499B, 0x446B, {0xA4, 0xCB, 0x00, 0x5F, 0xEA, 0xD0, 0xE6, 0xD5}};
// {4D645ACE-26AA-4688-9BE1-DF3516990B93}
inline constexpr IID IID_IMFMediaEngineClassFactory = {
    0x4D645ACE, 0x26AA, 0x4688, {0x9B, 0xE1, 0xDF, 0x35, 0x16, 0x99, 0x0B, 0x93}};
// {98A1B0BB-03EB-4935-AE7C-93C1FA0E1C93}
inline constexpr IID IID_IMFMediaEngine = {0x98A1B0BB, 0x03EB, 0x4935, {0xAE, 0x7C, 0x93, 0xC1, 0xFA, 0x0E, 0x1C, 0x93}};
// {83015EAD-B1E6-40D0-A98A-37145FFE1AD1}
inline constexpr IID IID_IMFMediaEngineEx = {0x83015EAD, 0xB1E6, 0x40D0, {0xA9, 0x8A, 0x37, 0x14, 0x5F, 0xFE, 0x1A, 0xD1}};
// {FC0E10D2-AB2A-4501-A951-06BB1075184C}
inline constexpr IID IID_IMFMediaError = {0xFC0E10D2, 0xAB2A, 0x4501, {0xA9, 0x51, 0x06, 0xBB, 0x10, 0x75, 0x18, 0x4C}};
// {FEE7C112-E776-42B5-9BBF-0048524E2BD5}
inline constexpr IID IID_IMFMediaEngineNotify = {0xFEE7C112, 0xE776, 0x42B5, {0x9B, 0xBF, 0x00, 0x48, 0x52, 0x4E, 0x2B, 0xD5}};

// Creation attributes.
// {C60381B8-83A4-41F8-A3D0-DE05076849A9}: IUnknown, the IMFMediaEngineNotify
inline constexpr GUID MF_MEDIA_ENGINE_CALLBACK = {0xC60381B8, 0x83A4, 0x41F8, {0xA3, 0xD0, 0xDE, 0x05, 0x07, 0x68, 0x49, 0xA9}};
// {D988879B-67C9-4D92-BAA7-6EADD446039D}: UINT64, the playback window's HWND
inline constexpr GUID MF_MEDIA_ENGINE_PLAYBACK_HWND = {
    0xD988879B, 0x67C9, 0x4D92, {0xBA, 0xA7, 0x6E, 0xAD, 0xD4, 0x46, 0x03, 0x9D}};
// {5066893C-8CF9-42BC-8B8A-472212E52726}: UINT32, a DXGI_FORMAT
inline constexpr GUID MF_MEDIA_ENGINE_VIDEO_OUTPUT_FORMAT = {
    0x5066893C, 0x8CF9, 0x42BC, {0x8B, 0x8A, 0x47, 0x22, 0x12, 0xE5, 0x27, 0x26}};

constexpr UINT32 DXGI_FORMAT_B8G8R8A8_UNORM = 87;

// The events of IMFMediaEngineNotify::EventNotify (the HTML media events).
enum MF_MEDIA_ENGINE_EVENT : DWORD {
    MF_MEDIA_ENGINE_EVENT_LOADSTART = 1,
    MF_MEDIA_ENGINE_EVENT_PROGRESS = 2,
    MF_MEDIA_ENGINE_EVENT_SUSPEND = 3,
    MF_MEDIA_ENGINE_EVENT_ABORT = 4,
    MF_MEDIA_ENGINE_EVENT_ERROR = 5,  // param1 an MF_MEDIA_ENGINE_ERR, param2 the HRESULT
    MF_MEDIA_ENGINE_EVENT_EMPTIED = 6,
    MF_MEDIA_ENGINE_EVENT_STALLED = 7,
    MF_MEDIA_ENGINE_EVENT_PLAY = 8,
    MF_MEDIA_ENGINE_EVENT_PAUSE = 9,
    MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA = 10,
    MF_MEDIA_ENGINE_EVENT_LOADEDDATA = 11,
    MF_MEDIA_ENGINE_EVENT_WAITING = 12,
    MF_MEDIA_ENGINE_EVENT_PLAYING = 13,
    MF_MEDIA_ENGINE_EVENT_CANPLAY = 14,
    MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH = 15,
    MF_MEDIA_ENGINE_EVENT_SEEKING = 16,
    MF_MEDIA_ENGINE_EVENT_SEEKED = 17,
    MF_MEDIA_ENGINE_EVENT_TIMEUPDATE = 18,
    MF_MEDIA_ENGINE_EVENT_ENDED = 19,
    MF_MEDIA_ENGINE_EVENT_RATECHANGE = 20,
    MF_MEDIA_ENGINE_EVENT_DURATIONCHANGE = 21,
};

enum MF_MEDIA_ENGINE_ERR : DWORD {
    MF_MEDIA_ENGINE_ERR_NOERROR = 0,
    MF_MEDIA_ENGINE_ERR_ABORTED = 1,
    MF_MEDIA_ENGINE_ERR_NETWORK = 2,
    MF_MEDIA_ENGINE_ERR_DECODE = 3,
    MF_MEDIA_ENGINE_ERR_SRC_NOT_SUPPORTED = 4,
};

// How much of a source the engine loads before it is asked for more (the
// HTML media element's "preload").
enum MF_MEDIA_ENGINE_PRELOAD : DWORD {
    MF_MEDIA_ENGINE_PRELOAD_MISSING = 0,
    MF_MEDIA_ENGINE_PRELOAD_EMPTY = 1,  // as automatic
    MF_MEDIA_ENGINE_PRELOAD_NONE = 2,
    MF_MEDIA_ENGINE_PRELOAD_METADATA = 3,
    MF_MEDIA_ENGINE_PRELOAD_AUTOMATIC = 4,
};

// Why the current source failed: the kind (MF_MEDIA_ENGINE_ERR) and the
// HRESULT behind it.
struct IMFMediaError : IUnknown {
    virtual USHORT GetErrorCode() = 0;
    virtual HRESULT GetExtendedErrorCode() = 0;
    virtual HRESULT SetErrorCode(MF_MEDIA_ENGINE_ERR error) = 0;
    virtual HRESULT SetExtendedErrorCode(HRESULT error) = 0;

protected:
    ~IMFMediaError() = default;
};

struct IMFMediaEngineNotify : IUnknown {
    virtual HRESULT EventNotify(DWORD event, DWORD_PTR param1, DWORD param2) = 0;

protected:
    ~IMFMediaEngineNotify() = default;
};

// Times are seconds. The calls the program makes, and the queries its tests use.
struct IMFMediaEngine : IUnknown {
    // A local file's path or "file:" URL; null closes the current source.
    virtual HRESULT SetSource(BSTR pUrl) = 0;
    // Automatic (the default, also missing and empty): a source loads with
    // its first frame, and "canplay" follows "loadedmetadata" at once.
    // Metadata (or none): a source loads its format, start and duration only
    // ("loadedmetadata"); the first frame decoded is then the one of the
    // first seek, or of playing, or the first frame once the hint is
    // automatic again; "loadeddata" and "canplay" follow that frame.
    virtual HRESULT SetPreload(MF_MEDIA_ENGINE_PRELOAD Preload) = 0;
    virtual BOOL IsSeeking() = 0;
    virtual double GetCurrentTime() = 0;
    virtual HRESULT SetCurrentTime(double seekTime) = 0;
    // The time of the first frame.
    virtual double GetStartTime() = 0;
    // NaN before the file is open.
    virtual double GetDuration() = 0;
    virtual BOOL IsPaused() = 0;
    virtual BOOL IsEnded() = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT GetNativeVideoSize(DWORD* cx, DWORD* cy) = 0;
    // Ends playback; no event is sent after it returns.
    virtual HRESULT Shutdown() = 0;
    // Draws the current frame into dst (client coordinates) of the playback
    // window, kept to its shape with bars of the border colour (black
    // without one); pDstSurf must be null here.
    virtual HRESULT TransferVideoFrame(IUnknown* pDstSurf, const MFVideoNormalizedRect* pSrc, const RECT* pDst,
                                       const MFARGB* pBorderClr) = 0;
    // S_OK with its time when a frame is there that has not been
    // transferred yet, S_FALSE otherwise.
    virtual HRESULT OnVideoStreamTick(LONGLONG* pPts) = 0;
    // The error of the current source (a new one has none yet): S_OK with
    // a new IMFMediaError, or with null when there is none.
    virtual HRESULT GetError(IMFMediaError** ppError) = 0;

protected:
    ~IMFMediaEngine() = default;
};

struct IMFMediaEngineEx : IMFMediaEngine {
    virtual HRESULT UpdateVideoStream(const MFVideoNormalizedRect* pSrc, const RECT* pDst, const MFARGB* pBorderClr) = 0;

protected:
    ~IMFMediaEngineEx() = default;
};

struct IMFMediaEngineClassFactory : IUnknown {
    // MF_MEDIA_ENGINE_CALLBACK is required (E_INVALIDARG without it).
    virtual HRESULT CreateInstance(DWORD dwFlags, IMFAttributes* pAttr, IMFMediaEngine** ppPlayer) = 0;

protected:
    ~IMFMediaEngineClassFactory() = default;
};
