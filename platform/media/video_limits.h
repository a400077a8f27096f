// The largest video frame the media layer decodes. Decoders refuse a frame of
// more pixels before they allocate it, and callers that size buffers from a
// media type check the type against the same limits.
#pragma once

#include <cstdint>

namespace platform::media {

constexpr int kMaxFrameSide = 8192;                              // pixels, either side
constexpr int64_t kMaxFramePixels = int64_t{4096} * 4096;        // pixels of one frame

// Whether a frame of width x height pixels is within the limits.
constexpr bool FrameSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide &&
           width * height <= kMaxFramePixels;
}

}  // namespace platform::media
