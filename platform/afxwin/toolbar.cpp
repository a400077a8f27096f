#include "platform/afxwin/toolbar.h"

#include "platform/gdi/wingdi.h"
#include "platform/mfc/resource_handle.h"
#include "platform/win32/resource.h"

#include <cstdlib>
#include <cwchar>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

constexpr int kSeparatorWidth = 8;
constexpr int kBarBorder = 2;
constexpr COLORREF kImageBackground = RGB(192, 192, 192);  // the bitmaps' button face

class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CToolBar*>(m_pOther);
        int i = static_cast<int>(m_nIndex);
        UINT style = bar->GetButtonStyle(i) & ~TBBS_DISABLED;
        if (!bOn)
            style |= TBBS_DISABLED;
        bar->SetButtonStyle(i, style);
    }
    void SetCheck(int nCheck) override {
        auto* bar = static_cast<CToolBar*>(m_pOther);
        int i = static_cast<int>(m_nIndex);
        UINT style = bar->GetButtonStyle(i) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            style |= TBBS_CHECKED;
        else if (nCheck == 2)
            style |= TBBS_INDETERMINATE;
        bar->SetButtonStyle(i, style | TBBS_CHECKBOX);
    }
    void SetText(LPCTSTR) override {}  // buttons show no text
};

WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

}  // namespace

CToolBar::~CToolBar() {
    if (images_)
        ImageList_Destroy(images_);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    DWORD windowStyle = SplitStyle(dwStyle, &m_dwStyle);
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    CRect none(0, 0, 0, 0);
    if (!CWnd::Create(cls, nullptr, windowStyle | WS_CHILD, none, pParentWnd, nID))
        return FALSE;
    if (m_dwStyle & CBRS_TOOLTIPS)
        EnableToolTips(TRUE);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceW(module, lpszResourceName, RT_TOOLBAR);
    if (!found)
        return FALSE;
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    DWORD size = ::SizeofResource(module, found);
    // Version 1, image width and height, the count, then the ids.
    if (!bytes || size < 8 || ReadWord(bytes) != 1)
        return FALSE;
    WORD count = ReadWord(bytes + 6);
    if (size < 8u + 2u * count)
        return FALSE;
    std::vector<UINT> ids(count);
    for (WORD i = 0; i < count; ++i)
        ids[i] = ReadWord(bytes + 8 + 2 * i);
    image_ = SIZE{ReadWord(bytes + 2), ReadWord(bytes + 4)};
    button_ = SIZE{image_.cx + 7, image_.cy + 7};
    HBITMAP bitmap = ::LoadBitmapW(module, lpszResourceName);
    if (!bitmap)
        return FALSE;
    if (images_)
        ImageList_Destroy(images_);
    images_ = ImageList_Create(image_.cx, image_.cy, ILC_COLOR32 | ILC_MASK, count, 4);
    ImageList_AddMasked(images_, bitmap, kImageBackground);
    ::DeleteObject(bitmap);
    return SetButtons(ids.data(), count);
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    buttons_.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON b{};
        b.idCommand = static_cast<int>(lpIDArray[i]);
        if (lpIDArray[i] == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = kSeparatorWidth;
        } else {
            b.fsState = TBSTATE_ENABLED;
            b.iBitmap = image++;
        }
        buttons_.push_back(b);
    }
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (!(buttons_[i].fsStyle & TBSTYLE_SEP) && static_cast<UINT>(buttons_[i].idCommand) == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? static_cast<UINT>(buttons_[static_cast<std::size_t>(nIndex)].idCommand) : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    *lpRect = RECT{};
    int x = kBarBorder;
    for (int i = 0; i < GetCount(); ++i) {
        const TBBUTTON& b = buttons_[static_cast<std::size_t>(i)];
        int width = (b.fsStyle & TBSTYLE_SEP) ? b.iBitmap : button_.cx;
        if (b.fsState & TBSTATE_HIDDEN)
            width = 0;
        if (i == nIndex) {
            *lpRect = RECT{x, kBarBorder, x + width, kBarBorder + button_.cy};
            return;
        }
        x += width;
    }
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    const TBBUTTON& b = buttons_[static_cast<std::size_t>(nIndex)];
    return MAKELONG(b.fsStyle, b.fsState) ^ TBBS_DISABLED;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    TBBUTTON& b = buttons_[static_cast<std::size_t>(nIndex)];
    UINT raw = nStyle ^ TBBS_DISABLED;
    BYTE style = static_cast<BYTE>(LOWORD(raw)), state = static_cast<BYTE>(HIWORD(raw));
    if (b.fsStyle == style && b.fsState == state)
        return;
    b.fsStyle = style;
    b.fsState = state;
    if (m_hWnd) {
        CRect r;
        GetItemRect(nIndex, &r);
        InvalidateRect(&r);
    }
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CRect last;
    GetItemRect(GetCount() - 1, &last);
    int length = last.right + kBarBorder;
    int thickness = button_.cy + 2 * kBarBorder;
    if (bHorz)
        return CSize(bStretch ? 32767 : length, thickness);
    return CSize(thickness, bStretch ? 32767 : length);
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        if (buttons_[static_cast<std::size_t>(i)].fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = GetItemID(i);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

int CToolBar::HitTest(CPoint point) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (buttons_[static_cast<std::size_t>(i)].fsStyle & TBSTYLE_SEP)
            continue;
        CRect r;
        GetItemRect(i, &r);
        if (r.PtInRect(point))
            return i;
    }
    return -1;
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
    int index = HitTest(point);
    if (index < 0)
        return -1;
    UINT id = GetItemID(index);
    if (pTI) {
        pTI->hwnd = m_hWnd;
        pTI->uId = id;
        GetItemRect(index, &pTI->rect);
        // The tip is the part of the command's string after its prompt.
        CString full;
        full.LoadString(id);
        int newline = full.Find(L'\n');
        CString tip = newline >= 0 ? full.Mid(newline + 1) : CString();
        auto* text = static_cast<wchar_t*>(std::malloc((tip.GetLength() + 1) * sizeof(wchar_t)));
        if (text) {
            std::wmemcpy(text, tip.GetString(), static_cast<std::size_t>(tip.GetLength()) + 1);
            pTI->lpszText = text;
        }
    }
    return static_cast<INT_PTR>(id);
}

