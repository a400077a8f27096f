/*
 * Keeps the buttons as an array of styles and states and turns it into rectangles, pictures and
 * commands. No rectangle is stored: PlaceItems works them out from the sizes, hidden bits and
 * wraps whenever painting, hit testing or a caller asks. CalcLayout picks the wraps for a docked
 * or floating shape and writes them to the buttons when told to commit. Mouse messages go through
 * HitTest to Press, Release and FlyBy, and the last two report to the owner. TB_ messages and idle
 * updates change button states through SetButtonStyle, which decides how much to repaint.
 */
#include "platform/afxwin/toolbar.h"

#include "platform/gdi/wingdi.h"
#include "platform/mfc/resource_handle.h"
#include "platform/win32/resource.h"

#include <cstdlib>
#include <cwchar>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

constexpr int kSeparatorWidth = 8;
constexpr COLORREF kImageBackground = RGB(192, 192, 192);  // the bitmaps' button face

// Carries an update handler's answer to one button: OnUpdateCmdUI puts the bar in m_pOther and the
// index in m_nIndex before each DoUpdate, and the casts here rely on that.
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
        // A call makes the button a check button, whatever nCheck is. The first one on a plain
        // button changes fsStyle, which SetButtonStyle treats as a new shape and answers by
        // repainting the whole bar.
        bar->SetButtonStyle(i, style | TBBS_CHECKBOX);
    }
    void SetText(LPCTSTR) override {}  // buttons show no text
};

WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

}  // namespace

CToolBar::~CToolBar() {
    // Lists given through the TB_ messages belong to their callers, so the bar destroys just the
    // one LoadToolBar made.
    if (ownImages_)
        ImageList_Destroy(ownImages_);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                    nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
    // Borders and m_dwStyle are set before the window exists, since creation already sends
    // messages about its non-client area.
    SetBorders(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    DWORD windowStyle = SplitStyle(dwStyle, &m_dwStyle);
    // CS_DBLCLKS makes a fast second press arrive as WM_LBUTTONDBLCLK, which DefWindowProc treats
    // as another press.
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    CRect none(0, 0, 0, 0);
    if (!CWnd::Create(cls, nullptr, windowStyle | WS_CHILD | (dwCtrlStyle & 0xFFFF), none, pParentWnd, nID))
        return FALSE;
    if (m_dwStyle & CBRS_TOOLTIPS)
        EnableToolTips(TRUE);
    return TRUE;
}

// Checks the resource's length before reading the ids, takes sizes and ids from it, builds the
// image list from the bitmap and hands the ids to SetButtons, which numbers the images from left
// to right.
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
    // The header takes 8 bytes and each id 2, so a bar of 5 entries needs at least 18.
    if (size < 8u + 2u * count)
        return FALSE;
    std::vector<UINT> ids(count);
    for (WORD i = 0; i < count; ++i)
        ids[i] = ReadWord(bytes + 8 + 2 * i);
    // Must come before the image list is made: it fills image_, whose width cuts the bitmap into
    // single images. Images of 16 by 15 give buttons of 23 by 22.
    SetSizes(SIZE{ReadWord(bytes + 2) + 7, ReadWord(bytes + 4) + 7}, SIZE{ReadWord(bytes + 2), ReadWord(bytes + 4)});
    HBITMAP bitmap = ::LoadBitmapW(module, lpszResourceName);
    if (!bitmap)
        return FALSE;
    // The old list goes once the new bitmap is loaded, so a failure above doesn't leave images_
    // pointing at a destroyed list.
    if (ownImages_)
        ImageList_Destroy(ownImages_);
    ownImages_ = ImageList_Create(image_.cx, image_.cy, ILC_COLOR32 | ILC_MASK, count, 4);
    // The strip is copied into the list with its grey pixels masked out as transparent, so the
    // bitmap can be deleted right after.
    ImageList_AddMasked(ownImages_, bitmap, kImageBackground);
    ::DeleteObject(bitmap);
    images_ = ownImages_;
    return SetButtons(ids.data(), count);
}

