#include "views/graph/SampleBarPanel.h"

#include "views/graph/PanelBackground.h"

namespace vis::graph {

SampleBarPanel::SampleBarPanel(GraphContext* context, int priority)
    : Panel("SampleBarPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

SampleBarPanel::~SampleBarPanel() = default;

void SampleBarPanel::Paint(common::renderer::Renderer& renderer, const RectI&) { FillBackground(renderer, *m_context, m_rect); }

}  // namespace vis::graph
