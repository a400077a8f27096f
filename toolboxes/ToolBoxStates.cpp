// Minimising a docked tool box to a caption strip in a row of its own at the
// outer edge of its dock bar, restoring it to the place its dock bar kept for
// it, and the boxes' sizes in the program's profile.
#include "toolboxes/ToolBoxStates.h"

#include <algorithm>

namespace {

constexpr UINT kSides[] = {AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM};
// Sizes read back are held below this (the longest a layout asks for).
constexpr LONG kLargestSize = 32767;

CDockBar* SideOf(CFrameWnd* frame, UINT id) { return dynamic_cast<CDockBar*>(frame->GetControlBar(id)); }

CString SectionOf(LPCTSTR prefix, const CToolBox& box) {
    CString section;
    section.Format(L"%s-Toolbox%d", prefix, box.GetDlgCtrlID());
    return section;
}

void* PlaceHolderOf(const CWnd& bar) { return reinterpret_cast<void*>(static_cast<UINT_PTR>(bar.GetDlgCtrlID())); }

// Every tool box standing in the frame's four dock bars, hidden ones too, along the sides.
std::vector<CToolBox*> DockedToolBoxes(CFrameWnd* frame) {
    std::vector<CToolBox*> boxes;
    for (UINT id : kSides)
        if (CDockBar* side = SideOf(frame, id))
            for (INT_PTR i = 0; i < side->m_arrBars.GetSize(); ++i)
                if (auto* box = dynamic_cast<CToolBox*>(side->GetDockedControlBar(static_cast<int>(i))))
                    boxes.push_back(box);
    return boxes;
}

}  // namespace

// --- Minimising ------------------------------------------------------------------------

void CToolBox::Minimize() {
    if (m_minimized || m_pDockBar == nullptr || m_pDockBar->m_bFloating)
        return;
    CPtrArray& bars = m_pDockBar->m_arrBars;
    int own = -1, lastMinimized = -1, lastOther = -1;
    for (int i = 0; i < static_cast<int>(bars.GetSize()); ++i) {
        CControlBar* bar = m_pDockBar->GetDockedControlBar(i);
        if (bar == this)
            own = i;
        else if (bar != nullptr && bar->IsVisible()) {
            auto* box = dynamic_cast<CToolBox*>(bar);
            if (box == nullptr)
                lastOther = i;
            else if (box->m_minimized)
                lastMinimized = i;
        }
    }
    if (own < 0)
        return;
    // The place the box comes back to.
    bars[own] = PlaceHolderOf(*this);
    if (lastMinimized >= 0) {
        bars.InsertAt(lastMinimized + 1, this);  // into the row of minimised boxes
    } else {
        // A new row at the dock bar's outer edge: first in the left and top
        // dock bars (after rows of tool bars), last in the right and bottom ones.
        const UINT side = static_cast<UINT>(m_pDockBar->GetDlgCtrlID());
        int at = 1;
        if (side == AFX_IDW_DOCKBAR_RIGHT || side == AFX_IDW_DOCKBAR_BOTTOM) {
            at = static_cast<int>(bars.GetSize());
        } else if (lastOther >= 0) {
            at = lastOther;
            while (at < bars.GetSize() && bars[at] != nullptr)
                ++at;
            ++at;  // after the end of the tool bars' row
        }
        bars.InsertAt(at, static_cast<void*>(nullptr));
        bars.InsertAt(at, this);
    }
    m_minimized = true;
    m_minimizeHot = false;
    if (IsHorizontal())
        m_horzSize = CSize(6 * m_captionHeight, m_captionHeight + 8);
    else
        m_vertSize = CSize(m_captionHeight + 8, 6 * m_captionHeight);
    HWND focus = ::GetFocus();
    if (focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus))) {
        CWnd* main = AfxGetMainWnd();
        (main != nullptr ? main : static_cast<CWnd*>(m_pDockSite))->SetFocus();
    }
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (m_pDockSite != nullptr)
        m_pDockSite->DelayRecalcLayout();
    Invalidate();
}

void CToolBox::Restore() {
    if (!m_minimized)
        return;
    CDockBar* dockBar = m_pDockBar;
    const bool docked = dockBar != nullptr && !dockBar->m_bFloating;
    if (docked) {
        const RowBounds row = GetRowBounds();
        const int placeHolder = dockBar->FindPlaceHolder(static_cast<UINT>(GetDlgCtrlID()));
        // Without its kept place (it was taken away) the box stays where it is.
        if (row.own > 0 && placeHolder > 0) {
            CPtrArray& bars = dockBar->m_arrBars;
            bars[placeHolder] = this;
            const bool alone = row.first == row.own && row.last == row.own;
            bars.RemoveAt(row.own);
            if (alone && row.own < bars.GetSize() && bars[row.own] == nullptr)
                bars.RemoveAt(row.own);  // the minimised row it leaves empty
        }
    }
    LeaveMinimized();
    // The sizes chosen with the splitters come back, to the whole row.
    if (docked) {
        const bool horizontal = (dockBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        for (CToolBox* box : GetRowToolBoxes().first)
            box->DockedSize(horizontal) = horizontal ? box->m_preferredHorzSize : box->m_preferredVertSize;
    }
    if (::IsWindow(m_hWnd))
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (m_pDockSite != nullptr)
        m_pDockSite->DelayRecalcLayout();
    Invalidate();
}

void CToolBox::LeaveMinimized() {
    m_minimized = false;
    m_minimizeHot = false;
    m_horzSize = m_preferredHorzSize;
    m_vertSize = m_preferredVertSize;
}

// --- Saved sizes -----------------------------------------------------------------------

void CToolBox::LoadState(LPCTSTR prefix) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    const CString section = SectionOf(prefix, *this);
    // The profile is outside input: a value below its minimum gives the
    // minimum, a huge one the largest size a layout uses.
    auto read = [&](LPCTSTR name, LONG& value, LONG minimum) {
        const int stored = static_cast<int>(app->GetProfileInt(section, name, value));
        value = std::clamp<LONG>(stored, minimum, std::max(minimum, kLargestSize));
    };
    read(L"HorzCX", m_horzSize.cx, m_minHorzSize.cx);
    read(L"HorzCY", m_horzSize.cy, m_minHorzSize.cy);
    read(L"PreferredHorzCX", m_preferredHorzSize.cx, m_minHorzSize.cx);
    read(L"PreferredHorzCY", m_preferredHorzSize.cy, m_minHorzSize.cy);
    read(L"VertCX", m_vertSize.cx, m_minVertSize.cx);
    read(L"VertCY", m_vertSize.cy, m_minVertSize.cy);
    read(L"PreferredVertCX", m_preferredVertSize.cx, m_minVertSize.cx);
    read(L"PreferredVertCY", m_preferredVertSize.cy, m_minVertSize.cy);
    read(L"FloatingCX", m_floatSize.cx, m_minFloatSize.cx);
    read(L"FloatingCY", m_floatSize.cy, m_minFloatSize.cy);
}

