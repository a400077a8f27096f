// FrameTimeline keeps the frame that a presentation shows at a time: the last
// frame whose time stamp is at or before it (the first frame before that).
// It decodes ahead by one frame to know when the current one ends, so it holds
// two frames, whose pixels it shares with whoever paints them. Used by one
// thread at a time.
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

    VideoDecoder m_decoder;
    VideoFrame m_current;
    std::optional<VideoFrame> m_next;
    int64_t m_startTime = 0;
    int64_t m_endTime = 0;
    uint64_t m_generation = 0;
};

}  // namespace platform::media
