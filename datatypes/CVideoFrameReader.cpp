#include "datatypes/CVideoFrameReader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "datatypes/VideoFileFailure.h"
#include "foundation/Log.h"
#include "foundation/Releaser.h"
#include "foundation/TextHelpers.h"
#include "foundation/renderer/Dib32Info.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/winthread.h"
#include "platform/media/frame_times.h"
#include "platform/media/mfapi.h"
#include "platform/media/propvariant.h"
#include "platform/media/reader_turn.h"
#include "platform/media/video_limits.h"
#include "platform/mfc/singlelock.h"
#include "platform/win32/utf8.h"

namespace {

constexpr double kAspectBeforeOpen = 1.333;
// Display aspect ratios outside these make thumbnails of absurd widths.
constexpr double kMinAspect = 1.0 / 64;
constexpr double kMaxAspect = 64;

// How far a position may lie from a frame's time stamp in the media type's
// file and still name that frame (100-ns): 0 unless the source tells the
// step of its time stamps.
std::int64_t FrameTimeTolerance(IMFMediaType* type) {
    UINT64 step = 0;
    if (FAILED(type->GetUINT64(platform::media::kMediaTypeTimeStampStep, &step)) || step == 0 ||
        step > static_cast<UINT64>(INT64_MAX))
        return 0;
    UINT32 numerator = 0;
    UINT32 denominator = 0;
    const std::int64_t interval =
        SUCCEEDED(MFGetAttributeRatio(type, MF_MT_FRAME_RATE, &numerator, &denominator))
            ? platform::media::FrameIntervalAt(numerator, denominator)
            : 0;
    return platform::media::FrameTimeTolerance(static_cast<std::int64_t>(step), interval);
}

// Only existing local regular files are opened: a trace names the files, and
// devices, pipes and folders are no videos.
bool IsLocalRegularFile(const CString& path) {
    if (path.IsEmpty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(platform::WideToNative(path.GetString()), error);
}

}  // namespace

HRESULT CVideoFrameReader::OpenWithMediaFoundation(LPCWSTR path, IMFSourceReader** reader) {
    *reader = nullptr;
    if (!GraphEx_IsMediaFoundationUsable())
        return E_NOTIMPL;
    Releaser<IMFAttributes> attributes;
    HRESULT hr = GraphEx_MFCreateAttributes(&attributes.object, 1);
    if (FAILED(hr))
        return hr;
    attributes.object->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, 1);
    return GraphEx_MFCreateSourceReaderFromURL(path, attributes.object, reader);
}

CVideoFrameReader::CVideoFrameReader(SourceReaderOpener opener, DWORD idleReleaseMs)
    : m_opener(std::move(opener)), m_idleReleaseMs(idleReleaseMs) {}

CVideoFrameReader::~CVideoFrameReader() { Close(); }

void CVideoFrameReader::StartThreadLocked() {
    if (m_thread) {
        SetEvent(m_wake);
        return;
    }
    if (!m_wake)
        m_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_wake)
        m_thread = AfxBeginThread(ThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_thread) {
        // Nobody would answer: the request fails at once.
        m_state = kIdle;
        m_requester = nullptr;
        m_lastResult = E_OUTOFMEMORY;
        return;
    }
    m_thread->m_bAutoDelete = FALSE;
    SetEvent(m_wake);
    m_thread->ResumeThread();
}

HRESULT CVideoFrameReader::Open(LPCWSTR path, std::uint64_t* generation, const void* requester) {
    CSingleLock guard(&m_lock, TRUE);
    if (m_state == kOpening || m_state == kFrameRequested || m_frameLent || (m_state == kFrameReady && m_requester))
        return MF_E_INVALIDREQUEST;
    const CString wanted = path ? path : L"";
    if (m_generation != 0 && wanted == m_path && m_state != kIdle) {
        // Already open: keep it, and a waiting frame too. A failed file is
        // tried again, as it may have appeared since.
        *generation = m_generation;
        return S_OK;
    }
    if (m_state == kOpen && m_openedFor && m_openedFor != requester)
        return MF_E_INVALIDREQUEST;
    m_path = wanted;
    m_state = kOpening;
    m_requester = nullptr;
    m_openedFor = requester;
    *generation = ++m_generation;
    StartThreadLocked();
    guard.Unlock();
    // Once for the open, however long it waits for its turn.
    LogMessage(CAT_VIDEO, L"Opening the video file \"%s\"", wanted.GetString());
    return S_OK;
}

