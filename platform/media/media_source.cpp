// MFCreateSourceResolver and the media sources it makes: one video stream per
// file, described by a presentation descriptor with the file's duration.
#include "platform/media/internal/attribute_store.h"
#include "platform/media/internal/session_objects.h"
#include "platform/media/internal/video_decoder.h"
#include "platform/media/mfreadwrite.h"

#include <memory>
#include <mutex>

namespace platform::media {
namespace {

class VideoTypeHandler final : public ComObject<IMFMediaTypeHandler> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFMediaTypeHandler); }
    HRESULT GetMajorType(GUID* major) override {
        if (!major)
            return E_POINTER;
        *major = MFMediaType_Video;
        return S_OK;
    }
};

class StreamDescriptor final : public AttributeStore<IMFStreamDescriptor> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFAttributes, IID_IMFStreamDescriptor);
    }
    HRESULT GetStreamIdentifier(DWORD* id) override {
        if (!id)
            return E_POINTER;
        *id = 0;
        return S_OK;
    }
    HRESULT GetMediaTypeHandler(IMFMediaTypeHandler** handler) override {
        if (!handler)
            return E_POINTER;
        *handler = new VideoTypeHandler;
        return S_OK;
    }
};

class PresentationDescriptor final : public AttributeStore<IMFPresentationDescriptor> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFAttributes, IID_IMFPresentationDescriptor);
    }
    HRESULT GetStreamDescriptorCount(DWORD* count) override {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetStreamDescriptorByIndex(DWORD index, BOOL* selected, IMFStreamDescriptor** descriptor) override {
        if (!selected || !descriptor)
            return E_POINTER;
        if (index != 0)
            return E_INVALIDARG;
        *selected = m_selected;
        *descriptor = m_stream.Get();
        m_stream->AddRef();
        return S_OK;
    }
    HRESULT SelectStream(DWORD index) override { return Select(index, TRUE); }
    HRESULT DeselectStream(DWORD index) override { return Select(index, FALSE); }

private:
    HRESULT Select(DWORD index, BOOL selected) {
        if (index != 0)
            return E_INVALIDARG;
        m_selected = selected;
        return S_OK;
    }

    ComPtr<IMFStreamDescriptor> m_stream{new StreamDescriptor};
    BOOL m_selected = TRUE;
};

class MediaSource final : public ComObject<FileMediaSource> {
public:
    MediaSource(std::wstring url, int64_t duration, std::shared_ptr<DecodeInterrupt> interrupt)
        : m_url(std::move(url)), m_duration(duration), m_interrupt(std::move(interrupt)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFMediaEventGenerator, IID_IMFMediaSource, IID_FileMediaSource);
    }
    // The session drives playback; the source sends no events of its own.
    HRESULT BeginGetEvent(IMFAsyncCallback*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT EndGetEvent(IMFAsyncResult*, IMFMediaEvent** event) override {
        if (event)
            *event = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override {
        if (!descriptor)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        if (m_url.empty())
            return MF_E_SHUTDOWN;
        auto* made = new PresentationDescriptor;
        if (m_duration >= 0)
            made->SetUINT64(MF_PD_DURATION, static_cast<UINT64>(m_duration));
        *descriptor = made;
        return S_OK;
    }
    // Also stops the reading of a source reader over this source, from any
    // thread and in the middle of a read.
    HRESULT Shutdown() override {
        if (m_interrupt)
            m_interrupt->Raise();
        std::lock_guard lock(m_mutex);
        m_url.clear();
        return S_OK;
    }
    std::wstring Url() override {
        std::lock_guard lock(m_mutex);
        return m_url;
    }

private:
    std::mutex m_mutex;
    std::wstring m_url;
    const int64_t m_duration;  // 100-ns, -1 unknown
    const std::shared_ptr<DecodeInterrupt> m_interrupt;  // null: nothing reads through this source
};

class SourceResolver final : public ComObject<IMFSourceResolver> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFSourceResolver); }
    HRESULT CreateObjectFromURL(LPCWSTR url, DWORD flags, IUnknown*, MF_OBJECT_TYPE* type, IUnknown** object) override {
        if (!url || !type || !object)
            return E_POINTER;
        *object = nullptr;
        *type = MF_OBJECT_INVALID;
        if (!(flags & MF_RESOLUTION_MEDIASOURCE))
            return E_INVALIDARG;
        VideoDecoder decoder;  // checks the file now, as the resolver does
        const HRESULT hr = decoder.Open(url);
        if (FAILED(hr))
            return hr;
        *object = static_cast<IMFMediaSource*>(new MediaSource(url, decoder.Format().duration, nullptr));
        *type = MF_OBJECT_MEDIASOURCE;
        return S_OK;
    }
};

}  // namespace

IMFMediaSource* CreateFileMediaSource(const std::wstring& url, int64_t duration,
                                      std::shared_ptr<DecodeInterrupt> interrupt) {
    return new MediaSource(url, duration, std::move(interrupt));
}

}  // namespace platform::media

HRESULT MFCreateSourceResolver(IMFSourceResolver** ppISourceResolver) {
    if (!ppISourceResolver)
        return E_POINTER;
    *ppISourceResolver = new platform::media::SourceResolver;
    return S_OK;
}
