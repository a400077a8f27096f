/*
 * Clears and copies tagged values; only a COM reference or a GUID block needs more than a bitwise
 * copy.
 */
#include "platform/media/propvariant.h"

#include "platform/shell/objbase.h"

HRESULT PropVariantClear(PROPVARIANT* value) {
    if (!value)
        return E_POINTER;
    if (value->vt == VT_UNKNOWN && value->punkVal)
        value->punkVal->Release();
    if (value->vt == VT_CLSID)
        CoTaskMemFree(value->puuid);
    PropVariantInit(value);
    return S_OK;
}

HRESULT PropVariantCopy(PROPVARIANT* destination, const PROPVARIANT* source) {
    if (!destination || !source)
        return E_POINTER;
    // Built in a local, so a failed GUID allocation leaves destination untouched. What destination
    // held before is overwritten, not released.
    PROPVARIANT copy = *source;
    if (copy.vt == VT_UNKNOWN && copy.punkVal)
        copy.punkVal->AddRef();
    if (copy.vt == VT_CLSID) {
        copy.puuid = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
        if (!copy.puuid)
            return E_OUTOFMEMORY;
        *copy.puuid = *source->puuid;
    }
    *destination = copy;
    return S_OK;
}
