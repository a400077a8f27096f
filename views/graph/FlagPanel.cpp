#include "views/graph/FlagPanel.h"

namespace vis::graph {

FlagPanel::FlagPanel(GraphContext* context, int priority)
    : Panel("FlagPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

FlagPanel::~FlagPanel() = default;

// An overlay over the curves: it leaves them visible.
void FlagPanel::Paint(common::renderer::Renderer&, const RectI&) {}

}  // namespace vis::graph
