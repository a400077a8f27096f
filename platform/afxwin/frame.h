// Frames: CFrameWnd (a top-level window with a menu, accelerators, a view
// and the command routing to it), CMDIFrameWnd (the main window of a
// multiple-document program, around its "MDICLIENT") and CMDIChildWnd (one
// document window inside it).
#pragma once

#include "platform/afxwin/controlbar.h"
#include "platform/afxwin/docview.h"
#include "platform/mfc/list.h"
#include "platform/user/mdi.h"

// Frame styles beside the window styles.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;   // the active document's title goes into the frame's
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;  // "document - program" instead of "program - document"
constexpr DWORD FWS_SNAPTOBARS = 0x00002000;

class CDockBar;
class CDockState;
class CMiniDockFrameWnd;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // Loads menu, accelerators, icon and title (the string's first part)
    // of resource nIDResource and creates the frame with them.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);

    // The frame whose view and document are current: itself, or for an MDI
    // frame its active document window.
    virtual CFrameWnd* GetActiveFrame();
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    // Shows the frame (nCmdShow -1: as it should) and brings it forward.
    virtual void ActivateFrame(int nCmdShow = -1);
    // The views' first update, then ActivateFrame when bMakeVisible.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Lays the control bars out and the view (AFX_IDW_PANE_FIRST) over what they leave.
    virtual void RecalcLayout(BOOL bNotify = TRUE);

    // --- Docking ------------------------------------------------------------
    // Makes a dock bar for each side in dwDockStyle (CBRS_ALIGN_*) that has
    // none yet, top, bottom, left, right; a failure raises the resource exception.
    void EnableDocking(DWORD dwDockStyle);
    // Docks a bar into a dock bar (0 or null: the first side the bar may dock
    // on), at a rectangle in screen coordinates when given; the layout follows
    // at idle time (DelayRecalcLayout) or at the next RecalcLayout.
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
    // Floats a bar in a frame of m_pFloatingFrameClass whose top-left is at
    // point (screen); dwStyle: CBRS_ALIGN_TOP (horizontal) or CBRS_ALIGN_LEFT,
    // with CBRS_FLOAT_MULTI. A docked bar leaves its placeholder behind.
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    // Shows or hides a bar: at once with the layout of the frame that places
    // it, or with bDelay at that frame's next idle layout.
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // The side (CBRS_ALIGN_*) whose dock bar a rectangle (screen) touches,
    // among those in dwDockStyle; 0 for none. *ppDockBar gets the dock bar.
    DWORD CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar = nullptr);
    // The control bar of the frame with that id, dock bars included, or null.
    CControlBar* GetControlBar(UINT nID);
    // Every control bar whose frame this is (dock bars included), in creation order.
    CPtrList m_listControlBars;
    // What FloatControlBar makes: CMiniDockFrameWnd or a class derived from it.
    CRuntimeClass* m_pFloatingFrameClass = nullptr;
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    // The docking layout in the application's profile, sections
    // "<prefix>-Summary" and "<prefix>-Bar<n>". A saved layout that does not fit
    // this frame (damaged, or naming bars it does not have) is not applied.
    void LoadBarState(LPCTSTR lpszProfileName);
    void SaveBarState(LPCTSTR lpszProfileName) const;
    // The layout as records, one per control bar (dock bars and floating ones included).
    void GetDockState(CDockState& state) const;
    // Applies the records; FALSE, with nothing changed, when they name bars the
    // frame does not have or do not make whole rows.
    BOOL SetDockState(const CDockState& state);

    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
    LPCTSTR GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    // The menu shown while this frame's (or its active child's) document is
    // active; the default menu otherwise.
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
    // The accelerators in force: the active document's template's, else the frame's.
    virtual HACCEL GetDefaultAccelerator();

    // The status bar's message pane (the window AFX_IDW_STATUS_BAR).
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    CWnd* GetMessageBar();
    // The prompt of a command: the first line of its string.
    virtual void GetMessageString(UINT nID, CString& rMessage) const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    static const RECT rectDefault;
    // The frame's number among the frames of its document (":n" in its
    // title); 0 while it is the only one, -1 before it was counted.
    int m_nWindow = -1;
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    UINT m_nIDHelp = 0;
    // Commands without any handler are disabled in menus.
    BOOL m_bAutoMenuEnable = TRUE;
    UINT m_nIdleFlags = 0;
    enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
    void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }
    void DelayRecalcLayout(BOOL bNotify = TRUE) { m_nIdleFlags |= (idleLayout | (bNotify ? idleNotify : 0)); }
    // Sends WM_FLOATSTATUS with the flags to every window the frame owns,
    // directly or through other owned windows (its floating frames).
    void NotifyFloatingWindows(DWORD dwFlags);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // The frame's class for LoadFrame: the default class with the frame's icon.
    LPCTSTR GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource);
    int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    // The session ends (bEnding): the main window closes every document
    // without asking and lets the application end (ExitInstance).
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    // The floating frames are disabled and enabled with the frame: a modal
    // window over it leaves none of its windows working.
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // The status bar's CAP, NUM and SCRL show while their lock is on.
    afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

    CString m_strTitle;
    CView* m_pViewActive = nullptr;
    UINT m_nIDTracking = 0;      // the command whose prompt the status bar shows
    UINT m_nIDLastMessage = 0;
    BOOL m_bInRecalcLayout = FALSE;

    // A new floating frame of m_pFloatingFrameClass, hidden; raises the
    // resource exception when it cannot be made.
    CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
    // The bars forget this frame (it goes before they do).
    void ReleaseControlBars();

    DECLARE_MESSAGE_MAP()

