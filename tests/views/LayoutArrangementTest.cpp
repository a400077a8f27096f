// How containers share their room among children: proportional shares with
// carried rounding, priority rounds, seeds for empty children, limits, and
// relayouts asked for while an arrangement runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "tests/views/FakePanelOwner.h"
#include "views/layout/ContainerPanel.h"
#include "views/layout/Layout.h"

namespace views_test {
namespace {

using vis::layout::ContainerPanel;
using vis::layout::HorzLayout;
using vis::layout::LayeredLayout;
using vis::layout::PanelList;
using vis::layout::VertLayout;

// Equals Child's default maximum and lies far above the rooms in the table, so the container's own
// maximum never caps an arranged size there.
constexpr SizeI kNoMaximum{30000, 30000};

// Sizes along the tested axis only. With the defaults a child may shrink to 0 and grow to 30000,
// so {0, 100} stands for a child without effective limits.
struct Child {
    int priority;
    int preferred;
    int minimum = 0;
    int maximum = 30000;
};

// A container of dim's layout holding the children (their sizes along dim as
// given, the other extent 100), placed on a room of extent pixels from 10.
std::shared_ptr<ContainerPanel> Arranged(int dim, const std::vector<Child>& children, int extent) {
    std::shared_ptr<vis::layout::Layout> layout;
    if (dim == 0)
        layout = std::make_shared<HorzLayout>();
    else
        layout = std::make_shared<VertLayout>();
    // The zero preferred and minimum sizes set no floor, so a container that ends larger than its
    // room, such as 70 in a room of 40, got that from its children.
    auto container = std::make_shared<ContainerPanel>(layout, 0, SizeI{0, 0}, SizeI{0, 0}, kNoMaximum);
    PanelList panels;
    for (const Child& c : children) {
        ProbePanel::Limits limits;
        limits.priority = c.priority;
        // Component selects the width for dim 0 and the height for dim 1, so one Child description
        // serves both axes. The other component keeps its default from Limits.
        vis::layout::Component(limits.preferred, dim) = c.preferred;
        vis::layout::Component(limits.minimum, dim) = c.minimum;
        vis::layout::Component(limits.maximum, dim) = c.maximum;
        panels.push_back(std::make_shared<ProbePanel>("p", nullptr, limits));
    }
    container->AddPanels(panels);
    // The room starts at 10 instead of 0, so a child placed without regard to the container's
    // start edge shows up in the position checks.
    container->SetRect(dim == 0 ? RectI{10, 0, 10 + extent, 100} : RectI{0, 10, 100, 10 + extent});
    return container;
}

TEST(LayoutArrangement, ChildrenShareTheRoomAsTheirPrioritiesAndLimitsSay) {
    // containerExtent is separate from extent because the container takes the sum of its
    // children's sizes, not the room offered: 50 + 20 = 70 in a room of 40, and 120 + 150 = 270 in
    // a room of 400.
    struct Case {
        const char* what;
        int dim;
        std::vector<Child> children;
        int extent;
        std::vector<int> sizes;
        int containerExtent;
    };
    // In 301 pixels three equal children are each due 100.33: the first two get 100 and pass their
    // fractions on, the last gets 101. In 120 pixels the priority 0 child stops at its minimum of
    // 50, so the priority 1 child falls to 70. In the vertical 200 the priorities 1 and 2 keep 50
    // and 20, and the priority 0 child takes the remaining 130.
    const Case cases[] = {
        {"two equal stretchable children", 0, {{0, 100}, {0, 100}}, 300, {150, 150}, 300},
        {"shares follow the sizes", 0, {{0, 100}, {0, 200}}, 360, {120, 240}, 360},
        {"the carried rounding gives the last the extra pixel", 0, {{0, 100}, {0, 100}, {0, 100}}, 301,
         {100, 100, 101}, 301},
        {"a priority keeps its preferred size", 0, {{0, 100}, {1, 100}}, 500, {400, 100}, 500},
        {"the stretchable child shrinks to its minimum first", 0, {{0, 100, 50}, {1, 100, 20}}, 120, {50, 70}, 120},
        {"a too small room leaves children at their minima", 0, {{0, 100, 50}, {1, 100, 20}}, 40, {50, 20}, 70},
        {"children at their maxima cannot fill the room", 0, {{0, 100, 0, 120}, {0, 100, 0, 150}}, 400,
         {120, 150}, 270},
        {"no children end at the start edge", 0, {}, 300, {}, 0},
        {"empty children start from seeds", 0, {{0, 0}, {0, 0}}, 100, {51, 51}, 102},
        {"an empty child gets no share beside one with a size", 0, {{0, 0}, {0, 100}}, 300, {0, 300}, 300},
        {"higher priorities grow first when the children are too small", 1, {{0, 10}, {1, 50}, {2, 20}}, 200,
         {130, 50, 20}, 200},
        {"vertical shares", 1, {{0, 100}, {0, 300}}, 200, {50, 150}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto container = Arranged(c.dim, c.children, c.extent);
        const PanelList& children = container->GetChildren();
        // Fatal on a mismatch, because the loop below indexes sizes by child.
        ASSERT_EQ(children.size(), c.sizes.size());
        // Running start edge. Each child must begin where the one before it ended, without gap or
        // overlap, even when the sizes add up to more than the room.
        int position = 10;
        for (std::size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(children[i]->GetSize(c.dim), c.sizes[i]) << "child " << i;
            const RectI& rect = children[i]->GetRect();
            EXPECT_EQ(c.dim == 0 ? rect.left : rect.top, position) << "child " << i;
            EXPECT_EQ(c.dim == 0 ? rect.Height() : rect.Width(), 100) << "cross extent of child " << i;
            position += c.sizes[i];
        }
        EXPECT_EQ(container->GetSize(c.dim), c.containerExtent);
    }
}

TEST(LayoutArrangement, LayeredChildrenShareTheRectAndTheTightestLimits) {
    auto container = std::make_shared<ContainerPanel>(std::make_shared<LayeredLayout>(), 0, SizeI{100, 100},
                                                      SizeI{0, 0}, kNoMaximum);
    // Limits lists priority, preferred, minimum and maximum. Child a has the tighter widths and b
    // the tighter heights, so copying one child's limits would fail on the other axis.
    container->AddPanels({std::make_shared<ProbePanel>("a", nullptr, ProbePanel::Limits{0, {10, 10}, {30, 5}, {400, 300}}),
                          std::make_shared<ProbePanel>("b", nullptr, ProbePanel::Limits{0, {10, 10}, {20, 40}, {500, 200}})});
    // 200 by 100 lies within the limits of both children, so neither clamps the shared rect.
    container->SetRect(RectI{5, 5, 205, 105});
    for (const auto& child : container->GetChildren()) {
        EXPECT_EQ(child->GetRect().left, 5);
        EXPECT_EQ(child->GetRect().right, 205);
        EXPECT_EQ(child->GetRect().bottom, 105);
    }
    // Both children must fit the same rect, so the largest minimum counts, max(30, 20) = 30 and
    // max(5, 40) = 40, and the smallest maximum, min(400, 500) = 400 and min(300, 200) = 200.
    EXPECT_EQ(container->GetMinSize(0, -1), 30);
    EXPECT_EQ(container->GetMinSize(1, -1), 40);
    EXPECT_EQ(container->GetMaxSize(0, -1), 400);
    EXPECT_EQ(container->GetMaxSize(1, -1), 200);
}

TEST(LayoutArrangement, ContainerLimitsAddAlongTheAxisAndMeetAcross) {
    auto row = std::make_shared<ContainerPanel>(std::make_shared<HorzLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                kNoMaximum);
    row->AddPanels({std::make_shared<ProbePanel>("a", nullptr, ProbePanel::Limits{0, {50, 50}, {30, 10}, {300, 80}}),
                    std::make_shared<ProbePanel>("b", nullptr, ProbePanel::Limits{0, {50, 50}, {20, 25}, {400, 90}})});
    // Along the row the limits add up: 30 + 20 = 50 and 300 + 400 = 700. Across it both children
    // share one height, so the bounds are max(10, 25) = 25 and min(80, 90) = 80.
    EXPECT_EQ(row->GetMinSize(0, -1), 50);
    EXPECT_EQ(row->GetMaxSize(0, -1), 700);
    EXPECT_EQ(row->GetMinSize(1, -1), 25);
    EXPECT_EQ(row->GetMaxSize(1, -1), 80);
    // Unbounded children do not overflow the sum.
    auto wide = std::make_shared<ContainerPanel>(std::make_shared<HorzLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                 SizeI{INT_MAX, INT_MAX});
    // The container's own maximum is INT_MAX as well, so the expected value tests the sum of the
    // children: INT_MAX + INT_MAX has to stop at INT_MAX instead of wrapping negative.
    wide->AddPanels({std::make_shared<ProbePanel>("a", nullptr, ProbePanel::Limits{0, {50, 50}, {0, 0}, {INT_MAX, 9}}),
                     std::make_shared<ProbePanel>("b", nullptr, ProbePanel::Limits{0, {50, 50}, {0, 0}, {INT_MAX, 9}})});
    EXPECT_EQ(wide->GetMaxSize(0, -1), INT_MAX);
}

TEST(LayoutArrangement, LimitsClampThePanelAndEveryAncestor) {
    auto root = std::make_shared<ContainerPanel>(std::make_shared<HorzLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                 kNoMaximum);
    auto panel = std::make_shared<ProbePanel>("a", nullptr, ProbePanel::Limits{0, {80, 50}, {0, 0}, {200, 200}});
    root->AddPanels({panel});
    root->SetRect(RectI{0, 0, 80, 50});

    // Takes effect at once, without a Relayout call, and brings the maximum down to 30 too, which
    // the next steps rely on.
    panel->SetFixedSize(30, 0);
    EXPECT_EQ(panel->GetSize(0), 30);
    EXPECT_EQ(root->GetSize(0), 30);  // the container's maximum is its child's now
    panel->SetMinSize(500, 0);  // the maximum wins
    EXPECT_EQ(panel->GetOwnMinSize(0), 30);
    panel->SetMaxSize(10, 0);   // never below the minimum
    EXPECT_EQ(panel->GetOwnMaxSize(0), 30);
    // The range is now 30 to 300. Lowering the minimum to -5 then gives 0, as a minimum does not
    // go negative.
    panel->SetMaxSize(300, 0);
    panel->SetMinSize(-5, 0);
    EXPECT_EQ(panel->GetOwnMinSize(0), 0);
    panel->SetSize(1000, 0);
    EXPECT_EQ(panel->GetSize(0), 300);
    // Construction keeps the preferred size within the limits, the maximum winning.
    ProbePanel crossed("c", nullptr, ProbePanel::Limits{0, {5, 500}, {50, 0}, {40, 100}});
    // The width limits cross, minimum 50 over maximum 40, so the preferred 5 ends at 40. The
    // height's 500 is simply cut to 100.
    EXPECT_EQ(crossed.GetPreferredSize(0), 40);
    EXPECT_EQ(crossed.GetPreferredSize(1), 100);
    EXPECT_EQ(crossed.GetRect().right, 40);
}

// A panel that asks its container for a relayout while being placed, and a
// layout that counts its passes and how deeply they nest.
class CountingLayout : public HorzLayout {
public:
    // depth is raised for as long as the base class places the children. A relayout run directly
    // from a child's SetRect would enter here again and push maxDepth to 2.
    void Arrange(const PanelList& children, RectI& rect) override {
        ++passes;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        HorzLayout::Arrange(children, rect);
        --depth;
    }
    int passes = 0;
    int depth = 0;
    int maxDepth = 0;
};

class RelayoutAskingPanel : public ProbePanel {
public:
    using ProbePanel::ProbePanel;
    // Number of coming placements that ask for a relayout. Each SetRect lowers it, even below
    // zero, so set it right before the placement under test.
    int requests = 0;
    void SetRect(const RectI& rect) override {
        // The rect is stored before the request, so the panel already has its new place when it
        // asks.
        ProbePanel::SetRect(rect);
        if (requests-- > 0)
            GetParent()->Relayout();
    }
};

TEST(LayoutArrangement, ARelayoutAskedForDuringAnArrangementRunsAfterItInsteadOfNesting) {
    auto layout = std::make_shared<CountingLayout>();
    auto container = std::make_shared<ContainerPanel>(layout, 0, SizeI{100, 100}, SizeI{0, 0}, kNoMaximum);
    auto asking = std::make_shared<RelayoutAskingPanel>("a", nullptr);
    container->AddPanels({asking, std::make_shared<ProbePanel>("b", nullptr)});
    // Drops any passes made while the panels were added.
    layout->passes = 0;

    asking->requests = 2;  // one request in each of the first two passes
    container->SetRect(RectI{0, 0, 400, 100});
    // The first pass takes requests from 2 to 1 and asks, the second from 1 to 0 and asks, the
    // third finds 0 and stays quiet. That makes three passes, one after another.
    EXPECT_EQ(layout->passes, 3);
    EXPECT_EQ(layout->maxDepth, 1);
    EXPECT_EQ(asking->GetSize(0), 200);

    layout->passes = 0;
    // No request is left over from the last run, so a plain relayout takes a single pass.
    container->Relayout();
    EXPECT_EQ(layout->passes, 1);
}

}  // namespace
}  // namespace views_test
