// ContainerPanel holds child panels and places them with its layout. It shares
// ownership of its children; parents are plain back references.
#pragma once

#include <memory>

#include "views/layout/Layout.h"
#include "views/layout/Panel.h"

namespace vis::layout {

class ContainerPanel : public Panel {
public:
    ContainerPanel(std::shared_ptr<Layout> layout, int priority, SizeI preferred, SizeI minimum, SizeI maximum);
    ~ContainerPanel() override;

    // Appends the panels as children, re-clamps this container and arranges it.
    void AddPanels(const PanelList& panels);
    const PanelList& GetChildren() const { return m_children; }
    const std::shared_ptr<Layout>& GetLayout() const { return m_layout; }

    // Arranges the children in the own rect. Asked again while an arrangement
    // runs, it adds a pass after the current one instead of nesting.
    void Relayout();
    // Sends the tree a mouse move at the cursor's position from a 0 ms timer,
    // so that hover states follow a change of layout.
    void RequestHoverUpdate();

    // The larger (smaller) of the own limit and the children's.
    int GetMinSize(int dim, std::int64_t priority) const override;
    int GetMaxSize(int dim, std::int64_t priority) const override;
    // Stores the rect, then arranges the children in it.
    void SetRect(const RectI& rect) override;
    // {"panels": [the children's records]}; the own sizes are not written.
    rapidjson::Value SaveLayout(rapidjson::Document::AllocatorType& allocator) const override;
    bool LoadLayout(const rapidjson::Value& value) override;
    // The children from the last to the first, each clipped to its rect, so
    // that the first lies on top.
    void Paint(common::renderer::Renderer& renderer, const RectI& update) override;
    // The hover update's timer.
    void OnTimer(unsigned id) override;
    // Routes to the owner's captured panel, else to the children under the
    // point (a leave to the hover child that the mouse left first).
    bool HandleMouse(int kind, PointI point, int flags, int delta) override;

    // Whether panel is this container or lies below it.
    bool Holds(const Panel* panel) const;

private:
    // Implementation details follow.
    PanelList m_children;
    std::shared_ptr<Panel> m_hoverChild;
    std::shared_ptr<Layout> m_layout;
    int m_arrangeCounter = 0;  // 0 when no arrangement runs
};

}  // namespace vis::layout