void CToolBox::SaveState(LPCTSTR prefix) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    const CString section = SectionOf(prefix, *this);
    const std::pair<LPCTSTR, LONG> values[] = {
        {L"HorzCX", m_horzSize.cx},
        {L"HorzCY", m_horzSize.cy},
        {L"PreferredHorzCX", m_preferredHorzSize.cx},
        {L"PreferredHorzCY", m_preferredHorzSize.cy},
        {L"VertCX", m_vertSize.cx},
        {L"VertCY", m_vertSize.cy},
        {L"PreferredVertCX", m_preferredVertSize.cx},
        {L"PreferredVertCY", m_preferredVertSize.cy},
        {L"FloatingCX", m_floatSize.cx},
        {L"FloatingCY", m_floatSize.cy},
    };
    for (const auto& [name, value] : values)
        app->WriteProfileInt(section, name, static_cast<int>(value));  // a failed write is let go
}

// --- All boxes of a frame ----------------------------------------------------------------

std::vector<CToolBox*> CollectToolBoxes(CFrameWnd* frame, CDockBar* dockBar) {
    std::vector<CToolBox*> boxes;
    if (frame == nullptr)
        return boxes;
    std::vector<CDockBar*> sides;
    if (dockBar != nullptr)
        sides.push_back(dockBar);
    else
        for (UINT id : kSides)
            if (CDockBar* side = SideOf(frame, id))
                sides.push_back(side);
    for (CDockBar* side : sides)
        for (INT_PTR i = 0; i < side->m_arrBars.GetSize(); ++i)
            if (auto* box = dynamic_cast<CToolBox*>(side->GetDockedControlBar(static_cast<int>(i))); box && box->IsVisible())
                boxes.push_back(box);
    return boxes;
}

void MinimizeAllToolBoxes(CFrameWnd* frame, bool minimize, CDockBar* dockBar) {
    for (CToolBox* box : CollectToolBoxes(frame, dockBar))
        minimize ? box->Minimize() : box->Restore();
}

std::map<int, UINT> LoadToolBoxStates(CFrameWnd* frame, LPCTSTR prefix) {
    std::map<int, UINT> minimized;
    CWinApp* app = AfxGetApp();
    if (frame == nullptr || app == nullptr)
        return minimized;
    for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
        auto* box = dynamic_cast<CToolBox*>(static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos)));
        if (box == nullptr)
            continue;
        box->LoadState(prefix);
        if (const int n = static_cast<int>(app->GetProfileInt(SectionOf(prefix, *box), L"Minimized", 0)); n != 0)
            minimized.emplace(n, static_cast<UINT>(box->GetDlgCtrlID()));  // the first box keeps a place
    }
    return minimized;
}

void MinimizeToolBoxes(CFrameWnd* frame, const std::map<int, UINT>& minimized) {
    if (frame == nullptr)
        return;
    for (const auto& [place, id] : minimized)
        if (auto* box = dynamic_cast<CToolBox*>(frame->GetControlBar(id)))
            box->Minimize();
}

void SaveToolBoxStates(CFrameWnd* frame, LPCTSTR prefix) {
    CWinApp* app = AfxGetApp();
    if (frame == nullptr || app == nullptr)
        return;
    const std::vector<CToolBox*> docked = DockedToolBoxes(frame);
    int place = 0;
    for (CToolBox* box : docked)
        app->WriteProfileInt(SectionOf(prefix, *box), L"Minimized", box->IsMinimized() ? ++place : 0);
    for (CToolBox* box : docked)
        box->Restore();
    // The sizes, un-minimised; a floating box's too, which no dock bar of
    // the frame holds: its sizes would otherwise be lost.
    for (CToolBox* box : DockedToolBoxes(frame))
        box->SaveState(prefix);
    for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
        auto* box = dynamic_cast<CToolBox*>(static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos)));
        if (box == nullptr || std::find(docked.begin(), docked.end(), box) != docked.end())
            continue;
        app->WriteProfileInt(SectionOf(prefix, *box), L"Minimized", 0);
        box->SaveState(prefix);
    }
}
