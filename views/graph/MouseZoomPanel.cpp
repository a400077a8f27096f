#include "views/graph/MouseZoomPanel.h"

namespace vis::graph {

MouseZoomPanel::MouseZoomPanel(GraphContext* context, int priority)
    : Panel("MouseZoomPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

MouseZoomPanel::~MouseZoomPanel() = default;

// An overlay over the curves: it leaves them visible.
void MouseZoomPanel::Paint(common::renderer::Renderer&, const RectI&) {}

}  // namespace vis::graph
