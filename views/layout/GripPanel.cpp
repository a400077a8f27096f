/*
 * Lets the user move the border between two sibling panels and fades a highlight in and out under
 * the mouse. A press looks up the neighbours, works out how far the border may go and takes the
 * capture; mouse moves then rewrite the three rectangles directly rather than through the parent's
 * layout. EndDrag finishes a drag after a button release or a leave and turns the resulting sizes
 * into preferred ones. The highlight runs on a timer that mouse moves start and OnTimer stops once
 * the fade is back at 0.
 */
#include "views/layout/GripPanel.h"

#include <algorithm>
#include <memory>

#include "foundation/renderer/Brush.h"
#include "foundation/renderer/Renderer.h"
#include "views/layout/Clamping.h"
#include "views/layout/ContainerPanel.h"
#include "views/layout/PanelOwner.h"

namespace vis::layout {

namespace {

// Remains the limit for the long side only, since the constructor replaces the one along dim with
// the thickness.
constexpr int kGripMaximum = 30000;

// The siblings just before and after panel in its parent, or null.
std::pair<Panel*, Panel*> NeighboursOf(const Panel* panel) {
    const ContainerPanel* parent = panel->GetParent();
    if (parent == nullptr)
        return {nullptr, nullptr};
    const PanelList& children = parent->GetChildren();
    const auto at = std::find_if(children.begin(), children.end(),
                                 [&](const std::shared_ptr<Panel>& child) { return child.get() == panel; });
    if (at == children.end())
        return {nullptr, nullptr};
    // The first child has no previous sibling and the last no next one; in both cases
    // OnLButtonDown starts no drag.
    Panel* previous = at == children.begin() ? nullptr : std::prev(at)->get();
    Panel* next = std::next(at) == children.end() ? nullptr : std::next(at)->get();
    return {previous, next};
}

int Start(const RectI& rect, int dim) { return dim == kHorizontal ? rect.left : rect.top; }
int End(const RectI& rect, int dim) { return dim == kHorizontal ? rect.right : rect.bottom; }
int Along(PointI point, int dim) { return dim == kHorizontal ? point.x : point.y; }

// rect with its start (or end) edge along dim moved.
RectI WithStart(RectI rect, int dim, int value) {
    (dim == kHorizontal ? rect.left : rect.top) = value;
    // rect is a copy, so a panel's own rectangle passed in stays as it was and the calls can be
    // nested.
    return rect;
}
RectI WithEnd(RectI rect, int dim, int value) {
    (dim == kHorizontal ? rect.right : rect.bottom) = value;
    return rect;
}

void FillWith(common::renderer::Renderer& renderer, const RectI& rect, common::renderer::Color color) {
    // Paint's inset rectangles come out empty or inverted for a grip of one or two pixels; those
    // draw nothing.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    std::unique_ptr<common::renderer::Brush> brush(renderer.CreateBrush(color));
    renderer.FillRect(static_cast<float>(rect.left), static_cast<float>(rect.top),
                      static_cast<float>(rect.Width()), static_cast<float>(rect.Height()), brush.get());
}

}  // namespace

GripPanel::GripPanel(int dim, SizeI size, const Colors& colors)
    : Panel("GripPanel", 1, size, SizeI{0, 0}, SizeI{kGripMaximum, kGripMaximum}),
      m_horizontal(dim == kHorizontal),
      m_colors(colors) {
    // The thickness is fixed; along the other axis the grip takes its row.
    SetFixedSize(Component(size, dim), dim);
}

bool GripPanel::OnLButtonDown(PointI point, int flags) {
    const auto [previous, next] = NeighboursOf(this);
    m_previous = previous;
    m_next = next;
    if (previous == nullptr || next == nullptr)
        return true;
    const int dim = Dim();
    const int thickness = Thickness();
    const int previousStart = Start(previous->GetRect(), dim);
    const int nextEnd = End(next->GetRect(), dim);
    // Keeps the grabbed pixel under the mouse: a grip at 200 pressed at 203 has offset 3, so a
    // move to 250 puts its edge at 247.
    m_dragOffset = Along(point, dim) - Start(m_rect, dim);
    m_dragStart = Start(m_rect, dim);
    // Neither neighbour may leave its own limits.
    m_dragMinimum = std::max(previousStart + previous->GetMinSize(dim, -1),
                             nextEnd - next->GetMaxSize(dim, -1) - thickness);
    // With the previous panel starting at 0 and limited to 50..300, the next one ending at 500 and
    // limited to 100..400, and a thickness of 4, the edge may run from max(50, 96) = 96 to
    // min(300, 396) = 300.
    m_dragMaximum = std::min(previousStart + previous->GetMaxSize(dim, -1),
                             nextEnd - next->GetMinSize(dim, -1) - thickness);
    m_dragging = true;
    SetCapture();
    Invalidate();
    return true;
}

bool GripPanel::OnMouseMove(PointI point, int flags) {
    // One timer serves both directions of the fade, so a move starts it only when none is running.
    m_hot = true;
    if (m_fadeTimer == 0)
        m_fadeTimer = SetTimer(kFadeMilliseconds);
    if (!m_dragging)
        return true;
    const int dim = Dim();
    const int thickness = Thickness();
    const int position = ClampMaximumFirst(Along(point, dim) - m_dragOffset, m_dragMinimum, m_dragMaximum);
    // SetRect bypasses clamping; containers among the neighbours re-arrange.
    m_previous->SetRect(WithEnd(m_previous->GetRect(), dim, position));
    m_next->SetRect(WithStart(m_next->GetRect(), dim, position + thickness));
    SetRect(WithEnd(WithStart(m_rect, dim, position), dim, position + thickness));
    // The handler runs after all three rectangles are set, so it sees the finished geometry of
    // this step.
    if (m_moved)
        m_moved();
    m_previous->Invalidate();
    m_next->Invalidate();
    Invalidate();
    return true;
}

bool GripPanel::OnLButtonUp(PointI point, int flags) {
    if (!m_dragging)
        return true;
    // The hover state is worked out anew afterwards, because a grip stopped by its drag range can
    // lie away from the mouse.
    EndDrag();
    m_hot = Contains(point);
    Invalidate();
    return true;
}

void GripPanel::EndDrag() {
    // Later arrangements keep the dragged sizes. A press that moved nothing
    // keeps the preferred ones: in a squeezed window the current sizes are
    // what the lack of room left, down to nothing.
    ContainerPanel* parent = GetParent();
    // AxisLayout::Arrange sets children back to their preferred sizes, so all siblings are
    // recorded, not just the two neighbours. A drag that returns to its starting edge counts as
    // not moved.
    if (parent != nullptr && Start(m_rect, Dim()) != m_dragStart)
        for (const std::shared_ptr<Panel>& child : parent->GetChildren())
            child->SetPreferredSize(child->GetSize(Dim()), Dim());
    // Cleared before the capture is released, so that a leave arriving during the release does not
    // end the drag a second time.
    m_dragging = false;
    // After PanelOwner::DropCapturedPanel the owner no longer names this panel, and the capture is
    // then not released again.
    PanelOwner* owner = GetOwner();
    if (owner != nullptr && owner->GetCapturedPanel() == this)
        ReleaseCapture();
}

bool GripPanel::OnLButtonDblClk(PointI point, int flags) {
    if (m_doubleClick)
        m_doubleClick(point, flags);
    return true;
}

void GripPanel::OnMouseLeave() {
    m_hot = false;  // the fade timer keeps running and fades out
    if (m_dragging) {
        // Only a window that lost the capture sends a dragging grip a leave.
        EndDrag();
        Invalidate();
    }
}

void GripPanel::OnTimer(unsigned id) {
    // Five ticks of 20 percent take the highlight from 0 to 100 or back; a change of m_hot halfway
    // turns it round from the current value.
    const int fade = std::clamp(m_fade + (m_hot ? kFadeStep : -kFadeStep), 0, 100);
    if (fade != m_fade) {
        m_fade = fade;
        Invalidate();
    }
    if (m_fade == 0) {
        KillTimer(m_fadeTimer);
        m_fadeTimer = 0;
    }
}

// HandleMouse calls this after the mouse slot, so m_hot already reflects the event being handled.
void GripPanel::UpdateCursor(PointI point, int flags) {
    if (!m_hot)
        SetCursor(PanelOwner::kArrowCursor);
    else
        SetCursor(m_horizontal ? PanelOwner::kWestEastCursor : PanelOwner::kNorthSouthCursor);
}

void GripPanel::Paint(common::renderer::Renderer& renderer, const RectI& update) {
    const int dim = Dim();
    const int start = Start(m_rect, dim);
    const int end = End(m_rect, dim);
    // A 1-pixel edge along both long sides, the fill between them.
    FillWith(renderer, WithEnd(m_rect, dim, std::min(start + 1, end)), m_colors.edge);
    // A grip from 100 to 104 gets edges at 100 and 103 and fill from 101 to 103. At a thickness of
    // 1 both edges fall on the same pixel.
    FillWith(renderer, WithStart(m_rect, dim, std::max(end - 1, start)), m_colors.edge);
    const common::renderer::Color fill =
        m_dragging ? m_colors.dragging
                   : common::renderer::LerpColor(m_colors.normal, m_colors.hover, static_cast<float>(m_fade * 0.01));
    FillWith(renderer, WithEnd(WithStart(m_rect, dim, start + 1), dim, end - 1), fill);
}

}  // namespace vis::layout
