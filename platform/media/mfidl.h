// Media Foundation's media session and what it plays: source resolver, media
// sources with their presentation and stream descriptors, topologies of
// source and output nodes, the video renderer's activation, events and
// asynchronous callbacks, the presentation clock, rate and display control.
// The session renders video only; audio streams are not played.
#pragma once

#include "platform/media/mfobjects.h"
#include "platform/user/window.h"

using MediaEventType = DWORD;

// Session events.
constexpr MediaEventType MEError = 1;
constexpr MediaEventType MESessionTopologySet = 101;
constexpr MediaEventType MESessionStarted = 103;
constexpr MediaEventType MESessionPaused = 104;
constexpr MediaEventType MESessionStopped = 105;
constexpr MediaEventType MESessionClosed = 106;
constexpr MediaEventType MESessionEnded = 107;
constexpr MediaEventType MESessionScrubSampleComplete = 109;
constexpr MediaEventType MESessionTopologyStatus = 111;
constexpr MediaEventType MENewPresentation = 113;
constexpr MediaEventType MEEndOfPresentation = 211;

// MF_EVENT_TOPOLOGY_STATUS values.
constexpr UINT32 MF_TOPOSTATUS_INVALID = 0;
constexpr UINT32 MF_TOPOSTATUS_READY = 100;
constexpr UINT32 MF_TOPOSTATUS_STARTED_SOURCE = 200;
constexpr UINT32 MF_TOPOSTATUS_ENDED = 400;

constexpr DWORD MF_RESOLUTION_MEDIASOURCE = 0x1;
enum MF_OBJECT_TYPE { MF_OBJECT_MEDIASOURCE = 0, MF_OBJECT_BYTESTREAM = 1, MF_OBJECT_INVALID = 2 };
enum MF_TOPOLOGY_TYPE {
    MF_TOPOLOGY_OUTPUT_NODE = 0,
    MF_TOPOLOGY_SOURCESTREAM_NODE = 1,
    MF_TOPOLOGY_TRANSFORM_NODE = 2,
    MF_TOPOLOGY_TEE_NODE = 3,
};
constexpr DWORD MFVideoRenderPrefs_DoNotClipToDevice = 0x2;

constexpr HRESULT MF_E_MULTIPLE_BEGIN = static_cast<HRESULT>(0xC00D36BBu);

// {30C5018D-9A53-454B-AD9E-6D5F8FA7C43B}: UINT32, a MF_TOPOSTATUS value
inline constexpr GUID MF_EVENT_TOPOLOGY_STATUS = {0x30C5018D, 0x9A53, 0x454B, {0xAD, 0x9E, 0x6D, 0x5F, 0x8F, 0xA7, 0xC4, 0x3B}};
// Topology node attributes.
// {835C58EC-E075-4BC7-BCBA-4DE000DF9AE6}
inline constexpr GUID MF_TOPONODE_SOURCE = {0x835C58EC, 0xE075, 0x4BC7, {0xBC, 0xBA, 0x4D, 0xE0, 0x00, 0xDF, 0x9A, 0xE6}};
// {835C58ED-E075-4BC7-BCBA-4DE000DF9AE6}
inline constexpr GUID MF_TOPONODE_PRESENTATION_DESCRIPTOR = {
    0x835C58ED, 0xE075, 0x4BC7, {0xBC, 0xBA, 0x4D, 0xE0, 0x00, 0xDF, 0x9A, 0xE6}};
// {835C58EF-E075-4BC7-BCBA-4DE000DF9AE6}
inline constexpr GUID MF_TOPONODE_STREAM_DESCRIPTOR = {
    0x835C58EF, 0xE075, 0x4BC7, {0xBC, 0xBA, 0x4D, 0xE0, 0x00, 0xDF, 0x9A, 0xE6}};
// {14932F9B-9087-4BB4-8412-5167145CBE04}
inline constexpr GUID MF_TOPONODE_STREAMID = {0x14932F9B, 0x9087, 0x4BB4, {0x84, 0x12, 0x51, 0x67, 0x14, 0x5C, 0xBE, 0x04}};
// {14932F9C-9087-4BB4-8412-5167145CBE04}
inline constexpr GUID MF_TOPONODE_NOSHUTDOWN_ON_REMOVE = {
    0x14932F9C, 0x9087, 0x4BB4, {0x84, 0x12, 0x51, 0x67, 0x14, 0x5C, 0xBE, 0x04}};
