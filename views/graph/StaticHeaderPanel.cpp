#include "views/graph/StaticHeaderPanel.h"

#include "views/graph/PanelBackground.h"

namespace vis::graph {

StaticHeaderPanel::StaticHeaderPanel(GraphContext* context, int priority, std::wstring text, bool insetTop,
                                     bool insetBottom)
    : Panel("StaticHeaderPanel", priority, {100, 100}, {0, 0}, {30000, 30000}),
      m_context(context),
      m_text(std::move(text)),
      m_insetTop(insetTop),
      m_insetBottom(insetBottom) {}

StaticHeaderPanel::~StaticHeaderPanel() = default;

void StaticHeaderPanel::Paint(common::renderer::Renderer& renderer, const layout::RectI&) {
    FillBackground(renderer, *m_context, m_rect);
}

}  // namespace vis::graph
