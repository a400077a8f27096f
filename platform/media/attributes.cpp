// MFCreateAttributes and MFCreateMediaType: plain stores of values.
#include "platform/media/internal/attribute_store.h"
#include "platform/media/mfapi.h"

namespace platform::media {
namespace {

class Attributes final : public AttributeStore<IMFAttributes> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFAttributes); }
};

class MediaType final : public AttributeStore<IMFMediaType> {
public:
    // Names both ids, as IMFMediaType derives from IMFAttributes and a caller may ask for either.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFAttributes, IID_IMFMediaType);
    }
    // The major type is an ordinary attribute, so GetGUID's result, failures included, is passed
    // on.
    HRESULT GetMajorType(GUID* major) override { return GetGUID(MF_MT_MAJOR_TYPE, major); }
};

}  // namespace
}  // namespace platform::media

// The unnamed number, a hint of the initial size, has no effect: whatever it is, the caller gets
// the same kind of store.
HRESULT MFCreateAttributes(IMFAttributes** ppMFAttributes, UINT32) {
    if (!ppMFAttributes)
        return E_POINTER;
    *ppMFAttributes = new platform::media::Attributes;
    return S_OK;
}

HRESULT MFCreateMediaType(IMFMediaType** ppMFType) {
    if (!ppMFType)
        return E_POINTER;
    *ppMFType = new platform::media::MediaType;
    return S_OK;
}