// Replaces the whole set, states included. Separators take no image number and keep their width in
// iBitmap instead: the ids 100, ID_SEPARATOR, 101 get iBitmap 0, 8, 1.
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
    m_bDelayedButtonLayout = TRUE;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    image_ = sizeImage;
    button_ = SIZE{std::max(sizeButton.cx, sizeImage.cx + 7), std::max(sizeButton.cy, sizeImage.cy + 7)};
    m_bDelayedButtonLayout = TRUE;
    if (m_hWnd)
        Invalidate();
}

void CToolBar::Layout() {
    // Item rectangles follow the buttons' states as they are; what is left
    // is to say the shape was taken.
    m_bDelayedButtonLayout = FALSE;
}

// Separators are passed over, so looking up ID_SEPARATOR gives -1; when two buttons share an id,
// the first wins.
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
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // The whole bar is placed anew, because an item's position depends on the sizes, hidden bits
    // and wraps of those before it.
    std::vector<RECT> rects;
    PlaceItems(CurrentWraps(), &rects);
    *lpRect = rects[static_cast<std::size_t>(nIndex)];
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    const TBBUTTON& b = buttons_[static_cast<std::size_t>(nIndex)];
    // The enabled bit is flipped so that 0 means a plain, enabled button: state 0x04 becomes
    // 0x00040000, and the exclusive or with TBBS_DISABLED clears it. A separator made by
    // SetButtons has no enabled bit and is reported as disabled.
    return MAKELONG(b.fsStyle, b.fsState) ^ TBBS_DISABLED;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    TBBUTTON& b = buttons_[static_cast<std::size_t>(nIndex)];
    // Undoes the flip GetButtonStyle makes, so a style read there and passed back unchanged
    // returns early below.
    UINT raw = nStyle ^ TBBS_DISABLED;
    BYTE style = static_cast<BYTE>(LOWORD(raw)), state = static_cast<BYTE>(HIWORD(raw));
    if (b.fsStyle == style && b.fsState == state)
        return;
    // Hiding or wrapping moves the items after it; anything else repaints the one.
    const bool reshaped = ((b.fsState ^ state) & (TBSTATE_HIDDEN | TBSTATE_WRAP)) || b.fsStyle != style;
    b.fsStyle = style;
    b.fsState = state;
    if (reshaped)
        m_bDelayedButtonLayout = TRUE;
    if (m_hWnd) {
        CRect r;
        GetItemRect(nIndex, &r);
        InvalidateRect(reshaped ? nullptr : &r);
    }
}

int CToolBar::ItemWidth(const TBBUTTON& b) const {
    if (b.fsState & TBSTATE_HIDDEN)
        return 0;
    return (b.fsStyle & TBSTYLE_SEP) ? b.iBitmap : button_.cx;
}

std::vector<bool> CToolBar::CurrentWraps() const {
    std::vector<bool> wraps(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        wraps[i] = (buttons_[i].fsState & TBSTATE_WRAP) != 0;
    return wraps;
}

// Walks the items once with a running corner x, y. With 23 by 22 buttons, two buttons, a wrapped
// 8-pixel separator and one more button give a first row 46 wide, a gap from 22 to 30 and a button
// from 30 to 52: an extent of 46 by 52.
CSize CToolBar::PlaceItems(const std::vector<bool>& wraps, std::vector<RECT>* rects) const {
    rects->assign(buttons_.size(), RECT{});
    int x = 0, y = 0;
    CSize extent(0, 0);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const TBBUTTON& b = buttons_[i];
        RECT& r = (*rects)[i];
        const int width = ItemWidth(b);
        // A hidden item gets an empty rectangle and its wrap is ignored, so it can neither be hit
        // nor break a row.
        if (b.fsState & TBSTATE_HIDDEN) {
            r = RECT{x, y, x, y};
            continue;
        }
        if ((b.fsStyle & TBSTYLE_SEP) && wraps[i]) {
            // A wrapping separator is the gap between two rows, as high as the separator is wide.
            const int top = x > 0 ? y + button_.cy : y;
            // When the item before has already ended its row, as in a column, x is 0 and y is at
            // the next row, so the gap starts right there.
            r = RECT{0, top, button_.cx, top + width};
            x = 0;
            y = r.bottom;
        } else {
            r = RECT{x, y, x + width, y + button_.cy};
            x += width;
            if (wraps[i]) {
                x = 0;
                y += button_.cy;
            }
        }
        extent.cx = std::max<LONG>(extent.cx, r.right);
        extent.cy = std::max<LONG>(extent.cy, r.bottom);
    }
    return extent;
}

