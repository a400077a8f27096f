// CFrameWnd's docking: its dock bars, its list of control bars, docking,
// floating and showing bars.
#include "platform/afxwin/internal/docking.h"

#include <vector>

using namespace platform::afx;

// Keeps the frame's list of control bars and moves bars between its dock bars and floating frames.
// AddControlBar takes a bar in once and GetControlBar finds it again by its window's id; the
// docking methods look up dock bars the same way, so EnableDocking, which creates them, comes
// first. Creating dock bars, choosing a side and the hit test in CanDock walk kDockSides in its
// order. Floating or showing a bar ends in a layout, at once or delayed.
void CFrameWnd::AddControlBar(CControlBar* pBar) {
    if (pBar && !m_listControlBars.Find(pBar))
        m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    if (POSITION pos = m_listControlBars.Find(pBar))
        m_listControlBars.RemoveAt(pos);
}

// Both the bar and its dock context point back to the frame, so both pointers are cleared. A
// second call finds the list empty and does nothing.
void CFrameWnd::ReleaseControlBars() {
    while (!m_listControlBars.IsEmpty()) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.RemoveHead());
        bar->m_pDockSite = nullptr;
        if (bar->m_pDockContext)
            bar->m_pDockContext->m_pDockSite = nullptr;
    }
}

// Bars without a window are passed over, having no id to ask for. If two bars share an id, the one
// listed first wins.
CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
            return bar;
    }
    return nullptr;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    for (const DockSide& side : kDockSides) {
        // A side whose bar is already listed is skipped, so a later call with more styles adds
        // just the new sides.
        if (!(dwDockStyle & side.align) || GetControlBar(side.id))
            continue;
        auto* dockBar = new CDockBar;
        if (!dockBar->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | side.barStyle,
                             side.id)) {
            delete dockBar;
            AfxThrowResourceException();
        }
        // Set only after Create has succeeded, since the failure branch above deletes the object
        // by hand.
        dockBar->m_bAutoDelete = TRUE;
    }
    m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
    // Id 0 goes on as null and lets the other overload pick a side; an id that names no dock bar
    // ends the call with the bar left where it is.
    CDockBar* dockBar = nDockBarID ? DYNAMIC_DOWNCAST(CDockBar, GetControlBar(nDockBarID)) : nullptr;
    if (nDockBarID && !dockBar)
        return;
    DockControlBar(pBar, dockBar, lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
    if (!pBar || !pBar->m_hWnd)
        return;
    for (const DockSide& side : kDockSides) {
        if (pDockBar)
            break;
        if (pBar->m_dwDockStyle & side.align)
            pDockBar = DYNAMIC_DOWNCAST(CDockBar, GetControlBar(side.id));
    }
    if (pDockBar)
        pDockBar->DockControlBar(pBar, lpRect);
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD dwStyle) {
    CRuntimeClass* cls = m_pFloatingFrameClass ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
    CObject* object = cls->CreateObject();
    auto* frame = dynamic_cast<CMiniDockFrameWnd*>(object);
    if (!frame) {
        delete object;
        AfxThrowResourceException();
    }
    if (!frame->Create(this, dwStyle))
        AfxThrowResourceException();  // the frame went with its window
    return frame;
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
    if (!pBar || !pBar->m_hWnd)
        return;
    CDockBar* old = pBar->m_pDockBar;
    CMiniDockFrameWnd* frame = nullptr;
    if (old && old->m_bFloating && old->GetDockedCount() == 1) {
        // Alone in its floating frame: that frame moves, turned as asked.
        frame = dynamic_cast<CMiniDockFrameWnd*>(ParentFrameOf(old));
    }
    // Vertical needs CBRS_ORIENT_VERT alone: with both orientation bits, or neither, the bar
    // floats horizontally as CBRS_ALIGN_TOP.
    const DWORD align = (dwStyle & CBRS_ORIENT_VERT) && !(dwStyle & CBRS_ORIENT_HORZ) ? CBRS_ALIGN_LEFT
                                                                                     : CBRS_ALIGN_TOP;
    if (frame) {
        frame->m_wndDockBar.m_dwStyle = (frame->m_wndDockBar.m_dwStyle & ~CBRS_ALIGN_ANY) | align;
        pBar->SetBarStyle((pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | align | CBRS_FLOATING);
    } else {
        frame = CreateFloatingFrame(align | (dwStyle & CBRS_FLOAT_MULTI));
        // A docked bar's place waits for it in the dock bar it leaves.
        if (old && !old->m_bFloating)
            old->RemoveControlBar(pBar, -1, 1);
        frame->m_wndDockBar.DockControlBar(pBar);
    }
    if (CDockContext* context = pBar->m_pDockContext) {
        context->m_ptMRUFloatPos = point;
        context->m_dwMRUFloatStyle = align | (dwStyle & CBRS_FLOAT_MULTI);
    }
    frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)
        pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    // The floating frame takes its size here, as the move above passed SWP_NOSIZE; this frame's
    // own layout, which may have lost a bar, can wait.
    frame->RecalcLayout();
    DelayRecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
    if (!pBar || !pBar->m_hWnd)
        return;
    CFrameWnd* frame = pBar->GetDockingFrame();
    if (!frame)
        frame = this;
    pBar->DelayShow(bShow);
    if (bDelay)
        frame->DelayRecalcLayout();
    else
        frame->RecalcLayout();
}

// Returns the align bit of the first side that rect touches, not of the side it overlaps most.
// *ppDockBar is written only on a hit; 0 means no side.
DWORD CFrameWnd::CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar) {
    for (const DockSide& side : kDockSides) {
        if (!(dwDockStyle & side.align))
            continue;
        auto* dockBar = DYNAMIC_DOWNCAST(CDockBar, GetControlBar(side.id));
        if (!dockBar || !dockBar->IsWindowVisible())
            continue;
        // An empty dock bar is a line along the frame's side.
        CRect area;
        dockBar->GetWindowRect(&area);
        // IntersectRect finds nothing in an empty rectangle, so a flat area is made one pixel
        // thick: a top bar from y 50 to y 50 becomes 50 to 51, and a rect from y 40 to y 60 now
        // meets it.
        if (area.Width() == 0)
            ++area.right;
        if (area.Height() == 0)
            ++area.bottom;
        CRect common;
        if (common.IntersectRect(&area, &rect)) {
            if (ppDockBar)
                *ppDockBar = dockBar;
            return side.align;
        }
    }
    return 0;
}
