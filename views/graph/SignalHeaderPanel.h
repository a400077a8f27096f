// SignalHeaderPanel is the signal name column at the graph's left: one header
// cell per visible signal, in display order and aligned with the curve rows.
// Here the user selects signals (clicks with Shift and Ctrl, arrow keys and
// Space), reorders and stacks them by dragging, drags a row's lower edge to
// change its height, opens the Signal menu (right click) and makes a signal
// current for every view (double click).
//
// The signals belong to the document; the panel keeps plain pointers to them
// only for the length of a gesture. User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "views/layout/Panel.h"

namespace doc {
class Signal;
}

namespace vis::graph {

class GraphContext;

using layout::PointI;
using layout::RectI;

class SignalHeaderPanel : public layout::Panel {
public:
    // Cursor kind while signals are dragged (the window's drag cursor).
    static constexpr int kDragSignalsCursor = 3;
    // Period of the linked-file retry timer, in ms.
    static constexpr unsigned kLinkTimerPeriod = 100;

    // What lies under a point: the signal whose row's lower edge (height grip)
    // or whose header cell it is, and how many entries come before it.
    struct Hit {
        doc::Signal* edge = nullptr;
        doc::Signal* header = nullptr;
        int entry = -1;
    };

    SignalHeaderPanel(GraphContext* context, int priority);
    ~SignalHeaderPanel() override;

    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;
    void OnTimer(unsigned id) override;
    void UpdateCursor(PointI point, int flags) override;
    bool OnLButtonDown(PointI point, int flags) override;
    bool OnLButtonUp(PointI point, int flags) override;
    bool OnLButtonDblClk(PointI point, int flags) override;
    bool OnRButtonDown(PointI point, int flags) override;
    bool OnRButtonUp(PointI point, int flags) override;
    bool OnMouseMove(PointI point, int flags) override;
    bool OnKeyDown(unsigned key, int flags) override;
    // The capture was taken away (a menu, a message box): a drag or a resize
    // is cancelled.
    void OnMouseLeave() override;

    // Bound to the double click on the column's grip: makes the column as wide
    // as its widest header needs (stack members add their indents).
    void FitWidth(PointI point, int flags);
    // Scrolls the current signal's cell into view at the next paint.
    void RevealCurrent();
    Hit HitTest(PointI point) const;

    bool IsDragging() const { return m_dragging; }
    bool IsResizing() const { return m_resizing; }
    // The signals taken along by the drag under way.
    const std::vector<doc::Signal*>& GetDraggedSignals() const { return m_dragged; }

private:
    // Implementation details follow.
    // Where the dragged signals would go: after the entry of signal.
    struct DropTarget {
        bool valid = false;
        doc::Signal* signal = nullptr;
        RectI strip;  // its strip of its row
        RectI cell;
        doc::Signal* next = nullptr;  // the entry after it, when there is one
        RectI nextCell;
    };

    RectI HeaderArea() const;
    // One pass of Paint; false when it scrolled to reveal the current signal
    // and must start again.
    bool PaintPass(common::renderer::Renderer& renderer, const RectI& update);
    void DrawDropMark(common::renderer::Renderer& renderer, const RectI& area);
    void FinishMeasure(int widest);

    void ChangeSelection(const Hit& hit, int flags);
    void Notify(std::intptr_t hint, std::intptr_t argument);
    void StartDrag();
    void CancelDrag();
    void Drop();
    void EndResize();
    void CancelResize();
    void OnArrowKey(int step, int flags);
    void OnSpaceKey(int flags);
    void SelectFromAnchorTo(int index);
    void AutoScroll();
    void RetryLinkedFiles();
    void ShowSignalMenu(PointI point);

    GraphContext* m_context;  // not owned
    bool m_doubleClick = false;
    bool m_measure = false;
    bool m_revealCurrent = false;
    bool m_leftDown = false;
    bool m_overEdge = false;
    bool m_dragging = false;
    bool m_resizing = false;
    bool m_noMenu = false;
    int m_startingHeight = 0;
    doc::Signal* m_resizedSignal = nullptr;
    doc::Signal* m_hotLinkSignal = nullptr;
    doc::Signal* m_pressedLinkSignal = nullptr;
    unsigned m_dragTimer = 0;
    unsigned m_linkTimer = 0;
    std::vector<doc::Signal*> m_dragged;  // display order
    DropTarget m_dropTarget;
    PointI m_pressPoint;
    PointI m_mousePoint;
};

}  // namespace vis::graph
