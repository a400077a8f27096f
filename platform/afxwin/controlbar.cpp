// CControlBar: the layout of a bar along its parent's side, its borders and
// gripper, delayed showing and hiding, and its side of docking.
#include "platform/afxwin/internal/docking.h"

using namespace platform::afx;

// Lays out a control bar, paints its frame and ties it to docking. On WM_SIZEPARENT, SizeParent
// settles a pending show or hide, asks for the bar's size, cuts that strip from the parent's free
// rectangle and queues the move. The bits in m_dwStyle choose side, borders and gripper;
// CalcInsideRect and DrawBorders must use the same border widths, or the painting and the client
// area drift apart. OnCreate enters the bar in its frame's list, and Detach, run by both OnDestroy
// and the destructor, takes it out again.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

namespace platform::afx {

// Climbs from wnd's parent and returns the first window whose permanent object is a CFrameWnd; wnd
// itself is not considered. Windows without such an object are passed over, and the result is null
// when wnd is null or the top is reached.
CFrameWnd* ParentFrameOf(const CWnd* wnd) {
    for (HWND parent = wnd ? ::GetParent(wnd->m_hWnd) : nullptr; parent; parent = ::GetParent(parent))
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(parent)))
            return frame;
    return nullptr;
}

int DoubleBorder() { return 2 * ::GetSystemMetrics(SM_CXBORDER); }

}  // namespace platform::afx

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    // Covers a bar that still has its links when it is deleted. After OnDestroy has run, both
    // links are null and this changes nothing more.
    Detach();
    delete m_pDockContext;
    m_pDockContext = nullptr;
}

void CControlBar::Detach() {
    m_nStateFlags &= ~(delayShow | delayHide);
    if (CDockBar* dockBar = m_pDockBar) {
        dockBar->RemoveControlBar(this);
        m_pDockBar = nullptr;
    }
    if (CFrameWnd* site = m_pDockSite) {
        // Cleared before the frame is called, so the bar no longer names a site while the frame
        // drops it.
        m_pDockSite = nullptr;
        site->RemoveControlBar(this);
        // A bar that is gone has no place to come back to.
        if (m_hWnd && !IsDockBar())
            for (POSITION pos = site->m_listControlBars.GetHeadPosition(); pos;)
                if (auto* bar = static_cast<CControlBar*>(site->m_listControlBars.GetNext(pos)); bar->IsDockBar())
                    static_cast<CDockBar*>(bar)->RemovePlaceHolders(static_cast<UINT>(GetDlgCtrlID()));
    }
    // The drag context itself stays until the destructor deletes it; only its link to the frame is
    // cut.
    if (m_pDockContext)
        m_pDockContext->m_pDockSite = nullptr;
}

