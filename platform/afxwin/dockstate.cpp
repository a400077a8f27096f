// CDockState and the frame's saved docking layout: records of every control
// bar in the application's profile, read back only when all of them fit.
#include "platform/afxwin/internal/docking.h"
#include "platform/afxwin/winthread.h"

#include <climits>
#include <memory>
#include <set>
#include <vector>

using namespace platform::afx;

namespace {

constexpr int kMaxRecords = 1024;  // records of one layout; a frame has a few dozen bars at most
constexpr int kMaxEntries = 4096;  // entries of one dock bar
constexpr UINT kAway = 0x10000;    // a saved entry id plus this: the place of a bar that is away
constexpr int kMinCoordinate = -32768, kMaxCoordinate = 32767;  // pixels
constexpr int kMissing = INT_MIN;  // what a value that is not there reads as; no value read may be it

CString SummarySection(LPCTSTR prefix) {
    CString section;
    section.Format(L"%s-Summary", prefix);
    return section;
}

CString BarSection(LPCTSTR prefix, int index) {
    CString section;
    section.Format(L"%s-Bar%d", prefix, index);
    return section;
}

// One record's section: values read within their ranges, a missing or
// stray value failing the whole record.
class Record {
public:
    Record(CWinApp* app, const CString& section) : m_app(app), m_section(section) {}

    bool Read(LPCTSTR entry, int lo, int hi, int* value) const {
        *value = static_cast<int>(m_app->GetProfileInt(m_section, entry, kMissing));
        return *value != kMissing && *value >= lo && *value <= hi;
    }
    bool Flag(LPCTSTR entry, BOOL* flag) const {
        int value = 0;
        if (!Read(entry, 0, 1, &value))
            return false;
        *flag = value;
        return true;
    }
    bool Coordinate(LPCTSTR entry, LONG* value) const {
        int v = 0;
        if (!Read(entry, kMinCoordinate, kMaxCoordinate, &v))
            return false;
        *value = v;
        return true;
    }
    bool Has(LPCTSTR entry) const {
        return static_cast<int>(m_app->GetProfileInt(m_section, entry, kMissing)) != kMissing;
    }

