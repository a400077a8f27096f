#include "views/graph/FlagPanel.h"

#include "views/graph/PanelBackground.h"

namespace vis::graph {

FlagPanel::FlagPanel(GraphContext* context, int priority)
    : Panel("FlagPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

FlagPanel::~FlagPanel() = default;

void FlagPanel::Paint(common::renderer::Renderer& renderer, const RectI&) { FillBackground(renderer, *m_context, m_rect); }

}  // namespace vis::graph
