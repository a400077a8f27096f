// Hands the window layer what its menus draw with from this layer (the
// menu painting of platform/user/platformwindow.h); done when the table of
// handles is made.
#pragma once

namespace platform::gdi {

void HandMenuPaintingToWindows();

}  // namespace platform::gdi
