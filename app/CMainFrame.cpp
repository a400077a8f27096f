/*
 * Builds the main window and keeps its layout from one run to the next. PreCreateWindow and
 * OnCreate set the placement, the bars, the tool boxes and the dock bars; the docking layout
 * follows at the first activation, when OnActivate calls LoadDockState. SaveFrameState writes back
 * what RestorePlacement and LoadDockState read, but only after that activation. Worker threads
 * hand over commands as posted messages whose wParam owns an object, taken by OnThreadCommand or
 * FlushThreadCommands. OnDestroy takes back the registrations that point at the frame.
 */
#include "app/CMainFrame.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "app/COrvalenApp.h"
#include "app/CopyDataRequest.h"
#include "app/RegisteredMessages.h"
#include "app/TraceDocuments.h"
#include "controls/CPropertyCtrl.h"
#include "docking/CMiniDockFrameEx.h"
#include "docking/COrvalenDockBar.h"
#include "document/COrvalenDoc.h"
#include "foundation/ImageKeyColor.h"
#include "foundation/ModuleVersion.h"
#include "foundation/OrvalenCommand.h"
#include "foundation/StringTable.h"
#include "foundation/gui/HighPrecisionTimer.h"
#include "foundation/gui/ScreenGeometry.h"
#include "foundation/gui/Thread.h"
#include "platform/afxwin/threadstate.h"
#include "platform/shell/shellapi.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ViewValues.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "toolboxes/CToolBox.h"
#include "toolboxes/ToolBoxStates.h"