void CToolBar::FlyBy(int index) {
    if (!(m_dwStyle & CBRS_FLYBY) || index == flyBy_)
        return;
    flyBy_ = index;
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_SETMESSAGESTRING, index >= 0 ? GetItemID(index) : AFX_IDS_IDLEMESSAGE);
}

void CToolBar::Release(CPoint point) {
    int index = pressed_;
    pressed_ = -1;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (index < 0 || index >= GetCount())
        return;
    TBBUTTON& b = buttons_[static_cast<std::size_t>(index)];
    b.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
    Invalidate();
    if (HitTest(point) != index || !(b.fsState & TBSTATE_ENABLED))
        return;
    UINT id = static_cast<UINT>(b.idCommand);
    // The command goes to the owner, which may destroy this bar.
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void CToolBar::Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    for (int i = 0; i < GetCount(); ++i) {
        const TBBUTTON& b = buttons_[static_cast<std::size_t>(i)];
        CRect r;
        GetItemRect(i, &r);
        if (b.fsStyle & TBSTYLE_SEP) {
            CRect line(r.left + r.Width() / 2 - 1, r.top + 2, r.left + r.Width() / 2 + 1, r.bottom - 2);
            ::DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
            continue;
        }
        if (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED))
            ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        if (!images_)
            continue;
        int x = r.left + (r.Width() - image_.cx) / 2, y = r.top + (r.Height() - image_.cy) / 2;
        if (b.fsState & TBSTATE_ENABLED)
            ImageList_Draw(images_, b.iBitmap, dc, x, y, ILD_NORMAL);
        else
            ImageList_DrawEx(images_, b.iBitmap, dc, x, y, 0, 0, CLR_NONE, ::GetSysColor(COLOR_BTNSHADOW), ILD_BLEND50);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    auto byCommand = [&](WPARAM id) { return CommandToIndex(static_cast<UINT>(id)); };
    auto setState = [&](int index, BYTE bit, bool on) {
        if (index < 0)
            return FALSE;
        TBBUTTON& b = buttons_[static_cast<std::size_t>(index)];
        BYTE state = on ? (b.fsState | bit) : (b.fsState & static_cast<BYTE>(~bit));
        SetButtonStyle(index, MAKELONG(b.fsStyle, state) ^ TBBS_DISABLED);
        return TRUE;
    };
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN: {
        int index = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (index >= 0 && (buttons_[static_cast<std::size_t>(index)].fsState & TBSTATE_ENABLED)) {
            pressed_ = index;
            buttons_[static_cast<std::size_t>(index)].fsState |= TBSTATE_PRESSED;
            ::SetCapture(m_hWnd);
            Invalidate();
        }
        return 0;
    }
    case WM_LBUTTONUP:
        Release(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        FlyBy(HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
        return CControlBar::WindowProc(message, wParam, lParam);
    case WM_CAPTURECHANGED:
        if (pressed_ >= 0 && pressed_ < GetCount())
            buttons_[static_cast<std::size_t>(pressed_)].fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
        pressed_ = -1;
        return 0;
    case TB_BUTTONCOUNT:
        return GetCount();
    case TB_GETBUTTON:
        if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= GetCount() || !lParam)
            return FALSE;
        *reinterpret_cast<TBBUTTON*>(lParam) = buttons_[wParam];
        return TRUE;
    case TB_COMMANDTOINDEX:
        return byCommand(wParam);
    case TB_GETITEMRECT:
        if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= GetCount() || !lParam)
            return FALSE;
        GetItemRect(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
        return TRUE;
    case TB_GETSTATE: {
        int index = byCommand(wParam);
        return index < 0 ? -1 : buttons_[static_cast<std::size_t>(index)].fsState;
    }
    case TB_SETSTATE: {
        int index = byCommand(wParam);
        if (index < 0)
            return FALSE;
        const TBBUTTON& b = buttons_[static_cast<std::size_t>(index)];
        SetButtonStyle(index, MAKELONG(b.fsStyle, static_cast<BYTE>(LOWORD(lParam))) ^ TBBS_DISABLED);
        return TRUE;
    }
    case TB_ENABLEBUTTON:
        return setState(byCommand(wParam), TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return setState(byCommand(wParam), TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return setState(byCommand(wParam), TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return setState(byCommand(wParam), TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED: {
        int index = byCommand(wParam);
        return index >= 0 && (buttons_[static_cast<std::size_t>(index)].fsState & TBSTATE_ENABLED);
    }
    case TB_ISBUTTONCHECKED: {
        int index = byCommand(wParam);
        return index >= 0 && (buttons_[static_cast<std::size_t>(index)].fsState & TBSTATE_CHECKED);
    }
    default:
        return CControlBar::WindowProc(message, wParam, lParam);
    }
}
