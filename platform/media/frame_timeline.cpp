#include "platform/media/internal/frame_timeline.h"

#include <algorithm>

#include "platform/media/frame_times.h"
#include "platform/media/mfobjects.h"

namespace platform::media {

namespace {

// The frame interval assumed before the file or its frames tell: 25 frames
// a second, the most common rate of cameras.
constexpr int64_t kDefaultFrameInterval = 400000;

}  // namespace

FrameTimeline::FrameTimeline(std::shared_ptr<DecodeInterrupt> interrupt)
    : m_decoder(std::move(interrupt), DecoderRole::Player) {}

HRESULT FrameTimeline::Open(const std::wstring& url) {
    const HRESULT hr = m_decoder.Open(url);
    if (FAILED(hr))
        return hr;
    const VideoFormat& format = m_decoder.Format();
    m_startTime = format.startTime;
    m_endTime = format.duration >= 0 ? format.startTime + format.duration : m_startTime + FrameInterval();
    return S_OK;
}

HRESULT FrameTimeline::ShowFirstFrame() {
    const HRESULT hr = DecodeAhead();
    if (FAILED(hr))
        return hr;
    if (!m_ahead)
        return MF_E_INVALID_STREAM_DATA;  // a video without a frame
    return PresentAhead();
}

void FrameTimeline::SetPictureSize(int width, int height) {
    m_pictureWidth = std::max(0, width);
    m_pictureHeight = std::max(0, height);
}

HRESULT FrameTimeline::ConvertCurrentAgain() {
    if (!m_currentDecoded.picture)
        return S_FALSE;
    const int width = m_pictureWidth > 0 ? m_pictureWidth : m_currentDecoded.width;
    const int height = m_pictureHeight > 0 ? m_pictureHeight : m_currentDecoded.height;
    if (width == m_current.width && height == m_current.height)
        return S_FALSE;
    const DecodedFrame frame = m_currentDecoded;
    return Present(frame);
}

int64_t FrameTimeline::FrameInterval() const {
    const VideoFormat& format = m_decoder.Format();
    if (const int64_t interval = FrameIntervalAt(format.frameRateNumerator, format.frameRateDenominator))
        return interval;
    return m_observedInterval > 0 ? m_observedInterval : kDefaultFrameInterval;
}

int64_t FrameTimeline::FrameTimeTolerance() const {
    return media::FrameTimeTolerance(m_decoder.Format().timeStampStep, FrameInterval());
}

bool FrameTimeline::Names(int64_t t, int64_t frameTime) const {
    const int64_t tolerance = FrameTimeTolerance();
    return frameTime >= t - tolerance && frameTime <= t + tolerance;
}

std::optional<int64_t> FrameTimeline::AheadTime() const {
    return m_ahead ? std::optional<int64_t>(m_ahead->time) : std::nullopt;
}

int64_t FrameTimeline::DecodedUpTo() const { return m_lastDecoded.value_or(m_current.time); }

HRESULT FrameTimeline::DecodeAhead(bool lastBeforeJump) {
    if (m_ahead || m_ended)
        return S_OK;
    if (!m_suspended)
        return DecodeNext(lastBeforeJump);
    // Decoding goes on after the current frame: the frames up to it go by.
    HRESULT hr = Reopen();
    if (SUCCEEDED(hr))
        hr = m_decoder.Seek(m_current.time);
    if (SUCCEEDED(hr))
        hr = DecodePast(m_current.time);
    if (FAILED(hr))
        m_ended = true;
    return hr;
}

HRESULT FrameTimeline::DecodePast(int64_t time) {
    HRESULT hr = S_OK;
    while (SUCCEEDED(hr) && !m_ended) {
        hr = DecodeNext();
        if (!m_ahead || m_ahead->time > time)
            break;
        m_ahead.reset();
    }
    return hr;
}

void FrameTimeline::Suspend() {
    // The decoder's pictures go with it; the converted current frame stays.
    m_ahead.reset();
    m_currentDecoded = DecodedFrame();
    m_decoder.Suspend();
    m_suspended = true;
}

HRESULT FrameTimeline::Reopen() {
    const HRESULT hr = m_decoder.Resume();
    if (FAILED(hr))
        return hr;
    m_suspended = false;
    m_ahead.reset();
    m_ended = false;
    m_lastDecoded.reset();
    return S_OK;
}

HRESULT FrameTimeline::DecodeNext(bool last) {
    DecodedFrame frame;
    const HRESULT hr = m_decoder.DecodeFrame(frame, last);
    if (FAILED(hr)) {
        // The end, data that cannot be decoded, or a stopped decoder:
        // nothing comes after it.
        m_ended = true;
        return hr == MF_E_END_OF_STREAM ? S_OK : hr;
    }
    if (m_lastDecoded && frame.time > *m_lastDecoded)
        m_observedInterval = frame.time - *m_lastDecoded;
    m_lastDecoded = frame.time;
    m_ahead = std::move(frame);
    return S_OK;
}

HRESULT FrameTimeline::PresentAhead() {
    if (!m_ahead)
        return S_FALSE;
    const DecodedFrame frame = std::move(*m_ahead);
    m_ahead.reset();
    return Present(frame);
}

HRESULT FrameTimeline::Present(const DecodedFrame& frame) {
    const HRESULT hr = m_decoder.ConvertFrame(frame, m_current, m_pictureWidth, m_pictureHeight);
    if (SUCCEEDED(hr))
        ++m_generation;
    m_currentDecoded = frame;
    return hr;
}

bool FrameTimeline::CanDecodeOnTo(int64_t t) const {
    if (m_suspended || m_generation == 0 || t < m_current.time)
        return false;
    const int64_t decoded = DecodedUpTo();
    if (t <= decoded || m_ended)
        return true;  // the frame of t is decoded already, or none comes after
    const std::optional<KeyFrame> key = m_decoder.KeyFrameAtOrBefore(t);
    return key && key->time <= decoded;
}

// Frames passed over on the way are decoded but not converted: only the one
// that becomes current is.
HRESULT FrameTimeline::SeekTo(int64_t t) {
    if (m_generation != 0 && Names(t, m_current.time))
        return S_OK;  // the current frame is the one of t
    // The latest time stamp of a frame that t names.
    const int64_t latest = t + FrameTimeTolerance();
    const bool onward = CanDecodeOnTo(latest);
    if (!onward) {
        HRESULT hr = m_suspended ? Reopen() : S_OK;
        if (SUCCEEDED(hr))
            hr = m_decoder.Seek(latest);
        if (FAILED(hr))
            return hr;
        m_ahead.reset();
        m_ended = false;
        m_lastDecoded.reset();
    }
    std::optional<DecodedFrame> due;  // the last frame at or before latest decoded so far
    for (;;) {
        if (m_ahead && m_ahead->time <= latest) {
            due = std::move(m_ahead);
            m_ahead.reset();
        }
        // A frame that t names is the one: the next frame lies beyond latest,
        // more than half a frame interval on (it is left to decode).
        if (m_ahead || m_ended || (due && Names(t, due->time)))
            break;
        const HRESULT hr = DecodeNext();
        if (hr == MF_E_SHUTDOWN)
            return hr;
    }
    if (!due) {
        if (onward || !m_ahead)
            return S_OK;  // the current frame stays: it is the one of t
        // t lies before the first frame: that one shows.
        return PresentAhead();
    }
    return Present(*due);
}

std::optional<KeyFrame> FrameTimeline::NextKeyFrame() const { return m_decoder.KeyFrameAfter(DecodedUpTo()); }

// Lands on the key frame itself: a seek that decodes a position from the
// key frame before it would go back in MP4, whose index lists the key frame
// at its decoding time, before the time it is shown.
HRESULT FrameTimeline::JumpAhead(const KeyFrame& key) {
    HRESULT hr = m_suspended ? Reopen() : S_OK;
    if (SUCCEEDED(hr))
        hr = m_decoder.SeekToKeyFrame(key);
    if (FAILED(hr))
        return hr;
    m_ahead.reset();
    m_ended = false;
    m_lastDecoded.reset();
    // Once a frame is shown, the frames up to it go by.
    return m_generation != 0 ? DecodePast(m_current.time) : DecodeNext();
}

std::optional<KeyFrame> FrameTimeline::KeyFrameToCatchUp(int64_t t, int64_t behind) const {
    const std::optional<KeyFrame> key = m_decoder.KeyFrameAtOrBefore(t);
    if (!key || key->time <= DecodedUpTo() + FrameInterval() * 3 / 2)
        return std::nullopt;
    // Less than an interval behind, playback decodes on: a key frame's
    // decode costs several frames' and the frame threads' work in progress,
    // for little.
    const std::optional<KeyFrame> before = m_decoder.KeyFrameAtOrBefore(key->time - 1);
    const int64_t interval = key->time - (before ? before->time : m_startTime);
    if (behind < interval)
        return std::nullopt;
    return key;
}

}  // namespace platform::media
