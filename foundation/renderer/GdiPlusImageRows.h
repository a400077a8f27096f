// The rows of a GDI+ image in 32-bit RGB, one row locked at a time, for the
// image engine of the pixel filters (FilterImageRect).
#pragma once

#include "foundation/renderer/PixelFilterEngine.h"
#include "platform/gdiplus/gdiplus.h"

namespace common::renderer {

class GdiPlusImageRows : public ImageRows {
public:
    // The image is not owned.
    explicit GdiPlusImageRows(Gdiplus::GpBitmap* image);

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool ReadRow(int y, int x, int count, std::uint32_t* out) override;
    void WriteRow(int y, int x, int count, const std::uint32_t* in) override;

private:
    Gdiplus::GpBitmap* m_image;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace common::renderer
