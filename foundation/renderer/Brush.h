// Brush is a back-end's solid fill. Each back-end keeps a 1-pixel pen of the
// same colour with it, with which filled polygons are outlined. Made by
// Renderer::CreateBrush and owned by the caller.
#pragma once

namespace common::renderer {

class Brush {
public:
    virtual ~Brush() = default;
};

}  // namespace common::renderer
