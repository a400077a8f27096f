#include "platform/media/internal/frame_timeline.h"

#include <algorithm>

#include "platform/media/mfobjects.h"

namespace platform::media {

HRESULT FrameTimeline::Open(const std::wstring& url) {
    HRESULT hr = m_decoder.Open(url);
    if (FAILED(hr))
        return hr;
    hr = m_decoder.ReadFrame(m_current);
    if (FAILED(hr))
        return hr == MF_E_END_OF_STREAM ? MF_E_INVALID_STREAM_DATA : hr;  // a video without a frame
    ++m_generation;
    m_startTime = m_current.time;
    const VideoFormat& format = m_decoder.Format();
    const int64_t frameLength =
        format.frameRateNumerator > 0 ? int64_t{10000000} * format.frameRateDenominator / format.frameRateNumerator : 0;
    m_endTime = format.duration >= 0 ? format.startTime + format.duration : m_startTime + frameLength;
    ReadNext();
    return S_OK;
}

// Reads into the slot of the next frame, which holds the frame shown before:
// its buffer, when no painter holds it any more, is the one reused.
void FrameTimeline::ReadNext() {
    VideoFrame& slot = m_next ? *m_next : m_next.emplace();
    if (FAILED(m_decoder.ReadFrame(slot)))
        m_next.reset();
}

void FrameTimeline::AdvanceTo(int64_t t) {
    while (m_next && m_next->time <= t) {
        std::swap(m_current, *m_next);
        ++m_generation;
        ReadNext();
    }
}

HRESULT FrameTimeline::SeekTo(int64_t t) {
    const HRESULT hr = m_decoder.Seek(t);
    if (FAILED(hr))
        return hr;
    m_next.reset();  // its buffer is free for the first frame
    VideoFrame first;
    if (SUCCEEDED(m_decoder.ReadFrame(first))) {
        m_current = std::move(first);
        ++m_generation;
    }
    ReadNext();
    AdvanceTo(t);
    return S_OK;
}

std::optional<int64_t> FrameTimeline::NextFrameTime() const {
    return m_next ? std::optional<int64_t>(m_next->time) : std::nullopt;
}

}  // namespace platform::media
