// GripPanel is the thin bar between two siblings that the user drags to move
// the border between them; it lights up while the mouse is over it.
#pragma once

#include <functional>

#include "foundation/renderer/Color.h"
#include "views/layout/Panel.h"

namespace vis::layout {

class GripPanel : public Panel {
public:
    struct Colors {
        common::renderer::Color normal;    // fill
        common::renderer::Color hover;     // fill while the mouse is over it
        common::renderer::Color dragging;  // fill while dragged
        common::renderer::Color edge;      // the two long edges
    };
    using DoubleClickHandler = std::function<void(PointI point, int flags)>;
    using MovedHandler = std::function<void()>;

    static constexpr unsigned kFadeMilliseconds = 20;
    static constexpr int kFadeStep = 20;  // percent per tick

    // dim 0 makes a grip between left and right neighbours, dim 1 one between
    // upper and lower; size's component along dim is the grip's fixed thickness.
    GripPanel(int dim, SizeI size, const Colors& colors);

    void SetDoubleClickHandler(DoubleClickHandler handler) { m_doubleClick = std::move(handler); }
    // Called after every drag step.
    void SetMovedHandler(MovedHandler handler) { m_moved = std::move(handler); }

    bool IsDragging() const { return m_dragging; }
    bool IsHot() const { return m_hot; }
    int GetFade() const { return m_fade; }

    bool OnLButtonDown(PointI point, int flags) override;
    bool OnMouseMove(PointI point, int flags) override;
    bool OnLButtonUp(PointI point, int flags) override;
    bool OnLButtonDblClk(PointI point, int flags) override;
    // Also ends a drag whose capture was taken away.
    void OnMouseLeave() override;
    void OnTimer(unsigned id) override;
    void UpdateCursor(PointI point, int flags) override;
    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;

private:
    // Implementation details follow.
    int Dim() const { return m_horizontal ? kHorizontal : kVertical; }
    int Thickness() const { return GetSize(Dim()); }
    // Keeps the dragged sizes for later arrangements, when the grip moved,
    // and lets the capture go.
    void EndDrag();

    bool m_horizontal;
    bool m_dragging = false;
    bool m_hot = false;
    int m_fade = 0;  // percent of the hover highlight
    unsigned m_fadeTimer = 0;
    int m_dragMinimum = 0;  // range of the left (top) edge during a drag
    int m_dragMaximum = 0;
    int m_dragOffset = 0;  // mouse position minus the left (top) edge at the start
    int m_dragStart = 0;   // the left (top) edge when the drag began
    Colors m_colors;
    Panel* m_previous = nullptr;  // not owned; looked up when a drag begins
    Panel* m_next = nullptr;
    DoubleClickHandler m_doubleClick;
    MovedHandler m_moved;
};

}  // namespace vis::layout
