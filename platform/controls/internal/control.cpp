/*
 * Shared helpers with which a control registers its window class, reports to its parent, measures
 * text and paints. They keep no state of their own: style, id, text and colours are read from the
 * window or the system at each call. Notifications and colour requests both go to the window
 * NotifyTarget names and are sent synchronously, so the parent's handler has finished before the
 * control continues. Measuring and painting both pass through FontOrDefault, so a null font gives
 * the same metrics as the text drawn.
 */
#include "platform/controls/internal/control.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace platform::controls {

void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT classStyle, LPCWSTR cursor) {
    WNDCLASSW wc{};
    wc.style = classStyle | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    // AttachOrDetach stores the data pointer in these bytes; without them it would have no room.
    wc.cbWndExtra = kExtraBytes;
    wc.hCursor = LoadCursorW(nullptr, cursor ? cursor : IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassW(&wc);  // a second registration fails harmlessly
}

HWND NotifyTarget(HWND control) { return GetParent(control); }

// The id goes in the low word and the code in the high word: id 5 with code 3 arrives as
// 0x00030005. Without a parent nothing is sent.
bool NotifyParent(HWND control, WORD code) {
    HWND target = NotifyTarget(control);
    if (target)
        SendMessageW(target, WM_COMMAND, MAKEWPARAM(ControlId(control), code), reinterpret_cast<LPARAM>(control));
    return IsWindow(control) != FALSE;
}

// A clear style bit returns true, since no handler ran that could have destroyed the control.
bool NotifyParentIf(HWND control, DWORD styleBit, WORD code) {
    if (!(StyleOf(control) & styleBit))
        return true;
    return NotifyParent(control, code);
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

bool HasClass(HWND hwnd, LPCWSTR className) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(hwnd, name, 64);
    std::size_t i = 0;
    for (; i < static_cast<std::size_t>(length) && className[i]; ++i) {
        if (std::towlower(static_cast<wint_t>(name[i])) != std::towlower(static_cast<wint_t>(className[i])))
            return false;
    }
    // Both names must end together, so "Edit" does not match "EditBox".
    return i == static_cast<std::size_t>(length) && className[i] == L'\0';
}

UINT ControlId(HWND hwnd) { return static_cast<UINT>(GetWindowLongPtrW(hwnd, GWLP_ID)); }

std::wstring TextOf(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    // The reported length may exceed the text actually copied, so the string shrinks to the copied
    // count.
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

RECT ClientRectOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

HFONT FontOrDefault(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int LineHeightOf(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontOrDefault(font));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // At least 1, even when the metrics could not be read and tm is still zero.
    return std::max<int>(tm.tmHeight, 1);
}

int TextWidth(HDC dc, const std::wstring& text, std::size_t count) {
    count = std::min(count, text.size());
    if (count == 0)
        return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(count), &size);
    return size.cx;
}

HBRUSH ControlColours(HWND control, HDC dc, UINT ctlColorMessage) {
    const bool window = ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    HWND target = NotifyTarget(control);
    LRESULT brush = target ? SendMessageW(target, ctlColorMessage, reinterpret_cast<WPARAM>(dc),
                                          reinterpret_cast<LPARAM>(control))
                           : 0;
    // No parent, or a parent that returned no brush, leaves the choice to the default procedure.
    if (!brush)
        brush = DefWindowProcW(control, ctlColorMessage, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(control));
    return reinterpret_cast<HBRUSH>(brush);
}

COLORREF UnfocusedSelectionColour() {
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
    // Adding 1 before the division rounds to nearest: strong 0 over weak 255 gives 511 / 3 = 170.
    auto third = [](BYTE strong, BYTE weak) { return static_cast<BYTE>((strong + 2 * weak + 1) / 3); };
    return RGB(third(GetRValue(highlight), GetRValue(window)), third(GetGValue(highlight), GetGValue(window)),
               third(GetBValue(highlight), GetBValue(window)));
}

void FillSelection(HDC dc, const RECT& rect, bool focused) {
    if (focused) {
        FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
        return;
    }
    // This brush is created here and must be deleted; the system colour brush above belongs to the
    // system.
    HBRUSH unfocused = CreateSolidBrush(UnfocusedSelectionColour());
    FillRect(dc, &rect, unfocused);
    DeleteObject(unfocused);
}

bool HidesFocus(HWND hwnd) { return (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0; }

bool HidesAccelerators(HWND hwnd) { return (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0; }

LRESULT CopyToBuffer(const std::wstring& text, std::size_t capacity, LPWSTR buffer) {
    // A zero capacity must leave here, or capacity - 1 would wrap around. With capacity 4, "hello"
    // becomes "hel" and the result is 3.
    if (!buffer || capacity == 0)
        return 0;
    std::size_t count = std::min(text.size(), capacity - 1);
    std::wmemcpy(buffer, text.data(), count);
    buffer[count] = L'\0';
    return static_cast<LRESULT>(count);
}

// ps_ is declared before dc_, so it is zeroed before BeginPaint fills it; the reverse order would
// wipe the paint data.
PaintContext::PaintContext(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {
    oldFont_ = dc_ ? SelectObject(dc_, FontOrDefault(font)) : nullptr;
}

PaintContext::~PaintContext() {
    // The old font goes back while the device context is still valid, before EndPaint releases it.
    if (dc_)
        SelectObject(dc_, oldFont_);
    EndPaint(hwnd_, &ps_);
}

}  // namespace platform::controls
