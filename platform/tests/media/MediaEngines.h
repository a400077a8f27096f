// The Media Engine as the program's player makes it, and a notify object
// that records its events, for the tests that drive an engine.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/media/mfapi.h"
#include "platform/media/mfmediaengine.h"
#include "platform/shell/objbase.h"
#include "platform/user/handles.h"

namespace media_test {

// Records the events; QueryInterface answers the notify interface only, as the
// program's player does.
class RecordingNotify final : public IMFMediaEngineNotify {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown)
            ++m_unknownQueries;
        if (riid != IID_IMFMediaEngineNotify) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; }  // lives on the test's stack
    HRESULT EventNotify(DWORD event, DWORD_PTR param1, DWORD param2) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        m_lastParams = {param1, param2};
        m_changed.notify_all();
        if (m_throwOn == event)
            throw std::runtime_error("receiver failed");
        return S_OK;
    }

    // Waits (bounded) until the event has arrived count times.
    bool WaitFor(DWORD event, int count = 1) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            return std::count(m_events.begin(), m_events.end(), event) >= count;
        });
    }
    // The events since the last call.
    std::vector<DWORD> Take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }
    std::pair<DWORD_PTR, DWORD> LastParams() {
        std::lock_guard lock(m_mutex);
        return m_lastParams;
    }
    void ThrowOn(DWORD event) { m_throwOn = event; }
    int UnknownQueries() const { return m_unknownQueries; }
    ULONG References() const { return m_references; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<DWORD> m_events;
    std::pair<DWORD_PTR, DWORD> m_lastParams{};
    std::atomic<DWORD> m_throwOn{0};
    std::atomic<int> m_unknownQueries{0};
    std::atomic<ULONG> m_references{1};
};

// A new engine through COM (its thread's COM initialised) that reports to
// notify and draws into window (none: no drawing), as the video player
// makes it; null when the class factory or the engine cannot be made.
inline IMFMediaEngineEx* MakeMediaEngine(IMFMediaEngineNotify* notify, HWND window = nullptr) {
    IMFMediaEngineClassFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_MFMediaEngineClassFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMFMediaEngineClassFactory, reinterpret_cast<void**>(&factory))))
        return nullptr;
    IMFAttributes* attributes = nullptr;
    MFCreateAttributes(&attributes, 1);
    attributes->SetUnknown(MF_MEDIA_ENGINE_CALLBACK, notify);
    attributes->SetUINT64(MF_MEDIA_ENGINE_PLAYBACK_HWND, reinterpret_cast<UINT64>(window));
    attributes->SetUINT32(MF_MEDIA_ENGINE_VIDEO_OUTPUT_FORMAT, DXGI_FORMAT_B8G8R8A8_UNORM);
    IMFMediaEngine* engine = nullptr;
    const HRESULT made = factory->CreateInstance(0, attributes, &engine);
    attributes->Release();
    factory->Release();
    IMFMediaEngineEx* extended = nullptr;
    if (SUCCEEDED(made) && engine &&
        FAILED(engine->QueryInterface(IID_IMFMediaEngineEx, reinterpret_cast<void**>(&extended))))
        extended = nullptr;
    if (engine)
        engine->Release();
    return extended;
}

}  // namespace media_test