// Services.
// {1092A86C-AB1A-459A-A336-831FBC4D11FF}
inline constexpr GUID MR_VIDEO_RENDER_SERVICE = {0x1092A86C, 0xAB1A, 0x459A, {0xA3, 0x36, 0x83, 0x1F, 0xBC, 0x4D, 0x11, 0xFF}};
// {866FA297-B802-4BF8-9DC9-5E3B6A9F53C9}
inline constexpr GUID MF_RATE_CONTROL_SERVICE = {0x866FA297, 0xB802, 0x4BF8, {0x9D, 0xC9, 0x5E, 0x3B, 0x6A, 0x9F, 0x53, 0xC9}};

// {AC6B7889-0740-4D51-8619-905994A55CC6}
inline constexpr IID IID_IMFAsyncResult = {0xAC6B7889, 0x0740, 0x4D51, {0x86, 0x19, 0x90, 0x59, 0x94, 0xA5, 0x5C, 0xC6}};
// {A27003CF-2354-4F2A-8D6A-AB7CFF15437E}
inline constexpr IID IID_IMFAsyncCallback = {0xA27003CF, 0x2354, 0x4F2A, {0x8D, 0x6A, 0xAB, 0x7C, 0xFF, 0x15, 0x43, 0x7E}};
// {DF598932-F10C-4E39-BBA2-C308F101DAA3}
inline constexpr IID IID_IMFMediaEvent = {0xDF598932, 0xF10C, 0x4E39, {0xBB, 0xA2, 0xC3, 0x08, 0xF1, 0x01, 0xDA, 0xA3}};
// {2CD0BD52-BCD5-4B89-B62C-EADC0C031E7D}
inline constexpr IID IID_IMFMediaEventGenerator = {
    0x2CD0BD52, 0xBCD5, 0x4B89, {0xB6, 0x2C, 0xEA, 0xDC, 0x0C, 0x03, 0x1E, 0x7D}};
// {90377834-21D0-4DEE-8214-BA2E3E6C1127}
inline constexpr IID IID_IMFMediaSession = {0x90377834, 0x21D0, 0x4DEE, {0x82, 0x14, 0xBA, 0x2E, 0x3E, 0x6C, 0x11, 0x27}};
// {279A808D-AEC7-40C8-9C6B-A6B492C78A66}
inline constexpr IID IID_IMFMediaSource = {0x279A808D, 0xAEC7, 0x40C8, {0x9C, 0x6B, 0xA6, 0xB4, 0x92, 0xC7, 0x8A, 0x66}};
// {03CB2711-24D7-4DB6-A17F-F3A7A479A536}
inline constexpr IID IID_IMFPresentationDescriptor = {
    0x03CB2711, 0x24D7, 0x4DB6, {0xA1, 0x7F, 0xF3, 0xA7, 0xA4, 0x79, 0xA5, 0x36}};
// {56C03D9C-9DBB-45F5-AB4B-D80F47C05938}
inline constexpr IID IID_IMFStreamDescriptor = {0x56C03D9C, 0x9DBB, 0x45F5, {0xAB, 0x4B, 0xD8, 0x0F, 0x47, 0xC0, 0x59, 0x38}};
// {E93DCF6C-4B07-4E1E-8123-AA16ED6EADF5}
inline constexpr IID IID_IMFMediaTypeHandler = {0xE93DCF6C, 0x4B07, 0x4E1E, {0x81, 0x23, 0xAA, 0x16, 0xED, 0x6E, 0xAD, 0xF5}};
// {FBE5A32D-A497-4B61-BB85-97B1A848A6E3}
inline constexpr IID IID_IMFSourceResolver = {0xFBE5A32D, 0xA497, 0x4B61, {0xBB, 0x85, 0x97, 0xB1, 0xA8, 0x48, 0xA6, 0xE3}};
// {83CF873A-F6DA-4BC8-823F-BACFD55DC433}
inline constexpr IID IID_IMFTopology = {0x83CF873A, 0xF6DA, 0x4BC8, {0x82, 0x3F, 0xBA, 0xCF, 0xD5, 0x5D, 0xC4, 0x33}};
// {83CF873A-F6DA-4BC8-823F-BACFD55DC430}
inline constexpr IID IID_IMFTopologyNode = {0x83CF873A, 0xF6DA, 0x4BC8, {0x82, 0x3F, 0xBA, 0xCF, 0xD5, 0x5D, 0xC4, 0x30}};
// {7FEE9E9A-4A89-47A6-899C-B6A53A70FB67}
inline constexpr IID IID_IMFActivate = {0x7FEE9E9A, 0x4A89, 0x47A6, {0x89, 0x9C, 0xB6, 0xA5, 0x3A, 0x70, 0xFB, 0x67}};
// {2EB1E945-18B8-4139-9B1A-D5D584818530}
inline constexpr IID IID_IMFClock = {0x2EB1E945, 0x18B8, 0x4139, {0x9B, 0x1A, 0xD5, 0xD5, 0x84, 0x81, 0x85, 0x30}};
// {868CE85C-8EA9-4F55-AB82-B009A910A805}
inline constexpr IID IID_IMFPresentationClock = {
    0x868CE85C, 0x8EA9, 0x4F55, {0xAB, 0x82, 0xB0, 0x09, 0xA9, 0x10, 0xA8, 0x05}};
