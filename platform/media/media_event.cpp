// Media events and the results of finished asynchronous calls.
#include "platform/media/internal/attribute_store.h"
#include "platform/media/internal/session_objects.h"

namespace platform::media {
namespace {

// Carries the outcome of asynchronous work in two objects: an event with a type, a status and a
// value, and a result that pairs an object with the caller's state. The session puts an event into
// a result as its object and invokes the callback with it; EndGetEvent then takes the event out
// through GetObject. An event's type and status are fixed when it is made.
class MediaEvent final : public AttributeStore<IMFMediaEvent> {
public:
    MediaEvent(MediaEventType type, HRESULT status) : m_type(type), m_status(status) { PropVariantInit(&m_value); }
    ~MediaEvent() override { PropVariantClear(&m_value); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFAttributes, IID_IMFMediaEvent); }
    HRESULT GetType(MediaEventType* type) override {
        if (!type)
            return E_POINTER;
        *type = m_type;
        return S_OK;
    }
    HRESULT GetExtendedType(GUID* type) override {
        if (!type)
            return E_POINTER;
        *type = GUID_NULL;
        return S_OK;
    }
    HRESULT GetStatus(HRESULT* status) override {
        if (!status)
            return E_POINTER;
        *status = m_status;
        return S_OK;
    }
    HRESULT GetValue(PROPVARIANT* value) override { return PropVariantCopy(value, &m_value); }
    // Expects m_value to be empty still, as PropVariantCopy does not free what the destination
    // held. CreateMediaEvent calls it before anyone else sees the event.
    HRESULT SetValue(const PROPVARIANT& value) { return PropVariantCopy(&m_value, &value); }

private:
    const MediaEventType m_type;
    const HRESULT m_status;
    PROPVARIANT m_value;
};

class AsyncResult final : public ComObject<IMFAsyncResult> {
public:
    AsyncResult(IUnknown* object, IUnknown* state) : m_object(Reference(object)), m_state(Reference(state)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFAsyncResult); }
    HRESULT GetState(IUnknown** state) override { return Hand(m_state, state); }
    // Returns the stored status itself, not whether the call worked. It is separate from the
    // status of an event carried as the object.
    HRESULT GetStatus() override { return m_status; }
    HRESULT SetStatus(HRESULT status) override {
        m_status = status;
        return S_OK;
    }
    HRESULT GetObject(IUnknown** object) override { return Hand(m_object, object); }
    // The pointer is borrowed: it stays valid only while this result lives.
    IUnknown* GetStateNoAddRef() override { return m_state.Get(); }

private:
    // ComPtr takes over a raw pointer without counting it, so the reference it will release is
    // added here.
    static IUnknown* Reference(IUnknown* object) {
        if (object)
            object->AddRef();
        return object;
    }
    // Holding nothing is also E_POINTER, with *out set to null, so GetState fails when no state
    // was given.
    static HRESULT Hand(const ComPtr<IUnknown>& held, IUnknown** out) {
        if (!out)
            return E_POINTER;
        *out = held.Get();
        if (!*out)
            return E_POINTER;
        (*out)->AddRef();
        return S_OK;
    }

    ComPtr<IUnknown> m_object;
    ComPtr<IUnknown> m_state;
    HRESULT m_status = S_OK;
};

}  // namespace

HRESULT CreateMediaEvent(MediaEventType type, HRESULT status, const PROPVARIANT* value, IMFMediaEvent** event) {
    if (!event)
        return E_POINTER;
    auto* made = new MediaEvent(type, status);
    if (value)
        made->SetValue(*value);
    *event = made;
    return S_OK;
}

HRESULT CreateAsyncResult(IUnknown* object, IUnknown* state, IMFAsyncResult** result) {
    if (!result)
        return E_POINTER;
    *result = new AsyncResult(object, state);
    return S_OK;
}

}  // namespace platform::media
