// Docking: the dock bars along a frame's sides that hold control bars in
// rows, the dock context through which a bar is dragged, docked and floated,
// and the small floating frames a floating bar lives in.
#pragma once

#include "platform/afxwin/controlbar.h"
#include "platform/afxwin/frame.h"
#include "platform/mfc/array.h"

// CDockBar: one side of a frame (or the inside of a floating frame) that
// lays out the bars docked in it in rows.
class CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)

public:
    explicit CDockBar(BOOL bFloating = FALSE);
    // The bars it holds lose it.
    ~CDockBar() override;

    // dwStyle: WS_* with the side's CBRS_ALIGN_* and borders; nID one of AFX_IDW_DOCKBAR_*.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    // The rows, front to back: m_arrBars[0] is null, a null ends each row, and
    // an entry below 0x10000 is not a bar but the control id of a bar that
    // left and will come back to that place (a placeholder).
    CPtrArray m_arrBars;
    BOOL m_bFloating = FALSE;
    // Set while the frame only measures (RepositionBars with reposQuery):
    // nothing is moved, shown or hidden then.
    BOOL m_bLayoutQuery = FALSE;
    // The part of the frame's client area the dock bar was last laid out in
    // (frame client coordinates); empty for a floating dock bar.
    CRect m_rectLayout;

    BOOL IsDockBar() const override { return TRUE; }
    // Lays its rows out: every visible bar at its place (each bar keeps its
    // own position along its row unless that overlaps the bar before it, bars
    // overlapping by 2 pixels; a bar that starts past the row's end opens a
    // new row) and answers the dock bar's size.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;

    // Takes a bar in: at a rectangle (screen coordinates: the row across it,
    // the place along it), else at the bar's placeholder, else in a new last row.
    void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    // Takes a bar out (nAddPlaceHolder 1: its control id stays in its place);
    // a row it leaves empty goes. FALSE when the bar is not here.
    BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
    // The index of a bar (or of a placeholder given as its id), or -1.
    int FindBar(CControlBar* pBar, int nPosExclude = -1) const;
    int FindPlaceHolder(UINT nID) const;
    // Drops the places kept for a bar (and rows they leave empty).
    void RemovePlaceHolders(UINT nID);
    // The bar at an index; null for row ends and placeholders.
    CControlBar* GetDockedControlBar(int nPos) const;
    int GetDockedCount() const;
    int GetDockedVisibleCount() const;
    static BOOL IsPlaceHolder(const void* pEntry);

protected:
    void SizeParent(AFX_SIZEPARENTPARAMS* layout) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The index at which a bar dropped at rect (client coordinates) goes; a
    // null is inserted there first when it opens a row.
    int InsertPosition(const CRect& rect);
    // What a bar answers to the dock bar's size question.
    CSize AskSize(CControlBar* pBar, BOOL bHorz);
    // A floating dock bar that holds no bar any more has its frame go.
    void ReleaseEmptyFrame();
};

// CDockContext: what a bar's drag, resize and docking toggle work with.
// The drag and resize loops are the program's (StartDrag, StartResize);
// this class keeps the state they share and decides where a bar may dock.
class CDockContext {
public:
    explicit CDockContext(CControlBar* pBar);
    CDockContext(const CDockContext&) = delete;
    CDockContext& operator=(const CDockContext&) = delete;

    // A press on the bar where no item is (screen point); TRUE when a loop ran to an end.
    virtual BOOL StartDrag(CPoint pt);
    // A press on a floating frame's border with its hit code (HTLEFT..HTBOTTOMRIGHT).
    virtual BOOL StartResize(int nHitTest, CPoint pt);
    // A floating bar docks at its most recent dock position; a docked one floats
    // at its most recent floating position (first time: where it stands, kept
    // on its screen's work area).
    virtual void ToggleDocking();
    virtual ~CDockContext();

    // The dock bar side (CBRS_ALIGN_*) the drag rectangles are over and the
    // bar may dock on, 0 for none: the rectangle of the bar's orientation
    // (flipped with m_bFlip) first, then, unless flipped, the other one.
    DWORD CanDock();
    // The frame's dock bar for a side (CBRS_ALIGN_*), or null.
    CDockBar* GetDockBar(DWORD dwOverDockStyle);
    // Moves the bar's floating frame onto the work area of the screen nearest to it.
    void KeepFloatingFrameOnScreen();

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    DWORD m_dwDockStyle = 0;      // the bar's dock style, taken when a loop starts
    DWORD m_dwOverDockStyle = 0;  // the side under the drag, 0 floating
    DWORD m_dwStyle = 0;          // the bar's CBRS_ALIGN_* when the loop started
    BOOL m_bFlip = FALSE;         // floats the other way round (Shift)
    BOOL m_bForceFrame = FALSE;   // floats whatever is under the drag (Ctrl)
    CDC* m_pDC = nullptr;         // the screen context the feedback is drawn on, if any
    BOOL m_bDragging = FALSE;     // a drag, else a resize
    int m_nHitTest = 0;           // a resize's border

