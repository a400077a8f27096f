// GdiBitmap is the GDI back-end's off-screen image: a bitmap selected into a
// memory device context of its own, drawn by its mode (copied, colour-keyed
// or alpha-blended). Bitmaps loaded from image resources are 32-bit DIB
// sections with premultiplied alpha, drawn in mode Alpha.
#pragma once

#include <memory>

#include "foundation/renderer/Bitmap.h"
#include "foundation/renderer/GdiRenderer.h"
#include "foundation/renderer/RendererTypes.h"
#include "platform/afxwin/afxwin.h"

namespace common::renderer {

class GdiBitmap : public Bitmap {
public:
    // A bitmap compatible with dc (with the screen when dc is null), filled
    // with the background, which is also its key colour.
    GdiBitmap(CDC* dc, int width, int height, Color background, BitmapMode mode);
    // An image resource (decoded by GDI+), its colours premultiplied by their
    // alpha. Its rows are stored top row first: a bottom-up bitmap
    // (topDown false) thus shows the image upside down. A resource that cannot
    // be loaded gives a bitmap without pixels.
    GdiBitmap(CDC* dc, unsigned resourceId, const wchar_t* resourceType, HMODULE module, bool topDown);
    ~GdiBitmap() override;
    GdiBitmap(const GdiBitmap&) = delete;
    GdiBitmap& operator=(const GdiBitmap&) = delete;

    // Fills the whole bitmap with the key colour (black for loaded images,
    // which have none: transparent black).
    void Clear() override;
    int GetWidth() override;
    int GetHeight() override;
    Color GetPixel(int x, int y) override;
    void SetPixel(int x, int y, Color color) override;
    // A GdiRenderer on the memory device context, made on first use.
    Renderer* GetRenderer() override;
    // Always PNG of the colour channels, whatever the extension; the quality
    // is ignored.
    bool Save(const wchar_t* path, std::optional<int> jpegQuality = std::nullopt) override;
    // The class library's bitmap object (a CBitmap).
    void* GetNativeImage() override { return &m_bitmap; }

    CDC* GetMemoryDc() { return &m_memoryDc; }
    COLORREF GetKeyColor() const { return m_keyColor; }
    BitmapMode GetMode() const { return m_mode; }

private:
    CDC m_memoryDc;
    CBitmap m_bitmap;
    HGDIOBJ m_previousBitmap = nullptr;
    std::unique_ptr<GdiRenderer> m_renderer;
    COLORREF m_keyColor = 0;
    BitmapMode m_mode;
};

}  // namespace common::renderer
