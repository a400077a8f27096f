// StaticHeaderPanel is a header cell with a fixed text: the top-left cell of
// the graph ("Time Measurement"), and the base of the time axis's caption.
// It paints the background and, inset by the left margin, one header cell in
// the static header's style.
#pragma once

#include <string>

#include "views/layout/Panel.h"

namespace vis::graph {

class GraphContext;

class StaticHeaderPanel : public layout::Panel {
public:
    // insetTop and insetBottom move the cell in from the panel's top or bottom.
    StaticHeaderPanel(GraphContext* context, int priority, std::wstring text, bool insetTop, bool insetBottom);
    ~StaticHeaderPanel() override;

    void Paint(common::renderer::Renderer& renderer, const layout::RectI& update) override;

    const std::wstring& GetText() const { return m_text; }
    // Where the cell lies in the panel.
    layout::RectI GetCellRect() const;

protected:
    GraphContext* m_context;  // not owned

private:
    // Implementation details follow.
    std::wstring m_text;
    bool m_insetTop;
    bool m_insetBottom;
};

}  // namespace vis::graph