namespace {

constexpr UINT kStatusIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
constexpr const wchar_t* kSettingsSection = L"Settings";

// The frame's sides, each with its dock bar's style.
struct DockSide {
    UINT id;
    DWORD style;
};
constexpr DockSide kDockSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
                                   {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
                                   {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
                                   {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT}};

// Registered messages get their numbers at run time, so the message map takes the addresses of
// these variables and reads the numbers when a message arrives. They must stay variables that
// outlive the map.
const UINT g_externalUpdateAllViews = GetExternalUpdateAllViewsMessage();
const UINT g_threadCommand = GetThreadCommandMessage();
const UINT g_taskbarButtonCreated = GetTaskbarButtonCreatedMessage();

// The saved placement's rectangle on a monitor that exists, and its show
// command, never minimised; nothing without a saved record of the right size.
bool RestorePlacement(CREATESTRUCT& cs) {
    CWinApp* app = AfxGetApp();
    BYTE* data = nullptr;
    UINT bytes = 0;
    app->GetProfileBinary(kSettingsSection, L"WindowPlacement", &data, &bytes);
    std::unique_ptr<BYTE[]> owned(data);
    // The record is copied byte for byte, so one of another size is refused before the copy. cs
    // and m_nCmdShow are then left as they were.
    if (bytes != sizeof(WINDOWPLACEMENT) || !data)
        return false;
    WINDOWPLACEMENT placement;
    std::memcpy(&placement, data, sizeof placement);
    // The monitor is chosen by the rectangle's centre, so a window saved on a monitor that is gone
    // moves onto a present one. A saved 100,50 to 900,650 that fits gives x 100, y 50, width 800
    // and height 600.
    CRect rect(placement.rcNormalPosition);
    MoveRectInside(rect, GetMonitorRect(rect.CenterPoint(), true));
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    // InitInstance shows the frame with m_nCmdShow once LoadFrame has returned, so setting it here
    // is in time. A maximised window comes back maximised, a minimised one at normal size.
    app->m_nCmdShow = placement.showCmd == SW_SHOWMINIMIZED ? SW_SHOWNORMAL : static_cast<int>(placement.showCmd);
    return true;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_ENDSESSION()
    ON_WM_ACTIVATE()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_WM_SYSCOMMAND()
    ON_WM_DROPFILES()
    ON_WM_TIMECHANGE()
    ON_WM_COPYDATA()
    ON_WM_NCACTIVATE()
    ON_REGISTERED_MESSAGE(g_externalUpdateAllViews, OnExternalUpdateAllViews)
    ON_REGISTERED_MESSAGE(g_threadCommand, OnThreadCommand)
    ON_REGISTERED_MESSAGE(g_taskbarButtonCreated, OnTaskbarButtonCreated)
    ON_COMMAND(ID_VIEW_ZOOM_TOOLBAR, OnToggleZoomBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_TOOLBAR, OnUpdateZoomBar)
    ON_COMMAND(ID_VIEW_MARK_TOOLBAR, OnToggleMarkBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MARK_TOOLBAR, OnUpdateMarkBar)
    ON_COMMAND(ID_VIEW_RESET_TOOLBARS, OnResetToolBars)
    ON_COMMAND(ID_VIEW_RESET_TOOLBOXES, OnResetToolBoxes)
    ON_COMMAND(ID_MINIMIZE_ALL_TOOLBOXES, OnMinimizeAllToolBoxes)
    ON_COMMAND(ID_RESTORE_ALL_TOOLBOXES, OnRestoreAllToolBoxes)
    ON_UPDATE_COMMAND_UI(ID_MINIMIZE_ALL_TOOLBOXES, OnUpdateAllToolBoxes)
    ON_UPDATE_COMMAND_UI(ID_RESTORE_ALL_TOOLBOXES, OnUpdateAllToolBoxes)
    ON_COMMAND_EX(ID_VIEW_FLAGS_BOX, OnToggleToolBox)
    ON_COMMAND_EX(ID_VIEW_MEASURE_BOX, OnToggleToolBox)
    ON_COMMAND_EX(ID_VIEW_SIGNALS_BOX, OnToggleToolBox)
    ON_COMMAND_EX(ID_VIEW_PROPERTIES_BOX, OnToggleToolBox)
    ON_COMMAND_EX(ID_VIEW_FLAG_DESCRIPTION_BOX, OnToggleToolBox)
    ON_COMMAND_EX(ID_VIEW_VIDEO_BOX, OnToggleToolBox)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FLAGS_BOX, OnUpdateToolBox)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MEASURE_BOX, OnUpdateToolBox)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SIGNALS_BOX, OnUpdateToolBox)
    ON_UPDATE_COMMAND_UI(ID_VIEW_PROPERTIES_BOX, OnUpdateToolBox)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FLAG_DESCRIPTION_BOX, OnUpdateToolBox)
    ON_UPDATE_COMMAND_UI(ID_VIEW_VIDEO_BOX, OnUpdateToolBox)
    ON_COMMAND_EX(ID_SHOW_FLAGS_BOX, OnShowToolBoxKey)
    ON_COMMAND_EX(ID_SHOW_MEASURE_BOX, OnShowToolBoxKey)
    ON_COMMAND_EX(ID_SHOW_PROPERTIES_BOX, OnShowToolBoxKey)
    ON_COMMAND_EX(ID_SHOW_VIDEO_BOX, OnShowToolBoxKey)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnToolBoxesRecalc)
    ON_COMMAND(AFX_IDW_STATUS_BAR, OnToggleStatusBar)
    ON_UPDATE_COMMAND_UI(AFX_IDW_STATUS_BAR, OnUpdateStatusBar)
    ON_COMMAND(ID_HELP_PAGE, OnHelp)
    ON_COMMAND(ID_FIRST_STEPS, OnFirstSteps)
    ON_COMMAND(ID_PLUGINS, OnPlugins)
    // Tool bars this program does not have: their commands do nothing.
    ON_COMMAND(59392, OnNothing)
    ON_COMMAND(ID_VIEW_DATA_SOURCES_TOOLBAR, OnNothing)
    ON_COMMAND(ID_VIEW_FIND_TOOLBAR, OnNothing)
    ON_COMMAND(ID_VIEW_SIBLING_TOOLBAR, OnNothing)
    ON_COMMAND(ID_VIEW_TEST_REPORT_TOOLBAR, OnNothing)
    // View commands show no check mark here; without a view they are disabled.
    ON_UPDATE_COMMAND_UI(ID_MOUSE_ZOOM, OnUpdateNoCheck)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SET_FLAGS, ID_ALIGN_SAMPLES, OnUpdateNoCheck)
    ON_UPDATE_COMMAND_UI(ID_FIND_NEXT, OnUpdateNoCheck)
    ON_UPDATE_COMMAND_UI(ID_FIND_PREVIOUS, OnUpdateNoCheck)
    ON_UPDATE_COMMAND_UI(ID_FIND_IN_ALL, OnUpdateNoCheck)
    ON_UPDATE_COMMAND_UI(32949, OnUpdateDisabled)
    // The import has no filter to offer: disabled.
    ON_COMMAND(ID_FILE_IMPORT, OnFileImport)
    ON_UPDATE_COMMAND_UI(ID_FILE_IMPORT, OnUpdateFileImport)
