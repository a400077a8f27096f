// CDivider is a thin child window between two panes of its parent. Dragging
// it moves a bar along one axis, kept at the limits from the parent's edges;
// on release the divider moves there and tells its parent the new position
// (WM_NOTIFY with OCN_VALUECHANGED and a CDivider::Notification). The parent
// re-lays out its panes; the divider never moves them itself.
#pragma once

#include "platform/afxwin/afxwin.h"

class CDivider : public CWnd {
public:
    // What the parent receives after a drag.
    struct Notification {
        NMHDR hdr;
        int position;  // the divider's new top (horizontal) or left edge, parent client pixels
    };

    CDivider() = default;

    // horizontal: a bar that moves up and down; grip: a grip in the middle
    // instead of a raised frame. rect in the parent's client coordinates.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, bool horizontal, bool grip);
    // The top (horizontal) or left edge in the parent's client coordinates,
    // following every move of the window, also moves made by the parent.
    int GetPosition() const { return m_position; }
    // Smallest distances (pixels) from the parent's leading and trailing
    // client edges while dragged; they take effect at the next drag.
    void SetLeadingLimit(int pixels) { m_leadingLimit = pixels; }
    void SetTrailingLimit(int pixels) { m_trailingLimit = pixels; }

protected:
    // Modal: follows the mouse until the button is released, the right button
    // is pressed, Escape is pressed or the program quits. pressed: screen.
    void TrackDrag(CPoint pressed);
    void EndDrag();

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()

private:
    // False when a quit message came in, which is posted again.
    bool DispatchPendingPaints();
    // One message of the drag loop; false when it ends the drag.
    bool TrackMessage(const MSG& msg);
    // Along the axis: y for a horizontal bar, x for a vertical one.
    int Along(POINT p) const { return m_horizontal ? p.y : p.x; }
    int Along(const RECT& r) const { return m_horizontal ? r.top : r.left; }
    CRect DragBar() const;
    void PaintGrip(CDC& dc, const CRect& client);

    bool m_horizontal = true;
    bool m_grip = false;
    int m_position = 0;
    int m_leadingLimit = 0;
    int m_trailingLimit = 0;
    // Drag state, screen pixels along the axis.
    int m_dragPosition = 0;
    int m_grabOffset = 0;
    int m_minimum = 0;
    int m_maximum = 0;
};
