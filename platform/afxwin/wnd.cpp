// CWnd's wrappers of the window functions, its default message handlers,
// modal loops and command UI of child controls.
#include "platform/afxwin/internal/state.h"
#include "platform/controls/button.h"
#include "platform/user/placement.h"

#include <set>
#include <string>

using namespace platform::afx;

// --- Default handlers: the message goes to DefWindowProc -------------------
#define CWND_DEFAULT_VOID(signature) \
    void CWnd::signature { Default(); }
// Default() takes no arguments, so the handler's parameters go unused: a derived handler that
// calls the base with changed values does not alter what the default processing sees. The LRESULT
// is cast to the type that the handler declares.
#define CWND_DEFAULT_RESULT(type, signature) \
    type CWnd::signature { return static_cast<type>(Default()); }

CWND_DEFAULT_VOID(OnActivate(UINT, CWnd*, BOOL))
CWND_DEFAULT_VOID(OnActivateApp(BOOL, DWORD))
CWND_DEFAULT_VOID(OnCancelMode())
CWND_DEFAULT_VOID(OnCaptureChanged(CWnd*))
CWND_DEFAULT_VOID(OnChar(UINT, UINT, UINT))
CWND_DEFAULT_VOID(OnChildActivate())
CWND_DEFAULT_VOID(OnClose())
CWND_DEFAULT_VOID(OnContextMenu(CWnd*, CPoint))
CWND_DEFAULT_RESULT(BOOL, OnCopyData(CWnd*, COPYDATASTRUCT*))
CWND_DEFAULT_RESULT(int, OnCreate(LPCREATESTRUCT))
CWND_DEFAULT_VOID(OnDeadChar(UINT, UINT, UINT))
CWND_DEFAULT_VOID(OnDestroy())
CWND_DEFAULT_VOID(OnDropFiles(HDROP))
CWND_DEFAULT_VOID(OnEnable(BOOL))
CWND_DEFAULT_VOID(OnEnterIdle(UINT, CWnd*))
CWND_DEFAULT_RESULT(BOOL, OnEraseBkgnd(CDC*))
CWND_DEFAULT_RESULT(UINT, OnGetDlgCode())
CWND_DEFAULT_VOID(OnGetMinMaxInfo(MINMAXINFO*))
CWND_DEFAULT_VOID(OnInitMenuPopup(CMenu*, UINT, BOOL))
CWND_DEFAULT_VOID(OnKeyDown(UINT, UINT, UINT))
CWND_DEFAULT_VOID(OnKeyUp(UINT, UINT, UINT))
CWND_DEFAULT_VOID(OnKillFocus(CWnd*))
CWND_DEFAULT_VOID(OnLButtonDblClk(UINT, CPoint))
CWND_DEFAULT_VOID(OnLButtonDown(UINT, CPoint))
CWND_DEFAULT_VOID(OnLButtonUp(UINT, CPoint))
CWND_DEFAULT_VOID(OnMButtonDblClk(UINT, CPoint))
CWND_DEFAULT_VOID(OnMButtonDown(UINT, CPoint))
CWND_DEFAULT_VOID(OnMButtonUp(UINT, CPoint))
CWND_DEFAULT_RESULT(LRESULT, OnMenuChar(UINT, UINT, CMenu*))
CWND_DEFAULT_RESULT(int, OnMouseActivate(CWnd*, UINT, UINT))
CWND_DEFAULT_VOID(OnMouseHover(UINT, CPoint))
CWND_DEFAULT_VOID(OnMouseHWheel(UINT, short, CPoint))
CWND_DEFAULT_VOID(OnMouseLeave())
CWND_DEFAULT_VOID(OnMouseMove(UINT, CPoint))
CWND_DEFAULT_RESULT(BOOL, OnMouseWheel(UINT, short, CPoint))
CWND_DEFAULT_VOID(OnMove(int, int))
CWND_DEFAULT_VOID(OnMoving(UINT, LPRECT))
CWND_DEFAULT_RESULT(BOOL, OnNcActivate(BOOL))
CWND_DEFAULT_VOID(OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*))
CWND_DEFAULT_RESULT(BOOL, OnNcCreate(LPCREATESTRUCT))
CWND_DEFAULT_RESULT(LRESULT, OnNcHitTest(CPoint))
CWND_DEFAULT_VOID(OnNcLButtonDblClk(UINT, CPoint))
CWND_DEFAULT_VOID(OnNcLButtonDown(UINT, CPoint))
CWND_DEFAULT_VOID(OnNcLButtonUp(UINT, CPoint))
CWND_DEFAULT_VOID(OnNcMouseLeave())
CWND_DEFAULT_VOID(OnNcMouseMove(UINT, CPoint))
CWND_DEFAULT_VOID(OnNcPaint())
CWND_DEFAULT_VOID(OnNcRButtonDown(UINT, CPoint))
CWND_DEFAULT_VOID(OnNcRButtonUp(UINT, CPoint))
CWND_DEFAULT_VOID(OnPaint())
CWND_DEFAULT_VOID(OnRButtonDblClk(UINT, CPoint))
CWND_DEFAULT_VOID(OnRButtonDown(UINT, CPoint))
CWND_DEFAULT_VOID(OnRButtonUp(UINT, CPoint))
CWND_DEFAULT_RESULT(BOOL, OnSetCursor(CWnd*, UINT, UINT))
CWND_DEFAULT_VOID(OnSetFocus(CWnd*))
CWND_DEFAULT_VOID(OnSettingChange(UINT, LPCTSTR))
CWND_DEFAULT_VOID(OnShowWindow(BOOL, UINT))
CWND_DEFAULT_VOID(OnSize(UINT, int, int))
CWND_DEFAULT_VOID(OnSizing(UINT, LPRECT))
CWND_DEFAULT_VOID(OnStyleChanged(int, LPSTYLESTRUCT))
CWND_DEFAULT_VOID(OnStyleChanging(int, LPSTYLESTRUCT))
CWND_DEFAULT_VOID(OnSysChar(UINT, UINT, UINT))
CWND_DEFAULT_VOID(OnSysCommand(UINT, LPARAM))
CWND_DEFAULT_VOID(OnSysKeyDown(UINT, UINT, UINT))
CWND_DEFAULT_VOID(OnSysKeyUp(UINT, UINT, UINT))
CWND_DEFAULT_VOID(OnTimeChange())
CWND_DEFAULT_VOID(OnTimer(UINT_PTR))
CWND_DEFAULT_VOID(OnWindowPosChanged(WINDOWPOS*))
CWND_DEFAULT_VOID(OnWindowPosChanging(WINDOWPOS*))
CWND_DEFAULT_VOID(OnXButtonDblClk(UINT, UINT, CPoint))
CWND_DEFAULT_VOID(OnXButtonDown(UINT, UINT, CPoint))
CWND_DEFAULT_VOID(OnXButtonUp(UINT, UINT, CPoint))

