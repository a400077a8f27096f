/*
 * Gives row access to a GDI+ image by locking a one-row rectangle, copying count pixels and
 * unlocking. GDI+ converts between the image's format and 32-bit RGB, so callers work with one
 * pixel layout. The size is read once, at construction.
 */
#include "foundation/renderer/GdiPlusImageRows.h"

#include <algorithm>

using namespace Gdiplus::DllExports;

namespace common::renderer {

GdiPlusImageRows::GdiPlusImageRows(Gdiplus::GpBitmap* image) : m_image(image) {
    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
}

bool GdiPlusImageRows::ReadRow(int y, int x, int count, std::uint32_t* out) {
    const Gdiplus::Rect row{x, y, count, 1};
    Gdiplus::BitmapData data{};
    if (GdipBitmapLockBits(m_image, &row, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppRGB, &data) != Gdiplus::Ok)
        return false;
    const auto* pixels = static_cast<const std::uint32_t*>(data.Scan0);
    std::copy_n(pixels, count, out);
    GdipBitmapUnlockBits(m_image, &data);
    return true;
}

void GdiPlusImageRows::WriteRow(int y, int x, int count, const std::uint32_t* in) {
    const Gdiplus::Rect row{x, y, count, 1};
    Gdiplus::BitmapData data{};
    if (GdipBitmapLockBits(m_image, &row, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppRGB, &data) != Gdiplus::Ok)
        return;
    // A write-only lock need not bring in the old pixels, so the whole row of count pixels is
    // filled before the unlock stores it.
    std::copy_n(in, count, static_cast<std::uint32_t*>(data.Scan0));
    GdipBitmapUnlockBits(m_image, &data);
}

}  // namespace common::renderer
