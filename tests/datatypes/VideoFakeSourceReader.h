// A source reader for the video tests: frames of one flat colour each at
// fixed time stamps, a media type the test chooses, and a gate that holds
// reads from a given one on until the test opens it (or, when the reader
// offers its media source, until that is shut down), so a test can catch the
// reader thread in the middle of a decode without timing anything.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datatypes/CVideoFrameReader.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfidl.h"
#include "platform/media/propvariant.h"

namespace test {

struct FakeVideo {
    UINT32 width = 160;
    UINT32 height = 90;
    UINT32 stride = 640;  // MF_MT_DEFAULT_STRIDE; 0 marks bottom-up rows
    UINT32 aspectNumerator = 1;
    UINT32 aspectDenominator = 1;
    int frames = 100;
    int keyFrameInterval = 1;          // a seek lands on a key frame
    LONGLONG firstFrameTime = 0;       // 100-ns units
    LONGLONG frameDuration = 1000000;  // 100-ns units (0.1 s)
    LONGLONG duration = 100000000;     // MF_PD_DURATION
    DWORD bufferLength = 0;            // bytes per sample; 0 for width * height * 4

    UINT32 colourBase = 0x00102030;  // the colour of frame 0
    // Whether GetServiceForStream gives a media source whose Shutdown fails
    // the read at the gate and every later one with MF_E_SHUTDOWN.
    bool mediaSource = false;

    static UINT32 Colour(int frame, UINT32 base = 0x00102030) { return base + static_cast<UINT32>(frame) * 0x00010101u; }
};

// What the readers of one opener share with the test.
struct FakeVideoLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;    // "open <path>", "read", "read-end", "released"
    std::vector<LONGLONG> seeks;        // SetCurrentPosition positions
    int reads = 0;
    int gateFromRead = -1;  // reads with this number (from 1) on wait for the gate; -1 none
    bool gateOpen = false;
    bool shutDown = false;  // a media source was shut down
    int liveSamples = 0;    // samples handed out and not yet released
    int mostLiveSamples = 0;
    // A player's decoder comes first: this many opens, and the read of this
    // number (from 1), answer HRESULT_FROM_WIN32(ERROR_BUSY).
    int busyOpens = 0;
    int busyRead = -1;

    // Waits until event is logged, or at most the given seconds: only a
    // fuse, so that a missing event fails the test instead of hanging it.
    bool WaitFor(const std::string& event, int fuseSeconds = 60) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(fuseSeconds), [&] {
            return std::find(events.begin(), events.end(), event) != events.end();
        });
    }

    void Add(const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
        changed.notify_all();
    }
    void OpenGate() {
        std::lock_guard lock(mutex);
        gateOpen = true;
        changed.notify_all();
    }
    // Waits until a read stands at the gate.
    void WaitAtGate() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return gateFromRead > 0 && reads >= gateFromRead; });
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    std::vector<LONGLONG> Seeks() {
        std::lock_guard lock(mutex);
        return seeks;
    }
};

// Reference counting for the fakes; QueryInterface answers with the object.
template <class Interface>
class FakeUnknown : public Interface {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~FakeUnknown() = default;

private:
    std::atomic<ULONG> m_references{1};
};

// A sample of one buffer; only what the frame reader calls does anything.
// The log counts the samples alive at once.
class FakeSample final : public FakeUnknown<IMFSample> {
public:
    FakeSample(IMFMediaBuffer* buffer, std::shared_ptr<FakeVideoLog> log) : m_buffer(buffer), m_log(std::move(log)) {
        m_buffer->AddRef();
        std::lock_guard lock(m_log->mutex);
        m_log->mostLiveSamples = std::max(m_log->mostLiveSamples, ++m_log->liveSamples);
    }