// A top-level window passes the new colours on to every window inside it.
void CWnd::OnSysColorChange() {
    // A child window does not forward the message, because its top-level window already walks the
    // whole tree; otherwise nested windows would receive it once for each level above them. The
    // last TRUE limits the walk to windows with a permanent CWnd.
    if (!(GetStyle() & WS_CHILD))
        SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE, TRUE);
    Default();
}

// --- Messages -------------------------------------------------------------
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

// Returns before the message is handled, so anything wParam or lParam points to must still exist
// when the queue gets to it.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

// Depth first: a child receives the message before its own children, and these before the child's
// next sibling.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (bOnlyPerm) {
            // The object is called directly instead of through the system. A child without a
            // permanent object gets nothing, but the walk below still enters it.
            if (CWnd* wnd = FromHandlePermanent(child))
                wnd->CallWindowProc(message, wParam, lParam);
        } else {
            ::SendMessageW(child, message, wParam, lParam);
        }
        if (bDeep && ::GetWindow(child, GW_CHILD) != nullptr) {
            // FromHandle serves where no permanent object exists; it only carries the handle into
            // the recursion, so that permanent windows nested in plain ones are reached.
            CWnd* wnd = FromHandle(child);
            wnd->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
        }
    }
}

// FALSE lets the message go on to be translated and dispatched, even after the tooltip filter has
// seen it. An override returns TRUE to consume the message.
BOOL CWnd::PreTranslateMessage(MSG* pMsg) {
    if (m_nFlags & WF_TOOLTIPS)
        FilterToolTipMessage(pMsg);
    return FALSE;
}

