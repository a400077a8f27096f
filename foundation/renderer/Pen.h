// Pen is a back-end's line style: colour, dash style and width. Made by
// Renderer::CreatePen and owned by the caller; it may only be handed back to
// a renderer of the back-end that made it.
#pragma once

namespace common::renderer {

class Pen {
public:
    virtual ~Pen() = default;
    // The width in pixels.
    virtual float GetWidth() = 0;
};

}  // namespace common::renderer