HRESULT CVideoFrameReader::RequestFrame(std::int64_t position, bool relative, std::int64_t offset,
                                        const void* requester, std::uint64_t generation) {
    CSingleLock guard(&m_lock, TRUE);
    const bool mine = m_state == kFrameReady && (m_requester == requester || !m_requester);
    if ((m_state != kOpen && !mine) || m_frameLent || generation != m_generation)
        return MF_E_INVALIDREQUEST;
    m_requestedPosition = relative ? m_firstFrameTime + position - offset : position;
    m_requester = requester;
    if (m_openedFor == requester)
        m_openedFor = nullptr;
    m_state = kFrameRequested;
    StartThreadLocked();
    return S_OK;
}

HRESULT CVideoFrameReader::TakeFrame(const BITMAPINFO** header, const void** pixels, const void* requester) {
    if (!header || !pixels)
        return E_POINTER;
    CSingleLock guard(&m_lock, TRUE);
    if (m_state != kFrameReady || m_requester != requester)
        return MF_E_INVALIDREQUEST;
    *header = &m_frameHeader;
    *pixels = m_framePixels;
    m_frameLent = true;
    m_requester = nullptr;
    m_state = kOpen;
    return S_OK;
}

void CVideoFrameReader::ReturnFrame(const void*) {
    CSingleLock guard(&m_lock, TRUE);
    m_frameLent = false;
}

void CVideoFrameReader::Abandon(const void* requester) {
    CSingleLock guard(&m_lock, TRUE);
    if (m_openedFor == requester)
        m_openedFor = nullptr;
    if (m_requester != requester)
        return;
    m_requester = nullptr;
    if (m_state == kFrameReady)
        m_state = kOpen;
}

int CVideoFrameReader::GetState() {
    CSingleLock guard(&m_lock, TRUE);
    return m_state;
}

double CVideoFrameReader::GetAspectRatio() {
    CSingleLock guard(&m_lock, TRUE);
    return m_format.aspect > 0 ? m_format.aspect : kAspectBeforeOpen;
}

HRESULT CVideoFrameReader::GetLastResult() {
    CSingleLock guard(&m_lock, TRUE);
    return m_lastResult;
}

CVideoFrameReader::View CVideoFrameReader::GetView(const void* requester) {
    CSingleLock guard(&m_lock, TRUE);
    View view;
    view.state = m_state;
    if ((m_state == kFrameRequested || m_state == kFrameReady) && m_requester && m_requester != requester)
        view.state = kFrameRequested;
    if (m_state == kOpen && m_frameLent)
        view.state = kFrameRequested;  // another task still stretches the last frame
    view.aspect = m_state < kOpen || !(m_format.aspect > 0) ? kAspectBeforeOpen : m_format.aspect;
    view.generation = m_generation;
    view.waitingForTurn = m_waitingForTurn;
    return view;
}

void CVideoFrameReader::Close() {
    if (m_thread) {
        m_stopRequest.exchange(1);
        {
            // A read in progress fails at once; the thread checks the request
            // after it, and between two samples.
            CSingleLock guard(&m_lock, TRUE);
            if (m_mediaSource)
                m_mediaSource->Shutdown();
        }
        SetEvent(m_wake);
        // What the thread uses is freed only after it has ended.
        WaitForSingleObject(m_thread->m_hThread, INFINITE);
        delete m_thread;
        m_thread = nullptr;
        // A wait the close cut short ends with the thread's request.
        m_retryBusy = false;
        m_waitLogged = false;
    }
    if (m_wake) {
        CloseHandle(m_wake);
        m_wake = nullptr;
    }
    ReleaseSourceReader();
    CSingleLock guard(&m_lock, TRUE);
    ReleaseFrameLocked();
    m_path.Empty();
    m_state = kIdle;
    m_waitingForTurn = false;
}

UINT CVideoFrameReader::ThreadProc(LPVOID reader) {
    static_cast<CVideoFrameReader*>(reader)->Run();
    return 0;
}

