// MFCreateSourceReaderFromURL: the first video stream of a file as RGB32
// samples, decoded by the shared VideoDecoder and converted when the caller
// first locks a sample's buffer. A sample holds its frame's pixels without a
// copy; the pool gets them back when the caller releases it.
#include <mutex>

#include "platform/media/internal/source_reader.h"

#include "platform/media/internal/attribute_store.h"
#include "platform/media/internal/sample_factory.h"
#include "platform/media/internal/session_objects.h"
#include "platform/media/frame_times.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfreadwrite.h"

namespace platform::media {
namespace {

// The index that ReadSample reports back, whichever alias the caller asked with.
constexpr DWORD kVideoStream = 0;

bool IsVideoStream(DWORD index) { return index == kVideoStream || index == MF_SOURCE_READER_FIRST_VIDEO_STREAM; }

// Reads frames one at a time from a decoder it owns, on the caller's thread. One mutex keeps
// reads, seeks and format queries apart. The stream starts unselected, so SetStreamSelection has
// to come before the first ReadSample.
class SourceReader final : public ComObject<IMFSourceReader> {
public:
    // Needs an opened decoder, whose format gives the duration and the first reported size.
    // Members are initialised in the order they are declared, so m_decoder must stay declared
    // before m_source, which is made from it.
    SourceReader(std::unique_ptr<VideoDecoder> decoder, const std::wstring& url)
        : m_decoder(std::move(decoder)),
          m_source(CreateFileMediaSource(url, m_decoder->Format().duration, m_decoder->Interrupt())),
          m_reportedWidth(m_decoder->Format().width),
          m_reportedHeight(m_decoder->Format().height) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, IID_IMFSourceReader); }

