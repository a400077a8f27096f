// How the docked tool boxes of one dock row share its length, and the
// splitter drag on their sizing edges. Lengths run along the row, thicknesses
// across it; the bars of a row overlap by 2 pixels.
#include "toolboxes/CToolBox.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/renderer/GraphEx.h"

namespace {

constexpr int kOverlap = 2;

bool AlongX(int hitCode) { return hitCode == HTLEFT || hitCode == HTRIGHT; }

// The row's visible bars (placeholders and hidden bars left out) with their indexes.
template <class Visit>
void ForEachVisibleBar(CDockBar& dockBar, const CToolBox::RowBounds& row, Visit visit) {
    const int end = row.last >= 0 ? row.last : static_cast<int>(dockBar.m_arrBars.GetSize()) - 1;
    for (int k = row.first; k <= end; ++k) {
        CControlBar* bar = dockBar.GetDockedControlBar(k);
        if (bar != nullptr && bar->IsVisible() && !visit(k, bar))
            return;
    }
}

}  // namespace

// --- Sharing a row -----------------------------------------------------------------

// The row starts one overlap before the dock bar, and each box's bar
// overlaps the next (DistributeRowSpace counts each at its length less one
// overlap).
int CToolBox::HorzRowLength(int dockLength, int count) { return dockLength + kOverlap + kOverlap * count; }

bool CToolBox::DistributeRowSpace(int available, bool horizontal) {
    const RowBounds row = GetRowBounds();
    if (row.own < 0)
        return false;
    CPtrArray& bars = m_pDockBar->m_arrBars;
    // What the bars need at least, from the row's start; the boxes' lengths
    // and the greatest thickness among them.
    int needed = kOverlap, lengths = 0, thickest = 0;
    bool minimised = false, ownMovedOn = false;
    ForEachVisibleBar(*m_pDockBar, row, [&](int k, CControlBar* bar) {
        auto* box = dynamic_cast<CToolBox*>(bar);
        if (box != nullptr && box->m_minimized) {
            minimised = true;
            return false;
        }
        int need = 0;
        if (box != nullptr) {
            // A box below its minimum (Reset Defaults on a narrow frame) is
            // laid out at its minimum, so that is what it counts for.
            int& length = box->Length(horizontal);
            length = std::max(length, box->MinLength(horizontal));
            need = box->MinLength(horizontal);
        } else {
            CRect r;
            bar->GetWindowRect(&r);
            need = horizontal ? r.Width() : r.Height();
        }
        needed += need - kOverlap;
        if (needed > available) {
            if (k < row.own) {
                // This box and the rest go to the next row.
                bars.InsertAt(k + 1, static_cast<void*>(nullptr));
                ownMovedOn = true;
            } else if (k == row.own) {
                Length(horizontal) = MinLength(horizontal);
                minimised = true;  // held at its minimum: nothing more to share
            } else {
                bars.InsertAt(k, static_cast<void*>(nullptr));  // the rest opens a new row
            }
            return false;
        }
        if (box != nullptr) {
            lengths += box->Length(horizontal) - kOverlap;
            // Likewise across the row: a box is never thinner than its minimum.
            thickest = std::max({thickest, box->Thickness(horizontal), box->MinThickness(horizontal)});
        } else {
            available -= need - kOverlap;
        }
        return true;
    });
    if (ownMovedOn) {
        // The dock bar already placed this box in the row it left.
        if (m_pDockSite != nullptr)
            m_pDockSite->DelayRecalcLayout();
        return false;
    }
    if (minimised)
        return true;

    const std::vector<CToolBox*> boxes = GetRowToolBoxes().first;
    int surplus = available - lengths;
    if (boxes.empty() || surplus == 0)
        return true;
    if (boxes.size() == 1) {
        boxes.front()->m_keepSize = false;
        boxes.front()->Length(horizontal) += surplus;
        return true;
    }
    for (CToolBox* box : boxes)
        box->Thickness(horizontal) = thickest;
    (horizontal ? m_preferredHorzSize.cy : m_preferredVertSize.cx) = thickest;
    // Room that comes back goes first to the boxes a narrower row squeezed
    // below their preferred lengths (a frame maximised after its boxes were
    // laid out), so that they get back what the layout gave them.
    for (CToolBox* box : boxes) {
        if (surplus <= 0)
            break;
        if (box->m_keepSize)
            continue;
        const int preferred = horizontal ? box->m_preferredHorzSize.cx : box->m_preferredVertSize.cy;
        int& length = box->Length(horizontal);
        const int step = std::clamp(preferred - length, 0, surplus);
        length += step;
        surplus -= step;
    }
    // One pixel per box and pass, in row order; a box that keeps its size
    // sits the passes out until they change nothing more, and no box gives up
    // length at or below its minimum.
    auto pass = [&](bool honourKeepSize) {
        bool changed = false;
        for (CToolBox* box : boxes) {
            if (surplus == 0)
                break;
            if (honourKeepSize && box->m_keepSize)
                continue;
            int& length = box->Length(horizontal);
            if (surplus < 0 && length <= box->MinLength(horizontal))
                continue;
            const int step = surplus > 0 ? 1 : -1;
            length += step;
            surplus -= step;
            changed = true;
        }
        return changed;
    };
    while (surplus != 0 && pass(true)) {
    }
    for (CToolBox* box : boxes)
        box->m_keepSize = false;
    while (surplus != 0 && pass(false)) {
    }
    return true;
}

