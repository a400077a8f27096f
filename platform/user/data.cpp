// Window text and window data (styles, ids, user data, procedures, extra bytes).
#include "platform/user/internal/state.h"

#include "platform/user/internal/widget.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <cstring>

using namespace platform::user;

// The text travels as WM_SETTEXT, so the window's procedure may change or refuse it;
// DefWindowProcW is what stores it in the window. A null string is sent as an empty one.
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!FindOrFail(hWnd))
        return FALSE;
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : L"")) ? TRUE : FALSE;
}

// Returns the number of characters copied, without the terminator. For a window of the calling
// thread the procedure answers, so it may give something other than the stored text. An unknown
// handle leaves an empty string in the buffer.
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0)
        return 0;
    WindowPtr w = FindOrFail(hWnd);
    if (!w) {
        lpString[0] = L'\0';
        return 0;
    }
    if (IsOwnedByCallingThread(*w))
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                             reinterpret_cast<LPARAM>(lpString)));
    // Another thread's window: its text as stored, without a message.
    Guard guard(Reg().lock);
    // One place is kept for the terminator: with nMaxCount 5 and the text "Window", 4 characters
    // are copied and the null goes to index 4. nMaxCount is at least 1 here, so the count cannot
    // be negative.
    int count = std::min<int>(static_cast<int>(w->text.size()), nMaxCount - 1);
    std::wmemcpy(lpString, w->text.c_str(), count);
    lpString[count] = L'\0';
    return count;
}

int GetWindowTextLengthW(HWND hWnd) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return 0;
    if (IsOwnedByCallingThread(*w))
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    Guard guard(Reg().lock);
    return static_cast<int>(w->text.size());
}

namespace {

// The whole value must fit, not just its first byte: with 12 extra bytes, an 8-byte value is
// accepted at index 4 and refused at 5. The sign is tested first, because the cast would turn a
// negative index into a huge one.
bool ExtraIndexValid(const Window& w, int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) + size <= w.extra.size();
}

// Reads or writes a value of the window's extra bytes; false with
// ERROR_INVALID_INDEX when the index is outside them.
template <class T>
bool ExchangeExtra(HWND hwnd, int index, const T* value, T* old) {
    WindowPtr w = FindOrFail(hwnd);
    if (!w)
        return false;
    Guard guard(Reg().lock);
    if (!ExtraIndexValid(*w, index, sizeof(T))) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    // The index need not be aligned for T, hence memcpy. The old value is read before the write
    // and under the same lock; a null value makes this a plain read.
    std::memcpy(old, w->extra.data() + index, sizeof(T));
    if (value)
        std::memcpy(w->extra.data() + index, value, sizeof(T));
    return true;
}

// The lock is dropped around both messages, so the procedure runs without it. A WM_STYLECHANGING
// handler can edit styleNew through the pointer, and what it leaves there is what gets stored.
LONG_PTR SetStyle(HWND hwnd, int index, LONG_PTR value) {
    WindowPtr w = Find(hwnd);
    STYLESTRUCT change{};
    {
        Guard guard(Reg().lock);
        change.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
    }
    change.styleNew = static_cast<DWORD>(value);
    SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    bool visibilityChanged = false;
    {
        Guard guard(Reg().lock);
        // The WM_STYLECHANGING handler may have destroyed the window, so it is looked up again.
        if (!Find(hwnd))
            return 0;
        if (index == GWL_STYLE) {
            // The XOR keeps the bits that differ, so this must be worked out before the old style
            // is overwritten.
            visibilityChanged = ((w->style ^ change.styleNew) & WS_VISIBLE) != 0;
            w->style = change.styleNew;
        } else {
            // The topmost state changes only through SetWindowPos.
            w->exStyle = (change.styleNew & ~WS_EX_TOPMOST) | (w->exStyle & WS_EX_TOPMOST);
        }
    }
    if (visibilityChanged)
        SyncWidget(hwnd);
    SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    return static_cast<LONG_PTR>(change.styleOld);
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return 0;
    Guard guard(Reg().lock);
    switch (nIndex) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->parent : w->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA: return w->userData;
    default:
        break;
    }
    // Any other index is taken as an offset into the extra bytes. ExchangeExtra takes the registry
    // lock again while it is held here, so that lock has to be re-entrant.
    LONG_PTR value = 0;
    ExchangeExtra<LONG_PTR>(hWnd, nIndex, nullptr, &value);
    return value;
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return 0;
    if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
        return SetStyle(hWnd, nIndex, dwNewLong);
    Guard guard(Reg().lock);
    LONG_PTR old = 0;
    switch (nIndex) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
        return old;
    case GWLP_HWNDPARENT:
        // A child's parent is only reported here, not changed; only a window that is no child gets
        // a new owner.
        if (w->IsChild())
            return reinterpret_cast<LONG_PTR>(w->parent);
        old = reinterpret_cast<LONG_PTR>(w->owner);
        w->owner = TopLevelOf(reinterpret_cast<HWND>(dwNewLong));
        return old;
    case GWLP_ID:
        old = static_cast<LONG_PTR>(w->id);
        w->id = static_cast<UINT_PTR>(dwNewLong);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = dwNewLong;
        return old;
    default:
        break;
    }
    // An old value of 0 looks the same as a failure. Clearing the error first lets the caller tell
    // them apart, since a bad index sets ERROR_INVALID_INDEX.
    SetLastError(ERROR_SUCCESS);
    ExchangeExtra<LONG_PTR>(hWnd, nIndex, &dwNewLong, &old);
    return old;
}


// Extra bytes are read as a 4-byte LONG directly: in a 64-bit build the pointer-sized call would
// need 8 bytes and refuse the last four.
LONG GetWindowLongW(HWND hWnd, int nIndex) {
    if (nIndex >= 0) {
        LONG value = 0;
        ExchangeExtra<LONG>(hWnd, nIndex, nullptr, &value);
        return value;
    }
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    if (nIndex >= 0) {
        LONG old = 0;
        ExchangeExtra<LONG>(hWnd, nIndex, &dwNewLong, &old);
        return old;
    }
    // Styles are widened without their sign: WS_POPUP, 0x80000000, would otherwise become
    // 0xFFFFFFFF80000000 in a 64-bit LONG_PTR. Other values keep theirs, so -1 stays -1.
    LONG_PTR value = (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
                         ? static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong))
                         : static_cast<LONG_PTR>(dwNewLong);
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, value));
}