void CVideoFrameReader::Run() {
    while (!IsClosing()) {
        // With a decoder open, the wait ends when nothing was asked for the
        // idle time; a request put off asks for its turn more often.
        const DWORD timeout = m_retryBusy ? kBusyRetryMs : m_sourceReader ? m_idleReleaseMs : INFINITE;
        const DWORD woken = WaitForSingleObject(m_wake, timeout);
        if (IsClosing())
            break;
        CSingleLock guard(&m_lock, TRUE);
        if (woken == WAIT_TIMEOUT && !m_retryBusy) {
            // A frame lent or waiting for its taker stays, and the decoder with it.
            if ((m_state == kOpen || m_state == kIdle) && !m_frameLent) {
                ReleaseFrameLocked();
                guard.Unlock();
                ReleaseSourceReader();
            }
            continue;
        }
        ResetEvent(m_wake);
        if (m_retryBusy && StillPutOff())
            continue;  // nothing opened, nothing logged: the wait goes on
        m_retryBusy = false;
        m_waitingForTurn = false;
        if (m_state == kOpening) {
            OpenRequestedFile(guard);
        } else if (m_state == kFrameRequested && !m_requester) {
            // Its requester left while it waited, which ends the wait: the
            // next one is logged again.
            m_state = kOpen;
            m_waitLogged = false;
        } else if (m_state == kFrameRequested) {
            ReadRequestedFrame(guard);
        }
    }
}

// The caller holds the lock (guard); the thread opens without it. The state
// stays while a player's decoder refuses the open.
void CVideoFrameReader::OpenRequestedFile(CSingleLock& guard) {
    const CString path = m_path;
    ReleaseFrameLocked();  // of the file before; Open is refused while it is lent
    guard.Unlock();
    Format format;
    std::int64_t endTime = 0;
    std::int64_t firstFrameTime = 0;
    const HRESULT hr = OpenFile(path, format, endTime, firstFrameTime);
    if (PutOffWhenBusy(hr))
        return;
    if (FAILED(hr) && hr != MF_E_SHUTDOWN)
        LogMessage(CAT_VIDEO, L"The video file \"%s\" cannot be read: %s", path.GetString(),
                   VideoFileFailureText(hr).GetString());
    guard.Lock();
    m_lastResult = hr;
    m_state = SUCCEEDED(hr) ? kOpen : kIdle;
    m_format = SUCCEEDED(hr) ? format : Format{};
    m_endTime = endTime;
    m_firstFrameTime = firstFrameTime;
}

// The caller holds the lock (guard); the thread reads without it. The state
// stays while a player's decoder refuses the read.
void CVideoFrameReader::ReadRequestedFrame(CSingleLock& guard) {
    const CString path = m_path;
    const std::int64_t position = m_requestedPosition;
    const std::int64_t endTime = m_endTime;
    Format format = m_format;
    // Nobody holds the last frame now (RequestFrame is refused while it is
    // lent): it goes before the read, so the decoder may reuse its buffer.
    ReleaseFrameLocked();
    guard.Unlock();
    HRESULT hr = S_OK;
    if (!m_sourceReader) {  // let go while idle
        // Frames that must wait for a player's decoder: the file stays shut.
        hr = platform::media::ReaderTurnFree(format.width, std::labs(format.height)) ? AttachSourceReader(path, format)
                                                                                   : HRESULT_FROM_WIN32(ERROR_BUSY);
        if (FAILED(hr))
            ReleaseSourceReader();  // the next request tries again
    }
    IMFMediaBuffer* frame = nullptr;
    if (SUCCEEDED(hr))
        hr = ReadFrame(position, endTime, format, &frame);
    if (PutOffWhenBusy(hr))
        return;
    guard.Lock();
    m_lastResult = hr;
    if (SUCCEEDED(hr)) {
        m_format = format;
        m_frameBuffer = frame;
        BYTE* pixels = nullptr;
        frame->Lock(&pixels, nullptr, nullptr);  // ReadFrame found it lockable; unlocked on release
        m_framePixels = pixels;
        // The format's height is already negative for rows top first.
        m_frameHeader = common::renderer::Dib32Info(format.width, format.height, false);
    }
    m_state = SUCCEEDED(hr) && m_requester ? kFrameReady : kOpen;
    if (m_state == kOpen)
        m_requester = nullptr;
}

// Without the lock.
bool CVideoFrameReader::PutOffWhenBusy(HRESULT hr) {
    if (hr != HRESULT_FROM_WIN32(ERROR_BUSY)) {
        m_waitLogged = false;  // the request is done: a later wait is another
        return false;
    }
    ReleaseSourceReader();
    m_retryBusy = true;
    CSingleLock guard(&m_lock, TRUE);
    m_waitingForTurn = true;
    if (!std::exchange(m_waitLogged, true))
        LogMessage(CAT_VIDEO, L"The video file \"%s\" waits for the Video box's decoder", m_path.GetString());
    return true;
}

