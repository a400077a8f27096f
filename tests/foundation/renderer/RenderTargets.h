// Drawing targets of the three back-ends for tests, all read back pixel by
// pixel without a display: GDI and the hybrid on a memory device context with
// a screen-compatible bitmap, GDI+ on a 32-bit RGB image (the kind the data
// types draw their curves into).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GdiPlusRenderer.h"
#include "foundation/renderer/GdiRenderer.h"
#include "foundation/renderer/GraphEx.h"

namespace renderer_test {

using common::renderer::Color;
using common::renderer::Renderer;

enum class BackEnd { Gdi, GdiPlus, Hybrid };

inline const char* NameOf(BackEnd backEnd) {
    switch (backEnd) {
    case BackEnd::Gdi:
        return "GDI";
    case BackEnd::GdiPlus:
        return "GDI+";
    default:
        return "hybrid";
    }
}

inline constexpr BackEnd kAllBackEnds[] = {BackEnd::Gdi, BackEnd::GdiPlus, BackEnd::Hybrid};

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

class RenderTarget {
public:
    RenderTarget(BackEnd backEnd, int width, int height, Color background = Color(kWhite))
        : m_backEnd(backEnd), m_width(width), m_height(height) {
        using namespace Gdiplus::DllExports;
        if (backEnd == BackEnd::GdiPlus) {
            GdipCreateBitmapFromScan0(width, height, 0, Gdiplus::PixelFormat32bppRGB, nullptr, &m_image);
            m_renderer = std::make_unique<common::renderer::GdiPlusRenderer>(m_image);
        } else {
            HDC screen = GetDC(nullptr);
            m_dc.Attach(CreateCompatibleDC(screen));
            m_bitmap = CreateCompatibleBitmap(screen, width, height);
            ReleaseDC(nullptr, screen);
            m_previous = m_dc.SelectObject(m_bitmap);
            if (backEnd == BackEnd::Gdi)
                m_renderer = std::make_unique<common::renderer::GdiRenderer>(&m_dc);
            else
                m_renderer = std::make_unique<common::renderer::GdiHybridRenderer>(&m_dc);
        }
        m_renderer->Clear(background);
    }
    ~RenderTarget() {
        m_renderer.reset();
        if (m_image)
            Gdiplus::DllExports::GdipDisposeImage(m_image);
        if (m_bitmap) {
            m_dc.SelectObject(m_previous);
            DeleteObject(m_bitmap);
        }
    }
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    Renderer& R() { return *m_renderer; }
    BackEnd GetBackEnd() const { return m_backEnd; }
    // The device context of GDI and hybrid targets.
    CDC& Dc() { return m_dc; }
    Gdiplus::GpBitmap* Image() const { return m_image; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    Color Pixel(int x, int y) const {
        if (m_image) {
            Gdiplus::ARGB argb = 0;
            Gdiplus::DllExports::GdipBitmapGetPixel(m_image, x, y, &argb);
            return Color(argb);
        }
        return Color::FromColorRef(::GetPixel(m_dc.GetSafeHdc(), x, y));
    }
    // One string a row: '#' where the pixel is of the colour, '.' elsewhere.
    std::vector<std::string> Picture(Color ink) const {
        return PictureOf([&](Color c) { return c == ink; });
    }
    // '#' where the pixel differs from the colour.
    std::vector<std::string> InkOn(Color background) const {
        return PictureOf([&](Color c) { return !(c == background); });
    }
    // The bounding box of the pixels that differ from the colour; empty
    // (right <= left) when there are none.
    common::renderer::RectI InkBounds(Color background) const {
        common::renderer::RectI box{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (!(Pixel(x, y) == background)) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
    int CountInk(Color background) const {
        int count = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                count += Pixel(x, y) == background ? 0 : 1;
        return count;
    }

private:
    std::vector<std::string> PictureOf(const std::function<bool(Color)>& isInk) const {
        std::vector<std::string> rows;
        for (int y = 0; y < m_height; ++y) {
            std::string row;
            for (int x = 0; x < m_width; ++x)
                row += isInk(Pixel(x, y)) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    BackEnd m_backEnd;
    int m_width;
    int m_height;
    CDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    Gdiplus::GpBitmap* m_image = nullptr;
    std::unique_ptr<Renderer> m_renderer;
};

// The picture (as RenderTarget::Picture) of a width x height target with the
// rectangles inked.
inline std::vector<std::string> ExpectedPicture(int width, int height,
                                                const std::vector<common::renderer::RectI>& inked) {
    std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
    for (const common::renderer::RectI& r : inked)
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '#';
    return rows;
}

// The red channel along row 10 of a black polyline from x = 3 to 199 with a
// point every 7 pixels, drawn after every third point or all at once.
inline std::vector<int> DashedRow(BackEnd backEnd, common::renderer::PenStyle style, float width, bool inPieces) {
    RenderTarget target(backEnd, 210, 20);
    Renderer& r = target.R();
    std::unique_ptr<common::renderer::Pen> pen(r.CreatePen(Color(kBlack), style, width));
    std::unique_ptr<common::renderer::Polyline> polyline(r.CreatePolyline());
    for (int i = 0; i <= 28; ++i) {
        polyline->AddPoint(3.0f + 7.0f * i, 10.0f);
        if (inPieces && i % 3 == 0)
            r.DrawPolylineSegments(polyline.get(), pen.get());
    }
    r.DrawPolyline(polyline.get(), pen.get());
    std::vector<int> row;
    for (int x = 0; x < target.Width(); ++x)
        row.push_back(target.Pixel(x, 10).GetRed());
    return row;
}

// GraphEx (the interface fonts, gradients, encoders) for each test.
class WithGraphEx : public testing::Test {
protected:
    void SetUp() override { GraphEx_Init(); }
    void TearDown() override { GraphEx_Exit(); }
};

}  // namespace renderer_test
