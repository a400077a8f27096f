// Bitmap is a back-end's off-screen image. It owns the renderer that draws
// into it. Made by Renderer::CreateBitmap or Renderer::LoadBitmap and owned by
// the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/renderer/Color.h"

namespace common::renderer {

class Renderer;

class Bitmap {
public:
    virtual ~Bitmap() = default;

    // Back to the background (GDI) or to transparent black (GDI+).
    virtual void Clear() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual Color GetPixel(int x, int y) = 0;
    virtual void SetPixel(int x, int y, Color color) = 0;
    // The renderer that draws into the bitmap; it belongs to the bitmap.
    virtual Renderer* GetRenderer() = 0;
    // jpegQuality 1..100 applies where the back-end writes JPEG.
    virtual bool Save(const wchar_t* path, std::optional<int> jpegQuality = std::nullopt) = 0;
    // The back-end's image object (a GDI+ image or the class library's bitmap).
    virtual void* GetNativeImage() = 0;
    // Moves the picture dx columns right (left when negative) and clears the
    // columns [clearFrom, clearTo) afterwards, with those that came free, as
    // Clear does. False, changing nothing, where the back-end cannot.
    virtual bool ShiftColumns(int dx, int clearFrom, int clearTo) {
        (void)dx;
        (void)clearFrom;
        (void)clearTo;
        return false;
    }
    // The pixels of the columns [from, to), row by row, as the back-end keeps
    // them; WriteColumns puts such pixels back. False where the back-end
    // cannot or the columns lie outside.
    virtual bool ReadColumns(int from, int to, std::vector<std::uint32_t>& pixels) {
        (void)from;
        (void)to;
        (void)pixels;
        return false;
    }
    virtual bool WriteColumns(int from, int to, const std::vector<std::uint32_t>& pixels) {
        (void)from;
        (void)to;
        (void)pixels;
        return false;
    }
};

}  // namespace common::renderer
