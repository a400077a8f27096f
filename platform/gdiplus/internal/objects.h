// The objects behind GDI+'s flat interface.
#pragma once

#include "platform/gdiplus/flat.h"
#include "platform/user/platformwindow.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

namespace platform::gdiplus {

using namespace Gdiplus;

// The region GDI+ calls infinite: its documented bounds.
const QRect& InfiniteRect();

struct Image final : GpBitmap {
    std::shared_ptr<user::Surface> surface;  // Format_RGB32, Format_ARGB32 or Format_ARGB32_Premultiplied
    PixelFormat format = PixelFormat32bppARGB;

    // The pending LockBits.
    bool locked = false;
    QRect lockRect;
    UINT lockFlags = 0;
    PixelFormat lockFormat = 0;
    std::vector<BYTE> lockBuffer;

    QImage& Pixels() { return surface->Image(); }
};
Image* AsImage(GpImage* image);
// A new image object on a copy of the pixels, in the format of its kind.
Image* NewImage(QImage pixels, PixelFormat format);
// The storage of a pixel format; Format_Invalid for the unsupported ones.
QImage::Format StorageOf(PixelFormat format);
ARGB ToArgb(QRgb stored, QImage::Format storage);
QRgb FromArgb(ARGB argb, QImage::Format storage);

struct Pen final : GpPen {
    ARGB colour = 0xFF000000;
    REAL width = 1;
    DashStyle dashStyle = DashStyleSolid;
    std::vector<REAL> dashes;  // custom dash lengths, in pen widths
    REAL dashOffset = 0;
    DashCap dashCap = DashCapFlat;
    LineJoin join = LineJoinMiter;
    LineCap startCap = LineCapFlat;
    LineCap endCap = LineCapFlat;

    // The dash lengths of the style, in pen widths (none for solid).
    std::vector<REAL> Pattern() const;
    QPen ToQPen() const;
};

struct SolidFill final : GpSolidFill {
    ARGB colour = 0;
};

struct LineGradient final : GpLineGradient {
    PointF from{}, to{};
    ARGB fromColour = 0, toColour = 0;
    WrapMode wrap = WrapModeTile;
};

struct PathGradient final : GpPathGradient {
    QPainterPath outline;
    PointF centre{};
    REAL focusX = 0, focusY = 0;
    std::vector<std::pair<REAL, ARGB>> blend;  // (position, colour), positions rising from 0 to 1

    ARGB ColourAt(REAL position) const;
};

// Fills the outline with a path gradient as rings of the outline scaled
// towards the focus, each in its colour; the painter's brush is changed.
void FillPathGradient(QPainter& painter, const PathGradient& gradient);

QBrush ToQBrush(const GpBrush* brush);
QColor ToQColor(ARGB argb);

struct Path final : GpPath {
    QPainterPath path;
    bool open = false;  // the figure takes the next arc or line
};

struct Region final : GpRegion {
    QRegion region = QRegion(InfiniteRect());
};

struct FontFamily final : GpFontFamily {
    QString family;
};

struct Font final : GpFont {
    QString family;
    REAL size = 12;  // em height, pixels
    INT style = FontStyleRegular;
    int weight = 400;

    QFont ToQFont() const;
};

struct StringFormat final : GpStringFormat {
    INT flags = 0;
    StringAlignment align = StringAlignmentNear;
    StringAlignment lineAlign = StringAlignmentNear;
};

struct CachedBitmap final : GpCachedBitmap {
    QImage pixels;  // Format_ARGB32_Premultiplied
};

struct ImageAttributes final : GpImageAttributes {
    WrapMode wrap = WrapModeClamp;
    std::optional<ColorMatrix> matrix;
};

struct Graphics final : GpGraphics {
    Graphics(std::shared_ptr<user::Surface> surface, HWND window, QPoint origin, QRegion area, int flipHeight);
    ~Graphics() override;

    // The painter with the graphics' settings. shapes: drawn at the pixel
    // offset mode's centres (images and text are not shifted).
    QPainter& Painter(bool shapes);
    QTransform BaseTransform() const;
    // The clip area in the graphics' coordinates, whole pixels.
    QRegion Visible() const;
    void SetClip(std::optional<QRegion> clip);

    std::unique_ptr<user::DeviceContext> context;  // holds the painter on the target
    SmoothingMode smoothing = SmoothingModeNone;
    PixelOffsetMode offset = PixelOffsetModeDefault;
    CompositingQuality quality = CompositingQualityDefault;
    InterpolationMode interpolation = InterpolationModeBilinear;
    std::optional<QRegion> clip;  // none: infinite
    // The clip the active painter has, and whether clip may differ from it:
    // a changed clip reaches the painter at the next drawing, so a clip set
    // and set back between two drawings costs the painter nothing.
    std::optional<QRegion> painterClip;
    bool clipChanged = false;
    int flipHeight = 0;           // a bottom-up section's height, else 0
    HDC source = nullptr;         // the context it was made from
    std::unique_ptr<user::DeviceContext> lent;  // GdipGetDC of an image graphics
    bool busy = false;
};

}  // namespace platform::gdiplus
