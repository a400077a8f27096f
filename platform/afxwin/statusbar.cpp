/*
 * Draws a row of text panes along a frame and keeps their texts and styles current. SetIndicators
 * builds the pane list from command ids, and GetItemRect works out each pane's place from the
 * widths whenever it is asked, so no positions are stored. OnUpdateCmdUI sends each command pane
 * through CStatusCmdUI, whose changes return through SetPaneStyle and SetPaneText; these
 * invalidate the pane only if something differs, and Paint then redraws it. Measuring and painting
 * use the same stock font, which the widths depend on.
 */
#include "platform/afxwin/statusbar.h"

#include "platform/gdi/wingdi.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// Counted twice in a pane's width: a text 30 wide makes a pane of 38.
constexpr int kPaneMargin = 4;  // inside each pane, left and right of its text
constexpr int kPaneGap = 2;     // between panes

// What an update handler does to a pane: enabling shows the indicator's
// text, a check pops the pane out, SetText replaces the text.
class CStatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        // Records that a handler has decided, so that DoUpdate does not apply its own default of
        // disabling.
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
        bar->SetPaneStyle(static_cast<int>(m_nIndex), bOn ? style : style | SBPS_DISABLED);
    }
    void SetCheck(int nCheck) override {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
        bar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? style | SBPS_POPOUT : style);
    }
    void SetText(LPCTSTR lpszText) override {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

}  // namespace

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    DWORD windowStyle = SplitStyle(dwStyle, &m_dwStyle);
    // A system colour used as a class brush is passed as its index plus one.
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // Created empty; the size comes from the parent's layout, which asks CalcFixedLayout.
    CRect none(0, 0, 0, 0);
    return CWnd::Create(cls, nullptr, windowStyle | WS_CHILD, none, pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    panes_.clear();
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.id = lpIDArray[i];
        if (pane.id == ID_SEPARATOR) {
            // The message pane: what is left of the bar.
            pane.style = i == 0 ? SBPS_NOBORDERS | SBPS_STRETCH : SBPS_NORMAL;
        } else {
            pane.text.LoadString(pane.id);
            pane.width = TextWidth(pane.text);
            // A key's indicator (CAP, NUM, ...) shows once an update finds
            // its key on, not before: a box at start-up lights none of them.
            if (pane.id >= ID_INDICATOR_EXT && pane.id <= ID_INDICATOR_REC)
                pane.style |= SBPS_DISABLED;
        }
        panes_.push_back(pane);
    }
    Invalidate();
    return TRUE;
}

// Works before the bar has a window too, as GetDC with a null handle gives the screen's context.
int CStatusBar::TextWidth(const CString& text) const {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cx;
}

// With repeated ids, such as several separators, the first one is found; -1 means none.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (std::size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? panes_[static_cast<std::size_t>(nIndex)].id : 0;
}

