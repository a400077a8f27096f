// CMainFrame is the program's main window: the document windows inside its
// MDI client, the dock bars on its four sides with the Zoom and Mark and
// Measure tool bars and the six tool boxes, the status bar, the window
// placement, docking layout and
// view values it keeps in the registry, other programs' requests
// (WM_COPYDATA), dropped files and the registered messages of documents and
// worker threads.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "app/CMDIClientWnd.h"
#include "docking/COrvalenToolBar.h"
#include "foundation/gui/TaskbarProgress.h"
#include "platform/afxwin/afxwin.h"
#include "services/app/ToolBoxAccess.h"
#include "toolboxes/CToolBox.h"

class CMainFrame : public CMDIFrameWnd, public ITaskbarProgress, public IToolBoxHub {
    DECLARE_DYNAMIC(CMainFrame)

public:
    CMainFrame() = default;
    ~CMainFrame() override;

    // The window class name that other programs find the viewer by.
    static constexpr const wchar_t* kWindowClassName = L"VIEWER_MAINFRM_7F780B62_0B16_11d9_A654_000D617BCE17";

    // Removes the frame's pending thread commands; runs each first with run.
    void FlushThreadCommands(bool run);

    // One owner at a time: another window's progress is ignored until the
    // owner ends its own with -1 or 0. Without a task-bar list (none here)
    // only the owner changes.
    void SetTaskbarProgress(CWnd* owner, int percent) override;
    CWnd* GetProgressOwner() const { return m_progressOwner; }

    // The registry prefix of the saved docking layout.
    static constexpr const wchar_t* kDockStateName = L"ControlBarState";

    // Docks bar right of neighbour in neighbour's row (below it in a left or
    // right dock bar).
    void DockControlBarLeftOf(CControlBar* bar, CControlBar* neighbour);
    // Whether the layout saved under prefix names only bars the frame has and
    // as many plain bars (not dock bars) as it has.
    bool IsDockStateValid(LPCTSTR prefix);
    // The saved layout when it is valid, else the default one.
    void LoadDockState();
    bool IsDockStateLoaded() const { return m_dockStateLoaded; }

    // The local help page: "../Help/Marovin_<product version>_help.html"
    // beside the program, canonicalised.
    static CString GetHelpFilePath();

    // The address the help program gets for the page: blanks as "%20",
    // '\\' as '/', with the language and the page to open.
    static CString MakeHelpUrl(const CString& page, const CString& language);

    // The tool-box hub while the frame's window exists (installed at its
    // creation, removed at its destruction). A box answers the interface of
    // its kind (services/toolboxes/ToolBoxInterfaces.h) or is left out of
    // what needs it.
    CWnd* GetToolBox(int id) override;
    CWnd* ShowToolBox(CFrameWnd* frame, int id, bool flash) override;
    void ShowFlagInToolBox(CFrameWnd* frame, doc::FlagListEntry* flag) override;
    void NotifyToolBoxes(int kind, const void* sender, bool clear) override;
    // The frame's box of an id from 3000 to 3005, else null.
    CToolBox* GetBox(int id) const;
    // The Signals box takes its commands first while it claims them, then the
    // Properties box while it is visible.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // What makes the box object of an id before the frame creates its window;
    // by default a plain CToolBox, a caption over an empty client area. Returns
    // the previous maker; an empty one restores the default.
    using ToolBoxMaker = std::function<std::unique_ptr<CToolBox>(int id)>;
    static ToolBoxMaker SetToolBoxMaker(ToolBoxMaker maker);
    // What points out a box or its floating frame (GraphEx_FlashWindowRect by
    // default); returns the previous one, null restores the default.
    using FlashFunction = void (*)(CWnd* window);
    static FlashFunction SetFlashFunction(FlashFunction flash);

    COrvalenToolBar m_zoomBar;
    COrvalenToolBar m_markBar;
    CStatusBar m_statusBar;
    CMDIClientWnd m_mdiClient;
    bool m_alwaysOnTop = false;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void GetMessageString(UINT nID, CString& rMessage) const override;
    // A value committed in the Properties box's grid updates the active document's views.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnDestroy();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg void OnTimeChange();
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    LRESULT OnExternalUpdateAllViews(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnTaskbarButtonCreated(WPARAM wParam, LPARAM lParam);
    afx_msg void OnToggleZoomBar();
    afx_msg void OnUpdateZoomBar(CCmdUI* pCmdUI);
    afx_msg void OnToggleMarkBar();
    afx_msg void OnUpdateMarkBar(CCmdUI* pCmdUI);
public:
    afx_msg void OnResetToolBars();
    afx_msg void OnResetToolBoxes();
    // F11 and Shift+F11: every visible box of the four dock bars; enabled while there is one.
    afx_msg void OnMinimizeAllToolBoxes();
    afx_msg void OnRestoreAllToolBoxes();
    afx_msg void OnUpdateAllToolBoxes(CCmdUI* pCmdUI);

protected:
    afx_msg void OnToggleStatusBar();
    afx_msg void OnUpdateStatusBar(CCmdUI* pCmdUI);
    afx_msg void OnNothing();
    afx_msg void OnHelp();
    afx_msg void OnFirstSteps();
    afx_msg void OnPlugins();
    afx_msg void OnUpdateNoCheck(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
    // Runs the import dialog for the active document, then lets the document
    // and the tool boxes catch up; enabled while an import module is loaded.
    afx_msg void OnFileImport();
    afx_msg void OnUpdateFileImport(CCmdUI* pCmdUI);
    afx_msg BOOL OnToggleToolBox(UINT nID);
    afx_msg void OnUpdateToolBox(CCmdUI* pCmdUI);
    afx_msg BOOL OnShowToolBoxKey(UINT nID);
    LRESULT OnToolBoxesRecalc(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    bool CreateToolBar(COrvalenToolBar& bar, UINT resource, UINT largeBitmap, UINT title);
    bool CreateDockBars();
    bool CreateToolBoxes();
    void RemoveToolBoxHub();
    void ToggleBar(CControlBar& bar);
    // What a close keeps for the next start: the boxes' states, the dock
    // state and the window's placement and view values (nothing before the
    // first activation, or when the program is not under the user's control).
    void SaveFrameState();
    void SaveWindowState();
    bool m_classPrepared = false;
    bool m_dockStateLoaded = false;  // set at the first activation
    bool m_activating = false;       // while a WM_ACTIVATE that activates the frame is handled
    HWND m_rememberedFocus = nullptr;  // the child that had the focus when the frame was deactivated
    CToolTipCtrl m_threadToolTip;      // the thread's tool tip while the frame lives
    CWnd* m_progressOwner = nullptr;
    // Flags, Measure, Properties, Flag Description, Video, Signals: ids 3000 to 3005.
    std::array<std::unique_ptr<CToolBox>, 6> m_toolBoxes;
    IToolBoxHub* m_previousHub = nullptr;
    bool m_hubInstalled = false;
};

// Handles a request of another program as the main window receives it.
void HandleCopyDataRequest(CMainFrame* frame, const COPYDATASTRUCT* data);
