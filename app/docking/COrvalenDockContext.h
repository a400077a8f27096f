// COrvalenDockContext: the dock context of every tool bar and tool box. It
// runs the modal loops in which a bar is dragged to another side or into a
// floating frame and a floating frame is resized by its border. The feedback
// is the layered drag window where the display allows it, else frames
// inverted on the locked desktop. In tool-box mode the drag previews where
// the box lands (a new row or a place in a row), and a docked box is kept on
// the inner side of tool bars and minimised boxes. User-interface thread only.
#pragma once

#include "app/docking/IDockedToolBox.h"

class COrvalenDockContext : public CDockContext {
public:
    // toolBoxMode: the bar is an IDockedToolBox (a bar that is not is dragged as a tool bar).
    COrvalenDockContext(CControlBar* pBar, bool toolBoxMode);
    ~COrvalenDockContext() override;

    // Both answer TRUE when the loop ended by docking, floating or resizing,
    // FALSE when it was cancelled or could not start (another window holds
    // the mouse capture, or the program is quitting). A drag whose button is
    // let go before the pointer left the system's drag distance around its
    // start was a click: nothing moves (the first click of a double click
    // on a caption leaves the bar where it is for the second).
    BOOL StartDrag(CPoint pt) override;
    BOOL StartResize(int nHitTest, CPoint pt) override;

    bool IsToolBoxMode() const { return m_toolBox != nullptr; }
    // Whether the first preview of the current (or last) drag made a new row.
    bool FirstPreviewMadeNewRow() const { return m_firstNewRow; }
    // Whether the latest preview's row holds the dragged box itself.
    bool PreviewInOwnRow() const { return m_inOwnRow; }
    // The latest feedback rectangle (screen coordinates).
    const CRect& LastFeedback() const { return m_rectLast; }
    // Whether the current loop locked the desktop for its feedback.
    bool DesktopLocked() const { return m_desktopLocked; }

    // The preview of a tool box over a side: the rectangle it shows (screen
    // coordinates) and whether it is a new row. Reads the drag rectangles and
    // m_dwOverDockStyle; updates the first decision on a drag's first move.
    struct Preview {
        CRect rect;
        bool newRow = false;
    };
    Preview ToolBoxPreview(CDockBar& dockBar);
    // Moves a docked tool box to the inner side of the side's fixed bars
    // (tool bars and minimised boxes).
    void KeepInsideFixedBars(CDockBar& dockBar);

protected:
    // The layered drag window is used for the feedback (else the desktop is
    // locked and drawn on).
    virtual bool UseDragWindow() const;

    bool InitLoop();
    void CancelLoop();
    BOOL Track();
    void Move(CPoint pt);
    void Stretch(CPoint pt);
    void UpdateState(BOOL* flag, BOOL value);
    void DrawFocusRect(bool remove = false);
    void EndDrag();
    void EndResize();

private:
    void StartToolBarDrag(CPoint pt);
    void StartToolBoxDrag(CPoint pt);
    void DrawToolBarFeedback(bool remove);
    void DrawToolBoxFeedback(bool remove);
    // Shows rect with the layered window's style, else inverts it on the desktop.
    void ShowFeedback(const CRect& rect, int dragWindowStyle, CSize width, bool halftone, bool remove);
    bool IsFixedBar(CControlBar* bar) const;

    // The steps of ToolBoxPreview. Indexes are places in the dock bar's list,
    // where a null place ends a row.
    struct FixedRows {
        INT_PTR first = -1;       // the first fixed bar
        INT_PTR lastRowEnd = -1;  // the end of the last row that holds one
    };
    FixedRows FindFixedRows(const CDockBar& dockBar) const;
    // The walk across the rows from the dock bar's edge to the row under
    // position (client pixels across the rows).
    struct RowWalk {
        int thickness = 0;  // pixels, of the row where the walk stopped
        int offset = 0;     // pixels from the dock bar's edge to that row
        int otherBars = 0;  // the visible bars in that row besides the dragged one
        bool overFixed = false;     // it passed over rows of fixed bars
        bool forcedNewRow = false;  // it stopped before the fixed rows at the far end
        INT_PTR stop = -1;          // the row end it stopped at; -1: it ran to the end
        bool RanToEnd() const { return stop < 0; }
    };
    // Also tells m_inOwnRow whether that row holds the dragged box.
    RowWalk WalkRowsTo(const CDockBar& dockBar, int position, bool across, bool nearEnd,
                       const FixedRows& fixed);
    // The walk's offset, less the dragged box's own row where a new row
    // would take its place at the side's end.
    int OffsetWithoutOwnRow(const CDockBar& dockBar, const RowWalk& walk, bool nearEnd,
                            int dragThickness) const;
    // The box's rectangle in the band of its row (screen coordinates): the
    // whole band for a new row, else its size at the drag's place.
    CRect PreviewRect(const CRect& band, const CRect& drag, DWORD side, bool newRow) const;

    IDockedToolBox* m_toolBox = nullptr;  // the bar itself in tool-box mode
    bool m_inOwnRow = false;
    bool m_firstMove = false;
    bool m_firstNewRow = false;
    bool m_desktopLocked = false;
    bool m_loopRunning = false;
    CPoint m_dragStart;          // where the drag started (screen)
    bool m_draggedAway = false;  // the pointer has left the drag distance around it
    CDC m_desktopDC;  // the desktop's window context while a loop without the drag window runs
};
