// Tool tips of CWnd: the thread's tool tip fed from PreTranslateMessage with
// the tool that OnToolHitTest finds.
#include "platform/afxwin/commonctrls.h"
#include "platform/afxwin/threadstate.h"

#include <cstdlib>

// The state is thread_local: each thread gets its own on its first call here, so the pointer must
// not be handed to another thread.
_AFX_THREAD_STATE* AfxGetThreadState() {
    thread_local _AFX_THREAD_STATE state;
    return &state;
}

namespace {

// The thread's tool tip, made for the window's top-level window when there is none.
CToolTipCtrl* ThreadToolTip(CWnd* wnd) {
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    // The object can outlive its window, for instance when the top-level window that owned the tip
    // was destroyed, so the handle is tested and not just the pointer.
    if (state->m_pToolTip && ::IsWindow(state->m_pToolTip->GetSafeHwnd()))
        return state->m_pToolTip;
    // Only a tool tip made by this function is deleted; one that was put into the state from
    // elsewhere belongs to its maker.
    if (state->m_pToolTip && state->m_bToolTipMadeHere)
        delete state->m_pToolTip;
    state->m_pToolTip = nullptr;
    // A new control knows no tools. If the old hit stayed remembered, FilterToolTipMessage would
    // take the tool for registered and not add it.
    state->m_pLastHit = nullptr;
    state->m_nLastHit = -1;
    auto* tip = new CToolTipCtrl;
    if (!tip->Create(CWnd::FromHandle(::GetAncestor(wnd->GetSafeHwnd(), GA_ROOT)), TTS_ALWAYSTIP)) {
        // m_pToolTip is still null here, so the next mouse message tries again.
        delete tip;
        return nullptr;
    }
    tip->Activate(TRUE);
    state->m_pToolTip = tip;
    state->m_bToolTipMadeHere = true;
    return tip;
}

bool IsMouseMessage(UINT message) {
    // Of the non-client messages only moves and the left button count; a key press is handled
    // before this test.
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_NCMOUSEMOVE ||
           message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONUP;
}

// The control finds the tool to delete by the window and id kept in m_lastInfo, so this must run
// before m_lastInfo is overwritten. With a null tip only the memory is cleared.
void ForgetLastTool(CToolTipCtrl* tip) {
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_nLastHit != -1 && tip)
        tip->SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&state->m_lastInfo));
    state->m_pLastHit = nullptr;
    state->m_nLastHit = -1;
}

// The relayed message names the tool's window, with the point in its client coordinates.
MSG AddressedToTool(const MSG& msg, const TOOLINFOW& ti) {
    MSG relay = msg;
    // With TTF_IDISHWND the id is itself the tool's window handle; otherwise the tool is an area
    // of ti.hwnd.
    relay.hwnd = (ti.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti.uId) : ti.hwnd;
    // Starts from the screen position, since lParam is relative to the window that got the
    // message. With the tool's client origin at (100, 200), a screen point of (110, 220) becomes
    // (10, 20).
    POINT p = msg.pt;
    ::ScreenToClient(relay.hwnd, &p);
    relay.lParam = MAKELPARAM(p.x, p.y);
    return relay;
}

}  // namespace

BOOL CWnd::EnableToolTips(BOOL bEnable) {
    const BOOL was = (m_nFlags & WF_TOOLTIPS) != 0;
    if (bEnable) {
        m_nFlags |= WF_TOOLTIPS;
    } else {
        m_nFlags &= ~WF_TOOLTIPS;
        _AFX_THREAD_STATE* state = AfxGetThreadState();
        // A tool that belongs to another window stays registered.
        if (state->m_pLastHit == this)
            ForgetLastTool(state->m_pToolTip);
    }
    return was;
}

// Takes a point in client coordinates and returns the control ID of the first visible child, from
// the top of the z-order, whose rectangle holds it, or -1. The test is purely geometric, so
// disabled children are found too.
INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&r), 2);
        // The right and bottom edges lie outside: a child from x = 10 to 50 is hit at 49 but not
        // at 50.
        if (!::PtInRect(&r, point))
            continue;
        // A null pTI asks for the ID alone.
        if (pTI) {
            pTI->hwnd = m_hWnd;
            pTI->uId = reinterpret_cast<UINT_PTR>(child);
            pTI->uFlags |= TTF_IDISHWND;
            // The control asks for the text by notification when it is about to show the tip.
            pTI->lpszText = LPSTR_TEXTCALLBACKW;
        }
        return ::GetDlgCtrlID(child);
    }
    return -1;
}

void CWnd::FilterToolTipMessage(MSG* pMsg) {
    const UINT message = pMsg->message;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        // Hides the tip but leaves the tool registered, so moving on within the same tool does not
        // add it again.
        CancelToolTips(TRUE);
        return;
    }
    if (!IsMouseMessage(message))
        return;
    CToolTipCtrl* tip = ThreadToolTip(this);
    if (!tip)
        return;
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    CPoint point(pMsg->pt.x, pMsg->pt.y);
    ::ScreenToClient(m_hWnd, &point);
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    const INT_PTR hit = OnToolHitTest(point, &ti);
    // The window is compared as well as the hit, as two windows may return the same number. Moves
    // inside one tool skip this block and are only relayed.
    if (state->m_pLastHit != this || hit != state->m_nLastHit) {
        ForgetLastTool(tip);
        if (hit != -1) {
            tip->SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
            state->m_pLastHit = this;
            state->m_nLastHit = hit;
            state->m_lastInfo = ti;
            // The text may be freed below, and deleting the tool needs only its window and id, so
            // no dangling pointer is kept.
            state->m_lastInfo.lpszText = nullptr;
        }
    }
    // The tool tip keeps its own copy of the text.
    if (hit != -1 && ti.lpszText && ti.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(ti.lpszText))
        std::free(ti.lpszText);
    MSG relay = hit != -1 ? AddressedToTool(*pMsg, ti) : *pMsg;
    if (hit == -1)
        relay.hwnd = m_hWnd;
    tip->RelayEvent(&relay);
}

void CWnd::CancelToolTips(BOOL) {
    // Works on the existing tool tip only, as making one just to hide it would be pointless.
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_pToolTip && ::IsWindow(state->m_pToolTip->GetSafeHwnd()))
        state->m_pToolTip->Pop();
}