// {FA993888-4383-415A-A930-DD472A8CF6F7}
inline constexpr IID IID_IMFGetService = {0xFA993888, 0x4383, 0x415A, {0xA9, 0x30, 0xDD, 0x47, 0x2A, 0x8C, 0xF6, 0xF7}};
// {A490B1E4-AB84-4D31-A1B2-181E03B1077A}
inline constexpr IID IID_IMFVideoDisplayControl = {
    0xA490B1E4, 0xAB84, 0x4D31, {0xA1, 0xB2, 0x18, 0x1E, 0x03, 0xB1, 0x07, 0x7A}};
// {88DDCD21-03C3-4275-91ED-55EE3929328F}
inline constexpr IID IID_IMFRateControl = {0x88DDCD21, 0x03C3, 0x4275, {0x91, 0xED, 0x55, 0xEE, 0x39, 0x29, 0x32, 0x8F}};

struct IMFAsyncResult : IUnknown {
    virtual HRESULT GetState(IUnknown** ppunkState) = 0;
    virtual HRESULT GetStatus() = 0;
    virtual HRESULT SetStatus(HRESULT hrStatus) = 0;
    virtual HRESULT GetObject(IUnknown** ppObject) = 0;
    virtual IUnknown* GetStateNoAddRef() = 0;

protected:
    ~IMFAsyncResult() = default;
};

struct IMFAsyncCallback : IUnknown {
    virtual HRESULT GetParameters(DWORD* pdwFlags, DWORD* pdwQueue) = 0;
    virtual HRESULT Invoke(IMFAsyncResult* pAsyncResult) = 0;

protected:
    ~IMFAsyncCallback() = default;
};

struct IMFMediaEvent : IMFAttributes {
    virtual HRESULT GetType(MediaEventType* pmet) = 0;
    virtual HRESULT GetExtendedType(GUID* pguidExtendedType) = 0;
    virtual HRESULT GetStatus(HRESULT* phrStatus) = 0;
    virtual HRESULT GetValue(PROPVARIANT* pvValue) = 0;

protected:
    ~IMFMediaEvent() = default;
};

// One pending BeginGetEvent at a time (MF_E_MULTIPLE_BEGIN for a second);
// Invoke runs on the generator's thread, which the callback may ask again.
struct IMFMediaEventGenerator : IUnknown {
    virtual HRESULT BeginGetEvent(IMFAsyncCallback* pCallback, IUnknown* punkState) = 0;
    virtual HRESULT EndGetEvent(IMFAsyncResult* pResult, IMFMediaEvent** ppEvent) = 0;

protected:
    ~IMFMediaEventGenerator() = default;
};

struct IMFMediaTypeHandler : IUnknown {
    virtual HRESULT GetMajorType(GUID* pguidMajorType) = 0;

protected:
    ~IMFMediaTypeHandler() = default;
};

struct IMFStreamDescriptor : IMFAttributes {
    virtual HRESULT GetStreamIdentifier(DWORD* pdwStreamIdentifier) = 0;
    virtual HRESULT GetMediaTypeHandler(IMFMediaTypeHandler** ppMediaTypeHandler) = 0;

protected:
    ~IMFStreamDescriptor() = default;
};

// MF_PD_DURATION (UINT64, 100-ns) when the file gives one.
struct IMFPresentationDescriptor : IMFAttributes {
    virtual HRESULT GetStreamDescriptorCount(DWORD* pdwDescriptorCount) = 0;
    virtual HRESULT GetStreamDescriptorByIndex(DWORD dwIndex, BOOL* pfSelected, IMFStreamDescriptor** ppDescriptor) = 0;
    virtual HRESULT SelectStream(DWORD dwDescriptorIndex) = 0;
    virtual HRESULT DeselectStream(DWORD dwDescriptorIndex) = 0;

protected:
    ~IMFPresentationDescriptor() = default;
};

// A file's media source: its first video stream (the session renders it)
// and its audio streams (listed, never played).
struct IMFMediaSource : IMFMediaEventGenerator {
    virtual HRESULT CreatePresentationDescriptor(IMFPresentationDescriptor** ppPresentationDescriptor) = 0;
    virtual HRESULT Shutdown() = 0;

protected:
    ~IMFMediaSource() = default;
};

