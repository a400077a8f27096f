#include "views/graph/TimeAxisPanel.h"

#include "views/graph/PanelBackground.h"

namespace vis::graph {

TimeAxisPanel::TimeAxisPanel(GraphContext* context, int priority)
    : Panel("TimeAxisPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {
    // A fixed height, which the context changes later.
    SetMinSize(GetSize(layout::kVertical), layout::kVertical);
    SetMaxSize(GetSize(layout::kVertical), layout::kVertical);
}

TimeAxisPanel::~TimeAxisPanel() = default;

void TimeAxisPanel::Paint(common::renderer::Renderer& renderer, const layout::RectI&) {
    FillBackground(renderer, *m_context, m_rect);
}

}  // namespace vis::graph
