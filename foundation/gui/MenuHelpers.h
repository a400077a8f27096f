// Copying, searching and trimming menus, and radio marks from update handlers.
#pragma once

#include <memory>

#include "platform/afxwin/afxwin.h"

// A new pop-up menu with a copy of every item of menu: type, state, id,
// check-mark bitmaps, item data, text (at most 254 characters) and item
// bitmap; sub-menus are copied recursively. The bitmaps are shared, not
// copied. An empty pop-up for a menu without items or handle.
std::unique_ptr<CMenu> CopyMenu(const CMenu& menu);

// Position of the first top-level item with that command id; -1 when none.
int FindMenuItemPosition(HMENU menu, UINT commandId);

// Deletes every item whose sub-menu has no items. With recursive, the
// sub-menus that have items are trimmed the same way; a sub-menu that becomes
// empty only through that stays.
void RemoveEmptySubmenus(HMENU menu, bool recursive);

// Deletes leading and trailing separators and all but one of each run of
// separators, in the menu and all its sub-menus.
void RemoveRedundantSeparators(HMENU menu);

// In an update handler for a menu item: marks the item of commandId with the
// radio bullet when checked, removes the mark otherwise. Nothing for tool-bar
// buttons and other controls.
void SetMenuRadio(CCmdUI* cmdUI, UINT commandId, bool checked);
