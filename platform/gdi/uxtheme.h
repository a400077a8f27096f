// Visual styles: theme parts drawn through the desktop's widget style (Qt's
// QStyle), so that owner-drawn controls look like the rest of the desktop.
// The classes "Button" (push buttons, check boxes, radio buttons),
// "PROGRESS" (bar and fill), "TREEVIEW" (expand glyphs), "TAB" (tabs and
// their pane), "WINDOW" (caption buttons) and "REBAR" (the gripper) are
// known; OpenThemeData of any other class
// returns null and callers draw the classic
// look. Themes are drawn on the user-interface thread only.
#pragma once

#include "platform/user/handles.h"

using HTHEME = struct HTHEME__*;

// "Button" parts and push-button states.
constexpr int BP_PUSHBUTTON = 1;
constexpr int BP_RADIOBUTTON = 2;
constexpr int BP_CHECKBOX = 3;
constexpr int PBS_NORMAL = 1;
constexpr int PBS_HOT = 2;
constexpr int PBS_PRESSED = 3;
constexpr int PBS_DISABLED = 4;
constexpr int PBS_DEFAULTED = 5;
// Check-box and radio-button states: unchecked, checked, mixed, each normal,
// hot, pressed, disabled (1..12 for check boxes, 1..8 for radio buttons).
constexpr int CBS_UNCHECKEDNORMAL = 1;
constexpr int CBS_CHECKEDNORMAL = 5;

// "PROGRESS" parts and the fill's states.
constexpr int PP_BAR = 1;
constexpr int PP_BARVERT = 2;
constexpr int PP_CHUNK = 3;
constexpr int PP_CHUNKVERT = 4;
constexpr int PP_FILL = 5;
constexpr int PP_FILLVERT = 6;
constexpr int PBFS_NORMAL = 1;
constexpr int PBFS_ERROR = 2;
constexpr int PBFS_PAUSED = 3;
constexpr int PBFS_PARTIAL = 4;

// "TREEVIEW": the expand button (glyph), closed or opened.
constexpr int TVP_GLYPH = 2;
constexpr int GLPS_CLOSED = 1;
constexpr int GLPS_OPENED = 2;

// "TAB": a tab and the pane under the tabs.
constexpr int TABP_TABITEM = 1;
constexpr int TABP_PANE = 9;
constexpr int TIS_NORMAL = 1;
constexpr int TIS_HOT = 2;
constexpr int TIS_SELECTED = 3;
constexpr int TIS_DISABLED = 4;
constexpr int TIS_FOCUSED = 5;

// "WINDOW": the caption buttons of a small caption, drawn as the style's
// title-bar buttons. Each has the states normal, hot, pushed, disabled.
constexpr int WP_MINBUTTON = 15;
constexpr int WP_MAXBUTTON = 17;
constexpr int WP_CLOSEBUTTON = 18;
constexpr int CBS_NORMAL = 1;
constexpr int CBS_HOT = 2;
constexpr int CBS_PUSHED = 3;
constexpr int CBS_DISABLED = 4;
constexpr int MINBS_NORMAL = 1;
constexpr int MINBS_HOT = 2;
constexpr int MINBS_PUSHED = 3;
constexpr int MAXBS_NORMAL = 1;
constexpr int MAXBS_HOT = 2;
constexpr int MAXBS_PUSHED = 3;

// "REBAR": the gripper of a tool bar that stands in a row.
constexpr int RP_GRIPPER = 1;

enum THEMESIZE { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 };

BOOL IsThemeActive();
// pszClassList: class names separated by semicolons; the first known one is opened.
HTHEME OpenThemeData(HWND hwnd, LPCWSTR pszClassList);
HRESULT CloseThemeData(HTHEME hTheme);
HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                            const RECT* pClipRect);
// dwTextFlags: DT_* formats; dwTextFlags2 unused. Disabled states draw in
// the disabled text colour.
HRESULT DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText, int cchText,
                      DWORD dwTextFlags, DWORD dwTextFlags2, const RECT* pRect);
HRESULT GetThemePartSize(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* prc, THEMESIZE eSize,
                         SIZE* psz);
HRESULT GetThemeBackgroundContentRect(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pBoundingRect,
                                      RECT* pContentRect);
// Accepted for any window: the desktop's style draws every window alike.
HRESULT SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList);
