// AttributeStore implements IMFAttributes over a list of values by GUID, for
// every interface of the layer that derives from it (media types, samples,
// attribute stores). Safe for concurrent use.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "platform/media/internal/com_object.h"
#include "platform/media/mfobjects.h"

namespace platform::media {

// The values of one store, copied with their own references.
class AttributeValues {
public:
    AttributeValues() = default;
    ~AttributeValues();
    // A memberwise copy would leave two stores holding the same pointers inside their
    // PROPVARIANTs, each believing them its own.
    AttributeValues(const AttributeValues&) = delete;
    AttributeValues& operator=(const AttributeValues&) = delete;

    HRESULT Get(REFGUID key, PROPVARIANT* value) const;
    HRESULT Set(REFGUID key, const PROPVARIANT& value);
    HRESULT Delete(REFGUID key);
    UINT32 Count() const;

private:
    // Mutable so that the const members can lock it too.
    mutable std::mutex m_mutex;
    // PROPVARIANT is a plain struct without a destructor: dropping or overwriting an entry frees
    // nothing it points to unless PropVariantClear runs on it first.
    std::vector<std::pair<GUID, PROPVARIANT>> m_values;
};

// Each method reaches the values through one call on m_values and takes no lock here, so a
// sequence such as GetCount and then GetItem can see another thread's change in between.
template <class Interface>
class AttributeStore : public ComObject<Interface> {
public:
    HRESULT GetItem(REFGUID key, PROPVARIANT* value) override { return m_values.Get(key, value); }
    HRESULT GetUINT32(REFGUID key, UINT32* value) override {
        return Read(key, VT_UI4, value, [](const PROPVARIANT& v) { return static_cast<UINT32>(v.ulVal); });
    }
    HRESULT GetUINT64(REFGUID key, UINT64* value) override {
        return Read(key, VT_UI8, value, [](const PROPVARIANT& v) { return static_cast<UINT64>(v.uhVal.QuadPart); });
    }
    HRESULT GetGUID(REFGUID key, GUID* value) override {
        // Copies the GUID itself, since Read's PropVariantClear frees the memory puuid points to.
        return Read(key, VT_CLSID, value, [](const PROPVARIANT& v) { return *v.puuid; });
    }
    HRESULT GetUnknown(REFGUID key, REFIID riid, LPVOID* ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        PROPVARIANT value;
        PropVariantInit(&value);
        HRESULT hr = m_values.Get(key, &value);
        // QueryInterface gives the caller a reference of its own, so clearing the local value
        // below does not take it away. A null pointer stored as VT_UNKNOWN is answered like a
        // wrong type.
        if (SUCCEEDED(hr))
            hr = value.vt != VT_UNKNOWN || !value.punkVal ? MF_E_INVALIDTYPE : value.punkVal->QueryInterface(riid, ppv);
        PropVariantClear(&value);
        return hr;
    }
    HRESULT SetItem(REFGUID key, REFPROPVARIANT value) override { return m_values.Set(key, value); }
    HRESULT DeleteItem(REFGUID key) override { return m_values.Delete(key); }
    HRESULT SetUINT32(REFGUID key, UINT32 value) override {
        PROPVARIANT v{};
        v.vt = VT_UI4;
        v.ulVal = value;
        return m_values.Set(key, v);
    }
    HRESULT SetUINT64(REFGUID key, UINT64 value) override {
        PROPVARIANT v{};
        v.vt = VT_UI8;
        v.uhVal.QuadPart = value;
        return m_values.Set(key, v);
    }
    HRESULT SetGUID(REFGUID key, REFGUID value) override {
        PROPVARIANT v{};
        v.vt = VT_CLSID;
        GUID copy = value;
        v.puuid = &copy;  // Set copies it
        return m_values.Set(key, v);
    }
    HRESULT SetUnknown(REFGUID key, IUnknown* value) override {
        PROPVARIANT v{};
        v.vt = VT_UNKNOWN;
        // The caller's reference is only lent for the call: v is not cleared afterwards, as that
        // would release it.
        v.punkVal = value;
        return m_values.Set(key, v);
    }
    HRESULT GetCount(UINT32* count) override {
        if (!count)
            return E_POINTER;
        *count = m_values.Count();
        return S_OK;
    }

protected:
    const AttributeValues& Values() const { return m_values; }

private:
    // Types must match exactly, with no widening: a value set by SetUINT32 (VT_UI4) and asked for
    // by GetUINT64 (VT_UI8) gives MF_E_INVALIDTYPE. On failure *out keeps what it held, whereas
    // GetUnknown nulls its result first.
    template <class T, class Convert>
    HRESULT Read(REFGUID key, VARTYPE type, T* out, Convert convert) {
        if (!out)
            return E_POINTER;
        PROPVARIANT value;
        PropVariantInit(&value);
        HRESULT hr = m_values.Get(key, &value);
        if (SUCCEEDED(hr)) {
            if (value.vt == type)
                *out = convert(value);
            else
                hr = MF_E_INVALIDTYPE;
        }
        // Runs on every path past the null check; convert must therefore return nothing that
        // points into value.
        PropVariantClear(&value);
        return hr;
    }

    AttributeValues m_values;
};

}  // namespace platform::media