    UINT m_uMRUDockID = 0;              // the most recent dock bar (AFX_IDW_DOCKBAR_*), 0 none
    CRect m_rectMRUDockPos;             // the bar's place there, dock bar client coordinates
    DWORD m_dwMRUFloatStyle = CBRS_ALIGN_TOP;
    CPoint m_ptMRUFloatPos{-1, -1};     // the floating frame's top-left (screen), -1 none

    CPoint m_ptLast;
    CRect m_rectLast;
    CSize m_sizeLast;
    BOOL m_bDitherLast = FALSE;

    // While dragging: where the bar would go docked horizontally or vertically
    // and where its floating frame would stand (screen coordinates).
    CRect m_rectDragHorz;
    CRect m_rectDragVert;
    CRect m_rectFrameDragHorz;
    CRect m_rectFrameDragVert;
    // While resizing, the same four rectangles are these.
    CRect& m_rectRequestedSize = m_rectDragHorz;
    CRect& m_rectActualSize = m_rectDragVert;
    CRect& m_rectActualFrameSize = m_rectFrameDragHorz;
    CRect& m_rectFrameBorders = m_rectFrameDragVert;
};

// Mini-frame styles, kept in the window style's low bits.
constexpr DWORD MFS_SYNCACTIVE = 0x00000100;
constexpr DWORD MFS_4THICKFRAME = 0x00000200;  // sizable at the four sides, not at the corners
constexpr DWORD MFS_THICKFRAME = 0x00000400;   // sizable at sides and corners
constexpr DWORD MFS_MOVEFRAME = 0x00000800;
constexpr DWORD MFS_BLOCKSYSMENU = 0x00010000;

// CMiniFrameWnd: a frame with the small caption of a tool window, its close
// button and, with MFS_THICKFRAME or MFS_4THICKFRAME, a thick sizing border.
class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)

public:
    CMiniFrameWnd() = default;

    BOOL Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd = nullptr, UINT nID = 0);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd = nullptr, UINT nID = 0);
    // Grows a client rectangle to the window rectangle of a mini frame with
    // these styles (WS_THICKFRAME, WS_CAPTION).
    static void CalcBorders(LPRECT lpClientRect, DWORD dwStyle = WS_THICKFRAME | WS_CAPTION, DWORD dwExStyle = 0);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg LRESULT OnNcHitTest(CPoint point);
    // FS_ENABLE and FS_DISABLE from the frame that owns it.
    LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// CMiniDockFrameWnd: the floating frame of one or more bars, around its dock
// bar, titled by it; its caption drags the bar, its border resizes a
// dynamic bar, its close button hides the bars.
class CMiniDockFrameWnd : public CMiniFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)

public:
    CMiniDockFrameWnd();

    // Hidden, owned by pParent (the dock site); dwBarStyle: the floating
    // orientation (CBRS_ALIGN_TOP or CBRS_ALIGN_LEFT) and CBRS_FLOAT_MULTI.
    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    // Sizes the frame round its dock bar, takes the dock bar's text as
    // title, and shows itself while a bar in it is visible.
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CDockBar m_wndDockBar;

protected:
    // The bar the caption and border act for: the first in the dock bar.
    CControlBar* FirstBar() const;

    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnClose();
    LRESULT OnReleaseIfEmpty(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// CControlBarInfo: one bar's record in a saved docking layout.
class CControlBarInfo {
public:
    UINT m_nBarID = 0;          // the bar's control id (a dock bar's: AFX_IDW_DOCKBAR_*)
    BOOL m_bVisible = FALSE;
    BOOL m_bFloating = FALSE;   // a floating frame's dock bar, or a bar floating in one
    BOOL m_bHorz = FALSE;
    BOOL m_bDockBar = FALSE;
    CPoint m_pointPos;          // a floating frame's top-left (screen); a docked bar's place in its dock bar
    UINT m_nMRUWidth = 32767;
    BOOL m_bDocking = FALSE;    // it has a dock context, whose most recent places follow
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos{-1, -1};  // -1: none
    // A dock bar's entries: bar ids, 0 for a row end, id + 0x10000 for the place of a bar that is away.
    CPtrArray m_arrBarID;
};

// CDockState: a frame's docking layout as records, saved in and loaded
// from the application's profile. A saved layout is outside input: one
// whose counts, ids or values do not fit is not taken at all.
class CDockState : public CObject {
public:
    CDockState() = default;
    ~CDockState() override;
    CDockState(const CDockState&) = delete;
    CDockState& operator=(const CDockState&) = delete;

    // Reads the sections "<prefix>-Summary" and "<prefix>-Bar<n>"; a damaged
    // or missing layout leaves the state empty (FALSE).
    BOOL LoadState(LPCTSTR lpszProfileName);
    void SaveState(LPCTSTR lpszProfileName) const;
    void Clear();

    CArray<CControlBarInfo*, CControlBarInfo*> m_arrBarInfo;  // owned
};
