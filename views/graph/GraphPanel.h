// GraphPanel is the curve area of the graph. This is its first form: the
// panel with its place, priority and sizes, which paints the background only
// and tells the scroll bars when its width or height changes.
#pragma once

#include <utility>
#include <vector>

#include "views/layout/Panel.h"

namespace doc {
class Signal;
}

namespace vis::graph {

class GraphContext;

class GraphPanel : public layout::Panel {
public:
    GraphPanel(GraphContext* context, int priority);
    ~GraphPanel() override;

    // A new width lays the time bar's buttons out and recomputes its page; a
    // new height recomputes the row bar's range.
    void SetRect(const layout::RectI& rect) override;
    void Paint(common::renderer::Renderer& renderer, const layout::RectI& update) override;

    // Drops every curve bitmap (or the one of signal) and repaints.
    void DiscardCurves();
    void DiscardCurve(doc::Signal* signal);

    // The row look-ups of the flag strip and the middle-button drag: none yet.
    std::pair<int, layout::RectI> FindSignalRow(const doc::Signal*) const { return {-1, {}}; }
    std::pair<std::vector<doc::Signal*>, layout::RectI> GetRowSignalsAt(layout::PointI) const { return {}; }
    bool IsDragging() const { return false; }

private:
    // Implementation details follow.
    GraphContext* m_context;  // not owned
    layout::RectI m_placed;   // of the last SetRect
};

}  // namespace vis::graph
