// Hands the window layer what its menus draw with from this layer (see
// platform/user/menupainting.h); done when the table of handles is made.
#pragma once

namespace platform::gdi {

void HandMenuPaintingToWindows();

}  // namespace platform::gdi
