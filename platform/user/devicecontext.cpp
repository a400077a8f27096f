/*
 * Lets code draw through HDC handles: a DeviceContext paints with a QPainter on a Surface, an
 * image that contexts can share. The painter is begun on first use and kept until the image is
 * wanted directly, another context draws on it, or the context changes. A surface has one painter
 * at a time, and its painting_ pointer says which context holds it. A locked table maps handles to
 * live contexts, entered on construction and removed on destruction.
 */
#include "platform/user/platformwindow.h"

#include "platform/user/internal/paint.h"
#include "platform/user/paint.h"

#include <map>
#include <mutex>

namespace platform::user {

namespace {

struct ContextTable {
    std::mutex lock;
    std::map<HDC, DeviceContext*> contexts;
    // Handles rise by 0x10 from here (0x10000, 0x10010 and so on) and are not given out again, so
    // a stale handle does not find a newer context.
    ULONG_PTR next = 0x10000;
};

// The table is never deleted, so a context destroyed during program exit can still remove itself.
ContextTable& Contexts() {
    static ContextTable* table = new ContextTable;
    return *table;
}

BrushResolver g_brushResolver = nullptr;

}  // namespace

Surface::Surface(QImage image) : image_(std::move(image)) {}

Surface::~Surface() { ReleasePainter(); }

QImage& Surface::Image() {
    ReleasePainter();
    return image_;
}

void Surface::ReleasePainter() {
    if (painting_)
        painting_->EndPainting();
}

void Surface::Resize(QSize size, QPoint shift, QRgb fill) {
    ReleasePainter();
    // An empty image cannot be painted on, so 10 by 0 becomes 10 by 1.
    size = size.expandedTo(QSize(1, 1));
    if (size == image_.size() && shift.isNull())
        return;
    QImage resized(size, image_.format());
    resized.fill(fill);
    QPainter p(&resized);
    p.drawImage(shift, image_);
    p.end();
    image_ = std::move(resized);
}

DeviceContext::DeviceContext(Kind kind, HWND window, std::shared_ptr<Surface> surface, QPoint origin, QRegion clip)
    : kind_(kind), window_(window), surface_(std::move(surface)), origin_(origin), clip_(std::move(clip)) {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    handle_ = reinterpret_cast<HDC>(table.next);
    table.next += 0x10;
    table.contexts[handle_] = this;
}

DeviceContext::~DeviceContext() {
    EndPainting();
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    table.contexts.erase(handle_);
}

DeviceContext* DeviceContext::FromHandle(HDC hdc) {
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.contexts.find(hdc);
    return it == table.contexts.end() ? nullptr : it->second;
}

QPainter& DeviceContext::Painter() {
    if (!painter_) {
        if (surface_->painting_ && surface_->painting_ != this)
            surface_->painting_->EndPainting();
        painter_ = std::make_unique<QPainter>(&surface_->image_);
        surface_->painting_ = this;
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->translate(origin_);
        // The clip is held in surface coordinates but the painter has been moved to the origin.
        // With the origin at 10,20 a clip starting there is set as starting at 0,0.
        painter_->setClipRegion(clip_.translated(-origin_));
        OnPainterBegun(*painter_);
        if (extension_)
            extension_->OnPainterBegun(*this, *painter_);
    }
    // Done on every call, not just when a painter begins, since the caller is about to draw.
    if (window_)
        MarkSurfaceChanged(window_, clip_.boundingRect());
    return *painter_;
}

// False means there is no painter to update; the next one takes the current clip when it begins.
bool DeviceContext::ReapplyPainterClip() {
    if (!painter_)
        return false;
    // As Painter begins one: the origin, the context's clip in its terms.
    painter_->setWorldTransform(QTransform::fromTranslate(origin_.x(), origin_.y()));
    painter_->setClipRegion(clip_.translated(-origin_));
    OnPainterBegun(*painter_);
    if (extension_)
        extension_->OnPainterBegun(*this, *painter_);
    return true;
}

void DeviceContext::EndPainting() {
    if (!painter_)
        return;
    painter_->end();
    painter_.reset();
    if (surface_ && surface_->painting_ == this)
        surface_->painting_ = nullptr;
}

void DeviceContext::SetSurface(std::shared_ptr<Surface> surface, QPoint origin, QRegion clip) {
    // The painter still refers to the old surface's image, so it must end before that surface is
    // let go.
    EndPainting();
    surface_ = std::move(surface);
    origin_ = origin;
    clip_ = std::move(clip);
}

void DeviceContext::SetExtension(std::unique_ptr<Extension> extension) {
    EndPainting();
    extension_ = std::move(extension);
}

void DeviceContext::OnPainterBegun(QPainter&) {}

void SetBrushResolver(BrushResolver resolver) { g_brushResolver = resolver; }

bool ResolveBrush(HBRUSH brush, QBrush* out) {
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(brush);
    // COLOR_BTNFACE + 1 is 16 and yields colour index 15. A null brush is 0, outside the range,
    // and goes to the resolver.
    if (value >= 1 && value <= COLOR_MENUBAR + 1) {
        DWORD c = GetSysColor(static_cast<int>(value - 1));
        *out = QBrush(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        return true;
    }
    return g_brushResolver && g_brushResolver(brush, out);
}

}  // namespace platform::user
