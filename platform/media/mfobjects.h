// Media Foundation's basic objects: attribute stores, media types, buffers
// and samples, with their documented GUIDs and HRESULTs.
#pragma once

#include "platform/media/propvariant.h"
#include "platform/win32/rect.h"
#include "platform/win32/types.h"

using MFTIME = LONGLONG;  // 100-ns units

// HRESULTs with their documented values.
constexpr HRESULT MF_E_PLATFORM_NOT_INITIALIZED = static_cast<HRESULT>(0xC00D36B0u);
// The values exceed the range of a signed 32-bit HRESULT, so each is written unsigned and cast.
// The set top bit makes the result negative, which is what SUCCEEDED and FAILED test: 0xC00D36B2
// is the failure bit, facility 0x0D and code 0x36B2.
constexpr HRESULT MF_E_INVALIDREQUEST = static_cast<HRESULT>(0xC00D36B2u);
constexpr HRESULT MF_E_INVALIDSTREAMNUMBER = static_cast<HRESULT>(0xC00D36B3u);
constexpr HRESULT MF_E_INVALIDMEDIATYPE = static_cast<HRESULT>(0xC00D36B4u);
constexpr HRESULT MF_E_NOT_INITIALIZED = static_cast<HRESULT>(0xC00D36B6u);
constexpr HRESULT MF_E_UNSUPPORTED_SERVICE = static_cast<HRESULT>(0xC00D36BAu);
// A typed getter gives this when the key is present but holds a value of another type; an absent
// key gives MF_E_ATTRIBUTENOTFOUND instead.
constexpr HRESULT MF_E_INVALIDTYPE = static_cast<HRESULT>(0xC00D36BDu);
constexpr HRESULT MF_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0xC00D36BEu);
constexpr HRESULT MF_E_UNSUPPORTED_SCHEME = static_cast<HRESULT>(0xC00D36C3u);
constexpr HRESULT MF_E_UNSUPPORTED_BYTESTREAM_TYPE = static_cast<HRESULT>(0xC00D36C4u);
constexpr HRESULT MF_E_UNSUPPORTED_TIME_FORMAT = static_cast<HRESULT>(0xC00D36C5u);
constexpr HRESULT MF_E_INVALID_STREAM_DATA = static_cast<HRESULT>(0xC00D36CBu);
constexpr HRESULT MF_E_ATTRIBUTENOTFOUND = static_cast<HRESULT>(0xC00D36E6u);
constexpr HRESULT MF_E_END_OF_STREAM = static_cast<HRESULT>(0xC00D3E84u);
constexpr HRESULT MF_E_SHUTDOWN = static_cast<HRESULT>(0xC00D3E85u);
constexpr HRESULT MF_E_TOPO_CODEC_NOT_FOUND = static_cast<HRESULT>(0xC00D5212u);

// {2CD2D921-C447-44A7-A13C-4ADABFC247E3}
inline constexpr IID IID_IMFAttributes = {0x2CD2D921, 0xC447, 0x44A7, {0xA1, 0x3C, 0x4A, 0xDA, 0xBF, 0xC2, 0x47, 0xE3}};
// {44AE0FA8-EA31-4109-8D2E-4CAE4997C555}
inline constexpr IID IID_IMFMediaType = {0x44AE0FA8, 0xEA31, 0x4109, {0x8D, 0x2E, 0x4C, 0xAE, 0x49, 0x97, 0xC5, 0x55}};
// {045FA593-8799-42B8-BC8D-8968C6453507}
inline constexpr IID IID_IMFMediaBuffer = {0x045FA593, 0x8799, 0x42B8, {0xBC, 0x8D, 0x89, 0x68, 0xC6, 0x45, 0x35, 0x07}};
// {C40A00F2-B93A-4D80-AE8C-5A1C634F58E4}
inline constexpr IID IID_IMFSample = {0xC40A00F2, 0xB93A, 0x4D80, {0xAE, 0x8C, 0x5A, 0x1C, 0x63, 0x4F, 0x58, 0xE4}};

