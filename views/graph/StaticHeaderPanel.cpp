/*
 * Paints a fixed caption as one header cell on the graph's background. Paint takes the cell's
 * place from GetCellRect, which reads the shared context's margin on each call, so both follow a
 * changed margin.
 */
#include "views/graph/StaticHeaderPanel.h"

#include "views/graph/GraphContext.h"
#include "views/graph/GraphDrawing.h"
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

layout::RectI StaticHeaderPanel::GetCellRect() const {
    const int margin = m_context->metrics.leftMargin;
    layout::RectI cell = m_rect;
    // The left side is always moved in, the right side never: a margin of 4 with both insets turns
    // (0, 0, 100, 30) into (4, 4, 100, 26).
    cell.left += margin;
    if (m_insetTop)
        cell.top += margin;
    if (m_insetBottom)
        cell.bottom -= margin;
    return cell;
}

void StaticHeaderPanel::Paint(common::renderer::Renderer& renderer, const layout::RectI&) {
    // Covers the whole panel first, because the cell leaves the margins unpainted.
    FillBackground(renderer, *m_context, m_rect);
    const CellMargins margins{m_context->metrics.textInset, m_context->metrics.textInsetRight};
    DrawHeaderCell(&renderer, GetCellRect(), {m_text, {}}, {}, margins,
                   m_context->rowStyles[kStaticHeaderStyle].data(), nullptr, 0, nullptr, nullptr);
}

}  // namespace vis::graph
