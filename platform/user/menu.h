// Menus as data: items with ids, texts, states and pop-ups, changed by
// position or by command (searching pop-ups too). What command update
// handlers change, and menus loaded from a module's menu resources.
// Showing menus is in menubar.h.
#pragma once

#include "platform/user/handles.h"
#include "platform/win32/types.h"

constexpr UINT MF_INSERT = 0x00000000;
constexpr UINT MF_CHANGE = 0x00000080;
constexpr UINT MF_APPEND = 0x00000100;
constexpr UINT MF_DELETE = 0x00000200;
constexpr UINT MF_REMOVE = 0x00001000;
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_USECHECKBITMAPS = 0x00000200;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_BITMAP = 0x00000004;
constexpr UINT MF_OWNERDRAW = 0x00000100;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_UNHILITE = 0x00000000;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_DEFAULT = 0x00001000;
constexpr UINT MF_SYSMENU = 0x00002000;
constexpr UINT MF_HELP = 0x00004000;
constexpr UINT MF_RIGHTJUSTIFY = 0x00004000;
constexpr UINT MF_MOUSESELECT = 0x00008000;
constexpr UINT MFT_RADIOCHECK = 0x00000200;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
// RemoveMenu keeps a removed pop-up; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

int GetMenuItemCount(HMENU hMenu);
// 0xFFFFFFFF for a pop-up or a position beyond the menu.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
// The item's MF_* flags (a pop-up: its item count in the high byte), or
// 0xFFFFFFFF when there is no such item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);

// The previous MF_ENABLED/MF_GRAYED/MF_DISABLED state, or -1 when there is no such item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// The previous MF_CHECKED/MF_UNCHECKED state, or (DWORD)-1.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// Checks one item of a range as a radio item and unchecks the others.
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);

inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCWSTR s) { return AppendMenuW(m, f, id, s); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR s) { return InsertMenuW(m, p, f, id, s); }
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR s) { return ModifyMenuW(m, p, f, id, s); }
inline int GetMenuString(HMENU m, UINT id, LPWSTR s, int n, UINT f) { return GetMenuStringW(m, id, s, n, f); }

// A menu from a module's menu resource (MENUITEMTEMPLATEHEADER and items; a
// null module: the program's resources), or from such bytes. Null, with the
// last error set, for a missing or malformed resource.
HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
HMENU LoadMenuIndirectW(const void* lpMenuTemplate);
inline HMENU LoadMenu(HINSTANCE h, LPCWSTR name) { return LoadMenuW(h, name); }
