// The sheet's use of the tab control (WC_TABCONTROLW), by its messages.
#pragma once

#include "platform/user/handles.h"
#include "platform/win32/types.h"

#include <string>

namespace platform::dialogs::tabs {

int Insert(HWND tab, int index, const std::wstring& text);
void Remove(HWND tab, int index);
int Selected(HWND tab);
void Select(HWND tab, int index);
// The window rectangle that shows a display rectangle (larger), or the reverse.
void Adjust(HWND tab, bool larger, RECT* rect);
std::wstring TextOf(HWND tab, int index);

}  // namespace platform::dialogs::tabs