// Fills rows greedily: at width 50, two 23-pixel buttons reach 46 and a third would reach 69, so
// the second gets the wrap. The wrap bits the buttons have now play no part.
std::vector<bool> CToolBar::WrapsForWidth(int width) const {
    std::vector<bool> wraps(buttons_.size());
    int x = 0;
    int previous = -1;  // the last visible item of the row
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const TBBUTTON& b = buttons_[i];
        if (b.fsState & TBSTATE_HIDDEN)
            continue;
        const int w = ItemWidth(b);
        // The test for x > 0 lets the first item of a row stay however wide it is, so a width that
        // is too small, even a negative one, gives one button per row and no empty rows.
        if (x > 0 && x + w > width) {
            // A separator that does not fit becomes the gap; a button starts the next row.
            if (b.fsStyle & TBSTYLE_SEP) {
                wraps[i] = true;
                x = 0;
                previous = -1;
                continue;
            }
            // If the last item that fitted is a separator, it takes the wrap and PlaceItems makes
            // it the gap: at width 60 a separator from 46 to 54 does so when the next button would
            // reach 77.
            if (previous >= 0)
                wraps[static_cast<std::size_t>(previous)] = true;
            x = 0;
        }
        x += w;
        previous = static_cast<int>(i);
    }
    return wraps;
}

// Touches just the wrap bit and returns early when none differs, so repeated layouts of the same
// shape cause no repaint.
void CToolBar::ApplyWraps(const std::vector<bool>& wraps) {
    bool changed = false;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        TBBUTTON& b = buttons_[i];
        const BYTE state = wraps[i] ? (b.fsState | TBSTATE_WRAP) : (b.fsState & static_cast<BYTE>(~TBSTATE_WRAP));
        changed = changed || state != b.fsState;
        b.fsState = state;
    }
    if (!changed)
        return;
    m_bDelayedButtonLayout = TRUE;
    if (m_hWnd)
        Invalidate();
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // Committing means that docking rewrites the wrap bits: cleared for a row, set on every item
    // for a column.
    return CalcLayout((bStretch ? LM_STRETCH : 0) | (bHorz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK) | LM_COMMIT);
}

CSize CToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    // A plain docked request goes through the virtual CalcFixedLayout, so a derived bar's override
    // is used; the version here also commits the wraps.
    if (nLength == -1 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)) && (dwMode & (LM_HORZDOCK | LM_VERTDOCK)))
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
    return CalcLayout(dwMode, nLength);
}

