// CDockBar: the rows of bars along one side of a frame, or inside a
// floating frame.
#include "platform/afxwin/internal/docking.h"

#include <algorithm>
#include <climits>

using namespace platform::afx;

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

namespace {

constexpr UINT_PTR kFirstPointer = 0x10000;  // entries below are placeholders (control ids)

// Along a row and across the rows of a dock bar of one orientation.
int Along(const CRect& r, bool horizontal) { return horizontal ? r.left : r.top; }
int Length(SIZE s, bool horizontal) { return horizontal ? s.cx : s.cy; }
int Thickness(SIZE s, bool horizontal) { return horizontal ? s.cy : s.cx; }

}  // namespace

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating) {
    m_arrBars.Add(nullptr);
    SetBorders(0, 0, 0, 0);
}

CDockBar::~CDockBar() {
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (CControlBar* bar = GetDockedControlBar(static_cast<int>(i)); bar && bar->m_pDockBar == this)
            bar->m_pDockBar = nullptr;
    m_arrBars.RemoveAll();
    m_arrBars.Add(nullptr);
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    DWORD windowStyle = SplitStyle(dwStyle, &m_dwStyle);
    if (m_bFloating)
        m_dwStyle |= CBRS_FLOATING;
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    CRect none(0, 0, 0, 0);
    return CWnd::Create(cls, nullptr, windowStyle | WS_CHILD, none, pParentWnd, nID);
}

void CDockBar::OnUpdateCmdUI(CCmdTarget*, BOOL) {}

// --- The array ------------------------------------------------------------------

BOOL CDockBar::IsPlaceHolder(const void* pEntry) {
    return pEntry && reinterpret_cast<UINT_PTR>(pEntry) < kFirstPointer;
}

CControlBar* CDockBar::GetDockedControlBar(int nPos) const {
    void* entry = m_arrBars[nPos];
    return entry && !IsPlaceHolder(entry) ? static_cast<CControlBar*>(entry) : nullptr;
}

int CDockBar::FindBar(CControlBar* pBar, int nPosExclude) const {
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (i != nPosExclude && m_arrBars[i] == pBar)
            return static_cast<int>(i);
    return -1;
}

int CDockBar::FindPlaceHolder(UINT nID) const {
    void* placeHolder = reinterpret_cast<void*>(static_cast<UINT_PTR>(nID));
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (m_arrBars[i] == placeHolder)
            return static_cast<int>(i);
    return -1;
}

int CDockBar::GetDockedCount() const {
    int count = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        count += GetDockedControlBar(static_cast<int>(i)) != nullptr;
    return count;
}

int CDockBar::GetDockedVisibleCount() const {
    int count = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (CControlBar* bar = GetDockedControlBar(static_cast<int>(i)))
            count += bar->IsVisible() ? 1 : 0;
    return count;
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder) {
    const int index = FindBar(pBar, nPosExclude);
    if (index <= 0)
        return FALSE;
    if (pBar->m_pDockBar == this)
        pBar->m_pDockBar = nullptr;
    if (nAddPlaceHolder == 1 && pBar->m_hWnd) {
        m_arrBars[index] = reinterpret_cast<void*>(static_cast<UINT_PTR>(pBar->GetDlgCtrlID()));
        return TRUE;
    }
    m_arrBars.RemoveAt(index);
    // A row left with nothing in it goes with its end.
    if (m_arrBars[index - 1] == nullptr && index < m_arrBars.GetSize() && m_arrBars[index] == nullptr)
        m_arrBars.RemoveAt(index);
    if (m_bFloating && GetDockedCount() == 0)
        ReleaseEmptyFrame();
    return TRUE;
}

void CDockBar::RemovePlaceHolders(UINT nID) {
    void* placeHolder = reinterpret_cast<void*>(static_cast<UINT_PTR>(nID));
    for (INT_PTR i = m_arrBars.GetSize() - 1; i > 0; --i) {
        if (m_arrBars[i] != placeHolder)
            continue;
        m_arrBars.RemoveAt(i);
        if (m_arrBars[i - 1] == nullptr && i < m_arrBars.GetSize() && m_arrBars[i] == nullptr)
            m_arrBars.RemoveAt(i);
    }
}

void CDockBar::ReleaseEmptyFrame() {
    // The frame is hidden now and goes once whoever emptied it has returned.
    if (CWnd* frame = GetParent()) {
        frame->ShowWindow(SW_HIDE);
        frame->PostMessage(kReleaseIfEmpty);
    }
}