struct IMFSourceResolver : IUnknown {
    // MF_RESOLUTION_MEDIASOURCE; the codes of MFCreateSourceReaderFromURL.
    virtual HRESULT CreateObjectFromURL(LPCWSTR pwszURL, DWORD dwFlags, IUnknown* pProps, MF_OBJECT_TYPE* pObjectType,
                                        IUnknown** ppObject) = 0;

protected:
    ~IMFSourceResolver() = default;
};

struct IMFTopologyNode : IMFAttributes {
    virtual HRESULT SetObject(IUnknown* pObject) = 0;
    virtual HRESULT GetObject(IUnknown** ppObject) = 0;
    virtual HRESULT GetNodeType(MF_TOPOLOGY_TYPE* pType) = 0;
    virtual HRESULT ConnectOutput(DWORD dwOutputIndex, IMFTopologyNode* pDownstreamNode, DWORD dwInputIndexOnDownstreamNode) = 0;
    // The node connected to an output, referenced.
    virtual HRESULT GetOutput(DWORD dwOutputIndex, IMFTopologyNode** ppDownstreamNode, DWORD* pdwInputIndexOnDownstreamNode) = 0;

protected:
    ~IMFTopologyNode() = default;
};

struct IMFTopology : IMFAttributes {
    virtual HRESULT AddNode(IMFTopologyNode* pNode) = 0;
    virtual HRESULT GetNodeCount(WORD* pwNodes) = 0;
    virtual HRESULT GetNode(WORD wIndex, IMFTopologyNode** ppNode) = 0;

protected:
    ~IMFTopology() = default;
};

struct IMFActivate : IMFAttributes {
    virtual HRESULT ActivateObject(REFIID riid, void** ppv) = 0;
    virtual HRESULT ShutdownObject() = 0;
    virtual HRESULT DetachObject() = 0;

protected:
    ~IMFActivate() = default;
};

struct IMFClock : IUnknown {
protected:
    ~IMFClock() = default;
};

struct IMFPresentationClock : IMFClock {
    // The presentation's position, 100-ns units.
    virtual HRESULT GetTime(MFTIME* phnsClockTime) = 0;

protected:
    ~IMFPresentationClock() = default;
};

struct IMFGetService : IUnknown {
    virtual HRESULT GetService(REFGUID guidService, REFIID riid, LPVOID* ppvObject) = 0;

protected:
    ~IMFGetService() = default;
};

struct IMFVideoDisplayControl : IUnknown {
    virtual HRESULT SetVideoPosition(const MFVideoNormalizedRect* pnrcSource, const RECT* prcDest) = 0;
    virtual HRESULT SetRenderingPrefs(DWORD dwRenderFlags) = 0;
    virtual HRESULT RepaintVideo() = 0;

protected:
    ~IMFVideoDisplayControl() = default;
};

struct IMFRateControl : IUnknown {
    virtual HRESULT SetRate(BOOL fThin, float flRate) = 0;
    virtual HRESULT GetRate(BOOL* pfThin, float* pflRate) = 0;

protected:
    ~IMFRateControl() = default;
};

// The media session: SetTopology opens the topology's source on the
// session's thread and reports MESessionTopologySet and
// MESessionTopologyStatus (READY); Start at rate 0 shows one frame
// (MESessionStarted, then MESessionScrubSampleComplete), at another rate plays
// to MEEndOfPresentation and MESessionEnded; Close ends with MESessionClosed.
// New frames invalidate the video window, whose painting calls RepaintVideo.
struct IMFMediaSession : IMFMediaEventGenerator {
    virtual HRESULT SetTopology(DWORD dwSetTopologyFlags, IMFTopology* pTopology) = 0;
    // GUID_NULL (or null) and a VT_I8 position, or VT_EMPTY for the current one.
    virtual HRESULT Start(const GUID* pguidTimeFormat, const PROPVARIANT* pvarStartPosition) = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Close() = 0;
    // Ends the session's thread; nothing is reported afterwards.
    virtual HRESULT Shutdown() = 0;
    virtual HRESULT GetClock(IMFClock** ppClock) = 0;

protected:
    ~IMFMediaSession() = default;
};

HRESULT MFCreateSourceResolver(IMFSourceResolver** ppISourceResolver);
HRESULT MFCreateMediaSession(IMFAttributes* pConfiguration, IMFMediaSession** ppMediaSession);
HRESULT MFCreateTopology(IMFTopology** ppTopo);
HRESULT MFCreateTopologyNode(MF_TOPOLOGY_TYPE NodeType, IMFTopologyNode** ppNode);
HRESULT MFCreateVideoRendererActivate(HWND hwndVideo, IMFActivate** ppActivate);
// The object's IMFGetService answers; MF_E_UNSUPPORTED_SERVICE otherwise.
HRESULT MFGetService(IUnknown* punkObject, REFGUID guidService, REFIID riid, LPVOID* ppvObject);