END_MESSAGE_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CMDIFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // LoadFrame calls PreCreateWindow twice: first to learn which class the frame would use and
    // give it the icon, then for the window itself. The first call must leave the class library's
    // class in place; the second copies it under kWindowClassName.
    if (m_classPrepared) {
        // The class the class library chose, copied under the program's own name.
        WNDCLASSW windowClass{};
        if (GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &windowClass)) {
            windowClass.lpszClassName = kWindowClassName;
            WNDCLASSW existing{};
            if (!GetClassInfoW(AfxGetInstanceHandle(), kWindowClassName, &existing))
                RegisterClassW(&windowClass);
            cs.lpszClass = kWindowClassName;
        }
    }
    m_classPrepared = true;
    RestorePlacement(cs);
    return TRUE;
}

// Builds the frame in an order the steps depend on: the client before it is subclassed, the bars
// before they are docked, and the dock bars before DockControlBar looks one up by id. Returning -1
// makes the window's creation fail, and LoadFrame with it.
int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
    if (CMDIFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    if (CMenu* systemMenu = GetSystemMenu(FALSE)) {
        systemMenu->InsertMenu(SC_CLOSE, MF_BYCOMMAND | MF_STRING, ID_ALWAYS_ON_TOP, LoadText(IDS_ALWAYS_ON_TOP));
        systemMenu->InsertMenu(SC_CLOSE, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    }
    int major = 0, minor = 0;
    const CString version = GetProductVersion(major, minor);
    m_strTitle = AfxGetAppName();
    if (!version.IsEmpty())
        m_strTitle += L" " + version;
    OnUpdateFrameTitle(TRUE);

    m_mdiClient.SubclassWindow(m_hWndMDIClient);
    if (!CreateToolBar(m_zoomBar, IDR_ZOOM_TOOLBAR, IDB_ZOOM_TOOLBAR_LARGE, IDS_ZOOM_TOOLBAR) ||
        !CreateToolBar(m_markBar, IDR_MARK_TOOLBAR, IDB_MARK_TOOLBAR_LARGE, IDS_MARK_TOOLBAR))
        return -1;
    if (!m_statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_statusBar.SetIndicators(kStatusIndicators, 4))
        return -1;
    if (!CreateToolBoxes())
        return -1;
    m_zoomBar.EnableDocking(CBRS_ALIGN_ANY);
    m_markBar.EnableDocking(CBRS_ALIGN_ANY);
    if (!CreateDockBars())
        return -1;
    // The Zoom bar goes first, since DockControlBarLeftOf takes the row from its neighbour's dock
    // bar and does nothing while the neighbour has none.
    DockControlBar(&m_zoomBar, AFX_IDW_DOCKBAR_TOP);
    DockControlBarLeftOf(&m_markBar, &m_zoomBar);
    // The tool boxes are placed at the first activation, by the saved layout or the default one.

    // The thread's tool tip for every window with tips; without it the class
    // library makes its own when one is first needed.
    if (m_threadToolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) {
        _AFX_THREAD_STATE* state = AfxGetThreadState();
        if (state->m_pToolTip && state->m_bToolTipMadeHere)
            delete state->m_pToolTip;
        state->m_pToolTip = &m_threadToolTip;
        state->m_bToolTipMadeHere = false;
        state->m_pLastHit = nullptr;
        state->m_nLastHit = -1;
    }
    RecalcLayout();
    SetTaskbarProgressTarget(this);
    return 0;
}

bool CMainFrame::CreateToolBar(COrvalenToolBar& bar, UINT resource, UINT largeBitmap, UINT title) {
    const bool large = app::ProgramSettings::Instance()->GetMiscSettings().largeIcons != 0;
    if (!bar.CreateBar(this, resource) || !bar.SetImages(resource, large ? largeBitmap : 0, kImageKeyColor))
        return false;
    bar.SetWindowText(LoadText(title));
    return true;
}

// As the class library's EnableDocking for all sides, with the program's dock
// bars; floating bars live in the program's floating frame.
bool CMainFrame::CreateDockBars() {
    m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
    try {
        for (const DockSide& side : kDockSides) {
            if (GetControlBar(side.id))
                continue;
            auto* dockBar = new COrvalenDockBar;
            if (!dockBar->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | side.style,
                                 side.id)) {
                // Until m_bAutoDelete is set the object belongs to this method, so a failed Create
                // is followed by an explicit delete. After success the bar deletes itself when its
                // window goes.
                delete dockBar;
                AfxThrowResourceException();
            }
            dockBar->m_bAutoDelete = TRUE;
        }
    } catch (CException* error) {
        error->Delete();
        return false;
    }
    m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameEx);
    return true;
}

