#include "views/graph/SignalHeaderPanel.h"

#include "views/graph/PanelBackground.h"

namespace vis::graph {

SignalHeaderPanel::SignalHeaderPanel(GraphContext* context, int priority)
    : Panel("SignalHeaderPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

SignalHeaderPanel::~SignalHeaderPanel() = default;

void SignalHeaderPanel::Paint(common::renderer::Renderer& renderer, const RectI&) { FillBackground(renderer, *m_context, m_rect); }

}  // namespace vis::graph
