// The samples of a VIDEO signal as the Video box reads them: each names a
// frame by its file's number in the signal's "VideoFileList" and its frame
// time in that file. Samples are read through doc::SignalDataLock on the
// user-interface thread; nothing here keeps a block locked after returning.
#pragma once

#include <cstdint>
#include <optional>

namespace doc {
class Signal;
}

namespace video_samples {

// Bytes per sample: an unsigned 16-bit file number (from 1), then the frame
// time in seconds as a 64-bit float; packed and little-endian.
constexpr std::size_t kSampleSize = 10;

struct VideoSample {
    std::int64_t time = 0;  // the stamp without the gap flag, ns
    std::uint16_t file = 0;
    double frameTime = 0;  // seconds
    // A gap stamp, or a frame time no player position can reach (not
    // finite, or beyond the 64-bit count of 100-ns units): no video there.
    bool gap = true;
};

// The sample of a block at index: copied out of the packed bytes.
VideoSample ReadSample(const void* data, const std::int64_t* times, std::uint32_t index);

// The sample that covers time (its stamp <= time < the next stamp, or the
// block's end); none when no locked block holds time.
std::optional<VideoSample> SampleAt(doc::Signal* signal, std::int64_t time);

// The playback walk: from the sample covering cursor, the time of the first
// later sample the player has not yet passed (a gap, another file, or a
// frame time >= played seconds), following the blocks. None when the cursor
// stays: no covering sample, that sample is a gap or not yet passed, or the
// data end first (also a block that does not lead past the previous one's
// end, as a damaged file may have).
std::optional<std::int64_t> NextUnplayedTime(doc::Signal* signal, std::int64_t cursor, double played);

// Where playback that stopped on the frame shown at shown seconds (the
// player's position, the frame's time stamp in the file) leaves the cursor:
// the time of the sample of that frame. Of the samples of file around the
// cursor (from the one covering it, or from the one before when that one is
// a gap or of another file, on or back without a gap or another file
// between), the last whose frame time lies at or before shown, allowing for
// the file's rounding of its time stamps (platform/media/frame_times.h): the
// frame shown is the last one the player's position has reached, however
// far past the middle of its interval the position lies. The first of them
// where none does; none when neither sample is of the file.
std::optional<std::int64_t> ShownFrameTime(doc::Signal* signal, std::int64_t cursor, std::uint16_t file, double shown);

}  // namespace video_samples
