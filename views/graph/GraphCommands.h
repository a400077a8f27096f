// GraphCommands is the small receiver on which the graph window's commands
// run (zoom ranges, stacks, row heights): it holds only the graph context.
#pragma once

namespace vis::graph {

class GraphContext;

class GraphCommands {
public:
    explicit GraphCommands(GraphContext* context) : context(context) {}

    GraphContext* context;  // not owned
};

}  // namespace vis::graph
