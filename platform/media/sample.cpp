// Memory buffers and samples: MFCreateMemoryBuffer and MFCreateSample.
#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/media/internal/attribute_store.h"
#include "platform/media/internal/sample_factory.h"
#include "platform/media/mfapi.h"

namespace platform::media {
namespace {

// A buffer of bytes it holds by reference: its own (MFCreateMemoryBuffer) or
// a decoded frame's pixels, which it shares with whoever else holds them.
class MemoryBuffer final : public ComObject<IMFMediaBuffer> {
public:
    // The caller guarantees that bytes holds at least capacity bytes and that length is no more
    // than capacity, since Lock passes all three on as they are.
    MemoryBuffer(std::shared_ptr<BYTE> bytes, DWORD capacity, DWORD length)
        : m_bytes(std::move(bytes)), m_capacity(capacity), m_length(length) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFMediaBuffer); }
    // Gives out the pointer itself and counts no locks, so Unlock has nothing to undo. The pointer
    // stays good while anyone shares the bytes.
    HRESULT Lock(BYTE** bytes, DWORD* capacity, DWORD* length) override {
        if (!bytes)
            return E_POINTER;
        *bytes = m_bytes.get();
        if (capacity)
            *capacity = m_capacity;
        if (length)
            *length = m_length;
        return S_OK;
    }
    HRESULT Unlock() override { return S_OK; }
    HRESULT GetCurrentLength(DWORD* length) override {
        if (!length)
            return E_POINTER;
        *length = m_length;
        return S_OK;
    }
    // Changes only the reported count, not the bytes. With a capacity of 16, lengths 0 to 16 are
    // taken; 17 is refused and the old length stays.
    HRESULT SetCurrentLength(DWORD length) override {
        if (length > m_capacity)
            return E_INVALIDARG;
        m_length = length;
        return S_OK;
    }
    HRESULT GetMaxLength(DWORD* capacity) override {
        if (!capacity)
            return E_POINTER;
        *capacity = m_capacity;
        return S_OK;
    }

private:
    const std::shared_ptr<BYTE> m_bytes;
    const DWORD m_capacity;
    DWORD m_length;
};

// A decoded frame's buffer, converted when it is first locked: a caller that
// passes over samples on its way to the one it wants converts none of them.
// Once converted it holds the frame's pixels (shared, not copied) and lets
// the decoded picture go back to the decoder.
class DecodedFrameBuffer final : public ComObject<IMFMediaBuffer> {
public:
    // The length must be what the conversion will produce (four bytes a pixel), because callers
    // can ask for it before any pixels exist.
    DecodedFrameBuffer(DecodedFrame frame, std::shared_ptr<FrameConverter> converter, DWORD length)
        : m_decoded(std::move(frame)), m_converter(std::move(converter)), m_length(length) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFMediaBuffer); }
    HRESULT Lock(BYTE** bytes, DWORD* capacity, DWORD* length) override {
        if (!bytes)
            return E_POINTER;
        // Held through the conversion: a second thread locking at the same time waits, then finds
        // the pixels ready instead of converting again.
        std::lock_guard lock(m_mutex);
        if (!m_converted.pixels) {
            // A failure returns before the frame and the converter are let go, so a later Lock can
            // try again.
            const HRESULT hr = m_converter->Convert(m_decoded, m_converted);
            if (FAILED(hr))
                return hr;
            // Only after success, since the conversion needs both. Later locks skip this branch
            // and use the kept pixels.
            m_decoded = DecodedFrame();
            m_converter.reset();
        }
        *bytes = m_converted.pixels.get();
        if (capacity)
            *capacity = m_length;
        if (length)
            *length = m_length;
        return S_OK;
    }
    HRESULT Unlock() override { return S_OK; }
    // Answers from the constant length, so it needs no mutex and causes no conversion.
    HRESULT GetCurrentLength(DWORD* length) override {
        if (!length)
            return E_POINTER;
        *length = m_length;
        return S_OK;
    }
    // The frame's bytes are its length; it holds no more and no less.
    HRESULT SetCurrentLength(DWORD length) override { return length == m_length ? S_OK : E_INVALIDARG; }
    HRESULT GetMaxLength(DWORD* capacity) override {
        if (!capacity)
            return E_POINTER;
        *capacity = m_length;
        return S_OK;
    }

private:
    std::mutex m_mutex;  // guards the fields below but the length
    DecodedFrame m_decoded;
    std::shared_ptr<FrameConverter> m_converter;
    VideoFrame m_converted;
    const DWORD m_length;  // bytes of the converted frame
};