// Picks wraps for the mode, measures them with PlaceItems and adds the frame. Without LM_COMMIT or
// LM_MRUWIDTH the buttons stay as they are, so a caller can try out shapes.
CSize CToolBar::CalcLayout(DWORD dwMode, int nLength) {
    const bool docked = (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) != 0;
    const bool horizontal = docked ? (dwMode & LM_HORZDOCK) != 0 : true;
    // The window size is the buttons' size and what CalcInsideRect takes round
    // them, docked or floating as asked, whatever the bar is now.
    const DWORD style = m_dwStyle;
    m_dwStyle = docked ? (style & ~CBRS_FLOATING) : (style | CBRS_FLOATING);
    // An empty rectangle shrunk by the borders turns inside out by their sum: 2 pixels a side give
    // left 2 and right -2, a frame width of 4.
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, horizontal);
    m_dwStyle = style;
    const CSize frame(inside.left - inside.right, inside.top - inside.bottom);
    std::vector<bool> wraps(buttons_.size(), false);
    if (dwMode & LM_VERTDOCK) {
        wraps.assign(buttons_.size(), true);
    } else if (!(dwMode & LM_HORZDOCK)) {
        if (dwMode & LM_MRUWIDTH) {
            // The remembered width is a window width, so the frame comes off before rows are
            // filled.
            wraps = WrapsForWidth(static_cast<int>(m_nMRUWidth) - frame.cx);
        } else if (dwMode & LM_LENGTHY) {
            // The narrowest shape whose height fits; none fits: the single row.
            std::vector<RECT> rects;
            const int widest = PlaceItems(wraps, &rects).cx;
            // Widths are tried upwards, each with a full layout, so the first one that fits the
            // height is the narrowest. At the widest value the buttons stand in one row.
            for (int width = 1; width <= widest; ++width) {
                std::vector<bool> candidate = WrapsForWidth(width);
                if (PlaceItems(candidate, &rects).cy + frame.cy <= nLength) {
                    wraps = candidate;
                    break;
                }
            }
        } else {
            wraps = WrapsForWidth(nLength - frame.cx);
        }
    }
    std::vector<RECT> rects;
    CSize size = PlaceItems(wraps, &rects) + frame;
    if (dwMode & LM_STRETCH)
        (horizontal ? size.cx : size.cy) = 32767;
    if (dwMode & (LM_COMMIT | LM_MRUWIDTH))
        ApplyWraps(wraps);
    // Docked sizes are left out, so a bar floated again can get back the width it last had afloat.
    if ((dwMode & LM_COMMIT) && !docked)
        m_nMRUWidth = static_cast<UINT>(size.cx);
    return size;
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        // Hidden buttons are not skipped, so their state is current when they are shown again.
        if (buttons_[static_cast<std::size_t>(i)].fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = GetItemID(i);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// Places the whole bar again for each button tested, so the cost grows with the square of the
// count.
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
        // "Open a file\nOpen" gives "Open"; a string without a newline gives an empty tip.
        CString tip = newline >= 0 ? full.Mid(newline + 1) : CString();
        // Allocated with malloc, so whoever receives the tip has to release it with free; if the
        // allocation fails, lpszText is left untouched.
        auto* text = static_cast<wchar_t*>(std::malloc((tip.GetLength() + 1) * sizeof(wchar_t)));
        if (text) {
            std::wmemcpy(text, tip.GetString(), static_cast<std::size_t>(tip.GetLength()) + 1);
            pTI->lpszText = text;
        }
    }
    return static_cast<INT_PTR>(id);
}

void CToolBar::FlyBy(int index) {
    // Moves within one button stop here, so the owner gets a message per change and not per mouse
    // move.
    if (!(m_dwStyle & CBRS_FLYBY) || index == flyBy_)
        return;
    // The pointer may leave the bar straight from a button: its leaving
    // brings the idle prompt back.
    if (flyBy_ < 0 && index >= 0) {
        // Leave tracking ends after one WM_MOUSELEAVE, so it is asked for again each time the
        // pointer comes onto a button from none.
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&leave);
    }
    flyBy_ = index;
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_SETMESSAGESTRING, index >= 0 ? GetItemID(index) : AFX_IDS_IDLEMESSAGE);
}

void CToolBar::Release(CPoint point) {
    // The index is copied and pressed_ cleared first: ReleaseCapture sends WM_CAPTURECHANGED at
    // once, and its handler resets pressed_ itself.
    int index = pressed_;
    pressed_ = -1;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (index < 0 || index >= GetCount())
        return;
    TBBUTTON& b = buttons_[static_cast<std::size_t>(index)];
    b.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
    Invalidate();
    // Letting go anywhere but on the pressed button cancels the click, and so does the button
    // having been disabled meanwhile.
    if (HitTest(point) != index || !(b.fsState & TBSTATE_ENABLED))
        return;
    UINT id = static_cast<UINT>(b.idCommand);
    // The command goes to the owner, which may destroy this bar.
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void CToolBar::Press(CPoint point) {
    int index = HitTest(point);
    if (index < 0 || !(buttons_[static_cast<std::size_t>(index)].fsState & TBSTATE_ENABLED))
        return;
    // The capture taken below brings the release here even when the mouse is let go outside the
    // bar.
    pressed_ = index;
    buttons_[static_cast<std::size_t>(index)].fsState |= TBSTATE_PRESSED;
    ::SetCapture(m_hWnd);
    Invalidate();
}

void CToolBar::Paint(HDC dc) {
    if (m_bDelayedButtonLayout)
        Layout();
    std::vector<RECT> rects;
    PlaceItems(CurrentWraps(), &rects);
    const bool flat = (GetStyle() & TBSTYLE_FLAT) != 0;
    for (int i = 0; i < GetCount(); ++i) {
        const TBBUTTON& b = buttons_[static_cast<std::size_t>(i)];
        CRect r = rects[static_cast<std::size_t>(i)];
        if (b.fsState & TBSTATE_HIDDEN)
            continue;
        if (b.fsStyle & TBSTYLE_SEP) {
            if (!flat)
                continue;  // a plain gap
            if (b.fsState & TBSTATE_WRAP) {
                // A 2-pixel strip across the middle of the gap: for one from 22 to 30 it runs from
                // 25 to 27.
                CRect line(r.left, r.top + r.Height() / 2 - 1, r.right, r.top + r.Height() / 2 + 1);
                ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            } else {
                CRect line(r.left + r.Width() / 2 - 1, r.top + 2, r.left + r.Width() / 2 + 1, r.bottom - 2);
                ::DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
            }
            continue;
        }
        if (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED))
            ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        // Centres the image: 16 by 15 in 23 by 22 leaves 7 pixels each way, so it starts 3 pixels
        // in.
        int x = r.left + (r.Width() - image_.cx) / 2, y = r.top + (r.Height() - image_.cy) / 2;
        if (b.fsState & TBSTATE_ENABLED) {
            if (images_)
                ImageList_Draw(images_, b.iBitmap, dc, x, y, ILD_NORMAL);
        } else if (disabledImages_) {
            ImageList_Draw(disabledImages_, b.iBitmap, dc, x, y, ILD_NORMAL);
        } else if (images_) {
            ImageList_DrawEx(images_, b.iBitmap, dc, x, y, 0, 0, CLR_NONE, ::GetSysColor(COLOR_BTNSHADOW), ILD_BLEND50);
        }
    }
}

