// Lines, shapes and pixels with GDI's pixel rules: a line leaves out its end
// pixel; rectangles exclude their right and bottom edges; Rectangle and
// Ellipse draw the pen inside the rectangle and fill the rest with the
// brush (with the null pen the filled area is one pixel smaller to the right
// and bottom); a polygon's outline passes through its vertices.
#pragma once

#include "platform/user/handles.h"

// Return values of GetPixel and SetPixel outside the clip.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;


BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
// The fill mode of the context (SetPolyFillMode), then the outline.
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// width, height: of the ellipse that rounds the corners.
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);

// The colour set (the nearest the surface holds); CLR_INVALID outside the clip.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
// CLR_INVALID outside the clip.
COLORREF GetPixel(HDC hdc, int x, int y);

// FillRect is declared with the window functions (platform/user/paint.h).
// One pixel wide, in the brush.
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
BOOL InvertRect(HDC hDC, const RECT* lprc);
