// Font is a back-end's text font, derived from the user-interface font. Fonts
// of Renderer::CreateFont belong to the caller; stock fonts to the renderer.
#pragma once

namespace common::renderer {

class Font {
public:
    virtual ~Font() = default;
};

}  // namespace common::renderer
