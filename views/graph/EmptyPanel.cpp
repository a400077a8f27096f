/*
 * Fills its own rectangle with the graph's background through FillBackground and ignores the
 * update rectangle, so a repaint covers the whole cell.
 */
#include "views/graph/EmptyPanel.h"

#include "views/graph/PanelBackground.h"

namespace vis::graph {

EmptyPanel::EmptyPanel(GraphContext* context, int priority)
    : Panel("EmptyPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

EmptyPanel::~EmptyPanel() = default;

void EmptyPanel::Paint(common::renderer::Renderer& renderer, const layout::RectI&) {
    FillBackground(renderer, *m_context, m_rect);
}

}  // namespace vis::graph