// This is the window's last call, so a bar made with new can delete itself here. Nothing may touch
// the object afterwards.
void CControlBar::PostNcDestroy() {
    if (m_bAutoDelete)
        delete this;
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
    const DWORD old = m_dwStyle;
    m_dwStyle = dwStyle & CBRS_ALL;
    // Borders, gripper and orientation shape the non-client area.
    constexpr DWORD kFrame = CBRS_BORDER_ANY | CBRS_BORDER_3D | CBRS_GRIPPER | CBRS_ALIGN_ANY | CBRS_FLOATING;
    // The exclusive or leaves just the bits that changed. If one of them shapes the frame,
    // SWP_FRAMECHANGED has the non-client area calculated again without moving or resizing the
    // bar.
    if (m_hWnd && ((old ^ m_dwStyle) & kFrame))
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CRect r;
    GetWindowRect(&r);
    CSize size(r.Width(), r.Height());
    // A stretched bar asks for 32767 along its length, which SizeParent cuts down to the free
    // space.
    if (bStretch)
        (bHorz ? size.cx : size.cy) = 32767;
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode) {
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

DWORD CControlBar::SplitStyle(DWORD style, DWORD* barStyle) {
    *barStyle = style & CBRS_ALL;
    return style & ~CBRS_ALL;
}

// --- Showing and hiding ------------------------------------------------------

BOOL CControlBar::IsVisible() const {
    // Answers for the state after the pending change: a bar about to be hidden already counts as
    // hidden, one about to be shown as visible.
    if (m_nStateFlags & delayHide)
        return FALSE;
    return (m_nStateFlags & delayShow) || (m_hWnd && (GetStyle() & WS_VISIBLE));
}

void CControlBar::DelayShow(BOOL bShow) {
    const bool shown = m_hWnd && (GetStyle() & WS_VISIBLE);
    // A new request replaces the pending one, and a request for the present state leaves none. On
    // a visible bar, DelayShow(FALSE) followed by DelayShow(TRUE) therefore ends with no flag set.
    m_nStateFlags &= ~(delayShow | delayHide);
    if (bShow && !shown)
        m_nStateFlags |= delayShow;
    else if (!bShow && shown)
        m_nStateFlags |= delayHide;
}

void CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) {
    const UINT pending = m_nStateFlags & (delayShow | delayHide);
    if (!pending || !m_hWnd)
        return;
    m_nStateFlags &= ~(delayShow | delayHide);
    const UINT flags = ((pending & delayShow) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE |
                       SWP_NOZORDER | SWP_NOACTIVATE;
    // Inside a layout the change joins the batch of moves. DeferWindowPos may return a different
    // handle, so the result has to be stored back.
    if (lpLayout && lpLayout->hDWP)
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, nullptr, 0, 0, 0, 0, flags);
    else
        SetWindowPos(nullptr, 0, 0, 0, 0, flags);
}

void CControlBar::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    // A show or hide made directly wins over one still pending.
    if (lpwndpos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
        m_nStateFlags &= ~(delayShow | delayHide);
    // The default handling is what sends WM_SIZE and WM_MOVE, so it must still run.
    Default();
}

// --- Layout along the parent's side -------------------------------------------

void CControlBar::SizeParent(AFX_SIZEPARENTPARAMS* layout) {
    // Visible as the layout leaves it: a pending hide or show is carried out
    // with the layout's own positions, so the bar's side is already free (or
    // taken) while the others are placed.
    const bool visible = IsVisible();
    // Without hDWP the pass only measures: rect and sizeTotal are updated, but no window moves and
    // a pending show or hide stays pending.
    if (layout->hDWP)
        RecalcDelayShow(layout);
    if (!visible)
        return;
    bool horizontal = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CSize size;
    if (m_dwStyle & CBRS_SIZE_DYNAMIC)
        size = CalcDynamicLayout(-1, (horizontal ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK) |
                                         (layout->bStretch ? LM_STRETCH : 0));
    else
        size = CalcFixedLayout(layout->bStretch, horizontal);
    RECT& free = layout->rect;
    CRect place(free);
    int freeWidth = free.right - free.left, freeHeight = free.bottom - free.top;
    // The bar gets no more than what is left: a stretched width of 32767 in a free width of 800
    // becomes 800.
    size.cx = std::min<LONG>(size.cx, freeWidth);
    size.cy = std::min<LONG>(size.cy, freeHeight);
    // The strip given to the bar leaves the free rectangle, so the order in which bars are asked
    // decides who lies outermost. With free rows 0 to 600, a top bar 26 high gets 0 to 26 and
    // leaves 26 to 600.
    if (m_dwStyle & CBRS_ALIGN_TOP) {
        place.bottom = place.top + size.cy;
        free.top += size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        place.top = place.bottom - size.cy;
        free.bottom -= size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
        place.right = place.left + size.cx;
        free.left += size.cx;
    } else if (m_dwStyle & CBRS_ALIGN_RIGHT) {
        place.left = place.right - size.cx;
        free.right -= size.cx;
    } else {
        // A bar aligned to no side takes no space and is not moved.
        return;
    }
    // Sizes add up across the bars, and the largest counts along them. Starting from zero,
    // horizontal bars of 300 by 26 and 400 by 30 give a total of 400 by 56.
    if (horizontal)
        layout->sizeTotal.cy += size.cy, layout->sizeTotal.cx = std::max<LONG>(layout->sizeTotal.cx, size.cx);
    else
        layout->sizeTotal.cx += size.cx, layout->sizeTotal.cy = std::max<LONG>(layout->sizeTotal.cy, size.cy);
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, place.left, place.top, place.Width(),
                                        place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Borders and gripper ------------------------------------------------------

void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
    // While floating, the bar gets neither borders nor gripper from here, only its margins.
    if (!(m_dwStyle & CBRS_FLOATING)) {
        if (m_dwStyle & CBRS_BORDER_LEFT)
            rect.left += AFX_CX_BAR_BORDER;
        if (m_dwStyle & CBRS_BORDER_TOP)
            rect.top += AFX_CX_BAR_BORDER;
        if (m_dwStyle & CBRS_BORDER_RIGHT)
            rect.right -= AFX_CX_BAR_BORDER;
        if (m_dwStyle & CBRS_BORDER_BOTTOM)
            rect.bottom -= AFX_CX_BAR_BORDER;
        // The gripper lies at the bar's start: the left end when horizontal, the top end when
        // upright.
        if (m_dwStyle & CBRS_GRIPPER)
            (bHorz ? rect.left : rect.top) += AFX_CX_GRIPPER_AREA;
    }
    // The margins follow the bar: its left margin is at its start, also when it stands upright.
    if (bHorz) {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
    } else {
        // With margins left 6, top 1, right 4 and bottom 2, an upright bar is inset by 1 on the
        // left, 6 at the top, 2 on the right and 4 at the bottom.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
    }
}