private:
    friend class CView;
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)

public:
    CMDIFrameWnd() = default;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // Creates the "MDICLIENT" (AFX_IDW_PANE_FIRST) that lists its windows in pWindowMenu.
    virtual BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu);
    // The pop-up of the default menu that holds ID_WINDOW_NEW or the
    // arranging commands, else the last but one pop-up.
    HMENU GetWindowMenuPopup(HMENU hMenuBar);

    // The active document window; *pbMaximized says whether it is maximised.
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDIMaximize(CWnd* pWnd);
    void MDIRestore(CWnd* pWnd);
    void MDINext();
    void MDIPrev();
    void MDICascade();
    void MDITile(int nType = MDITILE_HORIZONTAL);
    void MDIIconArrange();
    // Puts a new menu bar (and Window menu) in place; returns the old bar.
    CMenu* MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu);

    CFrameWnd* GetActiveFrame() override;
    void OnUpdateFrameMenu(HMENU hMenuAlt) override;
    HACCEL GetDefaultAccelerator() override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    CDocument* GetActiveDocument() override;
    // The active document window first, then the frame and the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    HWND m_hWndMDIClient = nullptr;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnMDIWindowCmd(UINT nID);
    afx_msg void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
    afx_msg void OnWindowNew();

    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)

public:
    CMDIChildWnd() = default;

    // Creates the document window in the frame's client (WM_MDICREATE).
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                        CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW |
                                                            FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL DestroyWindow() override;
    // Keys go to the MDI frame's accelerators, not to the child's.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();

    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnUpdateFrameMenu(BOOL bActive, CWnd* pActivateWnd, HMENU hMenuAlt);

    // The template's menu and accelerators, shown while this window is active.
    HMENU m_hMenuShared = nullptr;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);

    DECLARE_MESSAGE_MAP()
};

#ifndef ON_WM_MDIACTIVATE
#define ON_WM_MDIACTIVATE()                                                                          \
    AFX_VOID(WM_MDIACTIVATE, OnMDIActivate(reinterpret_cast<HWND>(lParam) == self->m_hWnd,         \
                                           AFX_WND(lParam), AFX_WND(wParam)))
#endif
#ifndef ON_WM_MENUSELECT
#define ON_WM_MENUSELECT() \
    AFX_VOID(WM_MENUSELECT, OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam)))
#endif