// Works in three steps: dock the bar somewhere in neighbour's dock bar, move its entry in
// m_arrBars to just behind neighbour, then give it a position there that the layout keeps. Nothing
// happens when neighbour is not docked, floats, or is the bar itself.
void CMainFrame::DockControlBarLeftOf(CControlBar* bar, CControlBar* neighbour) {
    CDockBar* dockBar = neighbour ? neighbour->m_pDockBar : nullptr;
    if (!bar || !dockBar || dockBar->m_bFloating || bar == neighbour)
        return;
    // Floating is only the way into the row: the bar keeps the floating place
    // it had (none for a bar that never floated).
    CDockContext* context = bar->m_pDockContext;
    const CPoint floatingAt = context ? context->m_ptMRUFloatPos : CPoint(-1, -1);
    const DWORD floatingStyle = context ? context->m_dwMRUFloatStyle : 0;
    FloatControlBar(bar, CPoint(0, 0), CBRS_ALIGN_TOP);
    DockControlBar(bar, dockBar);
    if (context) {
        context->m_ptMRUFloatPos = floatingAt;
        context->m_dwMRUFloatStyle = floatingStyle;
    }
    // Docking put the bar at its old place or into a new last row: take it
    // out again (with a row it leaves empty) and put it right after neighbour.
    const int at = dockBar->FindBar(bar);
    // In m_arrBars a null entry ends a row and the first entry is null, so a bar in the list
    // stands above 0. With null, zoom, null, mark, null, removing mark at 3 leaves two nulls side
    // by side, and the one now at 3 goes as well. Inserting behind zoom then gives null, zoom,
    // mark, null.
    if (at > 0) {
        dockBar->m_arrBars.RemoveAt(at);
        if (at < dockBar->m_arrBars.GetSize() && !dockBar->m_arrBars[at] && !dockBar->m_arrBars[at - 1])
            dockBar->m_arrBars.RemoveAt(at);
    }
    dockBar->m_arrBars.InsertAt(dockBar->FindBar(neighbour) + 1, bar);
    // Just past neighbour along the row: the dock bar's layout places it after it.
    CRect place;
    neighbour->GetWindowRect(&place);
    dockBar->ScreenToClient(&place);
    const UINT side = static_cast<UINT>(dockBar->GetDlgCtrlID());
    if (side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM)
        place.OffsetRect(1, 0);
    else
        place.OffsetRect(0, 1);
    bar->MoveWindow(&place, FALSE);
    RecalcLayout();
}

