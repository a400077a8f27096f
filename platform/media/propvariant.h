// PROPVARIANT, the tagged value that Media Foundation passes positions and
// attribute values in; only the kinds the media calls use.
#pragma once

#include "platform/win32/stream.h"
#include "platform/win32/types.h"

using VARTYPE = unsigned short;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_UI8 = 21;
constexpr VARTYPE VT_CLSID = 72;

struct PROPVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        ULONG ulVal;
        double dblVal;
        LARGE_INTEGER hVal;
        ULARGE_INTEGER uhVal;
        IUnknown* punkVal;
        GUID* puuid;  // owned (CoTaskMem) while vt is VT_CLSID
    };
};
using REFPROPVARIANT = const PROPVARIANT&;

inline void PropVariantInit(PROPVARIANT* value) { *value = PROPVARIANT{}; }
// Releases what the value holds (a reference, a GUID) and empties it.
HRESULT PropVariantClear(PROPVARIANT* value);
// Copies with a new reference (or GUID) of its own.
HRESULT PropVariantCopy(PROPVARIANT* destination, const PROPVARIANT* source);
