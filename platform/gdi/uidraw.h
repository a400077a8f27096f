// The window manager's drawing helpers in the classic look: 3-D edges,
// frame controls, focus rectangles and disabled (embossed) images, in the
// system colours.
#pragma once

#include "platform/user/handles.h"

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
constexpr UINT BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
constexpr UINT BDR_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT BDR_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// Each border is a ring: the top-left colour on the left column and top row,
// the bottom-right colour on the right column and bottom row (with the
// bottom-left and top-right corners). Outer borders: raised COLOR_3DLIGHT /
// COLOR_3DDKSHADOW, sunken COLOR_3DSHADOW / COLOR_3DHIGHLIGHT; inner
// borders: raised COLOR_3DHIGHLIGHT / COLOR_3DSHADOW, sunken
// COLOR_3DDKSHADOW / COLOR_3DLIGHT. BF_FLAT draws the outer border in
// COLOR_3DSHADOW and the inner one in COLOR_3DFACE all round, BF_MONO in
// COLOR_WINDOWFRAME and COLOR_WINDOW. BF_MIDDLE fills the inside with
// COLOR_3DFACE (COLOR_WINDOW with BF_MONO); BF_ADJUST shrinks qrc to it.
// BF_SOFT and BF_DIAGONAL are not supported.
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);

constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_MENUCHECK = 0x0001;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_TRANSPARENT = 0x0800;
constexpr UINT DFCS_HOT = 0x1000;
constexpr UINT DFCS_ADJUSTRECT = 0x2000;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;

// DFC_BUTTON with DFCS_BUTTONPUSH: a raised push button filled with
// COLOR_3DFACE (sunken when pushed or checked). DFC_MENU with
// DFCS_MENUCHECK: the menu check mark, black on white, filling the
// rectangle. Other kinds fail.
BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState);

// Inverts every other pixel of the rectangle's one-pixel frame with the
// text and background colours (as a PATINVERT of the halftone pattern), so
// that drawing it twice removes it.
BOOL DrawFocusRect(HDC hDC, const RECT* lprc);

constexpr UINT DST_COMPLEX = 0x0000;
constexpr UINT DST_TEXT = 0x0001;
constexpr UINT DST_PREFIXTEXT = 0x0002;
constexpr UINT DST_ICON = 0x0003;
constexpr UINT DST_BITMAP = 0x0004;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_UNION = 0x0010;
constexpr UINT DSS_DISABLED = 0x0020;
constexpr UINT DSS_MONO = 0x0080;
constexpr UINT DSS_RIGHT = 0x8000;

using DRAWSTATEPROC = BOOL(CALLBACK*)(HDC, LPARAM, WPARAM, int, int);
// DST_ICON (ldata: the HICON) and DST_BITMAP (ldata: the HBITMAP), drawn
// normally or, with DSS_DISABLED, embossed: the image's dark opaque pixels
// drawn in COLOR_3DHIGHLIGHT one pixel right and down, then in
// COLOR_3DSHADOW in place. cx, cy 0: the image's size. Other kinds fail.
BOOL DrawStateW(HDC hdc, HBRUSH hbrFore, DRAWSTATEPROC qfnCallBack, LPARAM lData, WPARAM wData, int x, int y,
                int cx, int cy, UINT uFlags);
inline BOOL DrawState(HDC hdc, HBRUSH b, DRAWSTATEPROC f, LPARAM l, WPARAM w, int x, int y, int cx, int cy,
                      UINT u) {
    return DrawStateW(hdc, b, f, l, w, x, y, cx, cy, u);
}
