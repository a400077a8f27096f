#include "datatypes/StyleImageList.h"

#include <algorithm>

#include "foundation/renderer/GdiPlusRenderer.h"

using namespace Gdiplus::DllExports;

const StyleImageList::Images* StyleImageList::Get(const std::function<void(Images&)>& draw) {
    if (m_images.empty())
        draw(m_images);
    return &m_images;
}

void StyleImageList::Free() {
    for (Gdiplus::GpBitmap* image : m_images)
        if (image)
            GdipDisposeImage(image);
    m_images.clear();
}

Gdiplus::GpBitmap* StyleImageList::DrawImage(int width, int height, common::renderer::Color background,
                                             const std::function<void(common::renderer::Renderer&)>& paint) {
    Gdiplus::GpBitmap* image = nullptr;
    // A degenerate size (a font without metrics) still gives an image, so the
    // choices never meet a hole in the list.
    GdipCreateBitmapFromScan0(std::max(width, 1), std::max(height, 1), 0, Gdiplus::PixelFormat32bppARGB, nullptr,
                              &image);
    if (!image)
        return nullptr;
    common::renderer::GdiPlusRenderer renderer(image);
    renderer.Clear(background);
    paint(renderer);
    return image;
}
