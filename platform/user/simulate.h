// Input as the desktop delivers it, and the pixels windows drew, for tests
// that run without a display. Input is processed on the calling thread,
// which must be the user-interface thread; it reaches windows through their
// queues exactly as real input does (hit testing, capture, activation,
// double clicks, key state).
#pragma once

#include "platform/user/handles.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MouseButton { Left, Right, Middle, X1, X2 };

// time: the event's time stamp in ms (GetMessageTime); 0 takes the clock.
// Double clicks are judged by these stamps, so tests pass them explicitly.
void SimulateMouseMove(POINT screen, DWORD time = 0);
void SimulateMouseButton(MouseButton button, bool down, POINT screen, DWORD time = 0);
void SimulateMouseWheel(int delta, POINT screen, DWORD time = 0);
// The mouse leaves every window of the application.
void SimulateMouseExit(DWORD time = 0);
// A key going down or up. text: the characters the key types (for
// TranslateMessage); empty takes those of a US keyboard layout.
void SimulateKey(int virtualKey, bool down, std::wstring_view text = {}, DWORD time = 0);

// Files dragged from the desktop and dropped on a window at a point of its
// client area: urls as the desktop's drag carries them ("file:///...",
// "https://...").
void SimulateFileDrop(HWND hwnd, POINT client, const std::vector<std::wstring>& urls);

// The desktop's style or colour scheme changes, as when the person picks
// another theme: the application hears of a new palette.
void SimulateDesktopStyleChange();

// Every MessageBeep of the calling thread is also handed to observer (empty:
// none), with its sound type (MB_ICONWARNING, ...); returns the previous one.
using BeepObserver = std::function<void(UINT type)>;
BeepObserver SetBeepObserver(BeepObserver observer);

// Every move or size the calling thread hands to the window manager (a press
// on a caption or sizing edge) is also handed to observer (empty: none), just
// before the window manager is asked: move, or the side being sized
// (WMSZ_LEFT 1 ... WMSZ_BOTTOMRIGHT 8). None is asked for, nor observed, once
// the X server says the button is up again. Returns the previous observer.
// Without a window manager the request itself does nothing.
using WindowDragObserver = std::function<void(HWND hwnd, bool move, UINT side)>;
WindowDragObserver SetWindowDragObserver(WindowDragObserver observer);

// A pixel of a window's retained surface as a COLORREF (0x00BBGGRR), in
// client coordinates (window coordinates with nonClient); CLR_INVALID
// (0xFFFFFFFF) outside the window.
COLORREF GetWindowPixel(HWND hwnd, int x, int y, bool nonClient = false);
// A pixel of a window's retained surface as straight (not premultiplied)
// 0xAARRGGBB, in window coordinates; a window without per-pixel alpha is
// opaque. 0 outside the window.
DWORD GetWindowPixelArgb(HWND hwnd, int x, int y);
// Writes the whole window's picture, its alpha included, as a PNG file.
bool SaveWindowPicture(HWND hwnd, const std::wstring& path);
// The pixel the screen shows at a point: that of the front-most visible
// window there, children over their parents; CLR_INVALID where no window is.
COLORREF GetScreenPixel(POINT screen);

}  // namespace platform
