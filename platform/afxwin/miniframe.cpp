// CMiniFrameWnd and CMiniDockFrameWnd: small-captioned frames, and the
// floating frame of docked bars.
#include "platform/afxwin/internal/docking.h"

using namespace platform::afx;

// Implements a frame with a small caption whose sizing can be limited to its four sides, and the
// floating frame built on it around a dock bar. The floating frame starts hidden with zero size;
// RecalcLayout then takes title and size from the dock bar and shows the frame only while a bar in
// it is visible. Presses on its caption or borders go to the first bar's dock context, which
// drags, resizes or docks. Closing hides the bars, and the window is destroyed when
// kReleaseIfEmpty finds none docked.
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
    ON_WM_NCHITTEST()
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
    ON_WM_NCHITTEST()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_CLOSE()
    ON_MESSAGE(kReleaseIfEmpty, OnReleaseIfEmpty)
END_MESSAGE_MAP()

namespace {

// The window style the layer draws for a mini frame's style: the small
// caption of a tool window, and a thick frame for either sizing style.
DWORD LayerStyle(DWORD style) {
    // The MFS_* bits stay in the style beside WS_THICKFRAME, and OnNcHitTest later reads
    // MFS_4THICKFRAME back from the window.
    if (style & (MFS_THICKFRAME | MFS_4THICKFRAME))
        style |= WS_THICKFRAME;
    return style;
}

// The sizing codes are contiguous, from HTLEFT (10) to HTBOTTOMRIGHT (17), so HTCAPTION (2) and
// HTBORDER (18) fall outside.
bool IsSizingHit(LRESULT hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

}  // namespace

// --- CMiniFrameWnd --------------------------------------------------------------

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // A class chosen by the caller is kept. The background is a system colour index plus one, the
    // form in which Win32 takes a colour in place of a brush handle.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // Kept before the window exists, as messages already arrive during creation; a null name
    // becomes an empty title.
    m_strTitle = lpWindowName ? lpWindowName : L"";
    // Goes straight to CWnd::CreateEx. The added styles must match those in CalcBorders, or sizes
    // worked out there would not fit the real window.
    return CWnd::CreateEx(dwExStyle | WS_EX_TOOLWINDOW, lpClassName, lpWindowName, LayerStyle(dwStyle), rect,
                          pParentWnd, nID);
}

// Turns a client rectangle into the window rectangle around it, in place, with no menu bar
// counted.
void CMiniFrameWnd::CalcBorders(LPRECT lpClientRect, DWORD dwStyle, DWORD dwExStyle) {
    ::AdjustWindowRectEx(lpClientRect, LayerStyle(dwStyle) & ~WS_CHILD, FALSE, dwExStyle | WS_EX_TOOLWINDOW);
}

LRESULT CMiniFrameWnd::OnNcHitTest(CPoint point) {
    LRESULT hit = Default();
    // HTTOPLEFT to HTBOTTOMRIGHT (13 to 17) holds the four corners and HTBOTTOM, which is already
    // a side. HTLEFT, HTRIGHT and HTTOP are lower numbers and so pass through unchanged.
    if (!(GetStyle() & MFS_4THICKFRAME) || hit < HTTOPLEFT || hit > HTBOTTOMRIGHT || hit == HTBOTTOM)
        return hit;
    // Sizable only at the four sides: a corner answers the side whose border the point is on.
    CRect window;
    GetWindowRect(&window);
    // An empty rectangle grows outward by the borders, so its left edge ends up negative: -8 means
    // a border 8 pixels thick.
    CRect frame(0, 0, 0, 0);
    CalcBorders(&frame, WS_THICKFRAME, 0);
    const int border = -frame.left;
    // Corner zones reach along the sides beyond the border's thickness, so the position decides.
    // With top 100, bottom 300 and border 8, y 105 gives HTTOP, y 292 gives HTBOTTOM, and y 112
    // falls through to left or right.
    if (point.y < window.top + border)
        return HTTOP;
    if (point.y >= window.bottom - border)
        return HTBOTTOM;
    return (hit == HTTOPLEFT || hit == HTBOTTOMLEFT) ? HTLEFT : HTRIGHT;
}

LRESULT CMiniFrameWnd::OnFloatStatus(WPARAM wParam, LPARAM) {
    // With neither bit set the enabled state stays as it is; with both, FS_ENABLE wins.
    if (wParam & (FS_ENABLE | FS_DISABLE))
        EnableWindow((wParam & FS_ENABLE) != 0);
    return TRUE;
}

