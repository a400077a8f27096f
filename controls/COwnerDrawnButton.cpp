/*
 * Paints an owner-drawn push button and turns Enter and fast double clicks into ordinary presses.
 * DrawItem copies the state of a paint request into members, and the drawing routines work from
 * those members, so DrawButton can repeat the same look in another device context. The frame comes
 * first, then the content hook, the caption and the focus rectangle, in the theme if one opens and
 * otherwise in classic colours. The mouse and key handlers keep the hot and Enter flags and leave
 * the click itself to the button control.
 */
#include "controls/COwnerDrawnButton.h"

#include "foundation/renderer/GraphEx.h"

BEGIN_MESSAGE_MAP(COwnerDrawnButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

int ThemeState(bool pressed, bool hot, bool focusShown, bool disabled) {
    // The first match wins: a button that is both pressed and hot looks pressed.
    if (pressed)
        return PBS_PRESSED;
    if (hot)
        return PBS_HOT;
    if (!focusShown)
        return disabled ? PBS_DISABLED : PBS_NORMAL;
    return PBS_DEFAULTED;
}

}  // namespace

BOOL COwnerDrawnButton::PreCreateWindow(CREATESTRUCT& cs) {
    // The button type is a number in the low bits, not a set of flags, so the old one is cleared
    // first: BS_RADIOBUTTON (4) merely or-ed with BS_OWNERDRAW (11) would give 15.
    cs.style = (cs.style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW;
    return CButton::PreCreateWindow(cs);
}

void COwnerDrawnButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // A control taken over from a dialog template was created without PreCreateWindow, so its type
    // is changed here.
    if ((GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW)
        ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void COwnerDrawnButton::SetChecked(bool checked) {
    m_checked = checked;
    if (m_hWnd)
        Invalidate(TRUE);
}

void COwnerDrawnButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    GetWindowText(m_caption);
    m_itemRect = lpDrawItemStruct->rcItem;
    const UINT state = lpDrawItemStruct->itemState;
    m_pressed = (state & ODS_SELECTED) != 0;
    m_focused = (state & ODS_FOCUS) != 0;
    m_disabled = (state & ODS_DISABLED) != 0;
    m_noFocusRect = (state & ODS_NOFOCUSRECT) != 0 || !(GetStyle() & WS_TABSTOP);
    m_noAccel = (state & ODS_NOACCEL) != 0;
    m_framed = !(GetStyle() & BS_FLAT);
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    // The button control erases nothing: a frame that went away must not stay.
    dc->FillSolidRect(&m_itemRect, ::GetSysColor(COLOR_BTNFACE));
    DrawButton(dc, this, CPoint(0, 0));
}

// Measuring and drawing share this, so both treat the "&" prefix alike. DT_HIDEPREFIX drops the
// underline but still removes the "&".
UINT COwnerDrawnButton::CaptionFormat() const {
    return DT_SINGLELINE | DT_CENTER | DT_VCENTER | (m_noAccel ? DT_HIDEPREFIX : 0);
}

void COwnerDrawnButton::DrawButton(CDC* pDC, CWnd* pThemeWnd, CPoint offset) {
    CRect rect = m_itemRect;
    rect.OffsetRect(offset);
    const int saved = pDC->SaveDC();
    HTHEME theme = nullptr;
    if (GraphEx_IsUxThemeLoaded())
        theme = GraphEx_OpenThemeData(pThemeWnd ? pThemeWnd->GetSafeHwnd() : nullptr, L"Button");

    // DrawFrame may shrink this copy, which later places the focus rectangle; rect stays whole for
    // centring.
    CRect frame = rect;
    // A flat button shows its frame only under the mouse or when pushed.
    if (m_framed || m_hot || m_pressed || m_checked)
        DrawFrame(pDC, theme, frame);

    pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    pDC->SetBkMode(TRANSPARENT);
    // An empty caption has an empty rectangle, centred like any other.
    CRect textRect(rect.TopLeft(), rect.TopLeft());
    if (!m_caption.IsEmpty())
        pDC->DrawText(m_caption, &textRect, CaptionFormat() | DT_CALCRECT);
    // The +1 rounds an odd gap up: a text 40 wide in a button 75 wide starts (75 - 40 + 1) / 2 =
    // 18 pixels in.
    textRect.OffsetRect(rect.left - textRect.left + (rect.Width() - textRect.Width() + 1) / 2,
                        rect.top - textRect.top + (rect.Height() - textRect.Height() + 1) / 2);
    // Runs before the caption is drawn, so the caption follows when the hook moves textRect.
    DrawContent(pDC, rect, textRect, m_pressed, m_disabled, theme != nullptr);
    if (!textRect.IsRectEmpty())
        DrawCaption(pDC, theme, textRect);
    if (theme)
        GraphEx_CloseThemeData(theme);

    if (m_focused && !m_noFocusRect) {
        CRect focus = frame;
        focus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&focus);
    }
    pDC->RestoreDC(saved);
}

