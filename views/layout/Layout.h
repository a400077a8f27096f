// Layout is the strategy by which a container places its children: side by
// side (HorzLayout), one above the other (VertLayout) or all on the same
// rectangle (LayeredLayout). Layouts hold no data; containers share them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/renderer/RendererTypes.h"

namespace vis::layout {

class LayoutEntity;
class Panel;

// Gives delta pixels to (or takes them from) the entities that can still
// change along dim within their limits at the priority level, in proportion
// to their sizes, round after round until nothing is left or no entity can
// move; sets the sizes and returns the part of delta that could not be placed.
int DistributeSizes(std::span<LayoutEntity* const> entities, int dim, int delta, std::int64_t level);

using PanelList = std::vector<std::shared_ptr<Panel>>;

class Layout {
public:
    virtual ~Layout() = default;

    // Places the children inside rect; may move rect's right (horizontal) or
    // bottom (vertical) edge to the end of the last child.
    virtual void Arrange(const PanelList& children, common::renderer::RectI& rect) = 0;
    virtual int GetMinSize(const PanelList& children, int dim, std::int64_t priority) = 0;
    virtual int GetMaxSize(const PanelList& children, int dim, std::int64_t priority) = 0;
    // Whether the children stand one after another along dim.
    virtual bool RunsAlong(int dim) const = 0;
};

// Children one after another along one axis; HorzLayout and VertLayout.
class AxisLayout : public Layout {
public:
    explicit AxisLayout(int dim) : m_dim(dim) {}

    void Arrange(const PanelList& children, common::renderer::RectI& rect) override;
    int GetMinSize(const PanelList& children, int dim, std::int64_t priority) override;
    int GetMaxSize(const PanelList& children, int dim, std::int64_t priority) override;
    bool RunsAlong(int dim) const override { return dim == m_dim; }

    // DistributeSizes over the children.
    static int DistributeSpace(const PanelList& children, int dim, int delta, std::int64_t level);

private:
    const int m_dim;
};

class HorzLayout : public AxisLayout {
public:
    HorzLayout() : AxisLayout(0) {}
};

class VertLayout : public AxisLayout {
public:
    VertLayout() : AxisLayout(1) {}
};

// Every child gets the whole rectangle; the first child lies on top.
class LayeredLayout : public Layout {
public:
    void Arrange(const PanelList& children, common::renderer::RectI& rect) override;
    int GetMinSize(const PanelList& children, int dim, std::int64_t priority) override;
    int GetMaxSize(const PanelList& children, int dim, std::int64_t priority) override;
    bool RunsAlong(int dim) const override { return false; }
};

}  // namespace vis::layout
