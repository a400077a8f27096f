// Samples of decoded frames.
#pragma once

#include <memory>

#include "platform/media/internal/video_decoder.h"
#include "platform/media/mfobjects.h"

namespace platform::media {

// A new sample of one buffer that converts the decoded frame with converter
// when it is first locked, into pixels shared rather than copied: the
// converter's pool gets them back when the sample and its buffer are
// released. Its time is the frame's.
HRESULT CreateSampleOfDecodedFrame(DecodedFrame frame, std::shared_ptr<FrameConverter> converter, LONGLONG duration,
                                   IMFSample** sample);

}  // namespace platform::media
