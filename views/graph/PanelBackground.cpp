/*
 * Fills the rectangle with a brush made on each call from the context's colour and freed when the
 * function returns.
 */
#include "views/graph/PanelBackground.h"

#include <memory>

#include "foundation/renderer/Renderer.h"
#include "views/graph/GraphContext.h"

namespace vis::graph {

void FillBackground(common::renderer::Renderer& renderer, const GraphContext& context, const layout::RectI& rect) {
    std::unique_ptr<common::renderer::Brush> brush(renderer.CreateBrush(context.backgroundColor));
    renderer.FillRect(rect, brush.get());
}

}  // namespace vis::graph
