// The "Scroll &Range" pop-up of the document menu's View menu: the texts of
// its entries, and showing it for the time scroll bar's mode button.
#pragma once

#include <string>

#include "platform/win32/types.h"
#include "platform/user/handles.h"

namespace vis::graph {

// The text of the entry at position (with its "&"); empty where there is none.
std::wstring ScrollRangeMenuText(int position);

// Shows the pop-up at a screen point for owner, with the entry at position
// mode marked as the chosen one of its radio group; the chosen command goes
// to owner as WM_COMMAND. Returns when the pop-up has closed. align: the
// TPM_* flags that place the pop-up at the point (its left edge by default).
void ShowScrollRangeMenu(HWND owner, POINT at, int mode, UINT align = 0);

}  // namespace vis::graph
