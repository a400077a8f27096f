// Menu pictures: the painting layer's bitmaps and icons through the hooks it
// hands in, and the glyphs of the standard item bitmaps.
#include "platform/user/platformwindow.h"

#include "platform/user/menuitem.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

#include <QPen>

#include <algorithm>
#include <mutex>

namespace platform::user {

namespace {

// Turns the bitmap handle of a menu item into a picture. Small reserved values are drawn here as
// glyphs, while real bitmaps and icons go to the hooks of the painting layer. The hooks sit in one
// global structure that is set and copied whole under the lock, and they are called through the
// copy with the lock released. Until they are set they are null, so each is tested before its
// call.
std::mutex g_lock;
MenuPainting g_painting;

// The window's small icon: the one it was given, else its class's.
HICON IconOf(HWND window) {
    if (!window)
        return nullptr;
    constexpr WPARAM kSmallIcon = 0;  // ICON_SMALL
    // This runs the window's own procedure, so the window may answer with an icon of its own
    // before its class is asked.
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kSmallIcon, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    return icon;
}

// The caption-button glyphs of a maximised child's controls on the bar.
QImage Glyph(HBITMAP bitmap, QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The right and bottom margins are one larger because a one-pixel outline reaches one pixel
    // past its rectangle. At 16 x 16 the box covers 3 to 11 and its outline 3 to 12, which leaves
    // 3 pixels free on each side.
    QRect box = QRect(QPoint(0, 0), size).adjusted(3, 3, -4, -4);
    bool grayed = bitmap == HBMMENU_MBAR_CLOSE_D || bitmap == HBMMENU_MBAR_MINIMIZE_D;
    p.setPen(QPen(grayed ? QColor(128, 128, 128) : colour, 1));
    if (bitmap == HBMMENU_MBAR_MINIMIZE || bitmap == HBMMENU_MBAR_MINIMIZE_D) {
        p.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    } else if (bitmap == HBMMENU_MBAR_RESTORE) {
        int step = std::max(2, box.width() / 4);
        p.drawRect(box.adjusted(step, 0, 0, -step));
        // Source mode writes the transparent pixels over the rear frame; in the usual mode they
        // would change nothing, and the rear frame would show through the front one.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(box.adjusted(0, step, -step, 0), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawRect(box.adjusted(0, step, -step, 0));
    } else if (bitmap == HBMMENU_MBAR_CLOSE || bitmap == HBMMENU_MBAR_CLOSE_D) {
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.bottomLeft(), box.topRight());
    } else {
        // Standard values without a glyph of their own, and a system item whose window has no
        // icon, get a plain frame.
        p.drawRect(box);
    }
    return image;
}

// These values are markers, not handles, so they must not reach the bitmap hook.
bool IsStandard(HBITMAP bitmap) {
    auto value = reinterpret_cast<LONG_PTR>(bitmap);
    return value == -1 || (value >= 1 && value <= 11);
}

}  // namespace

void SetMenuPainting(const MenuPainting& painting) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_painting = painting;
}

MenuPainting GetMenuPainting() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_painting;
}

QImage MenuItemBitmap(HBITMAP bitmap, QSize glyphSize, QColor colour, HWND window) {
    if (!bitmap || bitmap == HBMMENU_CALLBACK)
        return QImage();
    MenuPainting painting = GetMenuPainting();
    QImage image;
    // Comes before the IsStandard test, which would match this value too and never look for the
    // icon.
    if (bitmap == HBMMENU_SYSTEM) {
        int side = std::min(glyphSize.width(), glyphSize.height());
        HICON icon = IconOf(window);
        if (icon && painting.iconImage && painting.iconImage(icon, side, &image))
            return image;
        return Glyph(bitmap, QSize(side, side), colour);
    }
    if (IsStandard(bitmap))
        return Glyph(bitmap, glyphSize, colour);
    if (painting.bitmapImage && painting.bitmapImage(bitmap, &image))
        return image;
    return QImage();
}

}  // namespace platform::user