void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
    if (m_dwStyle & CBRS_FLOATING)
        return;
    // Each border is an etched groove: the shadow line above (or left of) the highlight line.
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, light);
        // The caller's rect shrinks with each border drawn, so the next border starts inside it
        // and DrawGripper later gets only what remains.
        rect.top += AFX_CX_BAR_BORDER;
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        // rect.bottom lies just past the last row, so the groove fills the last two rows, bottom -
        // 2 and bottom - 1.
        pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, light);
        rect.bottom -= AFX_CX_BAR_BORDER;
    }
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), shadow);
        pDC->FillSolidRect(rect.left + 1, rect.top, 1, rect.Height(), light);
        rect.left += AFX_CX_BAR_BORDER;
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        pDC->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), shadow);
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), light);
        rect.right -= AFX_CX_BAR_BORDER;
    }
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect) {
    // Masking both bits and comparing with one lets through only a bar that has a gripper and is
    // not floating.
    if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER)
        return;
    // A raised strip 3 pixels thick, 2 pixels in from the bar's start.
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (m_dwStyle & CBRS_ORIENT_HORZ)
        pDC->Draw3dRect(rect.left + 2, rect.top + m_cyTopBorder, 3,
                        rect.Height() - m_cyTopBorder - m_cyBottomBorder, light, shadow);
    else
        pDC->Draw3dRect(rect.left + m_cyTopBorder, rect.top + 2, rect.Width() - m_cyTopBorder - m_cyBottomBorder,
                        3, light, shadow);
}

void CControlBar::EraseNonClient() {
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    CPoint origin(0, 0);
    ClientToScreen(&origin);
    // Moves the client rectangle from client to window coordinates, the ones a window DC draws in.
    client.OffsetRect(origin.x - window.left, origin.y - window.top);
    CWindowDC dc(this);
    // Must come before the fill, which covers the whole window and would otherwise paint over the
    // client area.
    dc.ExcludeClipRect(&client);
    CRect rect(0, 0, window.Width(), window.Height());
    dc.FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    DrawBorders(&dc, rect);
    DrawGripper(&dc, rect);
}

