// Reading a tree view's items through its messages, for the plug-in dialog
// tests.
#pragma once

#include <string>

#include "platform/controls/commctrl.h"
#include "platform/user/winuser.h"

namespace tree_test {

inline std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t buffer[256] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = buffer;
    data.cchTextMax = 256;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    return buffer;
}

// The item next to item by code (TVGN_ROOT, TVGN_CHILD, TVGN_NEXT), or null.
inline HTREEITEM Next(HWND tree, HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

}  // namespace tree_test
