// A memory device context on a 32-bit top-down DIB section, whose pixels the
// tests read straight from the section's memory.
#pragma once

#include "platform/gdi/wingdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gdi_test {

class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    DWORD* bits = nullptr;  // 0x00RRGGBB, top row first
    int width = 0;
    int height = 0;

    DWORD At(int x, int y) const { return bits[y * width + x]; }
    COLORREF Pixel(int x, int y) const;
    // The rows as text: '#' where the pixel has colour ink, '.' elsewhere.
    std::vector<std::string> Picture(COLORREF ink) const;
    int Count(COLORREF colour) const;
    void Fill(COLORREF colour);

private:
    HGDIOBJ oldBitmap_ = nullptr;
};

// Selects an object for the scope and deletes it afterwards.
class Use {
public:
    Use(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
    ~Use() {
        SelectObject(dc_, old_);
        DeleteObject(object_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ old_;
};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace gdi_test