void CControlBar::CalcNonClient(WPARAM wParam, LPARAM lParam) {
    // With wParam set, the proposed window rectangle is the first of the parameters; otherwise
    // lParam points straight at it. Either way it is overwritten with the client rectangle.
    RECT& r = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : *reinterpret_cast<RECT*>(lParam);
    CRect inside(0, 0, r.right - r.left, r.bottom - r.top);
    CalcInsideRect(inside, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
    const LONG left = r.left, top = r.top;
    r.left = left + inside.left;
    r.top = top + inside.top;
    // A bar smaller than its borders and margins gets a client area of zero size instead of a
    // negative one.
    r.right = std::max(r.left, left + inside.right);
    r.bottom = std::max(r.top, top + inside.bottom);
}

// TRUE means the message has been dealt with; with FALSE the caller still has to handle it.
BOOL CControlBar::DefNonClient(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCALCSIZE)
        CalcNonClient(wParam, lParam);
    else if (message == WM_NCPAINT)
        EraseNonClient();
    else
        return FALSE;
    return TRUE;
}

// --- Docking --------------------------------------------------------------------

void CControlBar::EnableDocking(DWORD dwDockStyle) {
    m_dwDockStyle = dwDockStyle;
    // The context is made once, so a later call only changes the permitted sides and refreshes the
    // site.
    if (!m_pDockContext)
        m_pDockContext = new CDockContext(this);
    // This may still be null when the window has not been made yet; OnCreate then copies the site
    // again.
    m_pDockContext->m_pDockSite = m_pDockSite;
    // Fixes the present parent as owner, so WindowProc keeps sending commands there even if the
    // bar later gets another parent.
    if (!m_hWndOwner && m_hWnd)
        SetOwner(GetParent());
}

BOOL CControlBar::IsFloating() const { return m_pDockBar && m_pDockBar->m_bFloating; }

CFrameWnd* CControlBar::GetDockingFrame() const {
    if (m_pDockBar)
        return ParentFrameOf(m_pDockBar);
    return ParentFrameOf(this);
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The frame the bar is made in keeps it in its list (a floating frame's
    // dock bar was given its site before).
    if (!m_pDockSite)
        m_pDockSite = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    if (m_pDockSite)
        m_pDockSite->AddControlBar(this);
    if (m_pDockContext)
        m_pDockContext->m_pDockSite = m_pDockSite;
    return 0;
}

void CControlBar::OnDestroy() {
    // Comes first, while the window still exists: Detach needs its control id to remove the places
    // kept for it in the dock bars.
    Detach();
    CWnd::OnDestroy();
}

void CControlBar::OnLButtonDown(UINT, CPoint point) {
    // Only a press on the bar's bare surface, where the hit test finds no tool, starts a drag. A
    // bar without a dock bar or context leaves the press to the default handling.
    if (m_pDockBar && m_pDockContext && OnToolHitTest(point, nullptr) == -1) {
        ClientToScreen(&point);
        m_pDockContext->StartDrag(point);
        return;
    }
    Default();
}

void CControlBar::OnLButtonDblClk(UINT, CPoint point) {
    if (m_pDockBar && m_pDockContext && OnToolHitTest(point, nullptr) == -1) {
        m_pDockContext->ToggleDocking();
        return;
    }
    Default();
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZEPARENT:
        SizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam));
        return 0;
    case WM_IDLEUPDATECMDUI:
        // The items of a hidden bar are not refreshed.
        if (GetStyle() & WS_VISIBLE)
            if (CWnd* owner = GetOwner())
                OnUpdateCmdUI(owner, static_cast<BOOL>(wParam));
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY: {
        // The bar's commands and its controls' notifications are its owner's,
        // unless the bar's own map takes them.
        LRESULT result = 0;
        if (OnWndMsg(message, wParam, lParam, &result))
            return result;
        if (CWnd* owner = GetOwner())
            return owner->SendMessage(message, wParam, lParam);
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
