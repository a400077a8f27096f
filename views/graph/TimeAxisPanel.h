// TimeAxisPanel is the time axis under the curves. This is its first form:
// the panel with its place, priority and fixed height, which paints the
// background only; its tick steps stay 0 (as before a first paint).
#pragma once

#include <cstdint>

#include "views/layout/Panel.h"

namespace vis::graph {

class GraphContext;

class TimeAxisPanel : public layout::Panel {
public:
    TimeAxisPanel(GraphContext* context, int priority);
    ~TimeAxisPanel() override;

    // The steps of the last paint in ns (0 before the first).
    std::int64_t GetMinorStep() const { return m_minorStep; }
    std::int64_t GetMajorStep() const { return m_majorStep; }

    void Paint(common::renderer::Renderer& renderer, const layout::RectI& update) override;

private:
    // Implementation details follow.
    GraphContext* m_context;  // not owned
    std::int64_t m_minorStep = 0;
    std::int64_t m_majorStep = 0;
};

}  // namespace vis::graph