    HRESULT GetStreamSelection(DWORD index, BOOL* selected) override {
        if (!selected)
            return E_POINTER;
        if (!IsVideoStream(index))
            return MF_E_INVALIDSTREAMNUMBER;
        std::lock_guard lock(m_mutex);
        *selected = m_selected;
        return S_OK;
    }
    HRESULT SetStreamSelection(DWORD index, BOOL selected) override {
        if (!IsVideoStream(index) && index != MF_SOURCE_READER_ALL_STREAMS)
            return MF_E_INVALIDSTREAMNUMBER;
        std::lock_guard lock(m_mutex);
        m_selected = selected;
        return S_OK;
    }
    // The one type offered: RGB32, top-down, the file's size and pixel aspect.
    HRESULT GetNativeMediaType(DWORD index, DWORD typeIndex, IMFMediaType** type) override {
        if (!IsVideoStream(index))
            return MF_E_INVALIDSTREAMNUMBER;
        // There is one type, so a caller counting up from 0 stops at 1.
        if (typeIndex != 0)
            return static_cast<HRESULT>(0xC00D36B9u);  // MF_E_NO_MORE_TYPES
        // Called without the mutex: GetCurrentMediaType locks it, and a std::mutex must not be
        // locked twice by one thread.
        return GetCurrentMediaType(index, type);
    }
    HRESULT GetCurrentMediaType(DWORD index, IMFMediaType** type) override {
        if (!type)
            return E_POINTER;
        *type = nullptr;
        if (!IsVideoStream(index))
            return MF_E_INVALIDSTREAMNUMBER;
        std::lock_guard lock(m_mutex);
        return DescribeFormat(type);
    }
    // Accepts video in RGB32 (or without a subtype); other types are refused.
    HRESULT SetCurrentMediaType(DWORD index, DWORD*, IMFMediaType* type) override {
        if (!type)
            return E_POINTER;
        if (!IsVideoStream(index))
            return MF_E_INVALIDSTREAMNUMBER;
        GUID major{}, subtype{};
        if (FAILED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) || major != MFMediaType_Video)
            return MF_E_INVALIDMEDIATYPE;
        // A type with no subtype fails the first test and so passes. Nothing is stored, as the
        // output is RGB32 either way.
        if (SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) && subtype != MFVideoFormat_RGB32)
            return MF_E_INVALIDMEDIATYPE;
        return S_OK;
    }
    // GUID_NULL means Media Foundation's own 100-nanosecond units: two seconds is 20,000,000. The
    // value goes to the decoder as it is.
    HRESULT SetCurrentPosition(REFGUID format, REFPROPVARIANT position) override {
        if (format != GUID_NULL)
            return MF_E_UNSUPPORTED_TIME_FORMAT;
        if (position.vt != VT_I8)
            return MF_E_INVALIDTYPE;
        std::lock_guard lock(m_mutex);
        // Without this, reads after a rewind from the end would go on answering end of stream. It
        // is cleared even if the seek then fails.
        m_ended = false;
        return m_decoder->Seek(position.hVal.QuadPart);
    }
    HRESULT ReadSample(DWORD index, DWORD flags, DWORD* actualIndex, DWORD* streamFlags, LONGLONG* timestamp,
                       IMFSample** sample) override;
    // Samples are not queued between calls, so there is nothing to drop and only the index is
    // checked.
    HRESULT Flush(DWORD index) override { return IsVideoStream(index) || index == MF_SOURCE_READER_ALL_STREAMS ? S_OK : MF_E_INVALIDSTREAMNUMBER; }
    // The media source itself (GUID_NULL: its interfaces). It takes no lock
    // of the reader, so another thread can shut it down while a read runs.
    HRESULT GetServiceForStream(DWORD index, REFGUID service, REFIID riid, LPVOID* ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (index == MF_SOURCE_READER_MEDIASOURCE)
            return service == GUID_NULL ? m_source->QueryInterface(riid, ppv) : MF_E_UNSUPPORTED_SERVICE;
        return IsVideoStream(index) ? MF_E_UNSUPPORTED_SERVICE : MF_E_INVALIDSTREAMNUMBER;
    }
    // MF_PD_DURATION of the media source, when the file gives one.
    HRESULT GetPresentationAttribute(DWORD index, REFGUID attribute, PROPVARIANT* value) override {
        if (!value)
            return E_POINTER;
        if (index != MF_SOURCE_READER_MEDIASOURCE)
            return MF_E_ATTRIBUTENOTFOUND;
        std::lock_guard lock(m_mutex);
        // A negative duration means the file gives none; 0 still counts as a duration.
        if (attribute != MF_PD_DURATION || m_decoder->Format().duration < 0)
            return MF_E_ATTRIBUTENOTFOUND;
        // Initialises without clearing: a reference or GUID already in value would not be
        // released, so the caller passes an empty one.
        PropVariantInit(value);
        value->vt = VT_UI8;
        value->uhVal.QuadPart = static_cast<ULONGLONG>(m_decoder->Format().duration);
        return S_OK;
    }

private:
    HRESULT DescribeFormat(IMFMediaType** type) const;

    std::mutex m_mutex;  // guards the decoder and the fields below
    std::unique_ptr<VideoDecoder> m_decoder;
    const ComPtr<IMFMediaSource> m_source;  // set once; shutting it down raises the decoder's interrupt
    int m_reportedWidth;  // the frame size the caller was last told, pixels
    int m_reportedHeight;
    BOOL m_selected = FALSE;
    bool m_ended = false;
};

// The caller holds m_mutex. Each call builds a new type from the decoder's present format, so
// changes a caller makes to it do not reach the reader.
HRESULT SourceReader::DescribeFormat(IMFMediaType** type) const {
    IMFMediaType* made = nullptr;
    HRESULT hr = MFCreateMediaType(&made);
    if (FAILED(hr))
        return hr;
    const VideoFormat& format = m_decoder->Format();
    made->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    made->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
    // Width in the upper 32 bits, height in the lower: 1920 x 1080 becomes 0x0000078000000438.
    made->SetUINT64(MF_MT_FRAME_SIZE, Pack2UINT32AsUINT64(format.width, format.height));
    made->SetUINT32(MF_MT_DEFAULT_STRIDE, static_cast<UINT32>(format.width * 4));  // positive: top-down rows
    made->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, Pack2UINT32AsUINT64(format.aspectNumerator, format.aspectDenominator));
    // With no known rate the attribute is left out, not set to zero.
    if (format.frameRateNumerator > 0)
        made->SetUINT64(MF_MT_FRAME_RATE, Pack2UINT32AsUINT64(format.frameRateNumerator, format.frameRateDenominator));
    made->SetUINT64(kMediaTypeTimeStampStep, static_cast<UINT64>(format.timeStampStep));
    *type = made;
    return S_OK;
}

