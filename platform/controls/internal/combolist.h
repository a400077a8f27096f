// How a combo box and its drop-down list ("ComboLBox") talk: the list tells
// the combo box of a pick or a cancel with these private messages.
#pragma once

#include "platform/user/messages.h"

namespace platform::controls {

// To the combo box: the user picked the list's current item (wParam 0) or
// left the list without a pick (wParam 1).
constexpr UINT kComboListDone = WM_USER + 0x0E00;
constexpr WPARAM kComboPicked = 0;
constexpr WPARAM kComboCancelled = 1;

// To the list: it opens with the press that opened it still down (wParam 1),
// so that the release of that press picks nothing unless over an item.
constexpr UINT kComboListOpening = WM_USER + 0x0E01;

constexpr const wchar_t* kComboListClass = L"ComboLBox";

}  // namespace platform::controls
