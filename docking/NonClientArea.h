// Painting a bar's non-client area through its window DC.
#pragma once

#include "platform/afxwin/afxwin.h"

// The window and its client area in the coordinates of its window DC (the
// window's top left at (0, 0)).
struct NonClientRects {
    CRect whole;
    CRect client;
};

// Clips windowDc (a CWindowDC of window) to the non-client area.
NonClientRects ClipToNonClientArea(CWnd& window, CDC& windowDc);