bool CVideoFrameReader::StillPutOff() {
    // A requester that left wants no frame any more: the thread gives the
    // state up below, without opening anything.
    const bool wanted = m_state == kOpening || (m_state == kFrameRequested && m_requester);
    // The refusal says the frames are large, whatever the format knows.
    return wanted && !platform::media::ReaderTurnFree(0, 0);
}

// The caller holds the lock, and the frame is not lent.
void CVideoFrameReader::ReleaseFrameLocked() {
    if (m_frameBuffer) {
        m_frameBuffer->Unlock();
        m_frameBuffer->Release();
        m_frameBuffer = nullptr;
    }
    m_framePixels = nullptr;
}

// The thread's, or Close's once the thread has ended.
void CVideoFrameReader::ReleaseSourceReader() {
    IMFMediaSource* source = nullptr;
    {
        CSingleLock guard(&m_lock, TRUE);
        source = std::exchange(m_mediaSource, nullptr);
    }
    if (source)
        source->Release();
    if (m_sourceReader) {
        m_sourceReader->Release();
        m_sourceReader = nullptr;
    }
}

// Opens the file's source reader for RGB32 frames and reads their format.
HRESULT CVideoFrameReader::AttachSourceReader(const CString& path, Format& format) {
    if (!IsLocalRegularFile(path))
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    HRESULT hr = m_opener(path, &m_sourceReader);
    if (FAILED(hr))
        return hr;
    if (!m_sourceReader)
        return E_UNEXPECTED;
    // Readers without a media source are stopped between samples only.
    IMFMediaSource* source = nullptr;
    if (FAILED(m_sourceReader->GetServiceForStream(MF_SOURCE_READER_MEDIASOURCE, GUID_NULL, IID_IMFMediaSource,
                                                   reinterpret_cast<void**>(&source))))
        source = nullptr;
    if (source) {
        bool closing = false;
        {
            CSingleLock guard(&m_lock, TRUE);
            m_mediaSource = source;
            // Close sets the request before it takes the lock: either it
            // finds the source here, or the request is seen now.
            closing = IsClosing();
        }
        if (closing)
            source->Shutdown();
    }

    Releaser<IMFMediaType> type;
    hr = MFCreateMediaType(&type.object);
    if (FAILED(hr))
        return hr;
    type.object->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type.object->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
    hr = m_sourceReader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, nullptr, type.object);
    if (SUCCEEDED(hr))
        hr = m_sourceReader->SetStreamSelection(MF_SOURCE_READER_FIRST_VIDEO_STREAM, TRUE);
    return SUCCEEDED(hr) ? UpdateFormat(format) : hr;
}

HRESULT CVideoFrameReader::OpenFile(const CString& path, Format& format, std::int64_t& endTime,
                                    std::int64_t& firstFrameTime) {
    ReleaseSourceReader();
    HRESULT hr = AttachSourceReader(path, format);
    if (FAILED(hr))
        return hr;

    PROPVARIANT duration;
    PropVariantInit(&duration);
    if (SUCCEEDED(m_sourceReader->GetPresentationAttribute(MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION, &duration)))
        endTime = static_cast<std::int64_t>(duration.uhVal.QuadPart);
    PropVariantClear(&duration);

    // The first sample's time stamp is the first frame time.
    while (!IsClosing()) {
        DWORD flags = 0;
        LONGLONG time = 0;
        Releaser<IMFSample> sample;
        hr = m_sourceReader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, &time,
                                        &sample.object);
        if (FAILED(hr))
            return hr;
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM)
            break;
        if (flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) {
            hr = UpdateFormat(format);
            if (FAILED(hr))
                return hr;
        }
        if (sample.object) {
            endTime += time;
            firstFrameTime = time;
            break;
        }
    }
    return IsClosing() ? E_ABORT : S_OK;
}