void CToolBox::RepositionRow() {
    const RowBounds row = GetRowBounds();
    if (row.own < 0)
        return;
    const bool horizontal = (m_pDockBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    // Along the row in the dock bar's client coordinates, where its own
    // layout places the bars; across it each bar stays in its row.
    int along = -kOverlap;
    bool moved = false;
    ForEachVisibleBar(*m_pDockBar, row, [&](int, CControlBar* bar) {
        CRect r;
        bar->GetWindowRect(&r);
        m_pDockBar->ScreenToClient(&r);
        if (auto* box = dynamic_cast<CToolBox*>(bar))
            r = CRect(r.TopLeft(), box->DockedSize(horizontal));
        const int at = horizontal ? r.left : r.top;
        if (at != along) {
            r.OffsetRect(horizontal ? along - at : 0, horizontal ? 0 : along - at);
            bar->MoveWindow(&r, TRUE);
            moved = true;
        }
        along += (horizontal ? r.Width() : r.Height()) - kOverlap;
        return true;
    });
    if (moved && m_pDockSite != nullptr)
        m_pDockSite->DelayRecalcLayout();
}

// --- The splitter drag -------------------------------------------------------------------

bool CToolBox::UseDragWindow() const { return GraphEx_CanUseAdvancedGraphics(); }

bool CToolBox::IsThicknessEdge(int hitCode) const {
    return IsHorizontal() ? hitCode == HTTOP || hitCode == HTBOTTOM : hitCode == HTLEFT || hitCode == HTRIGHT;
}

void CToolBox::StartTracking(int hitCode, CPoint screen) {
    if (m_trackEdge != 0 || m_pDockBar == nullptr || m_pDockSite == nullptr)
        return;
    SetCapture();
    // Paint what waits, so that the bar is not painted over.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
        if (!::GetMessageW(&msg, nullptr, WM_PAINT, WM_PAINT)) {
            // The program is quitting: no drag, the quit stays for the main loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
            return;
        }
        ::DispatchMessageW(&msg);
    }
    if (!UseDragWindow()) {
        HWND desktop = ::GetDesktopWindow();
        m_trackLocked = ::LockWindowUpdate(desktop) != FALSE;
        if (HDC dc = ::GetDCEx(desktop, nullptr,
                               DCX_WINDOW | DCX_CACHE | (m_trackLocked ? DCX_LOCKWINDOWUPDATE : 0)))
            m_trackDC.Attach(dc);
    }

    m_trackEdge = hitCode;
    const bool alongX = AlongX(hitCode);
    m_trackPos = alongX ? screen.x : screen.y;
    CRect window, edge;
    GetWindowRect(&window);
    GetEdgeRect(window, hitCode, edge);
    m_trackOffset = m_trackPos - (alongX ? edge.left : edge.top);
    m_trackMin = m_trackMax = m_trackPos;
    const bool horizontal = IsHorizontal();
    const auto [boxes, own] = GetRowToolBoxes();
    if (IsThicknessEdge(hitCode)) {
        // From the greatest minimum thickness of the row's boxes to 2 pixels
        // of document area left.
        int thinnest = MinThickness(horizontal);
        for (CToolBox* box : boxes)
            thinnest = std::max(thinnest, box->MinThickness(horizontal));
        const int give = std::max(Thickness(horizontal) - thinnest, 0);
        CRect rest;
        m_pDockSite->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rest, nullptr, TRUE);
        const int take = std::max((horizontal ? rest.Height() : rest.Width()) - 2, 0);
        if (hitCode == HTLEFT || hitCode == HTTOP) {
            m_trackMin -= take;
            m_trackMax += give;
        } else {
            m_trackMin -= give;
            m_trackMax += take;
        }
    } else {
        // Between two boxes: as far as the boxes on either side can give.
        const bool farEdge = hitCode == HTRIGHT || hitCode == HTBOTTOM;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
            const int slack = std::max(boxes[i]->Length(horizontal) - boxes[i]->MinLength(horizontal), 0);
            if (i < own || (farEdge && i == own))
                m_trackMin -= slack;
            else
                m_trackMax += slack;
        }
    }

    try {
        DrawTrackBar();
        while (::GetCapture() == m_hWnd) {
            if (!::GetMessageW(&msg, nullptr, 0, 0)) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (msg.message == WM_MOUSEMOVE) {
                OnTrackUpdateSize(msg.pt);
            } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN ||
                       (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
                break;
            } else if (msg.message != WM_KEYDOWN) {
                ::DispatchMessageW(&msg);
            }
        }
    } catch (...) {
        StopTracking();
        throw;
    }
    StopTracking();
}

