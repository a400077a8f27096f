/*
 * Sets up a memory context over a top-down 32-bit section, so that what is drawn through dc can be
 * read straight from bits. The constructor fills the section with one colour, and Picture and
 * Count compare each pixel by way of Pixel. The destructor puts the context's first bitmap back
 * before it deletes the context and the section.
 */
#include "Canvas.h"

namespace gdi_test {

Canvas::Canvas(int w, int h, COLORREF fill) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<DWORD*>(memory);
    dc = CreateCompatibleDC(nullptr);
    oldBitmap_ = SelectObject(dc, bitmap);
    Fill(fill);
}

Canvas::~Canvas() {
    SelectObject(dc, oldBitmap_);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

COLORREF Canvas::Pixel(int x, int y) const {
    DWORD v = At(x, y);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

std::vector<std::string> Canvas::Picture(COLORREF ink) const {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += Pixel(x, y) == ink ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

int Canvas::Count(COLORREF colour) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            n += Pixel(x, y) == colour;
    return n;
}

void Canvas::Fill(COLORREF colour) {
    // A COLORREF keeps red in the low byte, the section blue: RGB(255, 0, 0) is stored as
    // 0x00FF0000.
    DWORD v = (DWORD{GetRValue(colour)} << 16) | (DWORD{GetGValue(colour)} << 8) | GetBValue(colour);
    for (int i = 0; i < width * height; ++i)
        bits[i] = v;
}

}  // namespace gdi_test
