// A plain window for the players to draw their frames into, and the colour
// they drew at a point of it.
#pragma once

#include <cstdint>

#include "platform/gdi/wingdi.h"
#include "platform/user/winuser.h"

namespace media_test {

// A visible pop-up window of width x height pixels; null when none can be made.
inline HWND MakeVideoWindow(int width, int height) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = L"MediaTestVideoWindow";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"video", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                           nullptr, nullptr, nullptr);
}

// The colour of the window's client area at (x, y), 0x00RRGGBB.
inline uint32_t WindowColourAt(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return static_cast<uint32_t>(GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour));
}

}  // namespace media_test
