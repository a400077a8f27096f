// The frame number a numbered test video's current frame shows on a frame
// timeline (ReadTestFrameNumber): -1 for a broken picture.
#pragma once

#include "platform/media/internal/frame_timeline.h"
#include "platform/media/testing/test_video.h"

namespace media_test {

inline int ShownNumber(const platform::media::FrameTimeline& timeline) {
    const auto& frame = timeline.Current();
    return platform::media::testing::ReadTestFrameNumber(frame.pixels.get(), frame.width, frame.height);
}

}  // namespace media_test
