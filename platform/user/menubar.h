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
