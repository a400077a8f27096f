// Samples of decoded frames.
#pragma once

#include "platform/media/internal/video_decoder.h"
#include "platform/media/mfobjects.h"

namespace platform::media {

// A new sample of one buffer that holds the frame's pixels, shared rather
// than copied: the decoder's pool gets them back when the sample and its
// buffer are released. Its time is the frame's.
HRESULT CreateSampleOfFrame(const VideoFrame& frame, LONGLONG duration, IMFSample** sample);

}  // namespace platform::media
