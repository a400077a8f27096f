// CDockContext: where a dragged bar may dock, and the toggle between its
// docked and its floating place.
#include "platform/afxwin/internal/docking.h"
#include "platform/user/placement.h"

using namespace platform::afx;

// Remembers one bar's last docked and last floating place, so that ToggleDocking can move it
// between the two through the dock site frame. Each toggle records the place being left before
// asking the frame to move the bar. CanDock works on the drag rectangles and styles, which must be
// filled in first; with the initial zero styles it answers 0. Without a dock site the queries
// answer null or 0 and the toggle does nothing.
CDockContext::CDockContext(CControlBar* pBar) : m_pBar(pBar), m_pDockSite(pBar ? pBar->m_pDockSite : nullptr) {
    if (pBar)
        m_dwMRUFloatStyle = CBRS_ALIGN_TOP | (pBar->m_dwDockStyle & CBRS_FLOAT_MULTI);
}

CDockContext::~CDockContext() = default;

BOOL CDockContext::StartDrag(CPoint) { return FALSE; }

BOOL CDockContext::StartResize(int, CPoint) { return FALSE; }

CDockBar* CDockContext::GetDockBar(DWORD dwOverDockStyle) {
    if (!m_pDockSite)
        return nullptr;
    // If several side bits are set, the first match in kDockSides decides, even when its bar is
    // missing and the answer is null.
    for (const DockSide& side : kDockSides)
        if (dwOverDockStyle & side.align)
            return DYNAMIC_DOWNCAST(CDockBar, m_pDockSite->GetControlBar(side.id));
    return nullptr;
}

DWORD CDockContext::CanDock() {
    if (!m_pDockSite)
        return 0;
    // The flip inverts the orientation: a horizontal bar (true) with m_bFlip set gives true !=
    // true, so it is tested as vertical.
    const bool horizontal = ((m_dwStyle & CBRS_ORIENT_HORZ) != 0) != (m_bFlip != FALSE);
    const DWORD horizontalSides = m_dwDockStyle & CBRS_ORIENT_HORZ;
    const DWORD verticalSides = m_dwDockStyle & CBRS_ORIENT_VERT;
    DWORD dock = 0;
    if (horizontal && horizontalSides)
        dock = m_pDockSite->CanDock(m_rectDragHorz, horizontalSides);
    else if (!horizontal && verticalSides)
        dock = m_pDockSite->CanDock(m_rectDragVert, verticalSides);
    // Unflipped, a bar over a side of the other orientation turns to dock there.
    if (!dock && !m_bFlip) {
        if (horizontal && verticalSides)
            dock = m_pDockSite->CanDock(m_rectDragVert, verticalSides);
        else if (!horizontal && horizontalSides)
            dock = m_pDockSite->CanDock(m_rectDragHorz, horizontalSides);
    }
    return dock;
}

void CDockContext::ToggleDocking() {
    if (!m_pBar || !m_pBar->m_hWnd || !m_pDockSite)
        return;
    if (m_pBar->IsFloating()) {
        if (!(m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY))
            return;
        // Must be read before docking, which takes the bar out of this frame.
        if (CFrameWnd* frame = m_pBar->GetDockingFrame()) {
            CRect r;
            frame->GetWindowRect(&r);
            m_ptMRUFloatPos = r.TopLeft();
        }
        // Back at its place in the most recent dock bar, else at its most
        // recent rectangle there, else on the first side it may dock on.
        CDockBar* target = m_uMRUDockID ? DYNAMIC_DOWNCAST(CDockBar, m_pDockSite->GetControlBar(m_uMRUDockID))
                                        : nullptr;
        // Index 0 is always a row end, so a real placeholder is at 1 or higher. A placeholder wins
        // over the remembered rectangle.
        if (target && target->FindPlaceHolder(static_cast<UINT>(m_pBar->GetDlgCtrlID())) <= 0 &&
            !m_rectMRUDockPos.IsRectEmpty()) {
            CRect rect = m_rectMRUDockPos;
            target->ClientToScreen(&rect);
            m_pDockSite->DockControlBar(m_pBar, target, &rect);
        } else {
            m_pDockSite->DockControlBar(m_pBar, target);
        }
        m_pDockSite->RecalcLayout();
        return;
    }
    if (CDockBar* dockBar = m_pBar->m_pDockBar) {
        m_uMRUDockID = static_cast<UINT>(dockBar->GetDlgCtrlID());
        CRect r;
        m_pBar->GetWindowRect(&r);
        // Kept in client coordinates, so the place stays right when the frame moves; docking
        // converts it back to the screen.
        dockBar->ScreenToClient(&r);
        m_rectMRUDockPos = r;
    }
    // A bar that never floated floats where it stood, on its screen's work area.
    const bool neverFloated = m_ptMRUFloatPos.x < 0 || m_ptMRUFloatPos.y < 0;
    CPoint at = m_ptMRUFloatPos;
    if (neverFloated) {
        CRect r;
        m_pBar->GetWindowRect(&r);
        at = r.TopLeft();
    }
    // SetDockState may have replaced the remembered style, so the bar's own CBRS_FLOAT_MULTI is
    // added again.
    m_pDockSite->FloatControlBar(m_pBar, at, m_dwMRUFloatStyle | (m_pBar->m_dwDockStyle & CBRS_FLOAT_MULTI));
    if (neverFloated)
        KeepFloatingFrameOnScreen();
}

void CDockContext::KeepFloatingFrameOnScreen() {
    CFrameWnd* frame = m_pBar->GetDockingFrame();
    // The dock site itself must not be moved.
    if (!frame || frame == m_pDockSite)
        return;
    CRect r;
    frame->GetWindowRect(&r);
    const RECT kept = platform::KeptOnWorkArea(r);
    if (kept.left != r.left || kept.top != r.top)
        frame->SetWindowPos(nullptr, kept.left, kept.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