    HRESULT GetItem(REFGUID, PROPVARIANT*) override { return E_NOTIMPL; }
    HRESULT GetUINT32(REFGUID, UINT32*) override { return E_NOTIMPL; }
    HRESULT GetUINT64(REFGUID, UINT64*) override { return E_NOTIMPL; }
    HRESULT GetGUID(REFGUID, GUID*) override { return E_NOTIMPL; }
    HRESULT GetUnknown(REFGUID, REFIID, LPVOID*) override { return E_NOTIMPL; }
    HRESULT SetItem(REFGUID, REFPROPVARIANT) override { return E_NOTIMPL; }
    HRESULT DeleteItem(REFGUID) override { return E_NOTIMPL; }
    HRESULT SetUINT32(REFGUID, UINT32) override { return E_NOTIMPL; }
    HRESULT SetUINT64(REFGUID, UINT64) override { return E_NOTIMPL; }
    HRESULT SetGUID(REFGUID, REFGUID) override { return E_NOTIMPL; }
    HRESULT SetUnknown(REFGUID, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetCount(UINT32*) override { return E_NOTIMPL; }
    HRESULT GetSampleTime(LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetSampleTime(LONGLONG) override { return E_NOTIMPL; }
    HRESULT GetSampleDuration(LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetSampleDuration(LONGLONG) override { return E_NOTIMPL; }
    HRESULT GetBufferCount(DWORD* count) override {
        *count = 1;
        return S_OK;
    }
    HRESULT GetBufferByIndex(DWORD, IMFMediaBuffer** buffer) override { return ConvertToContiguousBuffer(buffer); }
    HRESULT ConvertToContiguousBuffer(IMFMediaBuffer** buffer) override {
        m_buffer->AddRef();
        *buffer = m_buffer;
        return S_OK;
    }
    HRESULT GetTotalLength(DWORD* length) override { return m_buffer->GetCurrentLength(length); }

private:
    ~FakeSample() override {
        m_buffer->Release();
        std::lock_guard lock(m_log->mutex);
        --m_log->liveSamples;
    }

    IMFMediaBuffer* m_buffer;
    std::shared_ptr<FakeVideoLog> m_log;
};

// The media source a fake reader offers: only its Shutdown does anything.
class FakeMediaSource final : public FakeUnknown<IMFMediaSource> {
public:
    explicit FakeMediaSource(std::shared_ptr<FakeVideoLog> log) : m_log(std::move(log)) {}

    HRESULT BeginGetEvent(IMFAsyncCallback*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT EndGetEvent(IMFAsyncResult*, IMFMediaEvent**) override { return E_NOTIMPL; }
    HRESULT CreatePresentationDescriptor(IMFPresentationDescriptor**) override { return E_NOTIMPL; }
    HRESULT Shutdown() override {
        std::lock_guard lock(m_log->mutex);
        m_log->shutDown = true;
        m_log->events.push_back("shutdown");
        m_log->changed.notify_all();
        return S_OK;
    }

private:
    std::shared_ptr<FakeVideoLog> m_log;
};

class FakeSourceReader final : public FakeUnknown<IMFSourceReader> {
public:
    FakeSourceReader(FakeVideo video, std::shared_ptr<FakeVideoLog> log) : m_video(video), m_log(std::move(log)) {
        if (m_video.mediaSource)
            m_source = new FakeMediaSource(m_log);
    }

    HRESULT GetStreamSelection(DWORD, BOOL* selected) override {
        *selected = TRUE;
        return S_OK;
    }
    HRESULT SetStreamSelection(DWORD, BOOL) override { return S_OK; }
    HRESULT GetNativeMediaType(DWORD index, DWORD, IMFMediaType** type) override {
        return GetCurrentMediaType(index, type);
    }
    HRESULT GetCurrentMediaType(DWORD, IMFMediaType** type) override {
        HRESULT hr = MFCreateMediaType(type);
        if (FAILED(hr))
            return hr;
        (*type)->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
        (*type)->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
        (*type)->SetUINT64(MF_MT_FRAME_SIZE, Pack2UINT32AsUINT64(m_video.width, m_video.height));
        (*type)->SetUINT32(MF_MT_DEFAULT_STRIDE, m_video.stride);
        (*type)->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO,
                           Pack2UINT32AsUINT64(m_video.aspectNumerator, m_video.aspectDenominator));
        return S_OK;
    }
    HRESULT SetCurrentMediaType(DWORD, DWORD*, IMFMediaType*) override { return S_OK; }
    // The next sample is the key frame at or before the position.
    HRESULT SetCurrentPosition(REFGUID, REFPROPVARIANT position) override {
        const LONGLONG at = position.hVal.QuadPart;
        {
            std::lock_guard lock(m_log->mutex);
            m_log->seeks.push_back(at);
        }
        const LONGLONG index = (at - m_video.firstFrameTime) / m_video.frameDuration;
        m_next = static_cast<int>(std::max<LONGLONG>(0, std::min<LONGLONG>(index, m_video.frames - 1)));
        m_next -= m_next % m_video.keyFrameInterval;
        return S_OK;
    }
    HRESULT ReadSample(DWORD, DWORD, DWORD* actualIndex, DWORD* streamFlags, LONGLONG* timestamp,
                       IMFSample** sample) override {
        {
            std::unique_lock lock(m_log->mutex);
            const int number = ++m_log->reads;
            m_log->events.push_back("read");
            m_log->changed.notify_all();
            if (m_log->gateFromRead > 0 && number >= m_log->gateFromRead)
                m_log->changed.wait(lock, [&] { return m_log->gateOpen || m_log->shutDown; });
            m_log->events.push_back("read-end");
            if (number == m_log->busyRead) {
                *streamFlags = MF_SOURCE_READERF_ERROR;
                *sample = nullptr;
                return HRESULT_FROM_WIN32(ERROR_BUSY);
            }
            if (m_log->shutDown && m_source) {
                *streamFlags = MF_SOURCE_READERF_ERROR;
                *sample = nullptr;
                return MF_E_SHUTDOWN;
            }
        }
        if (actualIndex)
            *actualIndex = 0;
        *sample = nullptr;
        *streamFlags = 0;
        if (m_next >= m_video.frames) {
            *streamFlags = MF_SOURCE_READERF_ENDOFSTREAM;
            return S_OK;
        }
        const int frame = m_next++;
        const DWORD length = m_video.bufferLength ? m_video.bufferLength : m_video.width * m_video.height * 4;
        IMFMediaBuffer* buffer = nullptr;
        HRESULT hr = MFCreateMemoryBuffer(length, &buffer);
        if (FAILED(hr))
            return hr;
        BYTE* bytes = nullptr;
        buffer->Lock(&bytes, nullptr, nullptr);
        const UINT32 colour = FakeVideo::Colour(frame, m_video.colourBase);
        for (DWORD i = 0; i + 4 <= length; i += 4)
            std::memcpy(bytes + i, &colour, 4);
        buffer->Unlock();
        buffer->SetCurrentLength(length);
        *sample = new FakeSample(buffer, m_log);
        buffer->Release();
        *timestamp = m_video.firstFrameTime + frame * m_video.frameDuration;
        return S_OK;
    }
    HRESULT Flush(DWORD) override { return S_OK; }
    HRESULT GetServiceForStream(DWORD index, REFGUID service, REFIID riid, LPVOID* ppv) override {
        *ppv = nullptr;
        if (!m_source || index != MF_SOURCE_READER_MEDIASOURCE || service != GUID_NULL)
            return MF_E_UNSUPPORTED_SERVICE;
        return m_source->QueryInterface(riid, ppv);
    }
    HRESULT GetPresentationAttribute(DWORD, REFGUID, PROPVARIANT* value) override {
        PropVariantInit(value);
        value->vt = VT_UI8;
        value->uhVal.QuadPart = static_cast<ULONGLONG>(m_video.duration);
        return S_OK;
    }

private:
    ~FakeSourceReader() override {
        if (m_source)
            m_source->Release();
        m_log->Add("released");
    }

    FakeVideo m_video;
    std::shared_ptr<FakeVideoLog> m_log;
    FakeMediaSource* m_source = nullptr;
    int m_next = 0;
};

// The first frame's colour of files named "b.mp4", so that a frame shows
// which file it came from.
constexpr UINT32 kSecondFileColourBase = 0x00603020;

// An opener that makes fake readers of the video and logs each open.
inline CVideoFrameReader::SourceReaderOpener FakeOpener(FakeVideo video, std::shared_ptr<FakeVideoLog> log) {
    return [video, log](LPCWSTR path, IMFSourceReader** reader) {
        std::string narrow;
        for (const wchar_t* c = path; *c; ++c)
            narrow += static_cast<char>(*c);
        log->Add("open " + narrow);
        {
            std::lock_guard lock(log->mutex);
            if (log->busyOpens > 0) {
                --log->busyOpens;
                *reader = nullptr;
                return HRESULT_FROM_WIN32(ERROR_BUSY);
            }
        }
        FakeVideo file = video;
        if (narrow.size() >= 5 && narrow.compare(narrow.size() - 5, 5, "b.mp4") == 0)
            file.colourBase = kSecondFileColourBase;
        *reader = new FakeSourceReader(file, log);
        return S_OK;
    };
}

}  // namespace test
