// The painting layer's part in drawing menus. The window layer draws menu
// bars and pop-ups itself, but bitmaps and the device contexts an owner
// draws its items with belong to the painting layer, which sits above it:
// the painting layer hands these in when it starts (as it does its brushes
// and regions). Shows Qt types: for the platform's areas only.
#pragma once

#include "platform/user/handles.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <functional>

namespace platform::user {

struct MenuPainting {
    // The picture of one of the painting layer's bitmaps (a 32-bit DIB
    // section with alpha keeps it, premultiplied); false for a handle that is
    // no bitmap of its own.
    bool (*bitmapImage)(HBITMAP bitmap, QImage* out) = nullptr;
    // The picture of an icon drawn at size x size; false for no icon.
    bool (*iconImage)(HICON icon, int size, QImage* out) = nullptr;
    // Runs `draw` with a device context on `image` (logical (0, 0) at its
    // top left pixel); the image holds what was drawn afterwards.
    bool (*drawInto)(QImage* image, const std::function<void(HDC)>& draw) = nullptr;
};
void SetMenuPainting(const MenuPainting& painting);
MenuPainting GetMenuPainting();

// An item bitmap as the menu shows it: the painting layer's bitmap, or the
// glyph of a standard one (HBMMENU_*; HBMMENU_SYSTEM is the icon of the
// window in `window`), in `colour`; a null image when there is none.
QImage MenuItemBitmap(HBITMAP bitmap, QSize glyphSize, QColor colour, HWND window);

}  // namespace platform::user
