// MFCreateSourceResolver and the media sources it makes: the file's first video
// stream and its audio streams, described by a presentation descriptor with
// the file's duration.
#include "platform/media/internal/attribute_store.h"
#include "platform/media/internal/session_objects.h"
#include "platform/media/internal/video_decoder.h"
#include "platform/media/mfreadwrite.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform::media {
namespace {

// Describes a media file through a chain of COM objects. The resolver opens the file once with a
// decoder to check it and makes a source that keeps the URL, the duration and the number of audio
// streams. The source makes presentation descriptors, which lead to stream descriptors and on to
// type handlers. Playback does not run through these objects: the session takes only the URL from
// the source and opens the file itself. An empty URL marks a source that was shut down.
class TypeHandler final : public ComObject<IMFMediaTypeHandler> {
public:
    explicit TypeHandler(const GUID& major) : m_major(major) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFMediaTypeHandler); }
    HRESULT GetMajorType(GUID* major) override {
        if (!major)
            return E_POINTER;
        *major = m_major;
        return S_OK;
    }

private:
    const GUID m_major;
};

class StreamDescriptor final : public AttributeStore<IMFStreamDescriptor> {
public:
    StreamDescriptor(DWORD id, const GUID& major) : m_id(id), m_major(major) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFAttributes, IID_IMFStreamDescriptor);
    }
    HRESULT GetStreamIdentifier(DWORD* id) override {
        if (!id)
            return E_POINTER;
        *id = m_id;
        return S_OK;
    }
    // Makes a new handler on each call; it knows the major type only, and its one reference
    // belongs to the caller.
    HRESULT GetMediaTypeHandler(IMFMediaTypeHandler** handler) override {
        if (!handler)
            return E_POINTER;
        *handler = new TypeHandler(m_major);
        return S_OK;
    }

private:
    const DWORD m_id;
    const GUID m_major;
};

// The video stream (index 0, selected), then the audio streams (selected;
// the session plays no sound).
class PresentationDescriptor final : public AttributeStore<IMFPresentationDescriptor> {
public:
    // Identifiers equal positions in the list: with 2 audio streams, 0 is the video and 1 and 2
    // are audio.
    explicit PresentationDescriptor(int audioStreams) {
        m_streams.push_back({ComPtr<IMFStreamDescriptor>(new StreamDescriptor(0, MFMediaType_Video)), TRUE});
        for (int i = 1; i <= audioStreams; ++i)
            m_streams.push_back(
                {ComPtr<IMFStreamDescriptor>(new StreamDescriptor(static_cast<DWORD>(i), MFMediaType_Audio)), TRUE});
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFAttributes, IID_IMFPresentationDescriptor);
    }
    HRESULT GetStreamDescriptorCount(DWORD* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<DWORD>(m_streams.size());
        return S_OK;
    }
    HRESULT GetStreamDescriptorByIndex(DWORD index, BOOL* selected, IMFStreamDescriptor** descriptor) override {
        if (!selected || !descriptor)
            return E_POINTER;
        // Checked before the outputs are written, so a bad index leaves both untouched. Callers
        // can count up from 0 until this fails.
        if (index >= m_streams.size())
            return E_INVALIDARG;
        *selected = m_streams[index].selected;
        *descriptor = m_streams[index].descriptor.Get();
        (*descriptor)->AddRef();
        return S_OK;
    }
    HRESULT SelectStream(DWORD index) override { return Select(index, TRUE); }
    HRESULT DeselectStream(DWORD index) override { return Select(index, FALSE); }

private:
    // Only records the flag for GetStreamDescriptorByIndex to report; the source is not told.
    // Selecting a stream twice is no error.
    HRESULT Select(DWORD index, BOOL selected) {
        if (index >= m_streams.size())
            return E_INVALIDARG;
        m_streams[index].selected = selected;
        return S_OK;
    }

    struct Stream {
        ComPtr<IMFStreamDescriptor> descriptor;
        BOOL selected;
    };
    // Filled by the constructor and never resized afterwards, so an index stays valid as long as
    // the descriptor lives.
    std::vector<Stream> m_streams;
};

