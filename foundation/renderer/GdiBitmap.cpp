/*
 * Keeps a GDI bitmap selected into its own memory device context, through which clearing, pixel
 * access and the renderer work. One constructor makes a bitmap in the target's format and fills it
 * with the key colour; the other decodes a resource and copies it, premultiplied, into a 32-bit
 * DIB section. Without a bitmap the size reads as 0 and Save returns false. The destructor takes
 * the parts down in reverse order of their dependence.
 */
#include "foundation/renderer/GdiBitmap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/renderer/CGdiPlusBitmap.h"
#include "foundation/renderer/Dib32Info.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace common::renderer {

namespace {

// The device context that new bitmaps are made compatible with: the target,
// or the desktop's window context for the call.
class CompatibleDc {
public:
    explicit CompatibleDc(CDC* dc) : m_dc(dc ? dc->GetSafeHdc() : nullptr) {
        if (!m_dc) {
            m_window = GetDesktopWindow();
            m_dc = GetWindowDC(m_window);
            m_released = true;
        }
    }
    ~CompatibleDc() {
        if (m_released && m_dc)
            ReleaseDC(m_window, m_dc);
    }
    // A copy would release the same window context twice.
    CompatibleDc(const CompatibleDc&) = delete;
    CompatibleDc& operator=(const CompatibleDc&) = delete;

    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HWND m_window = nullptr;
    // Set when the context was fetched here and the destructor must give it back; a caller's
    // context is left alone.
    bool m_released = false;
};

// Premultiplies one 0xAARRGGBB pixel: each colour channel times alpha / 255.
std::uint32_t Premultiplied(std::uint32_t argb) {
    // GDI's alpha blending expects premultiplied colours. For example 0x80FF0000 becomes
    // 0x80800000, as 255 * 128 / 255 = 128.
    const std::uint32_t alpha = argb >> 24;
    const std::uint32_t red = ((argb >> 16) & 0xFF) * alpha / 255;
    const std::uint32_t green = ((argb >> 8) & 0xFF) * alpha / 255;
    const std::uint32_t blue = (argb & 0xFF) * alpha / 255;
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

}  // namespace

GdiBitmap::GdiBitmap(CDC* dc, int width, int height, Color background, BitmapMode mode)
    : m_keyColor(background.ToColorRef()), m_mode(mode) {
    const CompatibleDc target(dc);
    m_memoryDc.Attach(CreateCompatibleDC(target.Get()));
    // Compatible with the target: a bitmap compatible with the new memory
    // context would be monochrome.
    m_bitmap.Attach(CreateCompatibleBitmap(target.Get(), width, height));
    if (m_bitmap.GetSafeHandle()) {
        // The context's original bitmap is remembered because the destructor has to select it
        // back.
        m_previousBitmap = m_memoryDc.SelectObject(m_bitmap.GetSafeHandle());
        Clear();
    }
}

GdiBitmap::GdiBitmap(CDC* dc, unsigned resourceId, const wchar_t* resourceType, HMODULE module, bool topDown)
    : m_mode(BitmapMode::Alpha) {
    CGdiPlusBitmap image;
    const bool loaded = image.Load(resourceId, resourceType, module);
    const CompatibleDc target(dc);
    // Made before the load result is checked, so a failed load still leaves a memory context for
    // the other methods.
    m_memoryDc.Attach(CreateCompatibleDC(target.Get()));
    if (!loaded)
        return;
    const int width = static_cast<int>(image.GetWidth());
    const int height = static_cast<int>(image.GetHeight());
    BITMAPINFO info = Dib32Info(width, height, topDown);
    void* bits = nullptr;
    m_bitmap.Attach(CreateDIBSection(target.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!m_bitmap.GetSafeHandle() || !bits)
        return;
    const Gdiplus::Rect whole{0, 0, width, height};
    BitmapData data{};
    // Asking for this format makes GDI+ deliver straight, not premultiplied, alpha whatever the
    // image's own format, so premultiplying happens exactly once.
    if (GdipBitmapLockBits(image.GetImage(), &whole, ImageLockModeRead, PixelFormat32bppARGB, &data) == Ok) {
        auto* target32 = static_cast<std::uint32_t*>(bits);
        for (int row = 0; row < height; ++row) {
            // Source rows are Stride bytes apart, which need not equal width * 4. The DIB
            // section's 32-bit rows have no padding, so they advance by width.
            const auto* source = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                                        static_cast<std::ptrdiff_t>(row) * data.Stride);
            std::uint32_t* destination = target32 + static_cast<std::size_t>(row) * width;
            for (int column = 0; column < width; ++column)
                destination[column] = Premultiplied(source[column]);
        }
        GdipBitmapUnlockBits(image.GetImage(), &data);
    }
    m_previousBitmap = m_memoryDc.SelectObject(m_bitmap.GetSafeHandle());
}

GdiBitmap::~GdiBitmap() {
    // The renderer was given a pointer to m_memoryDc, so it goes first. The old bitmap is then
    // selected back, because GDI does not delete a bitmap that is still selected into a context.
    m_renderer.reset();
    if (m_previousBitmap)
        m_memoryDc.SelectObject(m_previousBitmap);
    m_bitmap.DeleteObject();
    m_memoryDc.DeleteDC();
}

void GdiBitmap::Clear() {
    HBRUSH brush = CreateSolidBrush(m_keyColor);
    const RECT whole{0, 0, GetWidth(), GetHeight()};
    ::FillRect(m_memoryDc.GetSafeHdc(), &whole, brush);
    DeleteObject(brush);
}

int GdiBitmap::GetWidth() {
    BITMAP info{};
    return m_bitmap.GetSafeHandle() && m_bitmap.GetBitmap(&info) ? info.bmWidth : 0;
}

int GdiBitmap::GetHeight() {
    BITMAP info{};
    // bmHeight may carry a sign for the row order; callers need the plain size.
    return m_bitmap.GetSafeHandle() && m_bitmap.GetBitmap(&info) ? std::abs(info.bmHeight) : 0;
}

// Outside the bitmap GDI returns CLR_INVALID, all bits set, which converts to white.
Color GdiBitmap::GetPixel(int x, int y) { return Color::FromColorRef(m_memoryDc.GetPixel(x, y)); }

void GdiBitmap::SetPixel(int x, int y, Color color) { m_memoryDc.SetPixelV(x, y, color.ToColorRef()); }

Renderer* GdiBitmap::GetRenderer() {
    // Made once and kept, so callers share one renderer that the bitmap owns and that ends with
    // it.
    if (!m_renderer)
        m_renderer = std::make_unique<GdiRenderer>(&m_memoryDc);
    return m_renderer.get();
}

bool GdiBitmap::Save(const wchar_t* path, std::optional<int>) {
    if (!m_bitmap.GetSafeHandle() || !path)
        return false;
    CImage image;
    // The CImage only borrows the handle. Without the Detach below, its destructor would delete
    // the bitmap that m_bitmap still owns.
    image.Attach(static_cast<HBITMAP>(m_bitmap.GetSafeHandle()));
    const HRESULT result = image.Save(path, ImageFormatPNG);
    image.Detach();
    return SUCCEEDED(result);
}

}  // namespace common::renderer
