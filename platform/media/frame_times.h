// Which frame a frame time names. A container keeps its frames' times in a
// time base of its own and rounds them to it (Matroska to whole
// milliseconds: frame 503 of a 30-a-second video, 16.7667 s, is stored as
// 16.767 s), while the trace that names a frame keeps the frame's own time.
// A frame time as close to a frame's time stamp as that rounding leaves is
// that frame's: the players show the last frame at or before the time plus
// the tolerance, the video row's reader the first frame at or after the
// time less it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/win32/types.h"

namespace platform::media {

// The time from one frame to the next at numerator / denominator frames a
// second, 100-ns units; 0 when the rate is unknown.
constexpr int64_t FrameIntervalAt(int64_t numerator, int64_t denominator) {
    if (numerator <= 0 || denominator <= 0)
        return 0;
    return std::max<int64_t>(1, int64_t{10000000} * denominator / numerator);
}

// How far a frame time may lie from a frame's time stamp and still name that
// frame, 100-ns units: one step of the file's time stamps (timeStampStep,
// 100-ns units, rounded up; 1 covers the rounding to 100-ns counts), but less
// than half the frame interval, so that no time names two frames
// (frameInterval 0: unknown, no such bound).
constexpr int64_t FrameTimeTolerance(int64_t timeStampStep, int64_t frameInterval) {
    const int64_t step = std::max<int64_t>(1, timeStampStep);
    return frameInterval > 0 ? std::min(step, (frameInterval - 1) / 2) : step;
}

// The coarsest step of the time stamps of the containers cameras write:
// Matroska's whole milliseconds (100-ns units). Where the file is not at
// hand to tell its own, a frame time within it of a time stamp names that
// frame (FrameTimeTolerance).
constexpr int64_t kCoarsestTimeStampStep = 10000;

// An attribute of the media types the source reader describes: the step of
// the file's time stamps (UINT64, 100-ns units, rounded up). Media
// Foundation has no such attribute; a source without it rounds nothing.
// {08FA9C05-C66B-49EB-8494-BDE47D77941A}
inline constexpr GUID kMediaTypeTimeStampStep = {
    0x08FA9C05, 0xC66B, 0x49EB, {0x84, 0x94, 0xBD, 0xE4, 0x7D, 0x77, 0x94, 0x1A}};

}  // namespace platform::media
