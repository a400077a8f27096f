#include "views/graph/MouseZoomPanel.h"

#include "views/graph/PanelBackground.h"

namespace vis::graph {

MouseZoomPanel::MouseZoomPanel(GraphContext* context, int priority)
    : Panel("MouseZoomPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

MouseZoomPanel::~MouseZoomPanel() = default;

void MouseZoomPanel::Paint(common::renderer::Renderer& renderer, const RectI&) { FillBackground(renderer, *m_context, m_rect); }

}  // namespace vis::graph