    void Write(LPCTSTR entry, int value) const { m_app->WriteProfileInt(m_section, entry, value); }

private:
    CWinApp* m_app;
    CString m_section;
};

bool LoadBarInfo(const Record& r, CControlBarInfo* info) {
    int id = 0, width = 0;
    if (!r.Read(L"BarID", 1, 0xFFFF, &id) || !r.Flag(L"Visible", &info->m_bVisible) ||
        !r.Flag(L"Horz", &info->m_bHorz) || !r.Flag(L"Floating", &info->m_bFloating) ||
        !r.Coordinate(L"XPos", &info->m_pointPos.x) || !r.Coordinate(L"YPos", &info->m_pointPos.y) ||
        !r.Read(L"MRUWidth", 0, 32767, &width) || !r.Flag(L"Docking", &info->m_bDocking))
        return false;
    info->m_nBarID = static_cast<UINT>(id);
    info->m_nMRUWidth = static_cast<UINT>(width);
    if (info->m_bDocking) {
        int dockId = 0, floatStyle = 0;
        if (!r.Read(L"MRUDockID", 0, static_cast<int>(AFX_IDW_DOCKBAR_BOTTOM), &dockId) ||
            (dockId != 0 && dockId < static_cast<int>(AFX_IDW_DOCKBAR_TOP)) ||
            !r.Coordinate(L"MRUDockLeftPos", &info->m_rectMRUDockPos.left) ||
            !r.Coordinate(L"MRUDockTopPos", &info->m_rectMRUDockPos.top) ||
            !r.Coordinate(L"MRUDockRightPos", &info->m_rectMRUDockPos.right) ||
            !r.Coordinate(L"MRUDockBottomPos", &info->m_rectMRUDockPos.bottom) ||
            !r.Read(L"MRUFloatStyle", 0, static_cast<int>(CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI), &floatStyle) ||
            (static_cast<DWORD>(floatStyle) & ~(CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI)) ||
            !r.Coordinate(L"MRUFloatXPos", &info->m_ptMRUFloatPos.x) ||
            !r.Coordinate(L"MRUFloatYPos", &info->m_ptMRUFloatPos.y))
            return false;
        info->m_uMRUDockID = static_cast<UINT>(dockId);
        info->m_dwMRUFloatStyle = static_cast<DWORD>(floatStyle);
    }
    // A dock bar lists its entries; a plain bar has none.
    info->m_bDockBar = r.Has(L"Bars");
    if (!info->m_bDockBar)
        return true;
    int count = 0;
    if (!r.Read(L"Bars", 1, kMaxEntries, &count))
        return false;
    for (int i = 0; i < count; ++i) {
        CString entry;
        entry.Format(L"Bar#%d", i);
        int barId = 0;
        if (!r.Read(entry, 0, static_cast<int>(kAway + 0xFFFF), &barId) || barId == static_cast<int>(kAway))
            return false;
        info->m_arrBarID.Add(reinterpret_cast<void*>(static_cast<UINT_PTR>(barId)));
    }
    return true;
}

void SaveBarInfo(const Record& r, const CControlBarInfo& info) {
    r.Write(L"BarID", static_cast<int>(info.m_nBarID));
    r.Write(L"Visible", info.m_bVisible ? 1 : 0);
    r.Write(L"Horz", info.m_bHorz ? 1 : 0);
    r.Write(L"Floating", info.m_bFloating ? 1 : 0);
    r.Write(L"XPos", info.m_pointPos.x);
    r.Write(L"YPos", info.m_pointPos.y);
    r.Write(L"MRUWidth", static_cast<int>(info.m_nMRUWidth));
    r.Write(L"Docking", info.m_bDocking ? 1 : 0);
    if (info.m_bDocking) {
        r.Write(L"MRUDockID", static_cast<int>(info.m_uMRUDockID));
        r.Write(L"MRUDockLeftPos", info.m_rectMRUDockPos.left);
        r.Write(L"MRUDockTopPos", info.m_rectMRUDockPos.top);
        r.Write(L"MRUDockRightPos", info.m_rectMRUDockPos.right);
        r.Write(L"MRUDockBottomPos", info.m_rectMRUDockPos.bottom);
        r.Write(L"MRUFloatStyle", static_cast<int>(info.m_dwMRUFloatStyle));
        r.Write(L"MRUFloatXPos", info.m_ptMRUFloatPos.x);
        r.Write(L"MRUFloatYPos", info.m_ptMRUFloatPos.y);
    }
    if (!info.m_bDockBar)
        return;
    r.Write(L"Bars", static_cast<int>(info.m_arrBarID.GetSize()));
    for (INT_PTR i = 0; i < info.m_arrBarID.GetSize(); ++i) {
        CString entry;
        entry.Format(L"Bar#%d", static_cast<int>(i));
        r.Write(entry, static_cast<int>(reinterpret_cast<UINT_PTR>(info.m_arrBarID[i])));
    }
}

UINT EntryId(const void* entry) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(entry)); }

}  // namespace

// --- CDockState -----------------------------------------------------------------

CDockState::~CDockState() { Clear(); }

void CDockState::Clear() {
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i)
        delete m_arrBarInfo[i];
    m_arrBarInfo.RemoveAll();
}

BOOL CDockState::LoadState(LPCTSTR lpszProfileName) {
    Clear();
    CWinApp* app = AfxGetApp();
    if (!app || !lpszProfileName)
        return FALSE;
    int count = 0;
    if (!Record(app, SummarySection(lpszProfileName)).Read(L"Bars", 0, kMaxRecords, &count))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        auto info = std::make_unique<CControlBarInfo>();
        if (!LoadBarInfo(Record(app, BarSection(lpszProfileName, i)), info.get())) {
            Clear();
            return FALSE;
        }
        m_arrBarInfo.Add(info.release());
    }
    return TRUE;
}

void CDockState::SaveState(LPCTSTR lpszProfileName) const {
    CWinApp* app = AfxGetApp();
    if (!app || !lpszProfileName)
        return;
    // The summary keeps what others wrote there (the program's screen size);
    // each bar's section is written afresh: no value of an earlier layout stays in it.
    Record(app, SummarySection(lpszProfileName)).Write(L"Bars", static_cast<int>(m_arrBarInfo.GetSize()));
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) {
        const CString section = BarSection(lpszProfileName, static_cast<int>(i));
        app->WriteProfileString(section, nullptr, nullptr);
        SaveBarInfo(Record(app, section), *m_arrBarInfo[i]);
    }
}

// --- The frame's layout -----------------------------------------------------------

