// A memory device context on a 32-bit top-down DIB section, for drawing tests
// that read the pixels straight from the section's memory.
#pragma once

#include <cstdint>

#include "foundation/renderer/Dib32Info.h"
#include "platform/afxwin/afxwin.h"

namespace renderer_test {

// Owns the bitmap and the device context it is selected into, which is why copying is ruled out.
class DibCanvas {
public:
    DibCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : width(width), height(height) {
        // With top-down rows and 32-bit pixels there is no padding, so pixel (x, y) is simply
        // m_bits[y * width + x].
        const BITMAPINFO info = common::renderer::Dib32Info(width, height, true);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<std::uint32_t*>(bits);
        dc.CreateCompatibleDC(nullptr);
        m_previous = dc.SelectObject(m_bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~DibCanvas() {
        // GDI does not delete a bitmap that is still selected, so the previous one goes back
        // first.
        dc.SelectObject(m_previous);
        DeleteObject(m_bitmap);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    // The section stores red in the high byte and COLORREF in the low one: 0x00FF0000 becomes
    // RGB(255, 0, 0). Neither accessor checks x and y against the size.
    COLORREF Pixel(int x, int y) const {
        const std::uint32_t v = m_bits[y * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    void SetPixel(int x, int y, COLORREF color) {
        m_bits[y * width + x] = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    }

    CDC dc;
    const int width;
    const int height;

private:
    HBITMAP m_bitmap = nullptr;
    std::uint32_t* m_bits = nullptr;
    HGDIOBJ m_previous = nullptr;
};

constexpr COLORREF kWhiteRef = RGB(255, 255, 255);
constexpr COLORREF kBlackRef = RGB(0, 0, 0);
constexpr COLORREF kRedRef = RGB(255, 0, 0);
constexpr COLORREF kBlueRef = RGB(0, 0, 255);

inline COLORREF GreyRef(int v) { return RGB(v, v, v); }

}  // namespace renderer_test
