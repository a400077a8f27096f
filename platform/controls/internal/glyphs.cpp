/*
 * Draws arrows, arrow buttons and size grips with GDI, sized from the rectangle passed in.
 * DrawArrowButton paints the face first and then lays DrawArrow's triangle over it. Pens and
 * brushes are made for each call and deselected before deletion, because GDI objects must not be
 * deleted while selected.
 */
#include "platform/controls/internal/glyphs.h"

#include <algorithm>

namespace platform::controls {

void DrawArrow(HDC dc, const RECT& r, Arrow direction, COLORREF colour) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // In a 16 by 16 rectangle at the origin size is 4, so a Down arrow has the corners (4, 6),
    // (12, 6) and (8, 11).
    const int size = std::max(2, std::min(w, h) / 4);  // half the base
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    POINT p[3];
    switch (direction) {
    case Arrow::Down: p[0] = {cx - size, cy - size / 2}; p[1] = {cx + size, cy - size / 2}; p[2] = {cx, cy + size / 2 + 1}; break;
    case Arrow::Up: p[0] = {cx - size, cy + size / 2}; p[1] = {cx + size, cy + size / 2}; p[2] = {cx, cy - size / 2 - 1}; break;
    case Arrow::Left: p[0] = {cx + size / 2, cy - size}; p[1] = {cx + size / 2, cy + size}; p[2] = {cx - size / 2 - 1, cy}; break;
    case Arrow::Right: p[0] = {cx - size / 2, cy - size}; p[1] = {cx - size / 2, cy + size}; p[2] = {cx + size / 2 + 1, cy}; break;
    }
    HBRUSH brush = CreateSolidBrush(colour);
    // Polygon outlines with the current pen, so a pen of the same colour keeps the edge from
    // showing in another.
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, p, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void DrawArrowButton(HWND hwnd, HDC dc, const RECT& r, Arrow direction, bool pushed, bool enabled) {
    // Without a theme handle the classic frame is drawn instead.
    if (HTHEME theme = OpenThemeData(hwnd, L"Button")) {
        DrawThemeBackground(theme, dc, BP_PUSHBUTTON, !enabled ? PBS_DISABLED : (pushed ? PBS_PRESSED : PBS_NORMAL),
                            &r, nullptr);
        CloseThemeData(theme);
    } else {
        RECT face = r;
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    }
    RECT glyph = r;
    // The arrow moves one pixel right and down with the pressed face.
    if (pushed)
        OffsetRect(&glyph, 1, 1);
    DrawArrow(dc, glyph, direction, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void DrawSizeGrip(HDC dc, const RECT& r) {
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    // The shorter side limits the offsets, keeping the lines inside the rectangle.
    const int size = std::min(r.right - r.left, r.bottom - r.top);
    HGDIOBJ old = SelectObject(dc, dark);
    // Three pairs of diagonal lines, each a dark line beside a light one.
    for (int offset = 3; offset < size; offset += 4) {
        // At offset 3 the dark lines start 3 and 2 pixels left of the right edge and the light one
        // 4. LineTo leaves out its end point, so nothing is drawn at r.right itself.
        SelectObject(dc, dark);
        MoveToEx(dc, r.right - offset, r.bottom - 1, nullptr);
        LineTo(dc, r.right, r.bottom - offset - 1);
        MoveToEx(dc, r.right - offset + 1, r.bottom - 1, nullptr);
        LineTo(dc, r.right, r.bottom - offset);
        SelectObject(dc, light);
        MoveToEx(dc, r.right - offset - 1, r.bottom - 1, nullptr);
        LineTo(dc, r.right, r.bottom - offset - 2);
    }
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

}  // namespace platform::controls
