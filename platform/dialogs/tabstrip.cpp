// The sheet's use of the tab control, by its messages.
#include "platform/dialogs/internal/tabstrip.h"

#include "platform/controls/commctrl.h"
#include "platform/user/winuser.h"

namespace platform::dialogs::tabs {

// Wraps the tab control's messages so that the sheet can add, remove, pick, measure and read tabs
// by index. The functions keep no state: each sends one message synchronously to the given window,
// so pointers to local structures and buffers need to last only for the call.
int Insert(HWND tab, int index, const std::wstring& text) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    return static_cast<int>(SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                                         reinterpret_cast<LPARAM>(&item)));
}

void Remove(HWND tab, int index) { SendMessageW(tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0); }

int Selected(HWND tab) { return static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)); }

void Select(HWND tab, int index) { SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0); }

// With larger TRUE the rectangle grows from page area to whole control, with FALSE it shrinks the
// other way, in place.
void Adjust(HWND tab, bool larger, RECT* rect) {
    SendMessageW(tab, TCM_ADJUSTRECT, larger ? TRUE : FALSE, reinterpret_cast<LPARAM>(rect));
}

std::wstring TextOf(HWND tab, int index) {
    // Starts zeroed, so an index the control doesn't fill in gives an empty string.
    wchar_t text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

}  // namespace platform::dialogs::tabs
