// What the window layer's menus draw with from this layer: bitmaps and icons
// as images, and device contexts for items their owner draws.
#include "platform/gdi/internal/menupainting.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/internal/icons.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/platformpainting.h"
#include "platform/user/paint.h"
#include "platform/user/platformwindow.h"

namespace platform::gdi {

namespace {

bool BitmapImageForMenu(HBITMAP handle, QImage* out) {
    auto bitmap = LookupAs<Bitmap>(handle);
    if (!bitmap)
        return false;
    QImage pixels = BitmapPixels(handle);
    // Only a 32-bit DIB section's top byte is the caller's, and there it is
    // alpha, premultiplied as the menus expect it.
    if (bitmap->dibSection && bitmap->bitsPixel == 32 && HasAlpha(pixels))
        pixels.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    *out = pixels;
    return true;
}

bool IconImageForMenu(HICON handle, int size, QImage* out) {
    auto icon = LookupAs<Icon>(handle);
    if (!icon || icon->width < 1 || icon->height < 1 || size < 1)
        return false;
    QImage composed = icon->Composed();
    *out = composed.size() == QSize(size, size)
               ? composed
               : composed.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}

bool DrawIntoImage(QImage* image, const std::function<void(HDC)>& draw) {
    if (!image || image->isNull())
        return false;
    HBITMAP bitmap = RegisterBitmap(*image, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bitmap);
        return false;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    draw(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    *image = BitmapPixels(bitmap);
    DeleteObject(bitmap);
    return true;
}

}  // namespace

void HandMenuPaintingToWindows() {
    user::MenuPainting painting;
    painting.bitmapImage = &BitmapImageForMenu;
    painting.iconImage = &IconImageForMenu;
    painting.drawInto = &DrawIntoImage;
    user::SetMenuPainting(painting);
}

}  // namespace platform::gdi