int CDockBar::InsertPosition(const CRect& rect) {
    const bool horizontal = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    const int overlap = DoubleBorder();
    // The row across the drop's centre; rows follow each other from 0, each
    // as thick as its thickest visible bar less the overlap.
    const CPoint centre = rect.CenterPoint();
    const int across = horizontal ? centre.y : centre.x;
    if (across < 0) {
        m_arrBars.InsertAt(1, static_cast<void*>(nullptr));
        return 1;
    }
    int rowStart = 0, thickness = 0, first = 1;
    for (INT_PTR i = 1; i < m_arrBars.GetSize(); ++i) {
        if (CControlBar* bar = GetDockedControlBar(static_cast<int>(i))) {
            if (bar->IsVisible()) {
                // A bar not laid out yet is as thick as it says it will be.
                CRect r;
                bar->GetWindowRect(&r);
                const int own = Thickness(r.Size(), horizontal);
                thickness = std::max(thickness, own > 0 ? own : Thickness(AskSize(bar, horizontal), horizontal));
            }
            continue;
        }
        if (m_arrBars[i] != nullptr)
            continue;  // a placeholder
        if (thickness > 0) {
            if (across < rowStart + thickness - overlap) {
                // Into this row, before the first visible bar that starts after the drop.
                for (INT_PTR j = first; j < i; ++j) {
                    CControlBar* bar = GetDockedControlBar(static_cast<int>(j));
                    if (!bar || !bar->IsVisible())
                        continue;
                    CRect r;
                    bar->GetWindowRect(&r);
                    ScreenToClient(&r);
                    if (Along(r, horizontal) > Along(rect, horizontal))
                        return static_cast<int>(j);
                }
                return static_cast<int>(i);
            }
            rowStart += thickness - overlap;
        }
        thickness = 0;
        first = static_cast<int>(i) + 1;
    }
    // Past the last row: a new one.
    m_arrBars.Add(nullptr);
    return static_cast<int>(m_arrBars.GetSize() - 1);
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) {
    if (!pBar || !pBar->m_hWnd || !m_hWnd)
        return;
    const UINT id = static_cast<UINT>(pBar->GetDlgCtrlID());
    if (CDockBar* old = pBar->m_pDockBar)
        old->RemoveControlBar(pBar);
    CRect rect;
    bool atPlace = false;
    if (lpRect) {
        rect = *lpRect;
        ScreenToClient(&rect);
        RemovePlaceHolders(id);
        m_arrBars.InsertAt(InsertPosition(rect), pBar);
    } else if (int index = FindPlaceHolder(id); index > 0) {
        m_arrBars[index] = pBar;
        RemovePlaceHolders(id);
        atPlace = true;
    } else {
        // A new last row: the array always ends with a row end.
        m_arrBars.Add(pBar);
        m_arrBars.Add(nullptr);
    }
    // A bar docked at a side has one place to come back to: this one.
    if (!m_bFloating && m_pDockSite)
        for (POSITION pos = m_pDockSite->m_listControlBars.GetHeadPosition(); pos;) {
            auto* other = static_cast<CControlBar*>(m_pDockSite->m_listControlBars.GetNext(pos));
            if (other != this && other->IsDockBar())
                static_cast<CDockBar*>(other)->RemovePlaceHolders(id);
        }

    if (pBar->GetParent() != this)
        pBar->SetParent(this);
    pBar->m_pDockBar = this;
    DWORD style = pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING);
    style |= m_dwStyle & CBRS_ALIGN_ANY;
    if (m_bFloating)
        style |= CBRS_FLOATING;
    pBar->SetBarStyle(style);

    // Where the bar stands in its row: at the drop; back at its last place;
    // else at the row's start, from where the layout moves it.
    const int overlap = DoubleBorder();
    CDockContext* context = pBar->m_pDockContext;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (lpRect)
        pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), flags);
    else if (atPlace && context && context->m_uMRUDockID == static_cast<UINT>(GetDlgCtrlID()) &&
             !context->m_rectMRUDockPos.IsRectEmpty())
        pBar->SetWindowPos(nullptr, context->m_rectMRUDockPos.left, context->m_rectMRUDockPos.top, 0, 0,
                           flags | SWP_NOSIZE);
    else
        pBar->SetWindowPos(nullptr, -overlap, -overlap, 0, 0, flags | SWP_NOSIZE);
    if (context && !m_bFloating)
        context->m_uMRUDockID = static_cast<UINT>(GetDlgCtrlID());

    if (m_bFloating) {
        CString title;
        pBar->GetWindowText(title);
        SetWindowText(title);
        if (CFrameWnd* frame = ParentFrameOf(this))
            frame->DelayRecalcLayout();
    }
    if (m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
}

