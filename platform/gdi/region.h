// Regions and the clip region of a device context. A context's clip is its
// own area (the update region while painting, the client area, the bitmap)
// intersected with its clip region, when it has one; clip regions are in
// the context's coordinates.
#pragma once

#include "platform/user/handles.h"

// Region complexities (results of CombineRgn, SelectClipRgn, ...).
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;

// CombineRgn and ExtSelectClipRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT* lprect);
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
// hrgnDst must exist already; RGN_COPY copies hrgnSrc1.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
int OffsetRgn(HRGN hrgn, int x, int y);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
BOOL PtInRegion(HRGN hrgn, int x, int y);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);

// A copy of the region becomes the clip region; null removes it.
int SelectClipRgn(HDC hdc, HRGN hrgn);
// Combines the clip region with the region (null with RGN_COPY removes it);
// without a clip region the context's whole area stands in for it.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
// 1 and a copy in hrgn when the context has a clip region, 0 when it has
// none, -1 on failure.
int GetClipRgn(HDC hdc, HRGN hrgn);
// The bounding box of what can be drawn; NULLREGION and an empty box when
// nothing can.
int GetClipBox(HDC hdc, LPRECT lprect);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
BOOL PtVisible(HDC hdc, int x, int y);