HRESULT CVideoFrameReader::UpdateFormat(Format& format) {
    Releaser<IMFMediaType> type;
    HRESULT hr = m_sourceReader->GetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, &type.object);
    if (FAILED(hr))
        return hr;
    GUID subtype{};
    if (FAILED(type.object->GetGUID(MF_MT_SUBTYPE, &subtype)) || subtype != MFVideoFormat_RGB32)
        return E_UNEXPECTED;
    UINT32 width = 0;
    UINT32 height = 0;
    hr = MFGetAttributeSize(type.object, MF_MT_FRAME_SIZE, &width, &height);
    if (FAILED(hr))
        return hr;
    // A zero or absurd size would make the aspect and the frame buffer
    // meaningless.
    if (!platform::media::FrameSizeAllowed(width, height))
        return MF_E_INVALIDMEDIATYPE;
    UINT32 stride = 0;
    const bool bottomUp = SUCCEEDED(type.object->GetUINT32(MF_MT_DEFAULT_STRIDE, &stride)) && stride == 0;
    double aspect = static_cast<double>(width) / height;
    UINT32 numerator = 0;
    UINT32 denominator = 0;
    if (SUCCEEDED(MFGetAttributeRatio(type.object, MF_MT_PIXEL_ASPECT_RATIO, &numerator, &denominator)) &&
        numerator != denominator && numerator != 0 && denominator != 0)
        aspect *= static_cast<double>(numerator) / denominator;
    if (!(aspect >= kMinAspect && aspect <= kMaxAspect))
        return MF_E_INVALIDMEDIATYPE;
    format.width = static_cast<LONG>(width);
    format.height = bottomUp ? static_cast<LONG>(height) : -static_cast<LONG>(height);
    format.aspect = aspect;
    format.frameTimeTolerance = FrameTimeTolerance(type.object);
    return S_OK;
}

// The sample at position into sample: the first one at or after it, less the
// file's rounding of its times (the frame that position names). Samples
// before it go as soon as the next one arrives, so that the decoder converts
// each into the same buffer; with keepLast the one read last stays until the
// next arrives, since past the end of the stream it is the frame.
HRESULT CVideoFrameReader::ReadSampleAt(std::int64_t position, std::int64_t endTime, bool keepLast,
                                        Format& format, IMFSample** sample) {
    PROPVARIANT seek;
    PropVariantInit(&seek);
    seek.vt = VT_I8;
    seek.hVal.QuadPart = std::min(position, endTime);
    HRESULT hr = m_sourceReader->SetCurrentPosition(GUID_NULL, seek);
    if (FAILED(hr))
        return hr;

    const std::int64_t earliest = position - format.frameTimeTolerance;
    Releaser<IMFSample> last;
    LONGLONG lastTime = 0;
    while (!last.object || lastTime < earliest) {
        // Between two samples is where a close interrupts the decoding.
        if (IsClosing())
            return E_ABORT;
        DWORD flags = 0;
        LONGLONG time = 0;
        Releaser<IMFSample> read;
        hr = m_sourceReader->ReadSample(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, nullptr, &flags, &time,
                                        &read.object);
        if (FAILED(hr))
            return hr;
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM)
            break;
        if (flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) {
            hr = UpdateFormat(format);
            if (FAILED(hr))
                return hr;
        }
        if (read.object && (keepLast || time >= earliest)) {
            std::swap(last.object, read.object);
            lastTime = time;
        }
    }
    if (!last.object)
        return MF_E_END_OF_STREAM;
    *sample = std::exchange(last.object, nullptr);
    return S_OK;
}

// The frame at position (the last one when it lies beyond) into frame: its
// sample's buffer, holding at least the format's pixels.
HRESULT CVideoFrameReader::ReadFrame(std::int64_t position, std::int64_t endTime, Format& format,
                                     IMFMediaBuffer** frame) {
    Releaser<IMFSample> last;
    HRESULT hr = ReadSampleAt(position, endTime, false, format, &last.object);
    if (hr == MF_E_END_OF_STREAM)  // past the last frame: again, keeping it this time
        hr = ReadSampleAt(position, endTime, true, format, &last.object);
    if (FAILED(hr))
        return hr;

    Releaser<IMFMediaBuffer> buffer;
    hr = last.object->ConvertToContiguousBuffer(&buffer.object);
    if (FAILED(hr))
        return hr;
    BYTE* bytes = nullptr;
    DWORD length = 0;
    hr = buffer.object->Lock(&bytes, nullptr, &length);
    if (FAILED(hr))
        return hr;
    buffer.object->Unlock();
    // The bitmap holds exactly width x |height| rows of 4-byte pixels; a
    // shorter buffer is a broken frame.
    const size_t needed = static_cast<size_t>(format.width) * static_cast<size_t>(std::labs(format.height)) * 4;
    if (!bytes || length < needed)
        return E_UNEXPECTED;
    *frame = std::exchange(buffer.object, nullptr);
    return S_OK;
}
