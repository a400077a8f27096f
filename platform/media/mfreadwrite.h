// Media Foundation's source reader: the frames of a file's first video stream,
// decoded and converted to RGB32.
#pragma once

#include "platform/media/mfobjects.h"

// Stream indices with a meaning of their own.
constexpr DWORD MF_SOURCE_READER_INVALID_STREAM_INDEX = 0xFFFFFFFF;
constexpr DWORD MF_SOURCE_READER_ALL_STREAMS = 0xFFFFFFFE;
constexpr DWORD MF_SOURCE_READER_ANY_STREAM = 0xFFFFFFFE;
constexpr DWORD MF_SOURCE_READER_FIRST_AUDIO_STREAM = 0xFFFFFFFD;
constexpr DWORD MF_SOURCE_READER_FIRST_VIDEO_STREAM = 0xFFFFFFFC;
constexpr DWORD MF_SOURCE_READER_MEDIASOURCE = 0xFFFFFFFF;

// ReadSample's stream flags.
constexpr DWORD MF_SOURCE_READERF_ERROR = 0x00000001;
constexpr DWORD MF_SOURCE_READERF_ENDOFSTREAM = 0x00000002;
constexpr DWORD MF_SOURCE_READERF_NEWSTREAM = 0x00000004;
constexpr DWORD MF_SOURCE_READERF_NATIVEMEDIATYPECHANGED = 0x00000010;
constexpr DWORD MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED = 0x00000020;
constexpr DWORD MF_SOURCE_READERF_STREAMTICK = 0x00000100;

// {FB394F3D-CCF1-42EE-BBB3-F9B845D5681D}: UINT32, non-zero lets the reader
// convert to RGB32.
inline constexpr GUID MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING = {
    0xFB394F3D, 0xCCF1, 0x42EE, {0xBB, 0xB3, 0xF9, 0xB8, 0x45, 0xD5, 0x68, 0x1D}};
// {6C990D33-BB8E-477A-8598-0D5D96FCD88A}: UINT64, 100-ns units
inline constexpr GUID MF_PD_DURATION = {0x6C990D33, 0xBB8E, 0x477A, {0x85, 0x98, 0x0D, 0x5D, 0x96, 0xFC, 0xD8, 0x8A}};
// {70AE66F2-C809-4E4F-8915-BDCB406B7993}
inline constexpr IID IID_IMFSourceReader = {0x70AE66F2, 0xC809, 0x4E4F, {0x89, 0x15, 0xBD, 0xCB, 0x40, 0x6B, 0x79, 0x93}};

// The reader has one stream, the first video stream of the file (index 0);
// the other streams of the file are not offered. Calls are synchronous.
// GetServiceForStream(MF_SOURCE_READER_MEDIASOURCE, GUID_NULL, ...) gives the
// media source; its Shutdown, from any thread, stops a ReadSample in progress
// and fails it and every later read and positioning with MF_E_SHUTDOWN.
// A sample's pixels are converted when its buffer is first locked.
// A reader of frames of 1280 x 720 pixels or more gives way to a player of
// the Media Engine or the media session: when a player opens a file, the
// reader's decoder stops and lets go of its memory, and the read in
// progress, every later read and positioning fail with
// HRESULT_FROM_WIN32(ERROR_BUSY): release the reader and make a new one
// later, which is refused with the same result while a player decodes.
struct IMFSourceReader : IUnknown {
    virtual HRESULT GetStreamSelection(DWORD dwStreamIndex, BOOL* pfSelected) = 0;
    virtual HRESULT SetStreamSelection(DWORD dwStreamIndex, BOOL fSelected) = 0;
    virtual HRESULT GetNativeMediaType(DWORD dwStreamIndex, DWORD dwMediaTypeIndex, IMFMediaType** ppMediaType) = 0;
    virtual HRESULT GetCurrentMediaType(DWORD dwStreamIndex, IMFMediaType** ppMediaType) = 0;
    virtual HRESULT SetCurrentMediaType(DWORD dwStreamIndex, DWORD* pdwReserved, IMFMediaType* pMediaType) = 0;
    // GUID_NULL and a VT_I8 position in 100-ns units: the next sample is the
    // key frame at or before it.
    virtual HRESULT SetCurrentPosition(REFGUID guidTimeFormat, REFPROPVARIANT varPosition) = 0;
    virtual HRESULT ReadSample(DWORD dwStreamIndex, DWORD dwControlFlags, DWORD* pdwActualStreamIndex,
                               DWORD* pdwStreamFlags, LONGLONG* pllTimestamp, IMFSample** ppSample) = 0;
    virtual HRESULT Flush(DWORD dwStreamIndex) = 0;
    virtual HRESULT GetServiceForStream(DWORD dwStreamIndex, REFGUID guidService, REFIID riid, LPVOID* ppvObject) = 0;
    virtual HRESULT GetPresentationAttribute(DWORD dwStreamIndex, REFGUID guidAttribute, PROPVARIANT* pvarAttribute) = 0;

protected:
    ~IMFSourceReader() = default;
};

// Opens a local file (a path, or a "file:" URL) of a plain container format.
// Missing: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); not a known container
// (an empty file, a playlist): MF_E_UNSUPPORTED_BYTESTREAM_TYPE; a known
// container whose header or index cannot be read (damaged, or cut short
// before it): MF_E_INVALID_FILE_FORMAT; another scheme:
// MF_E_UNSUPPORTED_SCHEME; no video stream: MF_E_INVALIDSTREAMNUMBER; no
// decoder or frames too large: MF_E_TOPO_CODEC_NOT_FOUND.
HRESULT MFCreateSourceReaderFromURL(LPCWSTR pwszURL, IMFAttributes* pAttributes, IMFSourceReader** ppSourceReader);