// Asks the message's own window first, then its parents upwards, until one consumes the message.
// For a control in a dialog in a frame, with the dialog as hWndStop, the control and the dialog
// are asked and the frame is not. A message without a window, such as a thread message, gives
// FALSE at once.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
        if (CWnd* wnd = FromHandlePermanent(hWnd); wnd && wnd->PreTranslateMessage(pMsg))
            return TRUE;
        // Tested after the window has had its turn, so hWndStop itself is still asked. If it is
        // not among the parents, the walk ends where ::GetParent gives null.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

// --- Styles and text --------------------------------------------------------
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }

namespace {

// Bits are removed before others are added, so a bit in both masks ends up set: style 6 with
// dwRemove 2 and dwAdd 3 gives 7. FALSE means that the style already had the wanted value and the
// window was not touched.
BOOL ModifyLong(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    auto style = static_cast<DWORD>(::GetWindowLongW(hWnd, index));
    DWORD changed = (style & ~dwRemove) | dwAdd;
    if (changed == style)
        return FALSE;
    ::SetWindowLongW(hWnd, index, static_cast<LONG>(changed));
    // The system caches frame data, so a changed border or caption shows only after SetWindowPos
    // with SWP_FRAMECHANGED, which the caller passes in nFlags. The fixed flags keep size,
    // position, order and activation, so the zeros are ignored. With nFlags 0 only the style value
    // changes.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }

// nMaxCount includes the terminating null; the result does not.
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    // One more character than the length makes room for the terminator. The reported length may be
    // larger than the real text, so the count copied, not the length, decides the size of the
    // result: for "abc" the buffer holds 4 and 3 are kept.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    int copied = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    rString = CString(text.c_str(), copied);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }

// --- The window tree --------------------------------------------------------
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// A null parent puts the window on the desktop. The result is the previous parent.
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}

// An owner set through SetOwner wins as long as its window exists; the stored handle can outlive
// that window, hence the IsWindow test. After that comes the system's owner, and last the parent,
// which is what a child window ends up with.
CWnd* CWnd::GetOwner() const {
    if (m_hWndOwner && ::IsWindow(m_hWndOwner))
        return FromHandle(m_hWndOwner);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}

void CWnd::SetOwner(CWnd* pOwnerWnd) {
    // Kept here as well as in the system, because GetOwner looks at this handle first. Null clears
    // it and GetOwner falls back to the system's relations.
    m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
    ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr));
}

// GA_ROOT follows parents but not owners, so an owned pop-up is its own top-level parent.
// GetSafeOwner uses GA_ROOTOWNER to climb past it.
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }

// As with the other lookups here, FromHandle may give a temporary object. Idle processing frees
// those, so keep the handle rather than the pointer across messages.
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }

CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }

CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }

// Looks at direct children only; GetDescendantWindow searches deeper.
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

// The result is the previous ID.
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID)); }

// Depth first: a child's whole subtree is searched before its next sibling, so with duplicate IDs
// the first in that order wins. With bOnlyPerm a match without a permanent object is passed over
// and the search goes on, also inside that child.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == nID) {
            CWnd* wnd = bOnlyPerm ? FromHandlePermanent(child) : FromHandle(child);
            if (wnd)
                return wnd;
        }
        if (::GetWindow(child, GW_CHILD) != nullptr)
            if (CWnd* found = FromHandle(child)->GetDescendantWindow(nID, bOnlyPerm))
                return found;
    }
    return nullptr;
}

BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }

CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }

// --- State and geometry ---------------------------------------------------
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// The result tells the state before the call: nonzero if the window was disabled.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
// The result tells whether the window was visible before, not whether the call worked.
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

// For a child the position is in the parent's client coordinates, for a top-level window in screen
// coordinates.
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                 bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // The special positions (HWND_TOP, HWND_TOPMOST, ...) travel as CWnd pointers.
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(pWndInsertAfter));
    // HWND_TOP is 0, HWND_BOTTOM 1, HWND_TOPMOST -1 and HWND_NOTOPMOST -2. Such a value is no
    // object and must be passed on as it is; reading m_hWnd through it would fault. Any other
    // pointer is a real CWnd and gives its handle.
    auto value = reinterpret_cast<LONG_PTR>(pWndInsertAfter);
    if (pWndInsertAfter && value != -1 && value != -2 && value != 1)
        after = pWndInsertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

// A RECT is laid out as two POINTs, the top-left and bottom-right corners, hence the count of 2.
// The overload for a single point converts only one.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

// A null pwndTo stands for the screen.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

// Centred on the owner (a child: on its parent's client area), or on the
// owner's work area while the owner does not show; kept within the work area
// (a child: within its parent's client area), its top-left corner first.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    RECT self{};
    ::GetWindowRect(m_hWnd, &self);
    const SIZE size{self.right - self.left, self.bottom - self.top};
    const bool child = (GetStyle() & WS_CHILD) != 0;
    const HWND parent = child ? ::GetParent(m_hWnd) : nullptr;
    // An alternate owner comes before the natural one, which is the parent for a child and the
    // system's owner for any other window. It may be null for a top-level window without an owner.
    const HWND centre = pAlternateOwner ? pAlternateOwner->m_hWnd : (child ? parent : ::GetWindow(m_hWnd, GW_OWNER));
    POINT at{};
    if (child) {
        RECT client{};
        ::GetClientRect(parent, &client);
        RECT around = client;
        // The child is placed in its parent's client coordinates, but GetWindowRect gives screen
        // coordinates, so the rectangle is mapped. With the parent's client origin at (100, 50) on
        // the screen, a window at (300, 250) becomes (200, 200). The parent itself needs no
        // mapping, as its client rectangle is already in that system.
        if (centre && centre != parent) {
            ::GetWindowRect(centre, &around);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&around), 2);
        }
        at = platform::CentredWithin(size, around, client);
    } else if (centre) {
        at = platform::CentredOnWindow(size, centre);
    } else {
        // With nothing to centre on, the window's own monitor serves.
        at = platform::CentredOnOwnMonitor(size, m_hWnd);
    }
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The caller must set lpwndpl->length first; it is not filled in here, unlike cbSize in the scroll
// bar wrappers.
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }

// --- Painting ----------------------------------------------------------------
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
// A null rectangle means the whole client area.
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
    // Regions come with the painting layer; a region asks for the whole window meanwhile.
    return ::RedrawWindow(m_hWnd, prgnUpdate ? nullptr : lpRectUpdate, nullptr, flags);
}

BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
// Turning redraw on again does not repaint what changed meanwhile; the caller invalidates the
// window for that.
void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessageW(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
// Each device context taken here or from GetWindowDC must go back through ReleaseDC on the same
// window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* pDC) {
    if (!pDC)
        return 0;
    return ::ReleaseDC(m_hWnd, pDC->m_hDC);
}

// For WM_PAINT only, and paired with EndPaint. BeginPaint also validates the update region;
// without that the system would keep sending WM_PAINT.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }
void CWnd::EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }

// --- Timers, focus, capture, activation ------------------------------------
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    // With a null lpfnTimer the ticks arrive as WM_TIMER messages at this window.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
// The result is the window that had the focus before, as SetCapture and SetActiveWindow give the
// previous holder.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

// --- Scroll bars --------------------------------------------------------------
int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }

