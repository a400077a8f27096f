// Graphics: their targets, modes, clearing, device contexts and clipping.
#include "platform/gdiplus/internal/objects.h"

#include "platform/gdi/platformpainting.h"
#include "platform/gdi/region.h"

namespace platform::gdiplus {

namespace {

// Re-applies the graphics' transform and clip whenever its painter starts.
class GraphicsExtension : public user::DeviceContext::Extension {
public:
    explicit GraphicsExtension(Graphics& graphics) : graphics_(graphics) {}
    // Runs for each painter the context begins, so a fresh QPainter starts with this graphics'
    // transform and clip.
    void OnPainterBegun(user::DeviceContext&, QPainter& painter) override {
        // The transform goes first: QPainter reads a clip region in the logical coordinates in
        // force when it is set, and clip is kept in the graphics' own coordinates.
        painter.setWorldTransform(graphics_.BaseTransform());
        if (graphics_.clip)
            painter.setClipRegion(*graphics_.clip, Qt::IntersectClip);
        // Records which clip the painter now holds, so that Painter() can tell a real change from
        // a clip that was set and then put back.
        graphics_.painterClip = graphics_.clip;
        graphics_.clipChanged = false;
    }

private:
    // The graphics owns the context that owns this extension, so the reference holds as long as
    // the context is destroyed first.
    Graphics& graphics_;
};

// Null for a null pointer as well as for an object of another type, so callers need only one
// check.
Graphics* AsGraphics(GpGraphics* graphics) { return dynamic_cast<Graphics*>(graphics); }

}  // namespace

const QRect& InfiniteRect() {
    static const QRect infinite(-4194304, -4194304, 8388608, 8388608);
    return infinite;
}

// The graphics gets its own device context on a surface shared with the target. The area is in
// surface coordinates, while clip is in the graphics' own; a flip of 0 means rows run top down.
Graphics::Graphics(std::shared_ptr<user::Surface> surface, HWND window, QPoint origin, QRegion area, int flip)
    : context(std::make_unique<user::DeviceContext>(user::DeviceContext::Kind::Memory, window, std::move(surface),
                                                    origin, std::move(area))),
      flipHeight(flip) {
    context->SetExtension(std::make_unique<GraphicsExtension>(*this));
}

Graphics::~Graphics() {
    // Both contexts go here, while the other members still exist: the extension reads clip and
    // flipHeight through its reference.
    lent.reset();
    context.reset();
}

QTransform Graphics::BaseTransform() const {
    const QPoint origin = context->Origin();
    // Mirrors the rows: y becomes flipHeight - origin.y - y. With a flipHeight of 100 and an
    // origin y of 10, y = 0 lands on 90 and y = 20 on 70.
    if (flipHeight > 0)
        return QTransform(1, 0, 0, -1, origin.x(), flipHeight - origin.y());
    return QTransform::fromTranslate(origin.x(), origin.y());
}

// Sets every hint, the mode, the opacity and the transform anew on each call, so a caller may
// change them on the returned painter without affecting the next drawing. With shapes set,
// coordinates may be shifted by half a pixel.
QPainter& Graphics::Painter(bool shapes) {
    // Fetched before the clip is looked at: if this begins a painter, OnPainterBegun has already
    // given it the clip and reset clipChanged.
    QPainter& p = context->Painter();
    if (clipChanged) {
        // The active painter takes the new clip where it stands: ending it
        // would cost a new painter's state.
        clipChanged = false;
        if (painterClip != clip)
            context->ReapplyPainterClip();
    }
    const bool smooth = smoothing == SmoothingModeAntiAlias || smoothing == SmoothingModeAntiAlias8x8 ||
                        smoothing == SmoothingModeHighQuality;
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Nearest neighbour is the one mode that turns smooth scaling off; the others all get the same
    // filter here.
    p.setRenderHint(QPainter::SmoothPixmapTransform, interpolation != InterpolationModeNearestNeighbor);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(1.0);
    // The default offset mode counts as centres at whole coordinates too; only Half and
    // HighQuality drop the shift.
    const bool centresAtWhole = offset != PixelOffsetModeHalf && offset != PixelOffsetModeHighQuality;
    QTransform transform = BaseTransform();
    if (shapes && centresAtWhole) {
        // Without antialiasing Qt rounds a half-way edge up: just short of a
        // half keeps [left, right) on the pixels whose centres it covers.
        const qreal half = smooth ? 0.5 : 0.5 - 1.0 / 1024;
        // Multiplied on the left, the shift applies before the base transform. With antialiasing,
        // an origin of (10, 20) and no flip, (0, 0) lands on (10.5, 20.5), the centre of that
        // pixel.
        transform = QTransform::fromTranslate(half, half) * transform;
    }
    p.setWorldTransform(transform);
    return p;
}

// The drawable area in the graphics' coordinates: the context's clip moved back by the origin,
// mirrored if flipped, then cut by the graphics' own clip.
QRegion Graphics::Visible() const {
    QRegion area = context->Clip().translated(-context->Origin());
    if (flipHeight > 0) {
        QRegion flipped;
        // With a flipHeight of 100, a rectangle at y = 10 of height 20 moves to 100 - 10 - 20 =
        // 70, covering rows 70 to 89.
        for (const QRect& r : area)
            flipped += QRect(r.x(), flipHeight - r.y() - r.height(), r.width(), r.height());
        area = flipped;
    }
    // No clip means the whole area; a clip that is an empty region means nothing at all.
    return clip ? area & *clip : area;
}

// Takes nullopt to remove the clip. Setting an equal region returns early and leaves the painter
// alone.
void Graphics::SetClip(std::optional<QRegion> region) {
    if (clip == region)
        return;
    clip = std::move(region);
    // The painter takes it at the next drawing (or the next one starts with
    // it).
    clipChanged = true;
}

}  // namespace platform::gdiplus

