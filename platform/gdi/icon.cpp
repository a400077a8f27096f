// Icons.
#include "platform/gdi/icon.h"
#include "platform/gdi/internal/icons.h"
#include "platform/gdi/internal/raster.h"
#include "platform/gdi/blit.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/platformwindow.h"

#include <cstring>

namespace platform::gdi {

// Builds icons from bitmaps, takes them apart again and draws them. CreateIconIndirect copies the
// caller's bitmaps into an Icon, and IconOrCursor gives GetIconInfo and DrawIconEx that same form
// for cursors. An icon without a colour image keeps two pictures in its mask, the AND half above
// the XOR half, so the mask is twice the icon's height. DrawIconEx paints the result of Composed
// for icons with alpha or without colour, and otherwise combines mask and colour pixel by pixel.
QImage Icon::Composed() const {
    QImage out(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (alpha) {
                // With alpha the colour image alone decides, and the mask is not consulted.
                row[x] = reinterpret_cast<const QRgb*>(colour.constScanLine(y))[x];
            } else if (!colour.isNull()) {
                bool transparent = (m[x] & 0x00FFFFFF) != 0;
                QRgb c = reinterpret_cast<const QRgb*>(colour.constScanLine(y))[x];
                // The top byte means nothing without alpha, so it is forced to opaque; otherwise a
                // pixel such as 0x00FF0000 would come out invisible.
                row[x] = transparent ? 0 : (c | 0xFF000000);
            } else {
                // AND over XOR: white AND with black XOR is transparent.
                bool andBit = (m[x] & 0x00FFFFFF) != 0;
                // The XOR half begins height rows down: in a 32 by 64 mask, row 0 of the icon
                // finds its XOR bits in row 32.
                bool xorBit = (reinterpret_cast<const QRgb*>(mask.constScanLine(y + height))[x] & 0x00FFFFFF) != 0;
                // A set XOR bit gives white whatever the AND bit is; with both bits clear the
                // pixel is black.
                row[x] = andBit && !xorBit ? 0 : (xorBit ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            }
        }
    }
    return out;
}

// A single nonzero top byte is enough. When all of them are 0 the byte is taken as unused, since
// as alpha it would make the whole picture invisible.
bool HasAlpha(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] & 0xFF000000)
                return true;
    }
    return false;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// A deep copy, so later changes to the bitmap do not reach the icon. Bottom-up bitmaps are flipped
// to put the top row first.
QImage BitmapImage(const Bitmap& bitmap) {
    QImage image = bitmap.surface->Image().copy();
    return bitmap.bottomUp ? image.mirrored(false, true) : image;
}

}  // namespace

HICON CreateIconIndirect(PICONINFO piconinfo) {
    if (!piconinfo)
        return nullptr;
    auto mask = LookupAs<Bitmap>(piconinfo->hbmMask);
    auto colour = LookupAs<Bitmap>(piconinfo->hbmColor);
    // A null hbmColor is valid and means a monochrome icon, but a colour handle that cannot be
    // resolved is an error.
    if (!mask || (piconinfo->hbmColor && !colour))
        return nullptr;
    auto icon = std::make_shared<Icon>();
    icon->isIcon = piconinfo->fIcon;
    icon->hotspotX = piconinfo->xHotspot;
    icon->hotspotY = piconinfo->yHotspot;
    // Brought to 32 bits per pixel because Composed and DrawIconEx read its rows as QRgb.
    icon->mask = BitmapImage(*mask).convertToFormat(QImage::Format_RGB32);
    if (colour) {
        icon->width = colour->width;
        icon->height = colour->height;
        QImage pixels = BitmapImage(*colour);
        // Only a DIB section's top byte is the caller's: there it may be alpha.
        icon->alpha = colour->dibSection && HasAlpha(pixels);
        pixels.reinterpretAsFormat(QImage::Format_ARGB32);  // the same bytes; the top byte counts only with alpha
        icon->colour = pixels;
        // The mask is read at the colour image's coordinates, so it must have the same size. Where
        // copy reaches beyond the old mask it fills in black, which counts as opaque.
        if (icon->mask.size() != icon->colour.size())
            icon->mask = icon->mask.copy(0, 0, icon->width, icon->height);
    } else {
        icon->width = mask->width;
        // A 32 by 64 mask makes a 32 by 32 icon. A mask one row high would leave height 0 and is
        // refused.
        icon->height = mask->height / 2;
        if (icon->height < 1)
            return nullptr;
    }
    return static_cast<HICON>(Register(icon));
}

