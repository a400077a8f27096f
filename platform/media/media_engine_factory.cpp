// CLSID_MFMediaEngineClassFactory: makes Media Engines from creation
// attributes.
#include "platform/media/internal/media_engine_factory.h"

#include "platform/media/internal/com_object.h"
#include "platform/media/internal/media_engine.h"

namespace platform::media {
namespace {

// Reads the callback and the window handle from the creation attributes and passes them to
// CreateMediaEngine, whose result goes back to the caller as it is.
class MediaEngineClassFactory final : public ComObject<IMFMediaEngineClassFactory> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFMediaEngineClassFactory); }

    HRESULT CreateInstance(DWORD, IMFAttributes* attributes, IMFMediaEngine** engine) override {
        if (!attributes || !engine)
            return E_POINTER;
        *engine = nullptr;
        // The notify object is asked for its own interface only.
        IMFMediaEngineNotify* notify = nullptr;
        // GetUnknown hands out a counted reference, which the Release below gives back whether or
        // not the engine was made.
        if (FAILED(attributes->GetUnknown(MF_MEDIA_ENGINE_CALLBACK, IID_IMFMediaEngineNotify,
                                          reinterpret_cast<void**>(&notify))))
            return E_INVALIDARG;
        UINT64 window = 0;
        // The result is ignored: without the attribute, window stays 0 and the engine gets a null
        // HWND.
        attributes->GetUINT64(MF_MEDIA_ENGINE_PLAYBACK_HWND, &window);  // optional
        const HRESULT hr = CreateMediaEngine(notify, reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), engine);
        notify->Release();
        return hr;
    }
};

}  // namespace

HRESULT CreateMediaEngineClassFactory(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    auto* factory = new MediaEngineClassFactory;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    // On success the caller's reference keeps the factory alive; for an unsupported interface this
    // Release frees it.
    factory->Release();
    return hr;
}

}  // namespace platform::media
