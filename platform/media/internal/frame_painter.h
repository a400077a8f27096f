// Draws a decoded frame into a rectangle of a window.
#pragma once

#include <optional>
#include <utility>

#include "platform/media/internal/video_decoder.h"
#include "platform/media/mfobjects.h"
#include "platform/user/window.h"

namespace platform::media {

// The largest rectangle of the video's display shape (the format's size and
// pixel aspect) centred in dst: where its frames are shown.
RECT PictureRect(const RECT& dst, const VideoFormat& format);

// Stretches the frame (halftone, when it was not converted at that size
// already) into its picture rectangle in dst of the window's client area
// (PictureRect); the bars get the border colour, black without one.
// E_INVALIDARG without a window or an empty frame.
HRESULT PaintFrame(HWND window, const RECT& dst, const VideoFrame& frame, const VideoFormat& format,
                   const MFARGB* border);

// Where a player's frames are painted, as its paints and its window's size
// tell it: frames are converted at the size of their picture there, so that
// a paint only copies them. Its owner guards it.
class PaintDestination {
public:
    // Notes the rectangle a paint draws into; true when it is a new one.
    bool Note(const RECT& dst) {
        if (m_rect && m_rect->left == dst.left && m_rect->top == dst.top && m_rect->right == dst.right &&
            m_rect->bottom == dst.bottom)
            return false;
        m_rect = dst;
        m_changed = true;
        return true;
    }
    // Whether a new rectangle was noted since the last call.
    bool TakeChange() { return std::exchange(m_changed, false); }
    // The size of the picture of frames of format there (PictureRect); 0 x 0
    // before any rectangle was noted: the frames' own size.
    SIZE PictureSize(const VideoFormat& format) const {
        if (!m_rect)
            return SIZE{0, 0};
        const RECT picture = PictureRect(*m_rect, format);
        return SIZE{picture.right - picture.left, picture.bottom - picture.top};
    }

private:
    std::optional<RECT> m_rect;
    bool m_changed = false;
};

}  // namespace platform::media
