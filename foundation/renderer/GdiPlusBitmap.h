// GdiPlusBitmap is the GDI+ back-end's off-screen image, with its own
// renderer. Drawing it goes through a GDI+ cached bitmap, made once per change:
// every drawing into the bitmap goes through GetRenderer, which drops the
// cached copy, so the next DrawBitmap makes a fresh one.
#pragma once

#include <memory>

#include "foundation/renderer/Bitmap.h"
#include "foundation/renderer/GdiPlusRenderer.h"
#include "platform/gdiplus/gdiplus.h"

namespace common::renderer {

class GdiPlusBitmap : public Bitmap {
public:
    // Takes the image (null: a bitmap without pixels).
    explicit GdiPlusBitmap(Gdiplus::GpBitmap* image);
    ~GdiPlusBitmap() override;
    GdiPlusBitmap(const GdiPlusBitmap&) = delete;
    GdiPlusBitmap& operator=(const GdiPlusBitmap&) = delete;

    // Clears to transparent black.
    void Clear() override;
    int GetWidth() override;
    int GetHeight() override;
    // The pixel without its alpha; 0 when it cannot be read.
    Color GetPixel(int x, int y) override;
    // Sets the pixel opaque.
    void SetPixel(int x, int y, Color color) override;
    Renderer* GetRenderer() override;
    // In the image's own memory (32-bit ARGB, premultiplied or not); false
    // for another format.
    bool ShiftColumns(int dx, int clearFrom, int clearTo) override;
    bool ReadColumns(int from, int to, std::vector<std::uint32_t>& pixels) override;
    bool WriteColumns(int from, int to, const std::vector<std::uint32_t>& pixels) override;
    // The format by the path's extension (case ignored): ".png" PNG, ".bmp"
    // BMP, anything else (no extension too) JPEG, with the quality clamped to
    // 1..100 when one is given. False when no encoder fits or saving fails.
    bool Save(const wchar_t* path, std::optional<int> jpegQuality = std::nullopt) override;
    // The GDI+ image (a Gdiplus::GpBitmap).
    void* GetNativeImage() override { return m_image; }

    // The cached copy for drawing with the graphics, made when there is none.
    Gdiplus::GpCachedBitmap* GetCachedBitmap(Gdiplus::GpGraphics* graphics);
    bool HasCachedBitmap() const { return m_cached != nullptr; }

private:
    void DropCachedBitmap();
    // Calls visit(row, y) for every row of the image's own 32-bit ARGB
    // memory (premultiplied or not); false (visiting none) for another format.
    template <class Visit>
    bool VisitRows(Visit&& visit);

    Gdiplus::GpBitmap* m_image;
    Gdiplus::GpCachedBitmap* m_cached = nullptr;
    std::unique_ptr<GdiPlusRenderer> m_renderer;
};

}  // namespace common::renderer