void CToolBox::OnTrackUpdateSize(CPoint screen) {
    const int position = std::clamp<int>(AlongX(m_trackEdge) ? screen.x : screen.y, m_trackMin, m_trackMax);
    if (position == m_trackPos)
        return;
    DrawTrackBar();
    const int delta = position - m_trackPos;
    m_trackPos = position;
    const bool horizontal = IsHorizontal();
    const auto [boxes, own] = GetRowToolBoxes();
    if (IsThicknessEdge(m_trackEdge)) {
        const int thickness = Thickness(horizontal) + (m_trackEdge == HTLEFT || m_trackEdge == HTTOP ? -delta : delta);
        Thickness(horizontal) = thickness;
        for (CToolBox* box : boxes)
            box->Thickness(horizontal) = thickness;
    } else if (own >= 0) {
        // The box the edge moves away from grows; those on the other side
        // give way, nearest first, each down to its minimum.
        const bool farEdge = m_trackEdge == HTRIGHT || m_trackEdge == HTBOTTOM;
        const int grower = farEdge ? (delta < 0 ? own + 1 : own) : (delta > 0 ? own - 1 : own);
        const int direction = delta > 0 ? 1 : -1;
        int rest = std::abs(delta);
        if (grower >= 0 && grower < static_cast<int>(boxes.size())) {
            boxes[static_cast<size_t>(grower)]->Length(horizontal) += rest;
            for (int i = grower + direction; rest > 0 && i >= 0 && i < static_cast<int>(boxes.size()); i += direction) {
                CToolBox* box = boxes[static_cast<size_t>(i)];
                const int give = std::min(rest, std::max(box->Length(horizontal) - box->MinLength(horizontal), 0));
                box->Length(horizontal) -= give;
                rest -= give;
            }
        }
    }
    // The sizes the user chose come back when a box of the row is restored.
    const bool widths = AlongX(m_trackEdge);
    for (CToolBox* box : boxes) {
        CSize& preferred = horizontal ? box->m_preferredHorzSize : box->m_preferredVertSize;
        const CSize& size = box->DockedSize(horizontal);
        (widths ? preferred.cx : preferred.cy) = widths ? size.cx : size.cy;
    }
    DrawTrackBar();
}

CRect CToolBox::GetTrackBarRect() const {
    if (m_trackEdge == 0)
        return CRect();
    CRect window, bar;
    GetWindowRect(&window);
    GetEdgeRect(window, m_trackEdge, bar);
    if (IsThicknessEdge(m_trackEdge) && m_pDockBar != nullptr) {
        // Across the whole dock bar.
        CRect dock;
        m_pDockBar->GetWindowRect(&dock);
        if (IsHorizontal()) {
            bar.left = dock.left + 1;
            bar.right = dock.right - 1;
        } else {
            bar.top = dock.top + 1;
            bar.bottom = dock.bottom - 1;
        }
    }
    const int start = m_trackPos - m_trackOffset;
    if (AlongX(m_trackEdge))
        bar.OffsetRect(start - bar.left, 0);
    else
        bar.OffsetRect(0, start - bar.top);
    return bar;
}

void CToolBox::DrawTrackBar() {
    const CRect bar = GetTrackBarRect();
    if (UseDragWindow() && GraphEx_ShowDragRect(&bar, 7, false))
        return;
    if (m_trackDC.GetSafeHdc() != nullptr) {
        CBrush* old = m_trackDC.SelectObject(CDC::GetHalftoneBrush());
        m_trackDC.PatBlt(bar.left, bar.top, bar.Width(), bar.Height(), PATINVERT);
        m_trackDC.SelectObject(old);
    }
}

void CToolBox::StopTracking() {
    DrawTrackBar();
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (UseDragWindow())
        GraphEx_ShowDragRect(nullptr, 7, true);
    // Whatever the drag window did: the desktop is given back when it was taken.
    if (m_trackDC.GetSafeHdc() != nullptr)
        ::ReleaseDC(::GetDesktopWindow(), m_trackDC.Detach());
    if (m_trackLocked)
        ::LockWindowUpdate(nullptr);
    m_trackLocked = false;
    m_trackEdge = 0;
    // The sizes reached stay (also after Escape); one layout places them.
    if (m_pDockSite != nullptr)
        m_pDockSite->DelayRecalcLayout();
}