// A time, a duration and a list of buffers on top of the attributes of its base. It owns one
// reference to each buffer, taken in AddBuffer and given up in the destructor. No mutex guards
// these fields, so threads that share a sample must order their calls themselves.
class Sample final : public AttributeStore<IMFSample> {
public:
    ~Sample() override {
        for (IMFMediaBuffer* buffer : m_buffers)
            buffer->Release();
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFAttributes, IID_IMFSample); }
    HRESULT GetSampleTime(LONGLONG* time) override { return Out(time, m_time); }
    HRESULT SetSampleTime(LONGLONG time) override {
        m_time = time;
        return S_OK;
    }
    HRESULT GetSampleDuration(LONGLONG* duration) override { return Out(duration, m_duration); }
    HRESULT SetSampleDuration(LONGLONG duration) override {
        m_duration = duration;
        return S_OK;
    }
    HRESULT GetBufferCount(DWORD* count) override { return Out(count, static_cast<DWORD>(m_buffers.size())); }
    // The caller gets a reference of its own and must release it; the buffer can therefore outlive
    // the sample.
    HRESULT GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) override {
        if (!buffer)
            return E_POINTER;
        if (index >= m_buffers.size())
            return E_INVALIDARG;
        *buffer = m_buffers[index];
        (*buffer)->AddRef();
        return S_OK;
    }
    // The samples of this layer carry one buffer, which is already contiguous.
    HRESULT ConvertToContiguousBuffer(IMFMediaBuffer** buffer) override {
        // An empty sample fails before buffer is looked at. Otherwise GetBufferByIndex does the
        // null check and adds the caller's reference.
        return m_buffers.empty() ? E_UNEXPECTED : GetBufferByIndex(0, buffer);
    }
    HRESULT GetTotalLength(DWORD* total) override {
        if (!total)
            return E_POINTER;
        *total = 0;
        for (IMFMediaBuffer* buffer : m_buffers) {
            // Zero first, so that a buffer which fails without writing its length adds nothing to
            // the total.
            DWORD length = 0;
            buffer->GetCurrentLength(&length);
            *total += length;
        }
        return S_OK;
    }
    // Adds a reference for the sample; the caller keeps its own and still has to release it.
    void AddBuffer(IMFMediaBuffer* buffer) {
        buffer->AddRef();
        m_buffers.push_back(buffer);
    }

private:
    template <class T>
    static HRESULT Out(T* out, T value) {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    LONGLONG m_time = 0;
    LONGLONG m_duration = 0;
    std::vector<IMFMediaBuffer*> m_buffers;
};

}  // namespace

// Wraps the frame without converting it. On success the caller owns the one reference to the
// sample; on failure the sample pointer is null.
HRESULT CreateSampleOfDecodedFrame(DecodedFrame frame, std::shared_ptr<FrameConverter> converter, LONGLONG duration,
                                   IMFSample** sample) {
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    // Worked out in 64 bits, with negative sides taken as 0, so the check below sees the true
    // size. 1920 x 1080 gives 8,294,400 bytes; 40,000 x 40,000 gives 6,400,000,000, more than a
    // DWORD holds, and is refused.
    const uint64_t bytes = uint64_t{4} * static_cast<uint64_t>(std::max(frame.width, 0)) *
                           static_cast<uint64_t>(std::max(frame.height, 0));
    if (!frame.picture || !converter || bytes == 0 || bytes > std::numeric_limits<DWORD>::max())
        return E_INVALIDARG;
    // Read before frame is moved into the buffer.
    const LONGLONG time = frame.time;
    auto* buffer = new DecodedFrameBuffer(std::move(frame), std::move(converter), static_cast<DWORD>(bytes));
    auto* made = new Sample;
    made->AddBuffer(buffer);
    // Gives up the creating reference, leaving the sample as the only owner; without this the
    // buffer would outlive its sample for good.
    buffer->Release();
    made->SetSampleTime(time);
    made->SetSampleDuration(duration);
    *sample = made;
    return S_OK;
}

}  // namespace platform::media

HRESULT MFCreateMemoryBuffer(DWORD cbMaxLength, IMFMediaBuffer** ppBuffer) {
    if (!ppBuffer)
        return E_POINTER;
    *ppBuffer = nullptr;
    // A request for 0 bytes still allocates one, so Lock has a real address to give, while the
    // reported capacity stays 0. The length starts at 0 too: whoever fills the buffer sets it
    // afterwards.
    BYTE* bytes = new (std::nothrow) BYTE[cbMaxLength ? cbMaxLength : 1];
    if (!bytes)
        return E_OUTOFMEMORY;
    // Should the count not be allocated, the deleter frees the bytes.
    *ppBuffer = new platform::media::MemoryBuffer(std::shared_ptr<BYTE>(bytes, std::default_delete<BYTE[]>()),
                                                  cbMaxLength, 0);
    return S_OK;
}

HRESULT MFCreateSample(IMFSample** ppIMFSample) {
    if (!ppIMFSample)
        return E_POINTER;
    *ppIMFSample = new platform::media::Sample;
    return S_OK;
}
