#include "platform/media/internal/frame_timeline.h"

#include <algorithm>

#include "platform/media/mfobjects.h"

namespace platform::media {

HRESULT FrameTimeline::Open(const std::wstring& url) {
    HRESULT hr = m_decoder.Open(url);
    if (FAILED(hr))
        return hr;
    DecodedFrame first;
    hr = m_decoder.DecodeFrame(first);
    if (SUCCEEDED(hr))
        hr = m_decoder.ConvertFrame(first, m_current);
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

void FrameTimeline::ReadNext() {
    DecodedFrame frame;
    if (SUCCEEDED(m_decoder.DecodeFrame(frame)))
        m_next = std::move(frame);
    else
        m_next.reset();
}

// Frames passed over on the way are decoded but not converted: only the one
// that becomes current is.
void FrameTimeline::MoveTo(int64_t t, std::optional<DecodedFrame> due) {
    while (m_next && m_next->time <= t) {
        due = std::move(m_next);
        ReadNext();
    }
    if (!due)
        return;
    m_decoder.ConvertFrame(*due, m_current);
    ++m_generation;
}

void FrameTimeline::AdvanceTo(int64_t t) { MoveTo(t, std::nullopt); }

HRESULT FrameTimeline::SeekTo(int64_t t) {
    const HRESULT hr = m_decoder.Seek(t);
    if (FAILED(hr))
        return hr;
    m_next.reset();
    std::optional<DecodedFrame> first;
    DecodedFrame frame;
    if (SUCCEEDED(m_decoder.DecodeFrame(frame)))
        first = std::move(frame);
    ReadNext();
    MoveTo(t, std::move(first));
    return S_OK;
}

std::optional<int64_t> FrameTimeline::NextFrameTime() const {
    return m_next ? std::optional<int64_t>(m_next->time) : std::nullopt;
}

}  // namespace platform::media