// Decodes one frame per call and ignores the control flags. S_OK alone does not promise a sample:
// at the end of the stream it comes with a null sample and the end flag.
HRESULT SourceReader::ReadSample(DWORD index, DWORD, DWORD* actualIndex, DWORD* streamFlags, LONGLONG* timestamp,
                                 IMFSample** sample) {
    if (!streamFlags || !sample)
        return E_POINTER;
    *sample = nullptr;
    *streamFlags = 0;
    if (!IsVideoStream(index) && index != MF_SOURCE_READER_ANY_STREAM)
        return MF_E_INVALIDSTREAMNUMBER;
    if (actualIndex)
        *actualIndex = kVideoStream;
    // Held during the decode, so a seek from another thread waits for this frame. A shutdown
    // through the media source needs no such wait.
    std::lock_guard lock(m_mutex);
    if (!m_selected)
        return MF_E_INVALIDREQUEST;
    // Tested before m_ended, so a reader that was shut down or preempted reports it even after its
    // last frame. If both apply, ERROR_BUSY wins, which tells the caller to wait for its turn.
    if (m_decoder->Preempted() || m_decoder->Interrupt()->IsRaised()) {
        *streamFlags = MF_SOURCE_READERF_ERROR;
        return m_decoder->Preempted() ? HRESULT_FROM_WIN32(ERROR_BUSY) : MF_E_SHUTDOWN;
    }
    // Later reads stop here without calling the decoder, until SetCurrentPosition clears the flag.
    if (m_ended) {
        *streamFlags = MF_SOURCE_READERF_ENDOFSTREAM;
        return S_OK;
    }
    // Converted only when the caller reads the sample's pixels.
    DecodedFrame frame;
    const HRESULT hr = m_decoder->DecodeFrame(frame);
    // Must come before the FAILED test, because the decoder reports the end as a failure code
    // while this method's callers get success and a flag.
    if (hr == MF_E_END_OF_STREAM) {
        m_ended = true;
        *streamFlags = MF_SOURCE_READERF_ENDOFSTREAM;
        return S_OK;
    }
    if (FAILED(hr)) {
        *streamFlags = MF_SOURCE_READERF_ERROR;
        return hr;
    }
    // Looked at after the decode, so a change of size is flagged on the first sample that has it.
    // Going from 1280 x 720 to 1920 x 1080 raises the flag once; the next frame of 1920 x 1080
    // matches the stored size.
    const VideoFormat& format = m_decoder->Format();
    if (format.width != m_reportedWidth || format.height != m_reportedHeight) {
        *streamFlags |= MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED;
        m_reportedWidth = format.width;
        m_reportedHeight = format.height;
    }
    // Derived from the stream's frame rate, not measured between two frames.
    const LONGLONG frameDuration = FrameIntervalAt(format.frameRateNumerator, format.frameRateDenominator);
    if (timestamp)
        *timestamp = frame.time;
    return CreateSampleOfDecodedFrame(std::move(frame), m_decoder->Converter(), frameDuration, sample);
}

}  // namespace

// Takes over the decoder, which must be open and not null. The caller owns the returned reference.
IMFSourceReader* CreateSourceReader(std::unique_ptr<VideoDecoder> decoder, const std::wstring& url) {
    return new SourceReader(std::move(decoder), url);
}

}  // namespace platform::media

HRESULT MFCreateSourceReaderFromURL(LPCWSTR pwszURL, IMFAttributes*, IMFSourceReader** ppSourceReader) {
    if (!pwszURL || !ppSourceReader)
        return E_POINTER;
    *ppSourceReader = nullptr;
    // Held by a unique_ptr, so a failed Open destroys the decoder on return and the caller's
    // pointer stays null.
    auto decoder = std::make_unique<platform::media::VideoDecoder>();
    const HRESULT hr = decoder->Open(pwszURL);
    if (FAILED(hr))
        return hr;
    *ppSourceReader = platform::media::CreateSourceReader(std::move(decoder), pwszURL);
    return S_OK;
}
