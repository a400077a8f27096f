#include "toolboxes/CAutoCloseToolBox.h"

#include <algorithm>

#include "controls/CPropertyCtrl.h"
#include "docking/CMiniDockFrameEx.h"
#include "foundation/gui/ScreenGeometry.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CAutoCloseToolBox, CToolBox)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

namespace {

constexpr int kPinWidth = 20;
constexpr int kPinHeight = 14;
constexpr int kGap = 15;  // pixels between a placed box and the point below it

// lo .. hi, but lo when the range is empty.
LONG HoldWithin(LONG value, LONG lo, LONG hi) { return std::max(lo, std::min(value, hi)); }

}  // namespace

CAutoCloseToolBox::~CAutoCloseToolBox() {
    if (m_autoClose && GetSafeHwnd())
        KillTimer(kAutoCloseTimer);
}

int CAutoCloseToolBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_pin.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, kPinWidth, kPinHeight), this, kPinButtonId))
        return -1;
    if (!m_pin.SetGlyph(IDB_TOOLBOX_PIN, true) || !m_pin.SetCheckedGlyph(IDB_TOOLBOX_PINNED, true))
        return -1;
    m_pin.SetStyle(CGlyphButton::kFlat | CGlyphButton::kToggle);
    m_pin.SetChecked(true);
    return 0;
}

void CAutoCloseToolBox::OnSize(UINT nType, int cx, int cy) {
    CToolBox::OnSize(nType, cx, cy);
    if (m_pin.GetSafeHwnd())
        m_pin.MoveWindow(cx - kPinWidth, 0, kPinWidth, kPinHeight);
}

void CAutoCloseToolBox::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CToolBox::OnWindowPosChanged(lpwndpos);
    // Docked, the box's own caption has the buttons; the pin is for the floating look.
    if (m_pin.GetSafeHwnd())
        m_pin.ShowWindow(IsFloating() ? SW_SHOWNA : SW_HIDE);
}

BOOL CAutoCloseToolBox::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == kPinButtonId) {
        SetAutoClose(!m_pin.IsChecked());
        *pResult = 0;
        return TRUE;
    }
    return CToolBox::OnNotify(wParam, lParam, pResult);
}

CPoint CAutoCloseToolBox::PlaceNear(CPoint point, CSize frameSize, const CRect& virtualScreen) {
    return CPoint(HoldWithin(point.x, virtualScreen.left, virtualScreen.right - frameSize.cx),
                  HoldWithin(point.y - frameSize.cy - kGap, virtualScreen.top, virtualScreen.bottom - frameSize.cy));
}

bool CAutoCloseToolBox::PlaceHiddenFrameNear(int x, int y) {
    CWnd* parent = GetParent();
    CWnd* frame = parent != nullptr ? parent->GetParent() : nullptr;
    if (IsWindowVisible() || !IsFloating() || x == -1 || y == -1 || frame == nullptr)
        return false;
    // The hidden frame has shrunk to its borders around nothing; shown, it
    // holds the box at the size its dock bar asks the box for. The box's
    // window may still have another size (after a restart, the one it had
    // before its saved place was given back), so that is not the measure.
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    const CSize floating = (m_dwStyle & CBRS_SIZE_DYNAMIC) ? CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH)
                                                           : CalcFixedLayout(FALSE, TRUE);
    frameRect.right += floating.cx;
    frameRect.bottom += floating.cy;
    CRect screen;
    GetVirtualScreenRect(screen);
    const CPoint at = PlaceNear(CPoint(x, y), frameRect.Size(), screen);
    frame->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetAutoClose(true);
    return true;
}

void CAutoCloseToolBox::SetAutoClose(bool on) {
    const bool effective = on && IsFloating();
    if (effective != m_autoClose) {
        m_autoClose = effective;
        if (effective)
            SetTimer(kAutoCloseTimer, kAutoCloseInterval, nullptr);
        else
            KillTimer(kAutoCloseTimer);
    }
    if (m_pin.GetSafeHwnd())
        m_pin.SetChecked(!effective);
}

void CAutoCloseToolBox::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kAutoCloseTimer) {
        CToolBox::OnTimer(nIDEvent);
        return;
    }
    if (!IsFloating()) {
        SetAutoClose(false);
        return;
    }
    CWnd* parent = GetParent();
    auto* frame = dynamic_cast<CMiniDockFrameEx*>(parent != nullptr ? parent->GetParent() : nullptr);
    if (frame == nullptr)
        return;
    CRect area;
    frame->GetWindowRect(&area);
    area.InflateRect(kAutoCloseMargin, kAutoCloseMargin);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (area.PtInRect(cursor) || frame->IsMoving() || frame->IsSizing())
        return;
    SetAutoClose(false);
    frame->ShowWindow(SW_HIDE);
    frame->SendMessage(WM_CLOSE);
}