LRESULT CToolBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    auto byCommand = [&](WPARAM id) { return CommandToIndex(static_cast<UINT>(id)); };
    auto setState = [&](int index, BYTE bit, bool on) {
        if (index < 0)
            return FALSE;
        TBBUTTON& b = buttons_[static_cast<std::size_t>(index)];
        BYTE state = on ? (b.fsState | bit) : (b.fsState & static_cast<BYTE>(~bit));
        // SetButtonStyle expects the enabled bit flipped, so the raw state is flipped here to come
        // out unchanged.
        SetButtonStyle(index, MAKELONG(b.fsStyle, state) ^ TBBS_DISABLED);
        return TRUE;
    };
    // The lists are the caller's: the one replaced goes back to it.
    auto swapList = [&](HIMAGELIST& slot) {
        HIMAGELIST previous = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        Invalidate();
        return reinterpret_cast<LRESULT>(previous);
    };
    if (DefNonClient(message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_PAINT:
        // A context in wParam means the caller wants the bar drawn into it; BeginPaint would give
        // the window's own context, clipped to its update region.
        if (wParam) {
            Paint(reinterpret_cast<HDC>(wParam));
        } else {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            Paint(dc);
            ::EndPaint(m_hWnd, &ps);
        }
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;  // the borders and the gripper too: a press there drags the bar
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONUP:
        Release(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        FlyBy(HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
        return CControlBar::DefWindowProc(message, wParam, lParam);
    case WM_MOUSELEAVE:
        FlyBy(-1);
        return 0;
    case WM_CAPTURECHANGED:
        // The press is over, whether another window took the mouse or Release gave it up, so a
        // later button-up sends no command.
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
        // This shows the button pressed without touching pressed_, so no command follows from it.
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
    case TB_SETBUTTONSIZE:
        SetSizes(SIZE{LOWORD(lParam), HIWORD(lParam)}, image_);
        return TRUE;
    case TB_SETBITMAPSIZE:
        // The current button size is passed back in, so a larger image widens the button but a
        // smaller one later doesn't shrink it: 32 pixels across make 23 into 39, and 16 after that
        // leave it at 39.
        SetSizes(button_, SIZE{LOWORD(lParam), HIWORD(lParam)});
        return TRUE;
    case TB_SETIMAGELIST:
        return swapList(images_);
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(images_);
    case TB_SETDISABLEDIMAGELIST:
        return swapList(disabledImages_);
    case TB_GETDISABLEDIMAGELIST:
        return reinterpret_cast<LRESULT>(disabledImages_);
    default:
        return CControlBar::DefWindowProc(message, wParam, lParam);
    }
}
