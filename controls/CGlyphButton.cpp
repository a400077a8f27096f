/*
 * Draws a bitmap button and tracks the mouse for it. A press sets m_pressed and captures the
 * mouse, moves keep m_hover current, and the release clears m_pressed, flips m_checked for a
 * toggle and notifies the parent. The handlers change state and invalidate; OnPaint derives the
 * look from those flags, the style bits and the enabled state.
 */
#include "controls/CGlyphButton.h"

#include "controls/CPropertyCtrl.h"

bool LoadGlyphBitmap(CBitmap& bitmap, UINT resourceId, bool mapSysColors) {
    // A bitmap object must be empty before it takes a new handle. If the load then fails it stays
    // empty, and OnPaint draws no glyph from it.
    bitmap.DeleteObject();
    if (!mapSysColors)
        return bitmap.LoadBitmap(resourceId) != FALSE;
    const bool found = ::FindResourceW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId), RT_BITMAP) != nullptr;
    bitmap.LoadMappedBitmap(resourceId);
    return found;
}

BEGIN_MESSAGE_MAP(CGlyphButton, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONUP()
    ON_WM_SIZE()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

BOOL CGlyphButton::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(nullptr, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CGlyphButton::Repaint() {
    if (m_hWnd)
        Invalidate();
}

bool CGlyphButton::SetGlyph(UINT resourceId, bool mapSysColors) {
    const bool loaded = LoadGlyphBitmap(m_glyph, resourceId, mapSysColors);
    Repaint();
    return loaded;
}

bool CGlyphButton::SetCheckedGlyph(UINT resourceId, bool mapSysColors) {
    const bool loaded = LoadGlyphBitmap(m_checkedGlyph, resourceId, mapSysColors);
    Repaint();
    return loaded;
}

void CGlyphButton::SetChecked(bool checked) {
    m_checked = checked;
    Repaint();
}

void CGlyphButton::SetStyle(UINT style) {
    m_style = style;
    // Without the toggle bit no release flips m_checked, so a leftover checked state would stay
    // on.
    if (!(style & kToggle))
        m_checked = false;
    Repaint();
}

void CGlyphButton::OnPaint() {
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    // A press dragged off the button looks raised until the mouse returns; a checked button stays
    // sunken throughout.
    const bool sunken = (m_pressed && m_hover) || m_checked;
    if (!IsFlat()) {
        dc.DrawEdge(&rect, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // The raised and sunken edges are two pixels wide, the flat ones one; rect shrinks to
        // match so that the fill below spares them.
        rect.DeflateRect(2, 2);
    } else if (m_hover || m_checked) {
        dc.DrawEdge(&rect, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        rect.DeflateRect(1, 1);
    }
    // For an idle flat button rect is still the whole client area, so this also erases the border
    // left from hovering.
    dc.FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    rect.DeflateRect(1, 1);
    // Keeps a glyph larger than the button from painting over the border.
    dc.IntersectClipRect(&rect);
    if (m_glyph.GetSafeHandle())
        DrawGlyph(dc, rect, sunken);
}

void CGlyphButton::DrawGlyph(CDC& dc, const CRect& rect, bool sunken) {
    CBitmap* glyph = &m_glyph;
    if (m_checked && (m_style & kToggle) && m_checkedGlyph.GetSafeHandle()) {
        glyph = &m_checkedGlyph;
        sunken = false;  // the checked glyph shows the state itself
    }
    const bool enabled = IsWindowEnabled() != FALSE;
    // Tested last, so it replaces the checked glyph too when the button is disabled.
    if (!enabled && m_disabledGlyph.GetSafeHandle())
        glyph = &m_disabledGlyph;
    BITMAP info{};
    glyph->GetBitmap(&info);
    // Centres the glyph: 16 pixels in a width of 20 start 2 in, while 24 start at -2 and are cut
    // on both sides.
    CPoint at(rect.left + (rect.Width() - info.bmWidth) / 2, rect.top + (rect.Height() - info.bmHeight) / 2);
    if (sunken)
        at.Offset(1, 1);
    dc.DrawState(at, CSize(info.bmWidth, info.bmHeight), static_cast<HBITMAP>(glyph->GetSafeHandle()),
                 enabled ? DSS_NORMAL : DSS_DISABLED);
}

void CGlyphButton::Press() {
    if (!IsWindowEnabled())
        return;
    m_pressed = true;
    // Capture brings moves and the release here even from outside the window; otherwise m_pressed
    // could stay set.
    SetCapture();
    Invalidate();
}

void CGlyphButton::OnLButtonDown(UINT, CPoint) { Press(); }

// The second press of a fast pair arrives as a double click, so ignoring it would lose that press.
void CGlyphButton::OnLButtonDblClk(UINT, CPoint) { Press(); }

void CGlyphButton::OnMouseMove(UINT, CPoint point) {
    // Without a press, a move message means the mouse is inside. Under capture moves also come
    // from outside, so the position is tested.
    int hover = 1;
    if (m_pressed) {
        CRect client;
        GetClientRect(&client);
        hover = client.PtInRect(point) ? 1 : 0;
    } else {
        // Leave tracking ends once it has reported, so it is requested again on moves.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
    }
    if (hover == m_hover)
        return;
    m_hover = hover;
    // A raised button that is not pressed looks the same with or without the mouse.
    if (IsFlat() || m_pressed)
        Invalidate();
}

void CGlyphButton::OnMouseLeave() {
    m_hover = 0;
    if (IsFlat())
        Invalidate();
}

void CGlyphButton::OnLButtonUp(UINT, CPoint) {
    // Ignores a release whose press began elsewhere.
    if (!m_pressed)
        return;
    // State is updated before the parent is notified, so IsChecked already gives the new answer
    // there.
    m_pressed = false;
    if (m_style & kToggle)
        m_checked = !m_checked;
    Invalidate();
    ::ReleaseCapture();
    // Also when released outside: the owner decides what a release means.
    if (CWnd* parent = GetParent())
        SendControlNotify(parent->m_hWnd, m_hWnd, static_cast<UINT>(GetDlgCtrlID()), OCN_VALUECHANGED);
}

void CGlyphButton::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // The glyph is centred, so a new size moves it and the whole area must be redrawn.
    Invalidate();
}

void CGlyphButton::OnEnable(BOOL bEnable) {
    CWnd::OnEnable(bEnable);
    Invalidate();
}