void CFrameWnd::GetDockState(CDockState& state) const {
    state.Clear();
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (!bar->m_hWnd)
            continue;
        auto* info = new CControlBarInfo;
        info->m_nBarID = static_cast<UINT>(bar->GetDlgCtrlID());
        info->m_bHorz = (bar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        info->m_nMRUWidth = bar->m_nMRUWidth;
        info->m_bDockBar = bar->IsDockBar();
        if (auto* dockBar = dynamic_cast<CDockBar*>(bar)) {
            info->m_bFloating = dockBar->m_bFloating;
            CWnd* holder = dockBar->m_bFloating ? dockBar->GetParent() : dockBar;
            info->m_bVisible = holder && holder->IsWindowVisible();
            if (dockBar->m_bFloating) {
                CRect r;
                holder->GetWindowRect(&r);
                info->m_pointPos = r.TopLeft();
            }
            for (INT_PTR i = 0; i < dockBar->m_arrBars.GetSize(); ++i) {
                void* entry = dockBar->m_arrBars[i];
                UINT id = 0;
                if (CDockBar::IsPlaceHolder(entry))
                    id = EntryId(entry) + kAway;
                else if (entry)
                    id = static_cast<UINT>(static_cast<CControlBar*>(entry)->GetDlgCtrlID());
                info->m_arrBarID.Add(reinterpret_cast<void*>(static_cast<UINT_PTR>(id)));
            }
        } else {
            info->m_bVisible = bar->IsVisible();
            info->m_bFloating = bar->IsFloating();
            if (bar->m_pDockBar && !bar->IsFloating()) {
                CRect r;
                bar->GetWindowRect(&r);
                bar->m_pDockBar->ScreenToClient(&r);
                info->m_pointPos = r.TopLeft();
            }
        }
        if (const CDockContext* context = bar->m_pDockContext) {
            info->m_bDocking = TRUE;
            info->m_uMRUDockID = context->m_uMRUDockID;
            info->m_rectMRUDockPos = context->m_rectMRUDockPos;
            info->m_dwMRUFloatStyle = context->m_dwMRUFloatStyle;
            info->m_ptMRUFloatPos = context->m_ptMRUFloatPos;
        }
        state.m_arrBarInfo.Add(info);
    }
}

namespace {

// A record's entries as a dock bar's array: bars found in the frame,
// placeholders, row ends; a first and a last row end where they are missing.
void TakeEntries(CFrameWnd& frame, const CControlBarInfo& info, CPtrArray& entries) {
    entries.RemoveAll();
    entries.Add(nullptr);
    for (INT_PTR i = 0; i < info.m_arrBarID.GetSize(); ++i) {
        const UINT id = EntryId(info.m_arrBarID[i]);
        void* entry = nullptr;
        if (id >= kAway)
            entry = reinterpret_cast<void*>(static_cast<UINT_PTR>(id - kAway));
        else if (id)
            entry = frame.GetControlBar(id);
        // Two row ends in a row (or the first) make no row.
        if (!entry && !entries[entries.GetSize() - 1])
            continue;
        entries.Add(entry);
    }
    if (entries[entries.GetSize() - 1])
        entries.Add(nullptr);
}

}  // namespace

