// The drawing state GDI keeps with every device context, and the access to
// a context that every GDI function starts with.
#pragma once

#include "platform/gdi/internal/objects.h"
#include "platform/gdi/text.h"

#include <QPainter>

namespace platform::gdi {

// What SaveDC saves.
struct DcValues {
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    std::shared_ptr<Bitmap> bitmap;  // memory contexts
    COLORREF text = 0;
    COLORREF background = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = 1;  // BLACKONWHITE
    int fillMode = 1;     // ALTERNATE
    UINT textAlign = 0;
    POINT brushOrigin{};
    POINT position{};
    std::optional<QRegion> clip;  // the clip region, context coordinates
};

class GdiState : public user::DeviceContext::Extension {
public:
    explicit GdiState(user::DeviceContext& dc);
    ~GdiState() override;

    void OnPainterBegun(user::DeviceContext& dc, QPainter& painter) override;

    DcValues values;
    std::vector<DcValues> saved;
};

// A device context as GDI sees it. Invalid (false) for an unknown handle.
class Dc {
public:
    explicit Dc(HDC hdc);
    explicit Dc(user::DeviceContext* context);
    explicit operator bool() const { return context_ != nullptr; }

    user::DeviceContext& Context() const { return *context_; }
    DcValues& Values() const { return state_->values; }
    GdiState& State() const { return *state_; }
    // The selected bitmap of a memory context, else null.
    Bitmap* SelectedBitmap() const { return state_->values.bitmap.get(); }
    bool Monochrome() const;
    bool Flipped() const;

    // The painter with the context's clip and GDI's settings, antialiasing
    // off and source-over composition.
    QPainter& Painter();

    // Direct access to the pixels (ends the painter). Coordinates of the
    // context map to the image with ToImage.
    QImage& Image();
    QPoint ToImage(int x, int y) const;
    QRect ToImage(const QRect& logical) const;
    // The pixels that may be drawn, image coordinates.
    QRegion ClipInImage() const;
    // The same in the context's coordinates (flipped sections mapped back).
    QRegion Clip() const;
    // The area of the context: client area, window or bitmap (context coordinates).
    QRect Area() const;

    // After drawing into the area (context coordinates): the screen gets the
    // change of a window, a DIB section the top byte 0 that GDI leaves.
    void Drawn(const QRect& logical);
    // What a pixel written directly gets as its top byte.
    QRgb TopByte() const;

private:
    user::DeviceContext* context_ = nullptr;
    GdiState* state_ = nullptr;
};

// Makes the state of a context (the defaults) when it has none.
GdiState& StateOf(user::DeviceContext& dc);

// QPainter versions of the selected objects. A hollow brush or null pen
// gives Qt::NoBrush / Qt::NoPen.
QBrush QtBrush(const Brush& brush, const DcValues& values);
QColor QtColour(COLORREF c);

}  // namespace platform::gdi
