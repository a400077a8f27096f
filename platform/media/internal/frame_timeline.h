// FrameTimeline keeps the frame a presentation shows (the current frame)
// and the frame after it in decoding order (the frame ahead), which is
// decoded but not converted: a frame is converted only when it becomes
// current, at the size it is shown at, into the buffer of the frame before
// when no painter holds that any more. Playback decodes one frame at a time (DecodeAhead) and shows it
// when it is due (PresentAhead), so that each step costs at most one frame's
// decode; positioning decodes from the key frame before the position, or on
// from where decoding stands when no key frame lies between. A position
// names the frame whose time stamp it is within the file's rounding of
// (frame_times.h). Used by one thread at a time; any thread may raise its
// interrupt.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/media/internal/video_decoder.h"

namespace platform::media {

class FrameTimeline {
public:
    explicit FrameTimeline(std::shared_ptr<DecodeInterrupt> interrupt = std::make_shared<DecodeInterrupt>());

    // Opens the file and its decoder and reads its format, decoding no frame
    // yet, so that the first frame decoded can be the one a position asks
    // for (SeekTo) or the file's first (ShowFirstFrame); the HRESULTs of
    // VideoDecoder::Open.
    HRESULT Open(const std::wstring& url);
    // Decodes the file's first frame and makes it current;
    // MF_E_INVALID_STREAM_DATA for a video without a frame.
    HRESULT ShowFirstFrame();
    const VideoFormat& Format() const { return m_decoder.Format(); }
    // Time of the first frame (the stream's start) and the end of the last,
    // 100-ns units.
    int64_t StartTime() const { return m_startTime; }
    int64_t EndTime() const { return m_endTime; }
    // The time from one frame to the next (the file's frame rate, else what
    // the last two frames showed), 100-ns units.
    int64_t FrameInterval() const;
    // How far a position may lie from a frame's time stamp and still name
    // that frame: the file's rounding of its times (FrameTimeTolerance).
    int64_t FrameTimeTolerance() const;

    // Frames become current converted to width x height pixels, the size of
    // their picture where they are shown (PictureRect); 0 x 0: their own.
    void SetPictureSize(int width, int height);
    // Converts the current frame again when the picture size changed since;
    // S_FALSE when there is nothing to convert.
    HRESULT ConvertCurrentAgain();

    const VideoFrame& Current() const { return m_current; }
    // Changes with each new current frame.
    uint64_t Generation() const { return m_generation; }
    // The time stamp of the frame ahead; none when it is not decoded yet or
    // the current frame is the last.
    std::optional<int64_t> AheadTime() const;
    // The decoder has given out its last frame.
    bool Ended() const { return m_ended; }
    // The time of the newest frame decoded: the frame ahead's, else the current one's.
    int64_t DecodedUpTo() const;

    // Decodes the frame ahead unless it is there: S_OK (also at the end, which
    // Ended tells), MF_E_SHUTDOWN once the interrupt is raised, another
    // failure for broken data. With lastBeforeJump no later frame is started:
    // JumpAhead follows (Drained).
    HRESULT DecodeAhead(bool lastBeforeJump = false);
    // The decoder holds no more frames after a last frame before a jump.
    bool Drained() const { return !m_ended && m_decoder.Drained(); }
    // Converts the frame ahead and makes it current; S_FALSE without one.
    HRESULT PresentAhead();
    // Positions at time t: the last frame at or before it, or that t names
    // (FrameTimeTolerance), becomes current (the first frame before the
    // file's start) and the one after it is ahead, unless the frame is named
    // by t (the frame after it is then left to decode).
    HRESULT SeekTo(int64_t t);
    // The key frame shown at or before t, beyond the frame after the newest
    // one decoded, when playback is behind real time by at least the
    // key-frame interval before it: seeking there leaves out frames that
    // playback is too late for. None otherwise (or without an index of key
    // frames).
    std::optional<KeyFrame> KeyFrameToCatchUp(int64_t t, int64_t behind) const;
    // The first key frame shown after the newest frame decoded, by the index.
    std::optional<KeyFrame> NextKeyFrame() const;
    // Decodes the key frame key as the frame ahead, leaving out the frames
    // before it; the current frame stays until the frame ahead is shown. No
    // frame shown at or before the current one comes ahead after it.
    HRESULT JumpAhead(const KeyFrame& key);

    // Lets the decoder go (a reader of large frames waits for the memory)
    // while the file stays open and the current frame stays; the next
    // positioning or decode opens the decoder again.
    void Suspend();
    bool Suspended() const { return m_suspended; }

    const std::shared_ptr<DecodeInterrupt>& Interrupt() const { return m_decoder.Interrupt(); }
    const VideoDecoder& Decoder() const { return m_decoder; }

private:
    // Decodes the next frame in decoding order as the frame ahead.
    HRESULT DecodeNext(bool last = false);
    // Decodes on to the first frame shown after time, as the frame ahead
    // (a key frame's index may place it too early).
    HRESULT DecodePast(int64_t time);
    // Opens the decoder again after Suspend.
    HRESULT Reopen();
    // Whether positioning at t can decode on from where decoding stands.
    bool CanDecodeOnTo(int64_t t) const;
    // Whether t names the frame of time stamp frameTime.
    bool Names(int64_t t, int64_t frameTime) const;
    HRESULT Present(const DecodedFrame& frame);

    VideoDecoder m_decoder;
    bool m_suspended = false;
    VideoFrame m_current;  // no pixels before the first frame is shown
    DecodedFrame m_currentDecoded;  // the current frame before its conversion, to convert again
    int m_pictureWidth = 0;   // pixels; 0: the decoded size
    int m_pictureHeight = 0;
    std::optional<DecodedFrame> m_ahead;
    bool m_ended = false;
    int64_t m_startTime = 0;
    int64_t m_endTime = 0;
    std::optional<int64_t> m_lastDecoded;  // time of the frame decoded last, 100-ns; none after a seek
    int64_t m_observedInterval = 0;  // between the last two frames decoded in order, 100-ns; 0 unknown
    uint64_t m_generation = 0;
};

}  // namespace platform::media