void COwnerDrawnButton::DrawFrame(CDC* pDC, HTHEME theme, CRect& frame) const {
    const bool pushed = m_pressed || m_checked;
    if (theme) {
        CRect clip = frame;
        clip.DeflateRect(1, 1);
        const int state = ThemeState(pushed, m_hot, m_focused && !m_noFocusRect, m_disabled);
        GraphEx_DrawThemeBackground(theme, pDC->GetSafeHdc(), BP_PUSHBUTTON, state, &frame, &clip);
        return;
    }
    // The black border takes the outermost pixel and shrinks frame for the caller too, so the
    // focus rectangle then sits 4 pixels in instead of 3.
    if (!m_hot && m_focused && !m_noFocusRect) {
        CBrush black(RGB(0, 0, 0));
        pDC->FrameRect(&frame, &black);
        frame.DeflateRect(1, 1);
    }
    if (pushed) {
        pDC->FillSolidRect(&frame, ::GetSysColor(COLOR_BTNFACE));
        CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
        pDC->FrameRect(&frame, &shadow);
    } else {
        pDC->DrawFrameControl(&frame, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
}

void COwnerDrawnButton::DrawCaption(CDC* pDC, HTHEME theme, CRect textRect) const {
    const UINT format = CaptionFormat();
    if (theme) {
        GraphEx_DrawThemeText(theme, pDC->GetSafeHdc(), BP_PUSHBUTTON, m_disabled ? PBS_DISABLED : PBS_NORMAL,
                              m_caption, m_caption.GetLength(), format, 0, &textRect);
        return;
    }
    if (m_disabled) {
        // Engraved: a highlight, with the shadow one pixel up and left over it.
        pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->DrawText(m_caption, &textRect, format);
        textRect.OffsetRect(-1, -1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        pDC->DrawText(m_caption, &textRect, format);
        return;
    }
    // A pressed caption sits one pixel lower right than a released one.
    if (!m_pressed)
        textRect.OffsetRect(-1, -1);
    pDC->DrawText(m_caption, &textRect, format);
}

void COwnerDrawnButton::DrawContent(CDC*, const CRect&, CRect&, bool, bool, bool) {}

void COwnerDrawnButton::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_hot) {
        m_hot = true;
        Invalidate(FALSE);
        // One request yields one WM_MOUSELEAVE, so it is made again whenever m_hot turns true.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
    }
    CButton::OnMouseMove(nFlags, point);
}

void COwnerDrawnButton::OnMouseLeave() {
    m_hot = false;
    Invalidate(FALSE);
    CButton::OnMouseLeave();
}

UINT COwnerDrawnButton::OnGetDlgCode() {
    // The dialog manager asks with the key message it is about to route.
    const MSG* current = GetCurrentMessage();
    const auto* key = reinterpret_cast<const MSG*>(current->lParam);
    const WPARAM vk = key ? key->wParam : current->wParam;
    // Claiming Enter keeps the dialog from pressing its default button instead, so OnKeyDown gets
    // to see the key.
    if (vk == VK_RETURN && ::GetFocus() == m_hWnd)
        return DLGC_WANTALLKEYS;
    return CButton::OnGetDlgCode();
}

void COwnerDrawnButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_RETURN) {
        // Auto-repeat of a held Enter gives no further presses.
        if (!m_enterDown) {
            m_enterDown = true;
            // An lParam of 0 is the point (0, 0), inside the client area, so the button-up sent to
            // the same point counts as a click.
            SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        }
        return;
    }
    CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}

void COwnerDrawnButton::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_RETURN) {
        // An Enter pressed elsewhere and released here has no recorded press and must not click.
        if (m_enterDown) {
            m_enterDown = false;
            SendMessage(WM_LBUTTONUP, 0, 0);
        }
        return;
    }
    CButton::OnKeyUp(nChar, nRepCnt, nFlags);
}

void COwnerDrawnButton::OnLButtonDblClk(UINT, CPoint) {
    // Fast clicks count as two clicks.
    const MSG* current = GetCurrentMessage();
    // Windows replaces the second quick button-down by a double-click message; its arguments are
    // passed on so that the press keeps its place.
    SendMessage(WM_LBUTTONDOWN, current->wParam, current->lParam);
}
