// The ways from a video file to frames ready to draw that the benchmarks
// compare: FFmpeg's own decode loop (the baseline) and the players' frame
// timeline, which benchmarks outside the layer cannot reach otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::media::testing {

// FFmpeg's own loop over a file's first video stream: av_read_frame,
// avcodec_send_packet and avcodec_receive_frame on the threads the layer's
// decoder uses, and sws_scale of each frame to 32-bit rows into one buffer,
// with nothing copied. Open once, then decode the file through as often as
// wanted (warm runs).
class DirectDecodeLoop {
public:
    DirectDecodeLoop();
    ~DirectDecodeLoop();
    DirectDecodeLoop(const DirectDecodeLoop&) = delete;
    DirectDecodeLoop& operator=(const DirectDecodeLoop&) = delete;

    bool Open(const std::string& path);
    // Converts each frame at the size of its picture in a window of width x
    // height pixels from now on, as a player does (0 x 0, as at first: each
    // frame's own size).
    void SetWindowSize(int width, int height);
    // A frame converted: its 32-bit rows of width x height pixels, width * 4
    // bytes each; null pixels where the conversion failed.
    using ConvertedFrame = std::function<void(const uint8_t* pixels, int width, int height)>;
    // Decodes and converts every frame from the start, each one handed to
    // each (when given) in the order the decoder gives them out: their
    // number, -1 on failure.
    int64_t DecodeAll(const ConvertedFrame& each = {});
    // One frame's decode, in seconds: the mean time from handing a frame's
    // packet to the decoder to receiving the frame, over the passes of
    // DecodeAll (on frame threads several frames are decoded at once, so
    // that this is longer than the time between frames).
    double FrameDecodeSeconds() const;
    // The longest of those times (a key frame's, as a rule), seconds.
    double SlowestFrameDecodeSeconds() const;
    // As the layer's decoder positions: from the key frame at or before time
    // (100-ns units, from the stream's time 0), decodes and converts frames
    // until one at or after it: their number, -1 on failure.
    int64_t DecodeFromKeyFrameTo(int64_t time);
    // Decodes on from where the loop stands until the frame at or after time
    // comes out, and converts that one only, as a player steps onto a frame
    // by decoding on: the frames decoded, -1 at the end or on failure.
    int64_t DecodeOnTo(int64_t time);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Opens the file and decodes it through once (cold): the frames converted, -1 on failure.
int64_t DecodeAllFramesDirectly(const std::string& path);

// The players' frame timeline on a file, its frames converted at the size
// of their picture in a window of width x height pixels, as a player's are.
class TimelineStepper {
public:
    TimelineStepper();
    ~TimelineStepper();
    TimelineStepper(const TimelineStepper&) = delete;
    TimelineStepper& operator=(const TimelineStepper&) = delete;

    bool Open(const std::string& path, int width, int height);
    // Positions at time (100-ns) as the players do: the frames decoded for
    // it, -1 when the frame of time is not the one shown after it.
    int64_t ShowFrameAt(int64_t time);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The players' path: a frame timeline opened on the file, each next frame
// decoded and shown until the last, as playback does. The frames that
// became current, -1 when the file does not open.
int64_t StepThroughFrameTimeline(const std::string& path);

}  // namespace platform::media::testing
