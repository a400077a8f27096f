#include "views/graph/SignalAxisPanel.h"

#include "views/graph/PanelBackground.h"

namespace vis::graph {

SignalAxisPanel::SignalAxisPanel(GraphContext* context, int priority)
    : Panel("SignalAxisPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

SignalAxisPanel::~SignalAxisPanel() = default;

void SignalAxisPanel::Paint(common::renderer::Renderer& renderer, const RectI&) { FillBackground(renderer, *m_context, m_rect); }

}  // namespace vis::graph