bool CMainFrame::IsDockStateValid(LPCTSTR prefix) {
    CDockState state;
    if (!state.LoadState(prefix))
        return false;
    auto exists = [this](UINT id) { return GetControlBar(id) != nullptr; };
    INT_PTR plainBars = 0;
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
        const CControlBarInfo* info = state.m_arrBarInfo[i];
        // An entry with a bar list describes a dock bar, one without is a plain bar. Counting the
        // plain ones here and taking off the frame's own below must come out at 0: nine saved
        // against eight present leaves 1, and the layout is refused.
        if (info->m_arrBarID.GetSize() == 0)
            ++plainBars;
        for (INT_PTR j = 0; j < info->m_arrBarID.GetSize(); ++j) {
            auto id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(info->m_arrBarID[j]));
            // The id stands in the low 16 bits; a larger value carries a mark above them, so
            // 0x1E81B is looked up as 0xE81B. A 0 ends a row and names no bar.
            if (id >= 0x10000)
                id &= 0xFFFF;
            if (id != 0 && !exists(id))
                return false;
        }
        // A floating dock bar's frame is made only when the layout is applied, so its own id
        // cannot be looked up yet. The bars listed inside it have been checked above.
        if (!info->m_bFloating && !exists(info->m_nBarID))
            return false;
    }
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        if (!static_cast<CControlBar*>(m_listControlBars.GetNext(pos))->IsDockBar())
            --plainBars;
    }
    return plainBars == 0;
}

void CMainFrame::LoadDockState() {
    if (IsDockStateValid(kDockStateName)) {
        // The boxes' sizes before the dock state places them; minimised
        // again once they stand at their places.
        const std::map<int, UINT> minimized = LoadToolBoxStates(this, kDockStateName);
        // The class library scales saved floating positions by the ratio of the present screen
        // size to the saved one. Writing the present size into the summary first makes the ratio
        // 1, so the positions are taken as saved.
        CString summary;
        summary.Format(L"%s-Summary", kDockStateName);
        AfxGetApp()->WriteProfileInt(summary, L"ScreenCX", ::GetSystemMetrics(SM_CXSCREEN));
        AfxGetApp()->WriteProfileInt(summary, L"ScreenCY", ::GetSystemMetrics(SM_CYSCREEN));
        LoadBarState(kDockStateName);
        MinimizeToolBoxes(this, minimized);
    } else {
        // The tool bars stay where creation docked them.
        OnResetToolBoxes();
    }
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    // Set before the base handler, since that is where the frame itself receives the focus;
    // OnSetFocus then ignores it and leaves the choice to the code below.
    m_activating = nState != WA_INACTIVE;
    CMDIFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    // The flag goes up before the load, so that an activation arriving while the bars are being
    // shown and moved does not start a second one. From here on SaveFrameState may write.
    if (!m_dockStateLoaded) {
        m_dockStateLoaded = true;
        LoadDockState();
    }
    if (!bMinimized) {
        if (nState == WA_INACTIVE) {
            // Only a window inside the frame is remembered; focus elsewhere leaves the earlier one
            // in place. The handle may be stale by the next activation, hence the IsWindow and
            // IsChild tests before it is used. A minimised frame neither remembers nor restores.
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(m_hWnd, focus))
                m_rememberedFocus = focus;
        } else if (m_rememberedFocus && ::IsWindow(m_rememberedFocus) && ::IsChild(m_hWnd, m_rememberedFocus)) {
            ::SetFocus(m_rememberedFocus);
        }
    }
    m_activating = false;
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd) {
    // While the frame is being activated it keeps the focus itself: the
    // activation gives it back to the window that had it.
    if (m_activating)
        return;
    CMDIFrameWnd::OnSetFocus(pOldWnd);
}

void CMainFrame::SaveWindowState() {
    CWinApp* app = AfxGetApp();
    // GetWindowPlacement needs length filled in. The whole structure is written, and its size is
    // what RestorePlacement compares at the next start, so both must use the same type.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(&placement))
        app->WriteProfileBinary(kSettingsSection, L"WindowPlacement", reinterpret_cast<LPBYTE>(&placement),
                                sizeof placement);
    app->WriteProfileInt(kSettingsSection, L"AutoScroll", IsDocumentAutoScroll() ? 1 : 0);
    if (COrvalenApp* program = GetOrvalenApp())
        ViewValues::Instance().Save(program->Profile());
}

void CMainFrame::SaveFrameState() {
    // Before the first activation nothing was loaded: keep what was saved.
    if (!AfxOleGetUserCtrl() || !m_dockStateLoaded)
        return;
    // The boxes are restored first: the dock state holds none minimised.
    SaveToolBoxStates(this, kDockStateName);
    SaveBarState(kDockStateName);
    SaveWindowState();
}

