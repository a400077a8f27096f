// Control bars: a bar along one side of its parent that RepositionBars lays
// out, that updates its items from its owner's command handlers at idle
// time, and that passes its commands and notifications to its owner. A bar
// whose frame enabled docking lives in one of the frame's dock bars (a side
// of the frame, or the dock bar of a floating mini frame) and is moved
// between them by its dock context (docking.h). CStatusBar and CToolBar are
// bars.
#pragma once

#include "platform/afxwin/cmdtarget.h"
#include "platform/afxwin/wnd.h"

// Bar styles, kept in m_dwStyle (the low bits of the style given to Create).
constexpr DWORD CBRS_NOALIGN = 0x00000000;
constexpr DWORD CBRS_FLOATING = 0x00000001;      // set while the bar floats in a mini frame
constexpr DWORD CBRS_SIZE_FIXED = 0x00000002;    // the bar keeps its size wherever it is
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x00000004;  // asked through CalcDynamicLayout; a floating frame of it resizes
constexpr DWORD CBRS_HIDE_INPLACE = 0x00000008;
constexpr DWORD CBRS_TOOLTIPS = 0x00000010;
constexpr DWORD CBRS_FLYBY = 0x00000020;
constexpr DWORD CBRS_FLOAT_MULTI = 0x00000040;  // may share a floating frame with other bars
constexpr DWORD CBRS_BORDER_3D = 0x00000080;
constexpr DWORD CBRS_BORDER_LEFT = 0x00000100;
constexpr DWORD CBRS_BORDER_TOP = 0x00000200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x00000400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x00000800;
constexpr DWORD CBRS_BORDER_ANY = 0x00000F00;
constexpr DWORD CBRS_ALIGN_LEFT = 0x00001000;
constexpr DWORD CBRS_ALIGN_TOP = 0x00002000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x00004000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x00008000;
constexpr DWORD CBRS_ALIGN_ANY = 0x0000F000;
constexpr DWORD CBRS_GRIPPER = 0x00400000;  // a docked bar shows a handle to drag it by
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_ORIENT_ANY = CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_ALL = 0x0040FFFF;

// The modes of CalcDynamicLayout.
constexpr DWORD LM_STRETCH = 0x01;   // the whole length of the frame's side
constexpr DWORD LM_HORZ = 0x02;      // horizontal, else vertical
constexpr DWORD LM_MRUWIDTH = 0x04;  // the most recently used floating width; the length is ignored
constexpr DWORD LM_HORZDOCK = 0x08;  // the size docked in a top or bottom dock bar
constexpr DWORD LM_VERTDOCK = 0x10;  // the size docked in a left or right dock bar
constexpr DWORD LM_LENGTHY = 0x20;   // the length is a height, else a width
constexpr DWORD LM_COMMIT = 0x40;    // the answer becomes the floating shape (and the most recent width)

// The standard window ids of the frame's parts.
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;     // 59419
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;    // 59420
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;   // 59421
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;  // 59422
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;   // 59423: the dock bar of every floating frame
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// A gap between tool-bar buttons; the status bar's message pane.
constexpr UINT ID_SEPARATOR = 0;

// What WM_SIZEPARENT hands each bar: the parent's free rectangle, which the
// bar takes its side of, and the deferred positions (null for a query, which
// moves nothing).
struct AFX_SIZEPARENTPARAMS {
    HDWP hDWP;
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
};

class CDockBar;
class CDockContext;
class CFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)

public:
    CControlBar();
    // Leaves its dock bar and its frame's list; the dock context goes with the bar.
    ~CControlBar() override;

    DWORD m_dwStyle = 0;  // CBRS_*

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle);
    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
    CRect GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }

    // The bar's window size docked along a side: the whole length when stretched.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // The size for a length (nLength, -1: the bar's own) in a mode (LM_*);
    // the default asks CalcFixedLayout(LM_STRETCH, LM_HORZ).
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    // Brings the bar's items up to date from the target's update handlers.
    virtual void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) = 0;
    virtual BOOL IsDockBar() const { return FALSE; }

    // --- Docking ------------------------------------------------------------
    // The sides (CBRS_ALIGN_*) the bar may dock on and CBRS_FLOAT_MULTI; makes
    // the bar's dock context and gives it its parent as owner when it has none,
    // so that its commands keep their way when it moves into a dock bar.
    void EnableDocking(DWORD dwDockStyle);
    // Floats in a mini frame.
    BOOL IsFloating() const;
    // The frame whose layout places the bar: the floating frame, else the frame it is docked in.
    CFrameWnd* GetDockingFrame() const;
    // Visible once pending delayed shows and hides are done.
    BOOL IsVisible() const;
    // Shows or hides the bar at its frame's next layout.
    void DelayShow(BOOL bShow);
    // Carries out a pending delayed show or hide (with lpLayout's deferred
    // positions when it has them, else at once).
    void RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);

    DWORD m_dwDockStyle = 0;                 // CBRS_ALIGN_* and CBRS_FLOAT_MULTI given to EnableDocking
    CFrameWnd* m_pDockSite = nullptr;        // the frame the bar belongs to (its m_listControlBars)
    CDockBar* m_pDockBar = nullptr;          // the dock bar holding the bar, or none
    CDockContext* m_pDockContext = nullptr;  // owned; made by EnableDocking
    enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };
    UINT m_nStateFlags = 0;
    BOOL m_bAutoDelete = FALSE;  // deleted when its window is gone
    UINT m_nMRUWidth = 32767;    // the most recent floating width, in pixels

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    // Takes the bar's side of the parent's free rectangle.
    virtual void SizeParent(AFX_SIZEPARENTPARAMS* layout);
    // Splits the low CBRS_ bits from the window style.
    static DWORD SplitStyle(DWORD style, DWORD* barStyle);

    // The client part of a window rectangle: without the borders (CBRS_BORDER_*,
    // 2 pixels each, none while floating), the gripper and the bar's own margins.
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;
    // The border lines of CBRS_BORDER_* on a window DC; rect shrinks past them.
    void DrawBorders(CDC* pDC, CRect& rect);
    // The gripper inside rect (window coordinates after DrawBorders) of a docked bar with CBRS_GRIPPER.
    void DrawGripper(CDC* pDC, const CRect& rect);
    // The non-client area in the library's look: the button face, borders, gripper.
    void EraseNonClient();
    // WM_NCCALCSIZE through CalcInsideRect: the window rectangle (wParam TRUE:
    // the first of NCCALCSIZE_PARAMS' rectangles) becomes the client's.
    void CalcNonClient(WPARAM wParam, LPARAM lParam);
    // A bar's own non-client messages in the library's look (WM_NCCALCSIZE
    // and WM_NCPAINT above); FALSE for any other message.
    BOOL DefNonClient(UINT message, WPARAM wParam, LPARAM lParam);
    // Forgets the dock bar and the frame holding the bar.
    void Detach();

    int m_cxLeftBorder = 2;  // the bar's margins inside its borders, pixels
    int m_cxRightBorder = 2;
    int m_cyTopBorder = 2;
    int m_cyBottomBorder = 2;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    // A press or double click where no item is: the dock context's drag or
    // ToggleDocking, for a bar in a dock bar.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);

    DECLARE_MESSAGE_MAP()

private:
    friend class CDockBar;
};

// The pixels of one border side and of the gripper strip.
constexpr int AFX_CX_BAR_BORDER = 2;
constexpr int AFX_CX_GRIPPER_AREA = 7;
