#include "views/graph/GraphPanel.h"

#include "views/graph/GraphContext.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/PanelBackground.h"
#include "views/graph/VertScrollBarPanel.h"

namespace vis::graph {

GraphPanel::GraphPanel(GraphContext* context, int priority)
    : Panel("GraphPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

GraphPanel::~GraphPanel() = default;

void GraphPanel::SetRect(const layout::RectI& rect) {
    // The layout sets sizes before it places: compare with the rectangle of
    // the last placement.
    const layout::RectI old = m_placed;
    Panel::SetRect(rect);
    m_placed = rect;
    if (rect.Width() != old.Width() && m_context->horzScrollBar)
        m_context->horzScrollBar->OnGraphWidthChanged();
    if (rect.Height() != old.Height() && m_context->vertScrollBar)
        m_context->vertScrollBar->UpdateRange();
}

void GraphPanel::Paint(common::renderer::Renderer& renderer, const layout::RectI&) {
    FillBackground(renderer, *m_context, m_rect);
}

void GraphPanel::DiscardCurves() { Invalidate(); }

void GraphPanel::DiscardCurve(doc::Signal*) { Invalidate(); }

}  // namespace vis::graph
