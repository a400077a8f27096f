// Draws a decoded frame into a rectangle of a window.
#pragma once

#include "platform/media/internal/video_decoder.h"
#include "platform/media/mfobjects.h"
#include "platform/user/window.h"

namespace platform::media {

// Stretches the frame (halftone) into dst of the window's client area, kept to
// its display shape (its size, the format's pixel aspect) and centred; the bars get the
// border colour, black without one. E_INVALIDARG without a window or an
// empty frame.
HRESULT PaintFrame(HWND window, const RECT& dst, const VideoFrame& frame, const VideoFormat& format,
                   const MFARGB* border);

}  // namespace platform::media
