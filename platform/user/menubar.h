// Menus shown: a top-level window's menu bar in its non-client area.
#pragma once

#include "platform/user/handles.h"
#include "platform/win32/types.h"

// The window's menu bar (top-level windows; a child's menu field is its id).
HMENU GetMenu(HWND hWnd);
// Gives the window a menu bar (null: none) and lays out its frame anew. The
// previous menu is not destroyed.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
// Paints the menu bar again after its items changed.
BOOL DrawMenuBar(HWND hWnd);

// A maximised MDI child's controls on its frame's menu bar: the child's
// system menu as the bar's first item (drawn as its icon) and Minimize,
// Restore and Close at the bar's right end, which send WM_SYSCOMMAND to the
// child. Positions on the bar count from the system menu while it is there.
BOOL AddChildControlsToMenuBar(HMENU bar, HWND child);
// Takes them off again (the child's system menu stays the child's).
BOOL RemoveChildControlsFromMenuBar(HMENU bar);
