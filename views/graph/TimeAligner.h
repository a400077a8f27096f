// TimeAligner is the small receiver on which time snapping (to flags, signal
// features and samples) runs: it holds only the graph context.
#pragma once

namespace vis::graph {

class GraphContext;

class TimeAligner {
public:
    explicit TimeAligner(GraphContext* context) : context(context) {}

    GraphContext* context;  // not owned
};

}  // namespace vis::graph
