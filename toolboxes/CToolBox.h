// CToolBox: the dockable pane every tool box is. Docked, it draws its own
// caption with a close and a minimise/restore button, shows sizing edges
// between the boxes of a row and towards the document area, and answers the
// docking layout's size questions; floating, the floating frame gives the
// caption. Keys typed into its edit controls reach them before the frame's
// accelerators. User-interface thread only.
#pragma once

#include <utility>
#include <vector>

#include "docking/IDockedToolBox.h"
#include "platform/afxwin/afxwin.h"

class CToolBox : public CControlBar, public IDockedToolBox {
    DECLARE_DYNAMIC(CToolBox)

public:
    // The tool-box style: which edges size the box (recomputed at every
    // non-client size calculation) and whether it shows sizing edges at all.
    static constexpr DWORD kLeftEdge = 0x01;
    static constexpr DWORD kRightEdge = 0x02;
    static constexpr DWORD kTopEdge = 0x04;
    static constexpr DWORD kBottomEdge = 0x08;
    static constexpr DWORD kEdges = 0x0F;
    static constexpr DWORD kSizingEdges = 0x10;

    CToolBox();
    ~CToolBox() override;

    // Keeps style & CBRS_ALL as the bar style; the window gets the rest plus
    // WS_CLIPCHILDREN, in a class with double clicks, the arrow and the button face.
    virtual BOOL Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style);
    // Stores the dock style and gives the box a dock context in tool-box mode.
    void EnableDocking(DWORD dockStyle);

    void SetToolBoxStyle(DWORD style) { m_toolBoxStyle = style & ~kEdges; }
    DWORD GetToolBoxStyle() const { return m_toolBoxStyle; }
    // The next distribution of the row leaves this box's length alone.
    void KeepSizeOnNextLayout() { m_keepSize = true; }
    // The dock bar's control id (AFX_IDW_DOCKBAR_*) at the latest position change, 0 before.
    UINT GetDockBarId() const { return m_dockBarId; }
    bool IsDocked() const { return m_dockBarId >= AFX_IDW_DOCKBAR_TOP && m_dockBarId <= AFX_IDW_DOCKBAR_BOTTOM; }
    bool IsHorizontal() const { return m_dockBarId == AFX_IDW_DOCKBAR_TOP || m_dockBarId == AFX_IDW_DOCKBAR_BOTTOM; }
    // Not docked: in a floating frame, or never positioned yet.
    bool IsFloating() const { return !IsDocked(); }
    bool IsActive() const { return m_active; }

    // IDockedToolBox. Setting a docked size also makes it the preferred one.
    CSize GetHorzSize() const override { return m_horzSize; }
    void SetHorzSize(CSize size) override { m_horzSize = m_preferredHorzSize = size; }
    CSize GetVertSize() const override { return m_vertSize; }
    void SetVertSize(CSize size) override { m_vertSize = m_preferredVertSize = size; }
    CSize GetFloatSize() const override { return m_floatSize; }
    void SetFloatSize(CSize size) override { m_floatSize = size; }
    CSize GetPreferredHorzSize() const override { return m_preferredHorzSize; }
    CSize GetPreferredVertSize() const override { return m_preferredVertSize; }
    bool GetKeepSize() const override { return m_keepSize; }
    void SetKeepSize(bool keep) override { m_keepSize = keep; }
    bool IsMinimized() const override { return m_minimized; }

    // Idle time: the active flag, then WM_IDLEUPDATECMDUI to every descendant.
    virtual void IdleUpdate();
    // The box's sizes in the registry under a prefix ("ControlBarState").
    virtual void LoadState(LPCTSTR prefix);
    virtual void SaveState(LPCTSTR prefix);
    // A docked box becomes a caption strip in a row of minimised boxes at the
    // dock bar's outer edge; its dock bar keeps its place in its row, where
    // Restore puts it back, the row's boxes at their preferred sizes. A
    // box outside a dock bar, or whose place is gone, is restored where it is.
    virtual void Minimize();
    void Restore() override;
    // Brings what the box shows up to date once its window has been shown:
    // while it was hidden the other parts' updates passed it by. Nothing here.
    virtual void UpdateOnShow() {}

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    // Tracks the caption buttons' hot and pushed looks (docked boxes only).
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The box's row in its dock bar's array: first entry, last entry (-1 when
    // no row end follows) and the box's own index; all -1 outside a dock bar.
    struct RowBounds {
        int first = -1;
        int last = -1;
        int own = -1;
    };
    RowBounds GetRowBounds() const;
    // The row's visible tool boxes in array order and the box's place among them (-1: not one).
    std::pair<std::vector<CToolBox*>, int> GetRowToolBoxes() const;
    // Shares the length the layout offers the row (pixels, the bars
    // overlapping by 2) among the row's boxes: room that comes back first
    // to boxes below their preferred lengths, then one pixel per box per
    // pass, in row order. Bars that do not fit even at their minimum lengths move to
    // a new row; false when this box itself moved to one. A row holding a
    // minimised box is left alone.
    bool DistributeRowSpace(int available, bool horizontal);
    // The lengths count boxes add up to when they fill a horizontal dock row
    // of dockLength pixels exactly, their bars overlapping; with no box, the
    // length the layout offers DistributeRowSpace for that row.
    static int HorzRowLength(int dockLength, int count);
    // Moves the row's bars end to end along the dock bar, from 2 pixels before its start.
    void RepositionRow();
    // While a splitter drag runs: the bar it shows (screen coordinates); empty otherwise.
    CRect GetTrackBarRect() const;
    bool IsTracking() const { return m_trackEdge != 0; }

    // The client rectangle a window rectangle leaves in a dock bar (an
    // AFX_IDW_DOCKBAR_* id); stores the caption buttons' places (window coordinates).
    CRect CalcNonClientRect(const CRect& window, UINT dockBarId);
    // The window size a box needs for a client area of that size, docked in
    // a dock bar or floating (AFX_IDW_DOCKBAR_*): docked, its caption, insets
    // and sizing edges, those towards neighbours on both sides included;
    // floating, its insets.
    CSize WindowSizeFor(CSize client, UINT dockBarId) const;
    // The window size at which the box shows its contents whole in the
    // interface font in use, docked in a dock bar or floating
    // (AFX_IDW_DOCKBAR_*): here the minimum size of that place.
    virtual CSize ContentSize(UINT dockBarId) const;
    // The sizes nobody chose: the built-in ones (pixels at 96 dots per
    // inch, as the box was constructed) at the display's resolution, each at
    // least what shows the contents whole. The main frame gives them once the
    // box's window is made and again at Reset Defaults; the sizes the
    // profile holds replace them.
    void ApplyDefaultSizes();
    // A sizing edge's rectangle (HTLEFT, HTTOP, HTRIGHT, HTBOTTOM) on a window
    // rectangle; false when the box has no such edge.
    bool GetEdgeRect(const CRect& window, int hitCode, CRect& edge) const;
    // The caption buttons' places in window coordinates, S x S pixels.
    CRect GetCloseButtonRect() const { return CRect(m_closePos, CSize(m_buttonSize, m_buttonSize)); }
    CRect GetMinimizeButtonRect() const { return CRect(m_minimizePos, CSize(m_buttonSize, m_buttonSize)); }
    int GetCaptionHeight() const { return m_captionHeight; }
    bool IsCloseHot() const { return m_closeHot; }
    bool IsClosePushed() const { return m_closePushed; }
    bool IsMinimizeHot() const { return m_minimizeHot; }
    bool IsMinimizePushed() const { return m_minimizePushed; }
    // Sends WM_NCPAINT when the focus came into the box or left it.
    void UpdateActiveState();

    static constexpr int kEdgeWidth = 5;
    // Posted to itself when the box's window was shown; UpdateOnShow follows
    // once the layout that showed it is done, while the box is still visible.
    static constexpr UINT kShownMessage = WM_APP;

protected:
    // The splitter drag on a sizing edge (HTLEFT..HTBOTTOM, screen point): a
    // modal loop until the button is released, the right button pressed or
    // Escape; the sizes change as the mouse moves, the frame is laid out
    // once at the end.
    virtual void StartTracking(int hitCode, CPoint screen);
    void OnTrackUpdateSize(CPoint screen);
    // Shows the bar at the track position, or inverts it on the desktop (a
    // second call erases it there).
    void DrawTrackBar();
    void StopTracking();
    // The layered drag window shows the splitter bar (else it is inverted on the locked desktop).
    virtual bool UseDragWindow() const;
    void PaintCaption(CDC* dc);
    void DrawCloseButton(CDC* dc, COLORREF text);
    void DrawMinimizeButton(CDC* dc, COLORREF text);
    // Where Escape in a box goes: the focus to the active view, else to the
    // main window.
    static void FocusDocument();

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg LRESULT OnShown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnClose();
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

    CSize m_horzSize{200, 200};
    CSize m_vertSize{200, 200};
    CSize m_floatSize{200, 200};
    CSize m_preferredHorzSize{200, 200};
    CSize m_preferredVertSize{200, 200};
    CSize m_minHorzSize{33, 34};
    CSize m_minVertSize{35, 32};
    CSize m_minFloatSize{37, 32};

private:
    // The sizes the box was constructed with, kept by Create: pixels at 96 dots per inch.
    struct BuiltInSizes {
        CSize horz;
        CSize vert;
        CSize floating;
    };
    BuiltInSizes m_builtIn;
    // The size of the orientation, and its length and thickness along a dock row.
    CSize& DockedSize(bool horizontal) { return horizontal ? m_horzSize : m_vertSize; }
    int& Length(bool horizontal) { return horizontal ? m_horzSize.cx : m_vertSize.cy; }
    int& Thickness(bool horizontal) { return horizontal ? m_horzSize.cy : m_vertSize.cx; }
    int MinLength(bool horizontal) const { return horizontal ? m_minHorzSize.cx : m_minVertSize.cy; }
    int MinThickness(bool horizontal) const { return horizontal ? m_minHorzSize.cy : m_minVertSize.cx; }
    CRect ClientRectIn(const CRect& window, UINT dockBarId, DWORD style) const;
    // The edge towards the document area (across the row), not one between two boxes.
    bool IsThicknessEdge(int hitCode) const;
    void ToggleMinimized(bool takeFocus);
    // The minimised flag and the strip's size go; the preferred sizes come back.
    void LeaveMinimized();
    // The edges towards the row's neighbours, and the one towards the document area.
    DWORD NeighbourEdges() const;
    static DWORD InnerEdge(UINT dockBarId);

    CPoint m_dragStart;  // client coordinates of the armed caption press
    bool m_dragArmed = false;
    bool m_keepSize = false;
    bool m_layoutPending = false;
    bool m_minimized = false;
    bool m_active = false;
    UINT m_dockBarId = 0;
    int m_captionHeight = 0;
    int m_buttonSize = 0;
    CPoint m_closePos;
    CPoint m_minimizePos;
    bool m_closeHot = false;
    bool m_closePushed = false;
    bool m_minimizeHot = false;
    bool m_minimizePushed = false;
    DWORD m_toolBoxStyle = 0;
    // The splitter drag: the edge's hit code (0: none), the range and the
    // place of the track position (screen pixels along the drag) and how far
    // the position lies from the edge's left or top.
    int m_trackEdge = 0;
    int m_trackMin = 0;
    int m_trackMax = 0;
    int m_trackPos = 0;
    int m_trackOffset = 0;
    CDC m_trackDC;  // the desktop's window context during a drag without the drag window
    bool m_trackLocked = false;  // the desktop's updates are locked for it
};