// --- CMiniDockFrameWnd ----------------------------------------------------------

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
    // Null when the parent is not a CFrameWnd; OnClose then hides the bars itself.
    m_wndDockBar.m_pDockSite = dynamic_cast<CFrameWnd*>(pParent);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_4THICKFRAME | MFS_SYNCACTIVE;
    if (!CMiniFrameWnd::CreateEx(0, nullptr, L"", style, CRect(0, 0, 0, 0), pParent, 0))
        return FALSE;  // the object went with its window
    // Left alignment needs a vertical bar that is not also marked horizontal; both flags, or
    // neither, give top.
    const DWORD align = (dwBarStyle & CBRS_ORIENT_VERT) && !(dwBarStyle & CBRS_ORIENT_HORZ) ? CBRS_ALIGN_LEFT
                                                                                           : CBRS_ALIGN_TOP;
    if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | align | (dwBarStyle & CBRS_FLOAT_MULTI),
                             AFX_IDW_DOCKBAR_FLOAT)) {
        // The frame window exists by now, so it has to be taken down before reporting failure. The
        // caller must not use the object after FALSE.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Slots of the array can yield no bar, so these are skipped. The mouse handlers let the bar found
// here speak for the whole frame; null means there is none.
CControlBar* CMiniDockFrameWnd::FirstBar() const {
    for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i)
        if (CControlBar* bar = m_wndDockBar.GetDockedControlBar(static_cast<int>(i)))
            return bar;
    return nullptr;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL) {
    // Sizing and showing below can send messages that lead back here, and the flag stops that
    // recursion. The handle tests cover calls made during Create, before the dock bar has its
    // window.
    if (m_bInRecalcLayout || !m_hWnd || !m_wndDockBar.m_hWnd)
        return;
    m_bInRecalcLayout = TRUE;
    // This pass does the work that idle processing was asked for, so the request is dropped.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    CString title, shown;
    m_wndDockBar.GetWindowText(title);
    GetWindowText(shown);
    // Setting an unchanged title would only repaint the caption.
    if (title != shown)
        SetWindowText(title);
    // The dock bar places its bars and says how big it is; the frame is that and its borders.
    m_wndDockBar.m_bLayoutQuery = FALSE;
    m_wndDockBar.m_rectLayout.SetRectEmpty();
    const CSize size = m_wndDockBar.CalcFixedLayout(FALSE, (m_wndDockBar.m_dwStyle & CBRS_ORIENT_HORZ) != 0);
    m_wndDockBar.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // A bar area of 200 by 40, with borders of 8 and a caption of 23, becomes (-8, -31, 208, 48),
    // hence a window of 216 by 79. The negative origin does no harm, since only width and height
    // are used and SWP_NOMOVE keeps the position.
    CRect rect(0, 0, size.cx, size.cy);
    CalcBorders(&rect, GetStyle(), GetExStyle());
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const bool shownBars = m_wndDockBar.GetDockedVisibleCount() > 0;
    // Acts only on a change, and SW_SHOWNA shows the frame without taking activation from the
    // window in use.
    if (shownBars != (IsWindowVisible() != FALSE))
        ShowWindow(shownBars ? SW_SHOWNA : SW_HIDE);
    // An early return added between setting and clearing this flag would block later layouts.
    m_bInRecalcLayout = FALSE;
}

LRESULT CMiniDockFrameWnd::OnNcHitTest(CPoint point) {
    LRESULT hit = CMiniFrameWnd::OnNcHitTest(point);
    // Only a bar that answers for any size lets its frame be sized.
    if (IsSizingHit(hit)) {
        // HTBORDER is a border that cannot be sized, so neither the system nor OnNcLButtonDown
        // starts a resize.
        CControlBar* bar = FirstBar();
        if (!bar || !(bar->m_dwStyle & CBRS_SIZE_DYNAMIC))
            return HTBORDER;
    }
    return hit;
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    CControlBar* bar = FirstBar();
    CDockContext* context = bar ? bar->m_pDockContext : nullptr;
    // A bar whose dock style allows no side is not dragged by the context; its frame moves through
    // the default handling.
    if (context && nHitTest == HTCAPTION && (bar->m_dwDockStyle & CBRS_ALIGN_ANY)) {
        // Returning without Default keeps the system's own move loop from starting as well.
        context->StartDrag(point);
        return;
    }
    if (context && IsSizingHit(nHitTest) && (bar->m_dwStyle & CBRS_SIZE_DYNAMIC)) {
        context->StartResize(static_cast<int>(nHitTest), point);
        return;
    }
    Default();
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
    CControlBar* bar = FirstBar();
    // The same conditions as for a drag, so a bar that may dock nowhere is not toggled.
    if (nHitTest == HTCAPTION && bar && bar->m_pDockContext && (bar->m_dwDockStyle & CBRS_ALIGN_ANY)) {
        bar->m_pDockContext->ToggleDocking();
        return;
    }
    (void)point;
    Default();
}

void CMiniDockFrameWnd::OnClose() {
    // The close button hides the bars; the frame stays for when they come back.
    CFrameWnd* site = m_wndDockBar.m_pDockSite;
    for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i)
        if (CControlBar* bar = m_wndDockBar.GetDockedControlBar(static_cast<int>(i))) {
            // The site is preferred because it manages the bar; the last FALSE asks for no delay.
            if (site)
                site->ShowControlBar(bar, FALSE, FALSE);
            else
                bar->ShowWindow(SW_HIDE);
        }
}

LRESULT CMiniDockFrameWnd::OnReleaseIfEmpty(WPARAM, LPARAM) {
    // Counted when the message is handled, so a frame that gained a bar since the request
    // survives. Hidden bars count too, unlike in RecalcLayout. No member is used after
    // DestroyWindow, as the object may be gone.
    if (m_wndDockBar.GetDockedCount() == 0)
        DestroyWindow();
    return 0;
}