// An index out of range gives an empty rectangle. Otherwise all panes are laid out, since one
// pane's place depends on its neighbours' widths.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    *lpRect = RECT{};
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    CRect client;
    GetClientRect(&client);
    // Fixed panes from the right; a stretching pane takes what remains.
    int right = client.right;
    std::vector<RECT> rects(panes_.size());
    // Stays -1 if no pane stretches; the second loop then does not run and all panes are packed to
    // the right.
    int stretch = -1;
    for (int i = GetCount() - 1; i >= 0; --i) {
        const Pane& pane = panes_[static_cast<std::size_t>(i)];
        // The rightmost stretching pane ends this pass. Panes to its left are placed from the left
        // at their fixed widths, even if they have the stretch style.
        if (pane.style & SBPS_STRETCH) {
            stretch = i;
            break;
        }
        int width = pane.width + 2 * kPaneMargin;
        // In a client 300 wide, a last pane with text width 30 spans 262 to 300 and right moves to
        // 260; a stretching pane before it then gets 0 to 260.
        rects[static_cast<std::size_t>(i)] = RECT{right - width, client.top + 2, right, client.bottom};
        right -= width + kPaneGap;
    }
    int left = client.left;
    for (int i = 0; i <= stretch; ++i) {
        const Pane& pane = panes_[static_cast<std::size_t>(i)];
        // In a bar too narrow for its fixed panes the stretching one shrinks to 0, never below.
        int width = i == stretch ? std::max(0, right - left) : pane.width + 2 * kPaneMargin;
        rects[static_cast<std::size_t>(i)] = RECT{left, client.top + 2, left + width, client.bottom};
        left += width + kPaneGap;
    }
    *lpRect = rects[static_cast<std::size_t>(nIndex)];
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    Pane& pane = panes_[static_cast<std::size_t>(nIndex)];
    // A null text clears the pane.
    CString text(lpszNewText ? lpszNewText : L"");
    // Update handlers tend to set the same text again and again; stopping here avoids needless
    // repainting.
    if (pane.text == text)
        return TRUE;
    // The pane's width is not measured again, so a longer text is cut when painted.
    pane.text = text;
    if (bUpdate && m_hWnd) {
        CRect r;
        GetItemRect(nIndex, &r);
        InvalidateRect(&r);
    }
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? panes_[static_cast<std::size_t>(nIndex)].text : CString();
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = panes_[static_cast<std::size_t>(nIndex)];
    pane.id = nID;
    pane.style = nStyle;
    pane.width = cxWidth;
    // The whole bar, because a new width also moves the neighbouring panes.
    Invalidate();
}

// An index out of range gives 0 for all three values.
void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    nID = GetItemID(nIndex);
    nStyle = GetPaneStyle(nIndex);
    cxWidth = nIndex >= 0 && nIndex < GetCount() ? panes_[static_cast<std::size_t>(nIndex)].width : 0;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? panes_[static_cast<std::size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    // An unchanged style causes no repaint, so repeated command updates do not make the bar
    // flicker.
    if (nIndex < 0 || nIndex >= GetCount() || panes_[static_cast<std::size_t>(nIndex)].style == nStyle)
        return;
    panes_[static_cast<std::size_t>(nIndex)].style = nStyle;
    CRect r;
    GetItemRect(nIndex, &r);
    InvalidateRect(&r);
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL) {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    CRect r;
    GetWindowRect(&r);
    // The height is the font's plus a margin above and below: 16 gives 24. When stretching, the
    // width is simply more than the parent has to give; otherwise it is the window's present one.
    return CSize(bStretch ? 32767 : r.Width(), metrics.tmHeight + 2 * kPaneMargin);
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    CStatusCmdUI state;
    // CStatusCmdUI casts m_pOther back to CStatusBar and uses m_nIndex as the pane number, so both
    // must be set before DoUpdate.
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        state.m_nID = panes_[static_cast<std::size_t>(i)].id;
        state.m_nIndex = static_cast<UINT>(i);
        // The message pane has no command to ask about.
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CStatusBar::Paint() {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint must pair up even when there are no panes, or the area stays invalid
    // and WM_PAINT keeps coming.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& pane = panes_[static_cast<std::size_t>(i)];
        CRect r;
        GetItemRect(i, &r);
        if (!(pane.style & SBPS_NOBORDERS))
            ::DrawEdge(dc, &r, (pane.style & SBPS_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        // A disabled indicator shows its frame without its text.
        if (pane.style & SBPS_DISABLED)
            continue;
        CRect text = r;
        // The same margin that GetItemRect added to the width, so a text that was measured fits
        // exactly.
        text.DeflateRect(kPaneMargin, 0);
        ::DrawTextW(dc, pane.text.GetString(), pane.text.GetLength(), &text,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    // The message still goes on to the base class, so the window's own text is handled as usual.
    case WM_SETTEXT:
        // The window text is the message pane's.
        if (!panes_.empty() && panes_[0].id == ID_SEPARATOR)
            SetPaneText(0, reinterpret_cast<LPCTSTR>(lParam));
        return CControlBar::WindowProc(message, wParam, lParam);
    case WM_SIZE:
        // Panes are placed from the right edge, so a new width moves them and the old picture
        // cannot be kept.
        Invalidate();
        return CControlBar::WindowProc(message, wParam, lParam);
    default:
        return CControlBar::WindowProc(message, wParam, lParam);
    }
}