// Major types and the video subtype the program asks for.
// {73646976-0000-0010-8000-00AA00389B71}
inline constexpr GUID MFMediaType_Video = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// {73647561-0000-0010-8000-00AA00389B71}
inline constexpr GUID MFMediaType_Audio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// {00000016-0000-0010-8000-00AA00389B71}: D3DFMT_X8R8G8B8, 0x00RRGGBB per pixel
inline constexpr GUID MFVideoFormat_RGB32 = {0x00000016, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Media-type attributes.
// {48EBA18E-F8C9-4687-BF11-0A74C9F96A8F}
inline constexpr GUID MF_MT_MAJOR_TYPE = {0x48EBA18E, 0xF8C9, 0x4687, {0xBF, 0x11, 0x0A, 0x74, 0xC9, 0xF9, 0x6A, 0x8F}};
// {F7E34C9A-42E8-4714-B74B-CB29D72C35E5}
inline constexpr GUID MF_MT_SUBTYPE = {0xF7E34C9A, 0x42E8, 0x4714, {0xB7, 0x4B, 0xCB, 0x29, 0xD7, 0x2C, 0x35, 0xE5}};
// {1652C33D-D6B2-4012-B834-72030849A37D}: width in the high 32 bits, height in the low
inline constexpr GUID MF_MT_FRAME_SIZE = {0x1652C33D, 0xD6B2, 0x4012, {0xB8, 0x34, 0x72, 0x03, 0x08, 0x49, 0xA3, 0x7D}};
// {644B4E48-1E02-4516-B0EB-C01CA9D49AC6}: bytes per row, negative for bottom-up rows
inline constexpr GUID MF_MT_DEFAULT_STRIDE = {0x644B4E48, 0x1E02, 0x4516, {0xB0, 0xEB, 0xC0, 0x1C, 0xA9, 0xD4, 0x9A, 0xC6}};
// {C6376A1E-8D0A-4027-BE45-6D9A0AD39BB6}: numerator high, denominator low
inline constexpr GUID MF_MT_PIXEL_ASPECT_RATIO = {0xC6376A1E, 0x8D0A, 0x4027, {0xBE, 0x45, 0x6D, 0x9A, 0x0A, 0xD3, 0x9B, 0xB6}};
// {C459A2E8-3D2C-4E44-B132-FEE5156C7BB0}: numerator high, denominator low
inline constexpr GUID MF_MT_FRAME_RATE = {0xC459A2E8, 0x3D2C, 0x4E44, {0xB1, 0x32, 0xFE, 0xE5, 0x15, 0x6C, 0x7B, 0xB0}};

// Edges are fractions of the video frame, not pixels: {0, 0, 1, 1} is the whole frame, and left =
// 0.25 on a frame 1920 wide starts at column 480. Destination rectangles passed beside it are
// RECTs in pixels.
struct MFVideoNormalizedRect {
    float left;
    float top;
    float right;
    float bottom;
};

// Blue comes first in memory, so a positional initialiser runs blue, green, red, alpha: opaque red
// is {0, 0, 255, 255}, which reads as 0xFFFF0000 in a little-endian DWORD.
struct MFARGB {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbAlpha;
};

// IMFAttributes: a store of values by GUID (the calls the program makes).
struct IMFAttributes : IUnknown {
    // The caller owns the returned value and clears it with PropVariantClear, since it may hold a
    // string, a blob or an interface reference.
    virtual HRESULT GetItem(REFGUID guidKey, PROPVARIANT* pValue) = 0;
    // Signed values travel through this as their bit pattern: a stride of -5120 is stored as
    // 0xFFFFEC00 and must be cast back to a signed 32-bit integer before use.
    virtual HRESULT GetUINT32(REFGUID guidKey, UINT32* punValue) = 0;
    // Sizes and ratios arrive packed: 1920 x 1080 is 0x0000078000000438. MFGetAttributeSize and
    // MFGetAttributeRatio call this and split the halves, leaving their outputs untouched on
    // failure.
    virtual HRESULT GetUINT64(REFGUID guidKey, UINT64* punValue) = 0;
    virtual HRESULT GetGUID(REFGUID guidKey, GUID* pguidValue) = 0;
    // Queries the stored object for riid, so the caller receives a reference of its own to
    // release.
    virtual HRESULT GetUnknown(REFGUID guidKey, REFIID riid, LPVOID* ppv) = 0;
    virtual HRESULT SetItem(REFGUID guidKey, REFPROPVARIANT Value) = 0;
    // Deleting a key that is not in the store still succeeds.
    virtual HRESULT DeleteItem(REFGUID guidKey) = 0;
    virtual HRESULT SetUINT32(REFGUID guidKey, UINT32 unValue) = 0;
    virtual HRESULT SetUINT64(REFGUID guidKey, UINT64 unValue) = 0;
    virtual HRESULT SetGUID(REFGUID guidKey, REFGUID guidValue) = 0;
    // The store keeps a reference until the item is replaced or deleted or the store goes away, so
    // an object that also holds the store forms a cycle.
    virtual HRESULT SetUnknown(REFGUID guidKey, IUnknown* pUnknown) = 0;
    virtual HRESULT GetCount(UINT32* pcItems) = 0;

protected:
    // Protected and non-virtual: deleting through an interface pointer does not compile, so a
    // holder can only give up its reference with Release.
    ~IMFAttributes() = default;
};

struct IMFMediaType : IMFAttributes {
    // A shortcut for reading MF_MT_MAJOR_TYPE; the subtype, frame size and other details come
    // through the inherited getters.
    virtual HRESULT GetMajorType(GUID* pguidMajorType) = 0;

protected:
    ~IMFMediaType() = default;
};

struct IMFMediaBuffer : IUnknown {
    // The pointer is valid only until the matching Unlock, so each successful Lock needs one, on
    // error paths too.
    virtual HRESULT Lock(BYTE** ppbBuffer, DWORD* pcbMaxLength, DWORD* pcbCurrentLength) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetCurrentLength(DWORD* pcbCurrentLength) = 0;
    // Writing through the locked pointer does not change the length; whoever fills the buffer sets
    // it here, at most to the maximum length. A 1280 x 720 RGB32 frame takes 1280 * 4 * 720 =
    // 3686400 bytes.
    virtual HRESULT SetCurrentLength(DWORD cbCurrentLength) = 0;
    virtual HRESULT GetMaxLength(DWORD* pcbMaxLength) = 0;

protected:
    ~IMFMediaBuffer() = default;
};

struct IMFSample : IMFAttributes {
    // Times and durations are in 100-ns units: one second is 10000000, and a frame at 25 per
    // second lasts 400000.
    virtual HRESULT GetSampleTime(LONGLONG* phnsSampleTime) = 0;
    virtual HRESULT SetSampleTime(LONGLONG hnsSampleTime) = 0;
    virtual HRESULT GetSampleDuration(LONGLONG* phnsSampleDuration) = 0;
    virtual HRESULT SetSampleDuration(LONGLONG hnsSampleDuration) = 0;
    virtual HRESULT GetBufferCount(DWORD* pdwBufferCount) = 0;
    virtual HRESULT GetBufferByIndex(DWORD dwIndex, IMFMediaBuffer** ppBuffer) = 0;
    // With a single buffer this returns that buffer; with several it joins their data, in order,
    // into one that replaces them in the sample. The caller releases the result either way.
    virtual HRESULT ConvertToContiguousBuffer(IMFMediaBuffer** ppBuffer) = 0;
    // Adds up the buffers' current lengths, not their capacities.
    virtual HRESULT GetTotalLength(DWORD* pcbTotalLength) = 0;

protected:
    ~IMFSample() = default;
};
