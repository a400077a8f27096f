/*
 * Holds a GDI+ image, the renderer that draws on it and a cached copy for quick output. Clearing,
 * setting a pixel, column work and handing out the renderer drop the cached copy, and
 * GetCachedBitmap builds it again when next asked. The column methods share VisitRows, which locks
 * the pixels, passes the rows to a callback and unlocks. With a null image, column access and
 * saving return false and no cached copy is made.
 */
#include "foundation/renderer/GdiPlusBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/PathHelpers.h"
#include "foundation/renderer/GraphEx.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace common::renderer {

namespace {

// The MIME type of the encoder that the path's extension asks for.
const wchar_t* MimeTypeFor(const wchar_t* path) {
    const CString extension = FindPathExtension(path);
    if (extension.CompareNoCase(L".png") == 0)
        return L"image/png";
    if (extension.CompareNoCase(L".bmp") == 0)
        return L"image/bmp";
    return L"image/jpeg";
}

}  // namespace

GdiPlusBitmap::GdiPlusBitmap(GpBitmap* image)
    : m_image(image), m_renderer(std::make_unique<GdiPlusRenderer>(image)) {}

GdiPlusBitmap::~GdiPlusBitmap() {
    // The renderer's graphics goes before the image it draws on.
    m_renderer.reset();
    if (m_image)
        GdipDisposeImage(m_image);
    DropCachedBitmap();
}

void GdiPlusBitmap::Clear() {
    GdipGraphicsClear(m_renderer->GetGraphics(), 0);
    DropCachedBitmap();
}

int GdiPlusBitmap::GetWidth() {
    UINT width = 0;
    GdipGetImageWidth(m_image, &width);
    return static_cast<int>(width);
}

int GdiPlusBitmap::GetHeight() {
    UINT height = 0;
    GdipGetImageHeight(m_image, &height);
    return static_cast<int>(height);
}

Color GdiPlusBitmap::GetPixel(int x, int y) {
    ARGB argb = 0;
    if (GdipBitmapGetPixel(m_image, x, y, &argb) != Ok)
        return Color(0);
    return Color(argb);
}

void GdiPlusBitmap::SetPixel(int x, int y, Color color) {
    GdipBitmapSetPixel(m_image, x, y, color.ToArgb());
    DropCachedBitmap();
}

// Drawing on the renderer does not itself drop the cached copy. Callers must ask for the renderer
// again when they draw after a DrawBitmap, or the next output shows the old picture.
Renderer* GdiPlusBitmap::GetRenderer() {
    DropCachedBitmap();
    return m_renderer.get();
}

template <class Visit>
bool GdiPlusBitmap::VisitRows(Visit&& visit) {
    // Pixels are moved, never mixed: premultiplied or not, transparent is 0.
    PixelFormat format = 0;
    if (!m_image || GdipGetImagePixelFormat(m_image, &format) != Ok ||
        (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB))
        return false;
    const int width = GetWidth();
    const int height = GetHeight();
    if (width < 1 || height < 1)
        return true;
    BitmapData data{};
    const GpRect whole{0, 0, width, height};
    // Locking in the image's own format avoids a conversion. The read flag brings in the present
    // pixels, the write flag keeps what visit changes.
    if (GdipBitmapLockBits(m_image, &whole, ImageLockModeRead | ImageLockModeWrite, format, &data) != Ok)
        return false;
    // The stride may be negative for a bottom-up image, so the row offset is computed signed.
    for (int y = 0; y < height; ++y)
        visit(reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride),
              y);
    GdipBitmapUnlockBits(m_image, &data);
    DropCachedBitmap();
    return true;
}

