// What every standard control shares: its data behind the window's extra
// bytes, notifications to its parent, its font and colours.
#pragma once

#include "platform/gdi/wingdi.h"
#include "platform/win32/rect.h"
#include "platform/user/winuser.h"

#include <string>

namespace platform::controls {

// A control keeps a pointer to its data in the first extra bytes of its
// window, made at WM_NCCREATE and freed at WM_NCDESTROY.
constexpr int kDataIndex = 0;
constexpr int kExtraBytes = sizeof(void*);

template <class Data>
Data* DataOf(HWND hwnd) {
    return reinterpret_cast<Data*>(GetWindowLongPtrW(hwnd, kDataIndex));
}

// The data's life follows the window's; other messages find it or null.
template <class Data>
Data* AttachOrDetach(HWND hwnd, UINT message) {
    if (message == WM_NCCREATE) {
        auto* data = new Data();
        SetWindowLongPtrW(hwnd, kDataIndex, reinterpret_cast<LONG_PTR>(data));
        return data;
    }
    Data* data = DataOf<Data>(hwnd);
    if (message == WM_NCDESTROY && data) {
        SetWindowLongPtrW(hwnd, kDataIndex, 0);
        delete data;
        return nullptr;
    }
    return data;
}

// Registers a global class of the layer with room for the data pointer.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT classStyle, LPCWSTR cursor);

// The window that hears of a control: its parent, the owner of a pop-up.
HWND NotifyTarget(HWND control);
// WM_COMMAND with the code to the parent. False when the control is gone
// afterwards (its parent destroyed it): the caller must not touch it again.
bool NotifyParent(HWND control, WORD code);
// As NotifyParent, sent only when the style bit is set.
bool NotifyParentIf(HWND control, DWORD styleBit, WORD code);

DWORD StyleOf(HWND hwnd);
// Whether the window is of the class (names compare without case).
bool HasClass(HWND hwnd, LPCWSTR className);
UINT ControlId(HWND hwnd);
std::wstring TextOf(HWND hwnd);
RECT ClientRectOf(HWND hwnd);

// The font a control draws with: the one set by WM_SETFONT, else the
// interface font.
HFONT FontOrDefault(HFONT font);
// Line height of a font (tmHeight).
int LineHeightOf(HFONT font);
// Width of a text in a font.
int TextWidth(HDC dc, const std::wstring& text, std::size_t count = std::wstring::npos);

// The parent's WM_CTLCOLOR* answer, with the usual colours set before it
// asks: the brush to fill the control's background with.
HBRUSH ControlColours(HWND control, HDC dc, UINT ctlColorMessage);

// The fill of a selection a control keeps showing while another window has
// the focus: the highlight colour a third strong over the window colour, so
// that it reads apart from both the focused highlight and the background and
// the window text stays legible on it, in light and dark palettes alike.
COLORREF UnfocusedSelectionColour();
// Fills a selected item: the highlight while the control has the focus, else
// the unfocused selection's colour.
void FillSelection(HDC dc, const RECT& rect, bool focused);

// Whether the window hides focus rectangles or keyboard underlines now.
bool HidesFocus(HWND hwnd);
bool HidesAccelerators(HWND hwnd);

// Copies text into a caller's buffer of `capacity` characters, never past it;
// the number of characters copied without the terminator.
LRESULT CopyToBuffer(const std::wstring& text, std::size_t capacity, LPWSTR buffer);

// Mouse position in a mouse message's lParam.
inline POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// A device context selected with the control's font, released at the end.
class PaintContext {
public:
    PaintContext(HWND hwnd, HFONT font);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    HDC dc() const { return dc_; }
    const RECT& paint() const { return ps_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
    HGDIOBJ oldFont_;
};

}  // namespace platform::controls
