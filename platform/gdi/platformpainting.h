// The painting layer's narrow interface for the other areas of the platform
// (GDI+, controls): where a device context draws, the pixels of bitmaps and
// DIBs, regions, and logical fonts resolved to the desktop's fonts. Code
// above the platform never includes it; it shows Qt types.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/text.h"
#include "platform/user/gditypes.h"
#include "platform/user/platformwindow.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace platform::gdi {

// Where a device context draws.
struct DrawTarget {
    user::DeviceContext* context = nullptr;
    QRegion clip;        // the image pixels the context may touch
    int flipHeight = 0;  // the height of a selected bottom-up bitmap, else 0
};
// False for a handle that is not a device context.
bool DrawTargetOf(HDC hdc, DrawTarget* out);
// The logical font selected into a device context; false for a handle that
// is not one.
bool SelectedFontOf(HDC hdc, LOGFONTW* out);
// Gives a region its area in device units; false for a handle that is not a
// region.
bool SetRegionArea(HRGN region, const QRegion& area);
// A copy of a bitmap's pixels, top row first; a null image for a handle that
// is not a bitmap.
QImage BitmapPixels(HBITMAP bitmap);

// A packed DIB (the header, the colour table or masks, then the pixels) as a
// Format_RGB32 image, top row first; with keepTopByte, 32-bit pixels keep
// their top byte (alpha) and the image is Format_ARGB32. A null image when
// the DIB is not one the layer reads or the bytes run short.
QImage PackedDibToImage(const BYTE* data, std::size_t size, bool keepTopByte = false);

// A logical font resolved to a desktop font, with GDI's metrics.
struct ResolvedFont {
    QString family;
    int pixelSize = 12;  // the em height
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool antialias = true;
    bool marlett = false;  // letters stand for symbols (Translate)
    TEXTMETRICW metrics{};

    // A new QFont of this description (QFonts are not shared across threads).
    QFont MakeFont() const;
    // The text as it is drawn: Marlett letters become their symbols.
    QString Translate(const QString& text) const;
    // The advance of the (translated) text in pixels.
    int Width(const QString& drawn) const;
};

// The font of a logical font; null when no fonts can be had (no
// QGuiApplication and not on the main thread to make one).
std::shared_ptr<const ResolvedFont> Resolve(const LOGFONTW& logFont);

// Breaks a paragraph at spaces into lines no wider than width by measure;
// a word wider than that stays whole on its own line.
std::vector<QString> BreakAtSpaces(const QString& paragraph, qreal width,
                                   const std::function<qreal(const QString&)>& measure);

}  // namespace platform::gdi