void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const {
    ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    // Filled in here, so a caller sets only fMask and the fields it names. The system's result,
    // the scroll position, is replaced by TRUE.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    // Overwrites the caller's fMask: nMask alone decides which fields are read.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::GetScrollLimit(int nBar) {
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, nBar, &info))
        return 0;
    // The last position that still shows a full page. Range 0 to 99 with page 10 gives 99 - 9 =
    // 90; page 0 means no page size and gives 99. A page larger than the range would lead below
    // the minimum, so the result is held at nMin.
    int limit = info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
    return std::max(limit, info.nMin);
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) {
    return ::EnableScrollBar(m_hWnd, static_cast<UINT>(nSBFlags), nArrowFlags);
}

// --- Message boxes, modal loops, command UI --------------------------------
int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    // A null caption would make the system show its own default title, so the application's name
    // is used.
    if (!lpszCaption)
        lpszCaption = AfxGetAppName();
    return ::MessageBoxW(m_hWnd, lpszText, lpszCaption, nType);
}

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
    // Without a parent, or with one that has no window yet, the main window is the starting point.
    // If that is missing too, top stays null and the box has no owner.
    HWND owner = pParent ? pParent->m_hWnd : nullptr;
    if (!owner)
        if (CWnd* main = AfxGetMainWnd())
            owner = main->m_hWnd;
    // The root of the owner tree: a floating box never owns a modal window
    // (it is disabled with its frame while one runs).
    HWND top = owner ? ::GetAncestor(owner, GA_ROOTOWNER) : nullptr;
    // Nothing is disabled here, so there is no window for the caller to enable again afterwards.
    if (pWndTop)
        *pWndTop = nullptr;
    if (top && !::IsWindowEnabled(top)) {
        // A box over a modal dialog belongs to the dialog: the window of the
        // tree that was active last.
        HWND modal = ::GetLastActivePopup(top);
        // GetLastActivePopup gives top itself when no pop-up was active later. A hidden or
        // disabled pop-up cannot serve as owner either; in those cases the root stays the owner
        // although it is disabled.
        if (modal != top && ::IsWindowVisible(modal) && ::IsWindowEnabled(modal))
            top = modal;
    }
    return FromHandle(top);
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// Ends the loop without leaving it at once: RunModalLoop tests the flag after the current message
// has been handled and then returns m_nModalResult. A second call before that replaces the result
// but posts nothing more.
void CWnd::EndModalLoop(int nResult) {
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // The flag is tested only after a message has been fetched. If the end comes from an idle
        // handler, the loop would otherwise wait in GetMessageW until some unrelated message
        // arrived.
        PostMessage(WM_NULL);  // wakes the loop
    }
}

namespace {

// Whether the message starts a new idle period of a modal loop.
bool CountsAsActivity(const MSG& msg) {
    // The same test as the thread's own pump uses, so modal and normal idle periods begin alike.
    // Without a thread object everything but a paint counts, mouse moves included.
    if (CWinThread* thread = AfxGetThread())
        return thread->IsIdleMessage(const_cast<MSG*>(&msg)) != FALSE;
    return msg.message != WM_PAINT;
}

}  // namespace