// Saved before the base handler, which destroys the window and its bars when the close goes
// through. A close given up at a prompt has therefore written the layout all the same.
void CMainFrame::OnClose() {
    SaveFrameState();
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnEndSession(BOOL bEnding) {
    // The session's end closes the program as a close does, keeping the same:
    // the documents first, whose changes are what the end must not lose,
    // then the frame's layout (the settings' store may be slow or fail).
    if (bEnding) {
        AfxGetApp()->CloseAllDocuments(TRUE);
        SaveFrameState();
    }
    CMDIFrameWnd::OnEndSession(bEnding);
}

// Runs before the base handler takes the window apart. Commands still in the queue are deleted
// without being run, since their objects belong to the messages, and the thread state must not
// keep a pointer to a tool tip that is a member of the frame.
void CMainFrame::OnDestroy() {
    SetTaskbarProgressTarget(nullptr);
    FlushThreadCommands(false);
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_pToolTip == &m_threadToolTip) {
        state->m_pToolTip = nullptr;
        state->m_pLastHit = nullptr;
        state->m_nLastHit = -1;
    }
    RemoveToolBoxHub();
    CMDIFrameWnd::OnDestroy();
}

// A value above 0 takes or keeps ownership, 0 and -1 give it up. If A reports 40, a 70 from B is
// ignored; after A reports 0 there is no owner, and B's next value above 0 is accepted.
void CMainFrame::SetTaskbarProgress(CWnd* owner, int percent) {
    if (m_progressOwner && m_progressOwner != owner)
        return;
    if (percent == -1) {
        m_progressOwner = nullptr;
        return;
    }
    m_progressOwner = percent > 0 ? owner : nullptr;
}

// Each message owns the object its wParam points to. PM_REMOVE takes it off the queue, so
// OnThreadCommand cannot receive the same pointer later and delete it twice. The filter names just
// this message, and the loop also takes commands that a run command posts.
void CMainFrame::FlushThreadCommands(bool run) {
    MSG message;
    while (PeekMessageW(&message, m_hWnd, g_threadCommand, g_threadCommand, PM_REMOVE)) {
        std::unique_ptr<COrvalenCommand> command(reinterpret_cast<COrvalenCommand*>(message.wParam));
        if (run && command)
            command->Execute(message.message, message.wParam, message.lParam);
    }
}

// Takes over the object a thread posted and deletes it after Execute, so the poster must not use
// it any more. A null pointer is passed over.
LRESULT CMainFrame::OnThreadCommand(WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<COrvalenCommand> command(reinterpret_cast<COrvalenCommand*>(wParam));
    if (command)
        command->Execute(g_threadCommand, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnExternalUpdateAllViews(WPARAM wParam, LPARAM lParam) {
    UpdateDocumentViews(reinterpret_cast<CDocument*>(wParam), lParam);
    if (lParam == kHintAll || lParam == kHintExternal) {
        // Data that changed outside the views may have brought or taken signals
        // and videos, and the shown properties may have changed with it.
        CToolBox* box = GetBox(kSignalsToolBox);
        if (auto* signals = dynamic_cast<ISignalToolBox*>(box);
            signals != nullptr && box->GetSafeHwnd() != nullptr && box->IsWindowVisible())
            signals->UpdateList(false, true, false);
        box = GetBox(kVideoToolBox);
        if (auto* video = dynamic_cast<IVideoToolBox*>(box);
            video != nullptr && box->GetSafeHwnd() != nullptr && box->IsWindowVisible())
            video->UpdateVideoList(false);
        box = GetBox(kPropertiesToolBox);
        if (auto* properties = dynamic_cast<IPropertyToolBox*>(box);
            properties != nullptr && box->GetSafeHwnd() != nullptr && box->IsWindowVisible())
            properties->RefreshProperties();
    }
    return 0;
}

BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_PROPERTY_GRID && header->code == OCN_VALUECHANGED) {
        // The box has written the value into its signals; every pane shows it.
        if (CMDIChildWnd* child = MDIGetActive())
            if (CDocument* document = child->GetActiveDocument())
                document->UpdateAllViews(nullptr, kHintAll, nullptr);
        if (pResult != nullptr)
            *pResult = 0;
        return TRUE;
    }
    return CMDIFrameWnd::OnNotify(wParam, lParam, pResult);
}

