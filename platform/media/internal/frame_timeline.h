// FrameTimeline keeps the frame that a presentation shows at a time: the last
// frame whose time stamp is at or before it (the first frame before that).
// It decodes ahead by one frame to know when the current one ends, and
// converts a frame only when it becomes current, into the buffer of the
// frame before when no painter holds it any more. Used by one thread at a
// time.
#pragma once

#include <optional>
#include <string>

#include "platform/media/internal/video_decoder.h"

namespace platform::media {

class FrameTimeline {
public:
    // Opens the file and decodes its first frame; the HRESULTs of VideoDecoder::Open.
    HRESULT Open(const std::wstring& url);
    const VideoFormat& Format() const { return m_decoder.Format(); }
    // Time of the first frame and the end of the last, 100-ns units.
    int64_t StartTime() const { return m_startTime; }
    int64_t EndTime() const { return m_endTime; }

    // Decodes forward to the frame of time t.
    void AdvanceTo(int64_t t);
    // Positions at time t, decoding from the key frame before it.
    HRESULT SeekTo(int64_t t);
    // The time stamp of the frame after the current one; none at the end.
    std::optional<int64_t> NextFrameTime() const;
    const VideoFrame& Current() const { return m_current; }
    // Changes with each new current frame.
    uint64_t Generation() const { return m_generation; }

private:
    void ReadNext();
    // Decodes forward to the frame of time t, due (when given) being the
    // frame at or before t decoded so far, and makes that frame current.
    void MoveTo(int64_t t, std::optional<DecodedFrame> due);

    VideoDecoder m_decoder;
    VideoFrame m_current;
    std::optional<DecodedFrame> m_next;  // decoded, not yet converted
    int64_t m_startTime = 0;
    int64_t m_endTime = 0;
    uint64_t m_generation = 0;
};

}  // namespace platform::media
