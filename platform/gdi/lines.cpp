// The current position, lines and polylines.
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/internal/raster.h"

using namespace platform::gdi;

// Keeps the current position in the context's values and draws straight lines with the selected
// pen through StrokePolyline. MoveToEx sets the position, and LineTo starts from it.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    Dc dc(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc.Values().position;
    dc.Values().position = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
    Dc dc(hdc);
    if (!dc || !lppt)
        return FALSE;
    *lppt = dc.Values().position;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    Dc dc(hdc);
    if (!dc)
        return FALSE;
    POINT from = dc.Values().position;
    StrokePolyline(dc, *dc.Values().pen, {QPoint(from.x, from.y), QPoint(x, y)}, false);
    // The next LineTo starts at this end point, whose pixel a thin pen has left out, so joined
    // lines draw it once.
    dc.Values().position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    Dc dc(hdc);
    // A single point makes no line. The current position is neither used nor moved.
    if (!dc || !apt || cpt < 2)
        return FALSE;
    StrokePolyline(dc, *dc.Values().pen, ToPoints(apt, cpt), false);
    return TRUE;
}