BOOL CFrameWnd::SetDockState(const CDockState& state) {
    // Everything is checked before anything changes: every bar a record
    // names exists (a plain bar as a plain bar, a side as this frame's dock
    // bar), and no bar stands in two places.
    std::set<UINT> placed, sides;
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
        const CControlBarInfo& info = *state.m_arrBarInfo[i];
        CControlBar* bar = GetControlBar(info.m_nBarID);
        if (!info.m_bDockBar && (!bar || bar->IsDockBar()))
            return FALSE;
        // A side named twice would leave the bars of its first record out of its rows.
        if (info.m_bDockBar && !info.m_bFloating &&
            (!dynamic_cast<CDockBar*>(bar) || !sides.insert(info.m_nBarID).second))
            return FALSE;
        for (INT_PTR j = 0; j < info.m_arrBarID.GetSize(); ++j) {
            const UINT id = EntryId(info.m_arrBarID[j]);
            if (!id)
                continue;
            CControlBar* named = GetControlBar(id & 0xFFFF);
            if (!named || named->IsDockBar())
                return FALSE;
            if (id < kAway && !placed.insert(id).second)
                return FALSE;
        }
    }

    // The bars leave the dock bars they stand in; the sides the layout names start empty.
    for (UINT id : placed)
        if (CControlBar* bar = GetControlBar(id); bar && bar->m_pDockBar)
            bar->m_pDockBar->RemoveControlBar(bar);
    std::vector<std::pair<CControlBar*, CDockBar*>> leftOver;
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
        const CControlBarInfo& info = *state.m_arrBarInfo[i];
        if (!info.m_bDockBar || info.m_bFloating)
            continue;
        auto* side = static_cast<CDockBar*>(GetControlBar(info.m_nBarID));
        for (INT_PTR j = 0; j < side->m_arrBars.GetSize(); ++j)
            if (CControlBar* bar = side->GetDockedControlBar(static_cast<int>(j))) {
                bar->m_pDockBar = nullptr;
                leftOver.emplace_back(bar, side);
            }
        side->m_arrBars.RemoveAll();
        side->m_arrBars.Add(nullptr);
    }

    // The dock bars take their entries, floating ones in new floating frames.
    std::vector<CMiniDockFrameWnd*> floating;
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
        const CControlBarInfo& info = *state.m_arrBarInfo[i];
        if (!info.m_bDockBar)
            continue;
        CDockBar* dockBar = nullptr;
        if (info.m_bFloating) {
            CMiniDockFrameWnd* frame = CreateFloatingFrame(info.m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
            frame->SetWindowPos(nullptr, info.m_pointPos.x, info.m_pointPos.y, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            floating.push_back(frame);
            dockBar = &frame->m_wndDockBar;
        } else {
            dockBar = static_cast<CDockBar*>(GetControlBar(info.m_nBarID));
        }
        TakeEntries(*this, info, dockBar->m_arrBars);
        for (INT_PTR j = 0; j < dockBar->m_arrBars.GetSize(); ++j) {
            CControlBar* bar = dockBar->GetDockedControlBar(static_cast<int>(j));
            if (!bar)
                continue;
            if (bar->GetParent() != dockBar)
                bar->SetParent(dockBar);
            bar->m_pDockBar = dockBar;
            DWORD style = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (dockBar->m_dwStyle & CBRS_ALIGN_ANY);
            bar->SetBarStyle(dockBar->m_bFloating ? style | CBRS_FLOATING : style);
            if (dockBar->m_bFloating) {
                // At the floating frame's start, as a floating layout puts its bars.
                bar->SetWindowPos(nullptr, -DoubleBorder(), -DoubleBorder(), 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                CString title;
                bar->GetWindowText(title);
                dockBar->SetWindowText(title);
            }
        }
    }
    // Bars of a side that the layout did not name keep a row of their own.
    for (auto [bar, side] : leftOver)
        if (!bar->m_pDockBar)
            side->DockControlBar(bar);

    // Each bar's own record: whether it shows, its place, its most recent places.
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
        const CControlBarInfo& info = *state.m_arrBarInfo[i];
        if (info.m_bDockBar)
            continue;
        CControlBar* bar = GetControlBar(info.m_nBarID);
        bar->m_nMRUWidth = info.m_nMRUWidth;
        if (bar->m_pDockBar && !bar->m_pDockBar->m_bFloating)
            bar->SetWindowPos(nullptr, info.m_pointPos.x, info.m_pointPos.y, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        bar->m_nStateFlags &= ~(CControlBar::delayShow | CControlBar::delayHide);
        bar->ShowWindow(info.m_bVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
        if (CDockContext* context = bar->m_pDockContext; context && info.m_bDocking) {
            context->m_uMRUDockID = info.m_uMRUDockID;
            context->m_rectMRUDockPos = info.m_rectMRUDockPos;
            context->m_dwMRUFloatStyle = info.m_dwMRUFloatStyle;
            context->m_ptMRUFloatPos = info.m_ptMRUFloatPos;
        }
    }
    RecalcLayout();
    for (CMiniDockFrameWnd* frame : floating)
        frame->RecalcLayout();
    return TRUE;
}

void CFrameWnd::LoadBarState(LPCTSTR lpszProfileName) {
    CDockState state;
    if (state.LoadState(lpszProfileName))
        SetDockState(state);
}

void CFrameWnd::SaveBarState(LPCTSTR lpszProfileName) const {
    CDockState state;
    GetDockState(state);
    state.SaveState(lpszProfileName);
}
