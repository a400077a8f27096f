// Doubles of the media session's objects for the players' tests: a
// presentation of streams of chosen kinds, and a session that takes requests
// and reports only the events the test hands it.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/media/internal/attribute_store.h"
#include "platform/media/internal/session_objects.h"
#include "platform/media/mfidl.h"

namespace media_test {

using platform::media::AttributeStore;
using platform::media::ComObject;

// A stream descriptor of one major type.
class StreamDouble final : public AttributeStore<IMFStreamDescriptor>, public IMFMediaTypeHandler {
public:
    explicit StreamDouble(const GUID& major) : m_major(major) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFStreamDescriptor); }
    ULONG AddRef() override { return AttributeStore<IMFStreamDescriptor>::AddRef(); }
    ULONG Release() override { return AttributeStore<IMFStreamDescriptor>::Release(); }
    HRESULT GetStreamIdentifier(DWORD* id) override {
        *id = 0;
        return S_OK;
    }
    HRESULT GetMediaTypeHandler(IMFMediaTypeHandler** handler) override {
        AddRef();
        *handler = this;
        return S_OK;
    }
    HRESULT GetMajorType(GUID* major) override {
        *major = m_major;
        return S_OK;
    }

private:
    const GUID m_major;
};

// A presentation of streams of the given kinds; selected or not.
class PresentationDouble final : public AttributeStore<IMFPresentationDescriptor> {
public:
    struct Stream {
        GUID major;
        bool selected;
    };
    explicit PresentationDouble(std::vector<Stream> streams) : m_streams(std::move(streams)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFPresentationDescriptor);
    }
    HRESULT GetStreamDescriptorCount(DWORD* count) override {
        *count = static_cast<DWORD>(m_streams.size());
        return S_OK;
    }
    HRESULT GetStreamDescriptorByIndex(DWORD index, BOOL* selected, IMFStreamDescriptor** descriptor) override {
        if (index >= m_streams.size())
            return E_INVALIDARG;
        *selected = m_streams[index].selected;
        *descriptor = new StreamDouble(m_streams[index].major);
        return S_OK;
    }
    HRESULT SelectStream(DWORD) override { return E_NOTIMPL; }
    HRESULT DeselectStream(DWORD) override { return E_NOTIMPL; }

private:
    std::vector<Stream> m_streams;
};

// A session that takes requests and never reports anything by itself; the
// test hands its callback the events it wants, when it wants.
class SilentSession final : public ComObject<IMFMediaSession> {
public:
    ~SilentSession() override { DropCallback(); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFMediaEventGenerator, IID_IMFMediaSession);
    }
    HRESULT BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override {
        DropCallback();
        callback->AddRef();
        state->AddRef();
        m_callback = callback;
        m_state = state;
        return S_OK;
    }
    HRESULT EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override {
        IUnknown* object = nullptr;
        result->GetObject(&object);
        const HRESULT hr = object->QueryInterface(IID_IMFMediaEvent, reinterpret_cast<void**>(event));
        object->Release();
        return hr;
    }
    HRESULT SetTopology(DWORD, IMFTopology*) override { return S_OK; }
    HRESULT Start(const GUID*, const PROPVARIANT*) override { return S_OK; }
    HRESULT Pause() override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT Close() override { return S_OK; }  // never confirmed
    HRESULT Shutdown() override { return S_OK; }
    HRESULT GetClock(IMFClock**) override { return E_NOTIMPL; }

    // Hands the waiting callback an event of the type, as the session's
    // thread would (here: the caller's).
    void Report(MediaEventType type) {
        IMFAsyncCallback* callback = std::exchange(m_callback, nullptr);
        IUnknown* state = std::exchange(m_state, nullptr);
        ASSERT_NE(callback, nullptr);
        IMFMediaEvent* event = nullptr;
        platform::media::CreateMediaEvent(type, S_OK, nullptr, &event);
        IMFAsyncResult* result = nullptr;
        platform::media::CreateAsyncResult(event, state, &result);
        callback->Invoke(result);
        result->Release();
        event->Release();
        state->Release();
        callback->Release();
    }
    void DropCallback() {
        if (m_callback)
            std::exchange(m_callback, nullptr)->Release();
        if (m_state)
            std::exchange(m_state, nullptr)->Release();
    }

private:
    IMFAsyncCallback* m_callback = nullptr;
    IUnknown* m_state = nullptr;
};

}  // namespace media_test