// --- Layout ---------------------------------------------------------------------

CSize CDockBar::AskSize(CControlBar* pBar, BOOL bHorz) {
    if (!(pBar->m_dwStyle & CBRS_SIZE_DYNAMIC))
        return pBar->CalcFixedLayout(FALSE, bHorz);
    if (m_bFloating)
        return pBar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
    return pBar->CalcDynamicLayout(-1, bHorz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK);
}

void CDockBar::SizeParent(AFX_SIZEPARENTPARAMS* layout) {
    m_rectLayout = layout->rect;
    m_bLayoutQuery = layout->hDWP == nullptr;
    CControlBar::SizeParent(layout);
    m_bLayoutQuery = FALSE;
}

CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    const bool horizontal = bHorz != FALSE;
    const int overlap = DoubleBorder();
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, bHorz);
    const CSize frame(inside.left - inside.right, inside.top - inside.bottom);
    // How long a row may be, in client coordinates; a floating dock bar has no limit.
    int limit = INT_MAX / 2;
    if (!m_bFloating && !m_rectLayout.IsRectEmpty())
        limit = Length(m_rectLayout.Size(), horizontal) - Length(frame, horizontal);

    AFX_SIZEPARENTPARAMS layout{};
    if (!m_bLayoutQuery) {
        // Bars leaving their rows go first, so that every bar asked below
        // sees its row as it will be (a row's first bar that stays knows it
        // is the first).
        for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
            if (CControlBar* bar = GetDockedControlBar(static_cast<int>(i)); bar && (bar->m_nStateFlags & delayHide))
                bar->RecalcDelayShow(nullptr);
        layout.hDWP = ::BeginDeferWindowPos(static_cast<int>(m_arrBars.GetSize()));
    }
    // Bars start 2 pixels before the client area and overlap by 2: their
    // borders meet the dock bar's edge and each other.
    int along = -overlap, across = -overlap, rowThickness = 0, longest = 0;
    bool rowEmpty = true;
    auto endRow = [&] {
        if (rowThickness > 0)
            across += rowThickness - overlap;
        along = -overlap;
        rowThickness = 0;
        rowEmpty = true;
    };
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
        CControlBar* bar = GetDockedControlBar(static_cast<int>(i));
        if (!bar) {
            if (m_arrBars[i] == nullptr)
                endRow();
            continue;  // placeholders take no room
        }
        if (bar->IsVisible()) {
            const CSize size = AskSize(bar, bHorz);
            CRect current;
            bar->GetWindowRect(&current);
            ScreenToClient(&current);
            int at = along;
            if (!m_bFloating) {
                // A bar keeps its place unless it overlaps the one before; past
                // the row's end it moves back, but not onto the one before.
                at = std::max(along, Along(current, horizontal));
                if (at + Length(size, horizontal) > limit + overlap)
                    at = std::max(along, limit + overlap - Length(size, horizontal));
                // One that still starts past the row's end opens a new row.
                if (at >= limit - overlap && !rowEmpty) {
                    endRow();
                    if (!m_bLayoutQuery) {
                        m_arrBars.InsertAt(i, static_cast<void*>(nullptr));
                        ++i;
                    }
                    at = along;
                }
            }
            CRect place = horizontal ? CRect(CPoint(at, across), size) : CRect(CPoint(across, at), size);
            if (!m_bLayoutQuery) {
                if (!place.EqualRect(&current))
                    layout.hDWP = ::DeferWindowPos(layout.hDWP, bar->m_hWnd, nullptr, place.left, place.top,
                                                   place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
                if (!m_bFloating && bar->m_pDockContext) {
                    bar->m_pDockContext->m_uMRUDockID = static_cast<UINT>(GetDlgCtrlID());
                    bar->m_pDockContext->m_rectMRUDockPos = place;
                }
            }
            along = at + Length(size, horizontal) - overlap;
            longest = std::max(longest, along);
            rowThickness = std::max(rowThickness, Thickness(size, horizontal));
            rowEmpty = false;
        }
        if (!m_bLayoutQuery)
            bar->RecalcDelayShow(&layout);
    }
    endRow();
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);

    const int thick = across + overlap > 0 ? across : 0;
    int length = bStretch ? 32767 : std::max(longest, 0);
    CSize size = horizontal ? CSize(length, thick) : CSize(thick, length);
    if (thick > 0)
        size += frame;
    return size;
}

LRESULT CDockBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (DefNonClient(message, wParam, lParam))
        return 0;
    return CControlBar::DefWindowProc(message, wParam, lParam);
}
