// The GDI state of device contexts and the access to their pixels.
#include "platform/gdi/internal/dcstate.h"

#include "platform/user/platformwindow.h"
#include "platform/user/window.h"

namespace platform::gdi {

namespace {

// Keeps the GDI state attached to a device context and translates between the caller's logical
// coordinates and the rows of the surface's image. StateOf attaches a GdiState on first use, and a
// Dc pairs the context with it. Drawing goes through Painter, or straight to the pixels through
// Image with ToImage and ClipInImage. Drawn has to follow, since it reports the changed area to
// the window and brings the pixels back to what the bitmap can hold. In a bottom-up bitmap the
// image rows run opposite to the logical ones, so the mappings flip them.
QRegion FlipRegion(const QRegion& region, int height) {
    QRegion flipped;
    // In a height of 10, rows 2 to 4 become rows 5 to 7 (10 - 2 - 3 = 5). Flipping twice gives the
    // first region again.
    for (const QRect& r : region)
        flipped += QRect(r.x(), height - r.y() - r.height(), r.width(), r.height());
    return flipped;
}

}  // namespace

GdiState::GdiState(user::DeviceContext&) {
    values.pen = std::static_pointer_cast<Pen>(Stock(BLACK_PEN));
    values.brush = std::static_pointer_cast<Brush>(Stock(WHITE_BRUSH));
    values.font = std::static_pointer_cast<Font>(Stock(SYSTEM_FONT));
}

GdiState::~GdiState() {
    auto release = [](DcValues& v) {
        if (v.bitmap && !v.bitmap->stock)
            v.bitmap->selectedIn = nullptr;
    };
    release(values);
}

void GdiState::OnPainterBegun(user::DeviceContext& dc, QPainter& painter) {
    Bitmap* bitmap = values.bitmap.get();
    if (bitmap && bitmap->bottomUp) {
        // Row y of the bitmap is row height - 1 - y of the image.
        QPoint origin = dc.Origin();
        painter.setWorldTransform(QTransform(1, 0, 0, -1, origin.x(), bitmap->height - origin.y()));
    }
    // Set after the transform, because the painter reads the clip in logical coordinates. This
    // runs when a painter begins, which is why Restore ends the painting after a change of state.
    if (values.clip)
        painter.setClipRegion(*values.clip, Qt::IntersectClip);
}

GdiState& StateOf(user::DeviceContext& dc) {
    if (auto* state = dynamic_cast<GdiState*>(dc.GetExtension()))
        return *state;
    auto state = std::make_unique<GdiState>(dc);
    GdiState* raw = state.get();
    dc.SetExtension(std::move(state));
    return *raw;
}

Dc::Dc(HDC hdc) : Dc(user::DeviceContext::FromHandle(hdc)) {}

Dc::Dc(user::DeviceContext* context) : context_(context) {
    if (context_)
        state_ = &StateOf(*context_);
}

bool Dc::Monochrome() const { return SelectedBitmap() && SelectedBitmap()->bitsPixel == 1; }

bool Dc::Flipped() const { return SelectedBitmap() && SelectedBitmap()->bottomUp; }

QPainter& Dc::Painter() {
    QPainter& p = context_->Painter();
    // These settings are put back on each fetch, so that what an earlier drawing call left in the
    // painter doesn't leak into the next.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(1.0);
    p.setBrushOrigin(QPoint(Values().brushOrigin.x, Values().brushOrigin.y));
    return p;
}

QImage& Dc::Image() { return context_->GetSurface()->Image(); }

QPoint Dc::ToImage(int x, int y) const {
    QPoint origin = context_->Origin();
    if (Flipped())
        return QPoint(x + origin.x(), SelectedBitmap()->height - 1 - (y + origin.y()));
    return QPoint(x + origin.x(), y + origin.y());
}

QRect Dc::ToImage(const QRect& logical) const {
    QRect moved = logical.translated(context_->Origin());
    if (Flipped())
        return QRect(moved.x(), SelectedBitmap()->height - moved.y() - moved.height(), moved.width(), moved.height());
    return moved;
}

QRegion Dc::ClipInImage() const {
    QRegion clip = context_->Clip();
    if (Values().clip) {
        // The context's own clip is already in image coordinates. The one in the values is
        // logical, so it is moved by the origin first and flipped second; Clip undoes the two
        // steps in reverse order.
        QRegion own = Values().clip->translated(context_->Origin());
        clip &= Flipped() ? FlipRegion(own, SelectedBitmap()->height) : own;
    }
    return clip;
}

QRegion Dc::Clip() const {
    QRegion image = ClipInImage();
    if (Flipped())
        image = FlipRegion(image, SelectedBitmap()->height);
    return image.translated(-context_->Origin());
}

QRect Dc::Area() const {
    switch (context_->GetKind()) {
    case user::DeviceContext::Kind::Paint:
    case user::DeviceContext::Kind::Client: {
        RECT client{};
        GetClientRect(context_->Window(), &client);
        return QRect(0, 0, client.right, client.bottom);
    }
    case user::DeviceContext::Kind::Window: {
        RECT window{};
        GetWindowRect(context_->Window(), &window);
        return QRect(0, 0, window.right - window.left, window.bottom - window.top);
    }
    default:
        if (Bitmap* bitmap = SelectedBitmap())
            return QRect(0, 0, bitmap->width, bitmap->height);
        return context_->Clip().boundingRect().translated(-context_->Origin());
    }
}

void Dc::Drawn(const QRect& logical) {
    // The bounding box may take in pixels outside the clip itself. That does no harm below, where
    // a pixel already in the right form stays as it is.
    QRect area = ToImage(logical) & ClipInImage().boundingRect();
    if (area.isEmpty())
        return;
    if (HWND window = context_->Window())
        user::MarkSurfaceChanged(window, area);
    Bitmap* bitmap = SelectedBitmap();
    if (!bitmap || (!bitmap->dibSection && bitmap->bitsPixel != 1))
        return;
    QImage& image = Image();
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // Drawing may leave greys in a monochrome bitmap: a grey of 100 becomes black, 128 and
            // above white.
            if (bitmap->bitsPixel == 1)
                row[x] = qGray(row[x]) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            // A DIB section's top byte is kept at 0, matching TopByte. This comes second because
            // qRgb above sets that byte to 255.
            if (bitmap->dibSection)
                row[x] &= 0x00FFFFFF;
        }
    }
}

QRgb Dc::TopByte() const {
    Bitmap* bitmap = SelectedBitmap();
    return bitmap && bitmap->dibSection ? 0 : 0xFF000000;
}

QColor QtColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QBrush QtBrush(const Brush& brush, const DcValues& values) {
    switch (brush.style) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    case BS_PATTERN:
    case BS_DIBPATTERN: {
        if (!brush.monoPattern)
            return QBrush(brush.pattern);
        // The copy leaves the brush unchanged, as the tile takes the colours of the context at
        // hand and may need others in the next one.
        QImage tile = brush.pattern.copy();
        QRgb ink = ToRgb(values.text), paper = ToRgb(values.background);
        for (int y = 0; y < tile.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
            for (int x = 0; x < tile.width(); ++x)
                row[x] = qGray(row[x]) >= 128 ? paper : ink;
        }
        return QBrush(tile);
    }
    default: return QBrush(QtColour(brush.Colour()));
    }
}

}  // namespace platform::gdi
