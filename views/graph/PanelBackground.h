// Filling a graph panel's rectangle with the context's background colour.
#pragma once

#include "views/layout/Panel.h"

namespace common::renderer {
class Renderer;
}

namespace vis::graph {

class GraphContext;

void FillBackground(common::renderer::Renderer& renderer, const GraphContext& context, const layout::RectI& rect);

}  // namespace vis::graph