class MediaSource final : public ComObject<FileMediaSource> {
public:
    MediaSource(std::wstring url, int64_t duration, std::shared_ptr<DecodeInterrupt> interrupt, int audioStreams)
        : m_url(std::move(url)), m_duration(duration), m_interrupt(std::move(interrupt)),
          m_audioStreams(audioStreams) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, IID_IMFMediaEventGenerator, IID_IMFMediaSource, IID_FileMediaSource);
    }
    // The session drives playback; the source sends no events of its own.
    HRESULT BeginGetEvent(IMFAsyncCallback*, IUnknown*) override { return E_NOTIMPL; }
    // The output is cleared even though the call fails, so the caller is not left with a stray
    // pointer to release.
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
        // Each call makes a fresh descriptor with all streams selected, so selections made on one
        // do not show in another.
        auto* made = new PresentationDescriptor(m_audioStreams);
        // An unknown duration leaves the attribute out. Cast to UINT64, -1 would read as
        // 18446744073709551615; a file of 10 seconds stores 100000000.
        if (m_duration >= 0)
            made->SetUINT64(MF_PD_DURATION, static_cast<UINT64>(m_duration));
        *descriptor = made;
        return S_OK;
    }
    // Also stops the reading of a source reader over this source, from any
    // thread and in the middle of a read.
    HRESULT Shutdown() override {
        // Raised before the lock is taken: the pointer is const and needs no guard, and a read in
        // progress is told to stop without waiting for m_mutex.
        if (m_interrupt)
            m_interrupt->Raise();
        std::lock_guard lock(m_mutex);
        // From here on CreatePresentationDescriptor answers MF_E_SHUTDOWN, and so does the
        // session's SetTopology. A second Shutdown changes nothing and succeeds again.
        m_url.clear();
        return S_OK;
    }
    // Returns a copy made under the lock, since Shutdown may clear the string from another thread.
    // Callers must expect it to be empty.
    std::wstring Url() override {
        std::lock_guard lock(m_mutex);
        return m_url;
    }

private:
    // Guards m_url, the one member that changes after construction.
    std::mutex m_mutex;
    std::wstring m_url;
    const int64_t m_duration;  // 100-ns, -1 unknown
    const std::shared_ptr<DecodeInterrupt> m_interrupt;  // null: nothing reads through this source
    const int m_audioStreams;
};

class SourceResolver final : public ComObject<IMFSourceResolver> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFSourceResolver); }
    HRESULT CreateObjectFromURL(LPCWSTR url, DWORD flags, IUnknown*, MF_OBJECT_TYPE* type, IUnknown** object) override {
        if (!url || !type || !object)
            return E_POINTER;
        *object = nullptr;
        *type = MF_OBJECT_INVALID;
        // Only media sources are made here, so flags without this bit are refused before the file
        // is touched.
        if (!(flags & MF_RESOLUTION_MEDIASOURCE))
            return E_INVALIDARG;
        // Lives only for this call: the source keeps the URL and the values read from the format,
        // not the open decoder.
        VideoDecoder decoder;  // checks the file now, as the resolver does
        const HRESULT hr = decoder.Open(url);
        // The decoder's error goes to the caller unchanged, with *object null and *type still
        // MF_OBJECT_INVALID.
        if (FAILED(hr))
            return hr;
        *object = static_cast<IMFMediaSource*>(new MediaSource(url, decoder.Format().duration, nullptr,
                                                                      decoder.Format().audioStreams));
        *type = MF_OBJECT_MEDIASOURCE;
        return S_OK;
    }
};

}  // namespace

// Unlike the resolver, this does not open the file: duration (-1 if unknown) and audioStreams are
// taken as the caller gives them. With an interrupt, Shutdown on the source also stops whoever
// decodes under it. The caller owns the returned reference.
IMFMediaSource* CreateFileMediaSource(const std::wstring& url, int64_t duration,
                                      std::shared_ptr<DecodeInterrupt> interrupt, int audioStreams) {
    return new MediaSource(url, duration, std::move(interrupt), audioStreams);
}

}  // namespace platform::media

HRESULT MFCreateSourceResolver(IMFSourceResolver** ppISourceResolver) {
    if (!ppISourceResolver)
        return E_POINTER;
    *ppISourceResolver = new platform::media::SourceResolver;
    return S_OK;
}