using namespace platform;
using namespace platform::gdiplus;

namespace Gdiplus::DllExports {

GpStatus WINGDIPAPI GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
    gdi::DrawTarget target;
    if (!gdi::DrawTargetOf(hdc, &target) || !graphics)
        return InvalidParameter;
    const user::DeviceContext& context = *target.context;
    // The DC's clip is passed by value, as it stands at this moment.
    auto* made = new Graphics(context.GetSurface(), context.Window(), context.Origin(), target.clip, target.flipHeight);
    // Remembered so that GdipGetDC hands back this same handle instead of making a new context.
    made->source = hdc;
    *graphics = made;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
    Image* target = AsImage(image);
    if (!target || !graphics)
        return InvalidParameter;
    // While locked, the pixels may be in the caller's hands, so no new graphics is opened on them.
    if (target->locked)
        return WrongState;
    const QRect area = target->Pixels().rect();
    *graphics = new Graphics(target->surface, nullptr, QPoint(0, 0), QRegion(area), 0);
    return Ok;
}

GpStatus WINGDIPAPI GdipDeleteGraphics(GpGraphics* graphics) {
    if (!AsGraphics(graphics))
        return InvalidParameter;
    // A DC still lent out goes with the graphics, through its destructor.
    delete graphics;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode smoothingMode) {
    Graphics* g = AsGraphics(graphics);
    if (!g || smoothingMode < SmoothingModeDefault || smoothingMode > SmoothingModeAntiAlias8x8)
        return InvalidParameter;
    // Only stored: Painter() turns it into render hints at the next drawing.
    g->smoothing = smoothingMode;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* smoothingMode) {
    Graphics* g = AsGraphics(graphics);
    if (!g || !smoothingMode)
        return InvalidParameter;
    *smoothingMode = g->smoothing;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode pixelOffsetMode) {
    Graphics* g = AsGraphics(graphics);
    if (!g || pixelOffsetMode < PixelOffsetModeDefault || pixelOffsetMode > PixelOffsetModeHalf)
        return InvalidParameter;
    // Takes effect at the next Painter(true), which decides on the half-pixel shift.
    g->offset = pixelOffsetMode;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode* pixelOffsetMode) {
    Graphics* g = AsGraphics(graphics);
    if (!g || !pixelOffsetMode)
        return InvalidParameter;
    *pixelOffsetMode = g->offset;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetCompositingQuality(GpGraphics* graphics, CompositingQuality compositingQuality) {
    Graphics* g = AsGraphics(graphics);
    if (!g || compositingQuality < CompositingQualityDefault || compositingQuality > CompositingQualityAssumeLinear)
        return InvalidParameter;
    g->quality = compositingQuality;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode interpolationMode) {
    Graphics* g = AsGraphics(graphics);
    if (!g || interpolationMode < InterpolationModeDefault || interpolationMode > InterpolationModeHighQualityBicubic)
        return InvalidParameter;
    g->interpolation = interpolationMode;
    return Ok;
}

GpStatus WINGDIPAPI GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
    Graphics* g = AsGraphics(graphics);
    if (!g)
        return InvalidParameter;
    if (g->busy)
        return ObjectBusy;
    QPainter& p = g->Painter(false);
    // Source mode replaces the pixels, alpha included, so clearing to a transparent colour really
    // makes them transparent instead of blending to no effect.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The painter's transform adds the origin again, so it is taken off here: a clip box at (30,
    // 40) with origin (10, 20) is filled from (20, 20).
    p.fillRect(g->context->Clip().boundingRect().translated(-g->context->Origin()), ToQColor(color));
    return Ok;
}

GpStatus WINGDIPAPI GdipGetDC(GpGraphics* graphics, HDC* hdc) {
    Graphics* g = AsGraphics(graphics);
    if (!g || !hdc)
        return InvalidParameter;
    if (g->busy)
        return ObjectBusy;
    // The graphics' own painter must finish first, since a Qt paint device takes only one active
    // painter at a time.
    g->context->EndPainting();
    if (g->source) {
        *hdc = g->source;
    } else {
        user::DeviceContext& own = *g->context;
        // Without a source DC, a temporary context over the same surface is lent, with the same
        // origin and clip. It lives until GdipReleaseDC or the end of the graphics.
        g->lent = std::make_unique<user::DeviceContext>(user::DeviceContext::Kind::Memory, nullptr, own.GetSurface(),
                                                        own.Origin(), own.Clip());
        *hdc = g->lent->Handle();
    }
    // Until the release, clearing and a second GdipGetDC answer ObjectBusy.
    g->busy = true;
    return Ok;
}

GpStatus WINGDIPAPI GdipReleaseDC(GpGraphics* graphics, HDC hdc) {
    Graphics* g = AsGraphics(graphics);
    if (!g || !g->busy)
        return InvalidParameter;
    // Only the handle that was lent ends the loan. While busy without a source, lent is set, so
    // the dereference holds.
    if (hdc != (g->source ? g->source : g->lent->Handle()))
        return InvalidParameter;
    g->lent.reset();
    g->busy = false;
    return Ok;
}

}  // namespace Gdiplus::DllExports
