// CResizer re-lays out the direct children of a window when the window's
// client area changes size, by one anchor per child and axis: keep, stretch
// with the window, or move with its far edge.
#pragma once

#include "platform/afxwin/afxwin.h"

#include <map>

class CResizer {
public:
    // One byte per child: the low nibble for the horizontal axis, the high
    // nibble for the vertical one. 0 decides that axis from the child's
    // class, style and place; a value above kMove acts as kKeep.
    enum : BYTE {
        kAutomatic = 0,
        kKeep = 1,     // keep left (top) edge and width (height)
        kStretch = 2,  // the right (bottom) edge follows the window
        kMove = 3,     // both edges follow the window
    };

    CResizer() = default;

    // Records the window's client size as the initial and current size.
    void Init(CWnd* pWnd);
    void Init(HWND hwnd);
    bool IsInitialized() const { return m_initialWidth != 0 && m_initialHeight != 0; }
    // anchor 0 removes the child's explicit anchor.
    void SetAnchor(HWND child, BYTE anchor);
    void SetAnchor(CWnd* child, BYTE anchor) { SetAnchor(child->GetSafeHwnd(), anchor); }
    // Moves all direct children of the window for the new client size (in
    // pixels), all at once; false when the positioning could not be done.
    BOOL Resize(CWnd* pWnd, int cx, int cy);
    BOOL Resize(HWND hwnd, int cx, int cy);

private:
    BYTE AnchorOf(HWND child, const RECT& place, int previousWidth) const;

    std::map<HWND, BYTE> m_anchors;
    int m_currentWidth = 0;
    int m_currentHeight = 0;
    int m_initialWidth = 0;
    int m_initialHeight = 0;
};