namespace {

// The icon behind a handle, or a cursor read from a module's resources as one.
std::shared_ptr<Icon> IconOrCursor(HICON handle) {
    // Real icons come first. For a cursor a temporary Icon is built on each call; it is not
    // registered and goes away with the last pointer to it.
    if (auto icon = LookupAs<Icon>(handle))
        return icon;
    QImage image;
    QPoint hotspot;
    if (!platform::user::CursorImage(handle, &image, &hotspot))
        return nullptr;
    auto cursor = std::make_shared<Icon>();
    cursor->isIcon = FALSE;
    cursor->hotspotX = static_cast<DWORD>(hotspot.x());
    cursor->hotspotY = static_cast<DWORD>(hotspot.y());
    cursor->width = image.width();
    cursor->height = image.height();
    cursor->colour = image;
    cursor->alpha = true;
    cursor->mask = QImage(image.size(), QImage::Format_RGB32);
    // Only fully transparent pixels turn white; partly transparent ones count as opaque, as a mask
    // knows no steps in between. Drawing with alpha skips this mask, but GetIconInfo hands it out.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            cursor->mask.setPixel(x, y, qAlpha(image.pixel(x, y)) == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return cursor;
}

}  // namespace

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
    auto icon = IconOrCursor(hIcon);
    if (!icon || !piconinfo)
        return FALSE;
    piconinfo->fIcon = icon->isIcon;
    piconinfo->xHotspot = icon->hotspotX;
    piconinfo->yHotspot = icon->hotspotY;
    // The caller gets new bitmaps and, as in Win32, has to delete them.
    piconinfo->hbmMask = RegisterBitmap(icon->mask, 1);
    piconinfo->hbmColor = nullptr;
    if (!icon->colour.isNull()) {
        if (icon->alpha) {
            // A 32-bit section keeps the alpha in its top byte.
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = icon->width;
            // A negative height makes the section top-down, in the same row order as the QImage.
            info.bmiHeader.biHeight = -icon->height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (section) {
                // Rows of 4-byte pixels need no padding, so with width 16 row 2 starts at byte
                // 128.
                for (int y = 0; y < icon->height; ++y)
                    std::memcpy(static_cast<BYTE*>(bits) + std::size_t(y) * icon->width * 4,
                                icon->colour.constScanLine(y), std::size_t(icon->width) * 4);
            }
            piconinfo->hbmColor = section;
        } else {
            piconinfo->hbmColor = RegisterBitmap(icon->colour, 32);
        }
    }
    return TRUE;
}

BOOL DestroyIcon(HICON hIcon) {
    // Checks the kind first, so that a handle to some other object is not unregistered here.
    if (!LookupAs<Icon>(hIcon))
        return FALSE;
    return Unregister(hIcon) ? TRUE : FALSE;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH hbrFlickerFreeDraw,
                UINT diFlags) {
    Dc dc(hdc);
    auto icon = IconOrCursor(hIcon);
    // DI_NORMAL is DI_MASK and DI_IMAGE together, so this refuses only calls that set neither.
    if (!dc || !icon || !(diFlags & DI_NORMAL))
        return FALSE;
    int width = cxWidth, height = cyWidth;
    // Each extent is settled by itself: a width of 0 with a height of 48 takes the default width
    // and keeps the 48.
    if (width == 0)
        width = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
    if (height == 0)
        height = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
    const QRect area(xLeft, yTop, width, height);
    // Fills the whole target first, so the brush shows through wherever the icon is transparent.
    if (hbrFlickerFreeDraw) {
        RECT r{xLeft, yTop, xLeft + width, yTop + height};
        FillRect(hdc, &r, hbrFlickerFreeDraw);
    }
    // The pixel loop below indexes these images by the offset within area, so they must match its
    // size exactly.
    auto scaled = [&](const QImage& image) {
        return image.size() == area.size()
                   ? image
                   : image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // Needs both flags: a request for the mask or the image alone goes to the pixel loop even if
    // the icon has alpha.
    if ((diFlags & DI_NORMAL) == DI_NORMAL && (icon->alpha || icon->colour.isNull())) {
        QPainter& painter = dc.Painter();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(area, icon->Composed());
        dc.Drawn(area);
        return TRUE;
    }
    // The mask is ANDed, the colour XORed.
    const QImage mask = scaled(icon->mask.copy(0, 0, icon->width, icon->height));
    const QImage colour = scaled(icon->colour);
    const bool useMask = diFlags & DI_MASK, useImage = diFlags & DI_IMAGE;
    ForEachPixel(dc, area, [&](int x, int y, QRgb d) {
        // The loop passes positions in the context, while the images start at 0: with xLeft 100, x
        // = 103 reads column 3.
        const int ix = x - area.left(), iy = y - area.top();
        if (useMask)
            d &= reinterpret_cast<const QRgb*>(mask.constScanLine(iy))[ix];
        if (useImage) {
            QRgb c = reinterpret_cast<const QRgb*>(colour.constScanLine(iy))[ix];
            // A white mask pixel keeps the destination and a black colour pixel leaves it
            // unchanged, which makes it transparent. A black mask pixel clears it to 0, so the XOR
            // yields the colour itself. Without the mask the colour simply replaces what was
            // there.
            d = useMask ? (d ^ c) : c;
        }
        return d;
    });
    return TRUE;
}
