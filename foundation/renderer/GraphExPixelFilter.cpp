// The pixel-filter engine for device contexts: the rectangle is copied into a
// 32-bit DIB section once, filtered there and the part inside the clip copied
// back once.
#include <algorithm>
#include <cstdint>

#include "foundation/renderer/Color.h"
#include "foundation/renderer/Dib32Info.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/PixelFilter.h"
#include "foundation/renderer/PixelFilterEngine.h"

namespace {

// A 32-bit top-down DIB section, selected into a memory context compatible
// with dc for its lifetime.
class DibSection {
public:
    DibSection(CDC* dc, int width, int height) {
        BITMAPINFO info = common::renderer::Dib32Info(width, height, true);
        m_memory.CreateCompatibleDC(dc);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(dc->GetSafeHdc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_pixels = static_cast<std::uint32_t*>(bits);
    }
    ~DibSection() {
        if (m_previous)
            m_memory.SelectObject(m_previous);
        if (m_bitmap)
            DeleteObject(m_bitmap);
    }
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    bool IsValid() const { return m_bitmap && m_pixels; }
    std::uint32_t* Pixels() const { return m_pixels; }
    CDC* Select() {
        m_previous = m_memory.SelectObject(m_bitmap);
        return &m_memory;
    }

private:
    CDC m_memory;
    HBITMAP m_bitmap = nullptr;
    std::uint32_t* m_pixels = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// The bounds of dc's surface (its bitmap, or the window's client area): the
// clip box once the clip region is taken away.
RECT SurfaceBounds(CDC* dc) {
    RECT bounds{};
    const int saved = dc->SaveDC();
    dc->SelectClipRgn(nullptr);
    dc->GetClipBox(&bounds);
    dc->RestoreDC(saved);
    return bounds;
}

}  // namespace

void GraphEx_ApplyPixelFilter(CDC* dc, RECT* rect, common::renderer::PixelFilter* filter, COLORREF outside) {
    RECT clipBox{};
    RECT visible{};
    if (dc->GetClipBox(&clipBox) == NULLREGION || !IntersectRect(&visible, &clipBox, rect))
        return;
    const int margin = filter->GetMargin();
    InflateRect(rect, margin, margin);
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    DibSection dib(dc, width, height);
    if (!dib.IsValid())
        return;
    // Where the copy brings no pixels (beyond the context's surface), the
    // filter reads the outside colour.
    if (margin > 0 && width > 0 && height > 0)
        std::fill_n(dib.Pixels(), static_cast<std::size_t>(width) * height,
                    common::renderer::Color::FromColorRef(outside).GetValue());
    CDC* memory = dib.Select();
    // Only the part on the surface is copied: a copy from beyond it would
    // overwrite the outside colour.
    const RECT surface = SurfaceBounds(dc);
    RECT onSurface{};
    if (IntersectRect(&onSurface, rect, &surface))
        memory->BitBlt(onSurface.left - rect->left, onSurface.top - rect->top, onSurface.right - onSurface.left,
                       onSurface.bottom - onSurface.top, dc, onSurface.left, onSurface.top, SRCCOPY);
    common::renderer::RunPixelFilterPasses(*filter, dib.Pixels(), width, height,
                                           {visible.left - rect->left, visible.top - rect->top,
                                            visible.right - rect->left, visible.bottom - rect->top});
    dc->BitBlt(visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top, memory,
               visible.left - rect->left, visible.top - rect->top, SRCCOPY);
}
