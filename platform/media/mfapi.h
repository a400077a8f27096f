// Media Foundation's start-up and creators, and the packing helpers for
// attributes that hold two 32-bit values in one 64-bit value.
#pragma once

#include "platform/media/mfobjects.h"

constexpr ULONG MF_VERSION = 0x00020070;
constexpr HRESULT MF_E_BAD_STARTUP_VERSION = static_cast<HRESULT>(0xC00D36E3u);
constexpr DWORD MFSTARTUP_NOSOCKET = 0x1;
constexpr DWORD MFSTARTUP_LITE = MFSTARTUP_NOSOCKET;
constexpr DWORD MFSTARTUP_FULL = 0;

// Other versions than MF_VERSION fail with MF_E_BAD_STARTUP_VERSION.
// Start-ups are counted; each wants its MFShutdown.
HRESULT MFStartup(ULONG Version, DWORD dwFlags);
HRESULT MFShutdown();

// An empty attribute store; the size is a hint.
HRESULT MFCreateAttributes(IMFAttributes** ppMFAttributes, UINT32 cInitialSize);
HRESULT MFCreateMediaType(IMFMediaType** ppMFType);
// A sample of no buffers and a buffer of that capacity.
HRESULT MFCreateSample(IMFSample** ppIMFSample);
HRESULT MFCreateMemoryBuffer(DWORD cbMaxLength, IMFMediaBuffer** ppBuffer);

inline UINT64 Pack2UINT32AsUINT64(UINT32 high, UINT32 low) { return (static_cast<UINT64>(high) << 32) | low; }
inline void Unpack2UINT32AsUINT64(UINT64 packed, UINT32* high, UINT32* low) {
    *high = static_cast<UINT32>(packed >> 32);
    *low = static_cast<UINT32>(packed);
}
inline HRESULT MFGetAttribute2UINT32asUINT64(IMFAttributes* attributes, REFGUID key, UINT32* high, UINT32* low) {
    UINT64 packed = 0;
    const HRESULT hr = attributes->GetUINT64(key, &packed);
    if (SUCCEEDED(hr))
        Unpack2UINT32AsUINT64(packed, high, low);
    return hr;
}
inline HRESULT MFGetAttributeSize(IMFAttributes* attributes, REFGUID key, UINT32* width, UINT32* height) {
    return MFGetAttribute2UINT32asUINT64(attributes, key, width, height);
}
inline HRESULT MFGetAttributeRatio(IMFAttributes* attributes, REFGUID key, UINT32* numerator, UINT32* denominator) {
    return MFGetAttribute2UINT32asUINT64(attributes, key, numerator, denominator);
}
