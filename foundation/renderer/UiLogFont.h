// The user-interface font at the sizes every back-end derives from it.
#pragma once

#include "foundation/renderer/GraphEx.h"

namespace common::renderer {

// Its height scaled (truncated toward zero).
inline LOGFONTW ScaledUiLogFont(double factor) {
    LOGFONTW logFont = GraphEx_GetUILogFont();
    logFont.lfHeight = static_cast<LONG>(logFont.lfHeight * factor);
    return logFont;
}

// With the cell height in pixels (height + 0.5, truncated).
inline LOGFONTW UiLogFontOfHeight(float height) {
    LOGFONTW logFont = GraphEx_GetUILogFont();
    logFont.lfHeight = static_cast<LONG>(height + 0.5f);
    return logFont;
}

}  // namespace common::renderer