// Returns the value given to EndModalLoop, or -1 when the application quits. It disables no other
// window; that is left to the caller. Members are read after each dispatch, so a handler must not
// delete this object while the loop runs.
int CWnd::RunModalLoop(DWORD dwFlags) {
    bool idle = true;
    LONG idleCount = 0;
    // A window hidden at the start is shown only once the queue is empty, so the messages already
    // waiting are handled before it appears.
    bool showOnIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND parent = ::GetParent(m_hWnd);
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    MSG msg{};
    // Both ways out go through here, so neither flag stays set after the loop.
    auto finish = [&](int result) {
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return result;
    };
    for (;;) {
        // Idle: the parent hears of it once, the window each time until it wants no more.
        while (idle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (showOnIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showOnIdle = false;
            }
            // The count is 0 only in the first round of an idle period, which keeps this to one
            // message for the parent each time.
            if (!(dwFlags & MLF_NOIDLEMSG) && parent && idleCount == 0)
                ::SendMessageW(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            // The window's answer decides whether idling goes on: answers 1, 1, 0 mean that it was
            // sent counts 0, 1 and 2, and then the loop waits for a message. With MLF_NOKICKIDLE
            // nothing is sent and the period ends after one round.
            if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
                idle = false;
        }
        // Busy: every waiting message.
        do {
            // Blocks while the queue is empty, which is the loop's resting state once idle work is
            // done. Zero means WM_QUIT, which this call has removed from the queue; without
            // posting it again, the outer loop would never see it.
            if (!::GetMessageW(&msg, nullptr, 0, 0)) {
                // The application ends: the quit goes on to the outer loop.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return finish(-1);
            }
            // A WM_KICKIDLE found in the queue is taken out but neither translated nor dispatched.
            // It still reaches the activity test below and so can start a new idle period.
            CWinThread* thread = AfxGetThread();
            // Without a thread object the window and its controls still translate their keys.
            if (msg.message != WM_KICKIDLE &&
                !(thread ? thread->PreTranslateMessage(&msg) : WalkPreTranslateTree(m_hWnd, &msg))) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            // Tested after each message, so those still waiting when the loop ends are left for
            // the outer loop.
            if (!ContinueModal())
                return finish(m_nModalResult);
            if (CountsAsActivity(msg)) {
                // Idle work begins anew with count 0 once the queue is empty, so the parent is
                // told again too.
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

namespace {

// Only a button that runs a command is disabled for want of a handler: a
// check box, radio button or group box keeps its own state, and any other
// child (a view, a list, a frame's client or dock bars) is no command at all.
bool DisabledWithoutHandler(HWND child) {
    // The control says itself whether it is a button, so subclassed or custom buttons count
    // whatever their window class is called.
    if (!(::SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
        return false;
    // The button types are numbers, not single bits, so the whole masked value is compared. The
    // non-automatic BS_CHECKBOX and BS_RADIOBUTTON are not listed and are treated like push
    // buttons.
    switch (static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE)) & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
    case BS_GROUPBOX: return false;
    default: return true;
    }
}

}  // namespace

// Visits direct children only. One CCmdUI serves them all, so its window and ID must be set anew
// before each DoUpdate.
void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    CCmdUI state;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        state.m_pOther = FromHandle(child);
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(child));
        // DisabledWithoutHandler sends the child a message, and the && spares that when the caller
        // wants nothing disabled.
        state.DoUpdate(pTarget, bDisableIfNoHndler && DisabledWithoutHandler(child));
    }
}

// --- Classes -------------------------------------------------------------------
BOOL AfxRegisterClass(WNDCLASS* lpWndClass) {
    WNDCLASS existing{};
    // RegisterClassW fails for a name already registered in the instance, so an existing class
    // counts as success and repeated calls are allowed. The existing class keeps its attributes;
    // those in lpWndClass are not compared.
    if (::GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassW(lpWndClass) != 0;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    // The names live as long as the program; a set keeps them.
    static std::mutex lock;
    // Callers keep the returned pointer, and a set never moves its elements, so later insertions
    // leave earlier names valid. A vector of strings could move them when it grows.
    static std::set<std::wstring> names;
    wchar_t name[128];
    HINSTANCE instance = AfxGetInstanceHandle();
    // Every attribute that varies is part of the name, so equal arguments lead to the same class
    // and different ones to different classes.
    std::swprintf(name, 128, L"Afx:%p:%x:%p:%p:%p", static_cast<void*>(instance), nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    // Held until the function returns, so that it covers the set and also the lookup and
    // registration in AfxRegisterClass. Otherwise two threads with equal arguments could both find
    // the class missing, and the second registration would fail.
    std::lock_guard<std::mutex> guard(lock);
    // For a name already present, insert gives the existing element, so the same pointer is
    // returned each time.
    const std::wstring& kept = *names.insert(name).first;
    WNDCLASS wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = kept.c_str();
    AfxRegisterClass(&wc);
    return kept.c_str();
}