LRESULT CMainFrame::OnTaskbarButtonCreated(WPARAM, LPARAM) { return 0; }

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam) {
    if (nID == ID_ALWAYS_ON_TOP) {
        m_alwaysOnTop = !m_alwaysOnTop;
        ::SetWindowPos(m_hWnd, m_alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (CMenu* systemMenu = GetSystemMenu(FALSE))
            systemMenu->CheckMenuItem(ID_ALWAYS_ON_TOP, MF_BYCOMMAND | (m_alwaysOnTop ? MF_CHECKED : MF_UNCHECKED));
    }
    CMDIFrameWnd::OnSysCommand(nID, lParam);
}

void CMainFrame::OnDropFiles(HDROP hDropInfo) {
    // The first name, read at its own length (however long it is).
    const UINT length = DragQueryFileW(hDropInfo, 0, nullptr, 0);
    if (length > 0 && length != 0xFFFFFFFFu) {
        // The length leaves out the terminating null, so the buffer and the second call use length
        // + 1: a name of 5 characters needs 6. If the second call reports another length, the name
        // was not read whole and nothing is opened.
        std::wstring name(length + 1, L'\0');
        if (DragQueryFileW(hDropInfo, 0, name.data(), length + 1) == length)
            AfxGetApp()->OpenDocumentFile(CString(name.c_str()));
    }
    DragFinish(hDropInfo);
}

void CMainFrame::OnTimeChange() {
    Default();
    CHighPrecisionTimer::NotifyTimeChange();
}

BOOL CMainFrame::OnNcActivate(BOOL bActive) {
    if (bActive)
        SendMessageToDescendants(WM_PAINT, 0, 0, TRUE, TRUE);
    return CMDIFrameWnd::OnNcActivate(bActive);
}

BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* pCopyDataStruct) {
    HandleCopyDataRequest(this, pCopyDataStruct);
    return FALSE;
}

void CMainFrame::GetMessageString(UINT nID, CString& rMessage) const {
    // The 16 recent-file commands show their path in the status bar: ID_FILE_MRU_FILE1 + 2 asks
    // for entry 2. An empty slot falls through to the base class and its text.
    if (nID >= ID_FILE_MRU_FILE1 && nID < ID_FILE_MRU_FILE1 + 16) {
        rMessage = GetRecentFileName(static_cast<int>(nID - ID_FILE_MRU_FILE1));
        if (!rMessage.IsEmpty())
            return;
    }
    CMDIFrameWnd::GetMessageString(nID, rMessage);
}

void CMainFrame::ToggleBar(CControlBar& bar) { ShowControlBar(&bar, !bar.IsWindowVisible(), FALSE); }

void CMainFrame::OnToggleZoomBar() { ToggleBar(m_zoomBar); }
void CMainFrame::OnUpdateZoomBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_zoomBar.IsWindowVisible()); }
void CMainFrame::OnToggleMarkBar() { ToggleBar(m_markBar); }
void CMainFrame::OnUpdateMarkBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_markBar.IsWindowVisible()); }
void CMainFrame::OnToggleStatusBar() { ToggleBar(m_statusBar); }
void CMainFrame::OnUpdateStatusBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_statusBar.IsWindowVisible()); }

void CMainFrame::OnResetToolBars() {
    ShowControlBar(&m_zoomBar, TRUE, FALSE);
    ShowControlBar(&m_markBar, TRUE, FALSE);
    // The trip to the left side makes the docking at the top a move between dock bars, even for a
    // bar that is already there. Mark comes after Zoom because it is placed by its neighbour.
    DockControlBar(&m_zoomBar, AFX_IDW_DOCKBAR_LEFT);
    DockControlBar(&m_zoomBar, AFX_IDW_DOCKBAR_TOP);
    DockControlBarLeftOf(&m_markBar, &m_zoomBar);
}

void CMainFrame::OnNothing() {}
// Only the check mark is set. Since Enable is not called, the class library decides that by itself
// and enables the item while some command target handles the id.
void CMainFrame::OnUpdateNoCheck(CCmdUI* pCmdUI) { pCmdUI->SetCheck(0); }

void CMainFrame::OnUpdateDisabled(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
}
