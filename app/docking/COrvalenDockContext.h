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