bool GdiPlusBitmap::ShiftColumns(int dx, int clearFrom, int clearTo) {
    const int width = GetWidth();
    // Columns that keep a picture: [keepFrom, keepTo) after the move.
    const int keepFrom = std::clamp(dx, 0, width);
    // With width 100, dx 10 keeps [10, 100), copied from column 0 on, and dx -10 keeps [0, 90),
    // copied from column 10 on. A shift of 100 or more either way leaves the range empty, so the
    // whole row is cleared.
    const int keepTo = std::clamp(width + dx, 0, width);
    const int from = std::clamp(clearFrom, 0, width);
    // A clearTo left of clearFrom gives an empty range.
    const int to = std::clamp(clearTo, from, width);
    return VisitRows([&](std::uint32_t* row, int) {
        // Source and target may overlap, hence memmove. It runs before the fills, which would wipe
        // columns still to be moved.
        if (keepFrom < keepTo)
            std::memmove(row + keepFrom, row + keepFrom - dx,
                         static_cast<std::size_t>(keepTo - keepFrom) * sizeof(std::uint32_t));
        std::fill(row, row + keepFrom, 0u);
        std::fill(row + keepTo, row + width, 0u);
        std::fill(row + from, row + to, 0u);
    });
}

bool GdiPlusBitmap::ReadColumns(int from, int to, std::vector<std::uint32_t>& pixels) {
    if (from < 0 || to < from || to > GetWidth())
        return false;
    const auto count = static_cast<std::size_t>(to - from);
    // Rows follow each other without gaps: column x of row y sits at count * y + x - from. If the
    // rows cannot be read, the caller gets false and a zeroed vector.
    pixels.assign(count * static_cast<std::size_t>(std::max(0, GetHeight())), 0u);
    return VisitRows([&](std::uint32_t* row, int y) {
        std::copy(row + from, row + to, pixels.begin() + static_cast<std::ptrdiff_t>(count * static_cast<std::size_t>(y)));
    });
}

bool GdiPlusBitmap::WriteColumns(int from, int to, const std::vector<std::uint32_t>& pixels) {
    if (from < 0 || to < from || to > GetWidth())
        return false;
    const auto count = static_cast<std::size_t>(to - from);
    // The vector must have the layout that ReadColumns makes for the same number of columns and
    // the same height.
    if (pixels.size() != count * static_cast<std::size_t>(std::max(0, GetHeight())))
        return false;
    return VisitRows([&](std::uint32_t* row, int y) {
        const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(count * static_cast<std::size_t>(y));
        std::copy(first, first + static_cast<std::ptrdiff_t>(count), row + from);
    });
}

bool GdiPlusBitmap::Save(const wchar_t* path, std::optional<int> jpegQuality) {
    if (!m_image || !path)
        return false;
    const wchar_t* mimeType = MimeTypeFor(path);
    CLSID encoder{};
    if (!GraphEx_GetEncoderClsid(mimeType, &encoder))
        return false;
    EncoderParameters parameters{};
    // Declared outside the block below because the parameter points to it until the save call.
    LONG quality = 0;
    const bool withQuality = jpegQuality && std::wstring(mimeType) == L"image/jpeg";
    if (withQuality) {
        quality = std::clamp(*jpegQuality, 1, 100);
        parameters.Count = 1;
        parameters.Parameter[0].Guid = EncoderQuality;
        parameters.Parameter[0].NumberOfValues = 1;
        parameters.Parameter[0].Type = EncoderParameterValueTypeLong;
        parameters.Parameter[0].Value = &quality;
    }
    return GdipSaveImageToFile(m_image, path, &encoder, withQuality ? &parameters : nullptr) == Ok;
}

GpCachedBitmap* GdiPlusBitmap::GetCachedBitmap(GpGraphics* graphics) {
    // A failed attempt leaves null, so the next call tries again.
    if (!m_cached && m_image && GdipCreateCachedBitmap(m_image, graphics, &m_cached) != Ok)
        m_cached = nullptr;
    return m_cached;
}

void GdiPlusBitmap::DropCachedBitmap() {
    if (m_cached)
        GdipDeleteCachedBitmap(m_cached);
    m_cached = nullptr;
}

}  // namespace common::renderer
