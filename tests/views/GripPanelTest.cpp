// Dragging the border between two panels with a grip: limits from both
// neighbours, the capture, the sizes kept afterwards, a capture lost in the
// middle of a drag, the hover fade and the grip's painting.
#include "views/layout/GripPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/RecordingRenderer.h"
#include "tests/views/FakePanelOwner.h"
#include "views/layout/ContainerPanel.h"
#include "views/layout/Layout.h"

namespace views_test {
namespace {

using common::renderer::Color;
using vis::layout::ContainerPanel;
using vis::layout::GripPanel;
using vis::layout::HorzLayout;
using vis::layout::VertLayout;
using Log = std::vector<std::string>;
using namespace vis::layout;

// Builds small rows of panels with a grip in them, feeds mouse messages to the root container and
// compares the resulting rectangles with edges worked out by hand. A fake owner plays the window:
// it counts captures and releases, keeps the last cursor and holds timers that the tests fire
// themselves, so no test waits for real time. Probe panels write the messages they receive into a
// log, which shows where the root routed them. A tree needs its owner, its panels and then a
// rectangle before the mouse is used, and the owner must outlive the tree.
const GripPanel::Colors kGripColors{Color(0x101010), Color(0xF0F0F0), Color(0xFF0000), Color(0x0000FF)};

// left | grip | right in a 600 x 100 root (or 100 x 600 along dim 1).
struct GripTree {
    // The two limit arguments are not sizes: width carries the minimum and height the maximum
    // along dim, so {50, 450} lets a neighbour range from 50 to 450. Both neighbours prefer 200,
    // so a drag is bounded by the limits alone.
    GripTree(FakePanelOwner& owner, int dim, SizeI leftLimits, SizeI rightLimits) {
        auto limits = [&](SizeI minMax) {
            PanelLimits l;
            Component(l.preferred, dim) = 200;
            Component(l.minimum, dim) = minMax.width;
            Component(l.maximum, dim) = minMax.height;
            return l;
        };
        std::shared_ptr<Layout> layout;
        if (dim == 0)
            layout = std::make_shared<HorzLayout>();
        else
            layout = std::make_shared<VertLayout>();
        root = std::make_shared<ContainerPanel>(layout, 0, SizeI{100, 100}, SizeI{0, 0}, SizeI{30000, 30000});
        left = std::make_shared<ProbePanel>("left", &log, limits(leftLimits));
        grip = std::make_shared<GripPanel>(dim, SizeI{7, 7}, kGripColors);
        right = std::make_shared<ProbePanel>("right", &log, limits(rightLimits));
        root->SetOwner(&owner);
        root->AddPanels({left, grip, right});
        root->SetRect(dim == 0 ? RectI{0, 0, 600, 100} : RectI{0, 0, 100, 600});
    }
    // Declared before the panels, so it is destroyed after them; the probes are given its address.
    // For the same reason a tree must not be copied or moved.
    Log log;
    std::shared_ptr<ContainerPanel> root;
    std::shared_ptr<ProbePanel> left;
    std::shared_ptr<GripPanel> grip;
    std::shared_ptr<ProbePanel> right;
};

// The coordinate across dim is fixed at 50, the middle of the 100 pixel side, so a point misses
// the panels only by its position along dim.
PointI Along(int dim, int value) { return dim == 0 ? PointI{value, 50} : PointI{50, value}; }
int StartOf(const RectI& r, int dim) { return dim == 0 ? r.left : r.top; }
int EndOf(const RectI& r, int dim) { return dim == 0 ? r.right : r.bottom; }

TEST(GripPanel, ADragStaysWithinTheLimitsOfBothNeighbours) {
    struct Case {
        const char* what;
        int dim;
        SizeI left, right;  // {minimum, maximum} along dim
        int lowest, highest;  // the grip's start edge at the far ends of the drag
    };
    // The start edge is bounded twice at each end. In the first case the right maximum gives 600 -
    // 400 - 7 = 193, above the left minimum of 50, and the left maximum of 450 lies below 600 -
    // 100 - 7 = 493. With maxima of 30000 the minima decide: 50 and 493.
    const Case cases[] = {
        {"the right maximum and the left maximum bind", 0, {50, 450}, {100, 400}, 193, 450},
        {"the left minimum and the right minimum bind", 0, {50, 30000}, {100, 30000}, 50, 493},
        {"a grip between rows", 1, {50, 30000}, {100, 30000}, 50, 493},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePanelOwner owner;
        // The grip takes 7 of the 600 pixels, and halving the other 593 puts its start at 296.
        GripTree tree(owner, c.dim, c.left, c.right);
        // The stretchable neighbours share the room; the grip keeps its thickness.
        ASSERT_EQ(StartOf(tree.grip->GetRect(), c.dim), 296);
        ASSERT_EQ(tree.grip->GetSize(c.dim), 7);
        EXPECT_EQ(tree.grip->GetSize(1 - c.dim), 100);

        EXPECT_TRUE(tree.root->HandleMouse(kLButtonDown, Along(c.dim, 299), 0, 0));  // 3 pixels into the grip
        EXPECT_TRUE(tree.grip->IsDragging());
        EXPECT_EQ(owner.captures, 1);
        // The edge follows the mouse less the 3 pixel offset of the press: 153 asks for 150, which
        // the first case raises to 193. The jumps to 2000 and -500 check that an overshoot is
        // clamped and leaves no offset behind, as 403 still gives 400 afterwards.
        const std::pair<int, int> moves[] = {{13, c.lowest}, {153, 150 < c.lowest ? c.lowest : 150},
                                             {2000, c.highest}, {-500, c.lowest}, {403, 400 > c.highest ? c.highest : 400}};
        for (const auto& [mouse, edge] : moves) {
            // Over either neighbour, the moves reach the grip that holds the capture.
            tree.root->HandleMouse(kMouseMove, Along(c.dim, mouse), 0, 0);
            EXPECT_EQ(StartOf(tree.grip->GetRect(), c.dim), edge) << "mouse at " << mouse;
            EXPECT_EQ(EndOf(tree.left->GetRect(), c.dim), edge);
            EXPECT_EQ(StartOf(tree.right->GetRect(), c.dim), edge + 7);
            EXPECT_EQ(EndOf(tree.right->GetRect(), c.dim), 600);
        }
        // Several moves lie over a neighbour's area, so an empty log shows that the capture kept
        // them from both probes.
        EXPECT_TRUE(tree.log.empty());
        // The last move leaves the edge at 400 in every case, which makes the right panel 600 -
        // 400 - 7 = 193 wide or high.
        const int edge = StartOf(tree.grip->GetRect(), c.dim);
        tree.root->HandleMouse(kLButtonUp, Along(c.dim, 1000), 0, 0);
        EXPECT_FALSE(tree.grip->IsDragging());
        EXPECT_EQ(owner.releases, 1);
        EXPECT_EQ(owner.GetCapturedPanel(), nullptr);
        EXPECT_FALSE(tree.grip->IsHot());  // released away from the grip

        // Later arrangements keep the dragged sizes.
        tree.root->SetRect(c.dim == 0 ? RectI{0, 0, 600, 100} : RectI{0, 0, 100, 600});
        EXPECT_EQ(StartOf(tree.grip->GetRect(), c.dim), edge);
        EXPECT_EQ(tree.left->GetSize(c.dim), edge);
        EXPECT_EQ(tree.right->GetSize(c.dim), 600 - edge - 7);
    }
}

// A press must not store the current, squeezed size as the new preferred one. If it did, the axis
// would take over the size 0 and stay invisible when the row grows again.
TEST(GripPanel, APressWithoutAMoveInASqueezedRowKeepsThePreferredSizes) {
    // A column that keeps its width (priority 1) beside one that stretches
    // down to its minimum, as the value axes beside the curves.
    FakePanelOwner owner;
    auto root = std::make_shared<ContainerPanel>(std::make_shared<HorzLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                 SizeI{30000, 30000});
    PanelLimits axisLimits;
    axisLimits.priority = 1;
    axisLimits.preferred = {60, 100};
    PanelLimits curveLimits;
    curveLimits.minimum = {200, 0};
    Log log;
    auto axis = std::make_shared<ProbePanel>("axis", &log, axisLimits);
    auto grip = std::make_shared<GripPanel>(0, SizeI{7, 7}, kGripColors);
    auto curves = std::make_shared<ProbePanel>("curves", &log, curveLimits);
    root->SetOwner(&owner);
    root->AddPanels({axis, grip, curves});
    root->SetRect(RectI{0, 0, 600, 100});
    ASSERT_EQ(axis->GetSize(0), 60);

    // Squeezed: the axis gives its room up first, the grip sits at the left.
    root->SetRect(RectI{0, 0, 205, 100});
    // The curves' minimum of 200 and the grip's 7 already exceed 205, so nothing is left for the
    // axis.
    ASSERT_EQ(axis->GetSize(0), 0);
    // Taken from the arranged rectangle, so the press hits the grip wherever the squeeze has put
    // it.
    const int at = grip->GetRect().left + 3;
    root->HandleMouse(kLButtonDown, {at, 50}, 0, 0);
    root->HandleMouse(kLButtonUp, {at, 50}, 0, 0);
    EXPECT_EQ(axis->GetPreferredSize(0), 60);

    // Room again: the axis is back at its width.
    root->SetRect(RectI{0, 0, 600, 100});
    EXPECT_EQ(axis->GetSize(0), 60);
}

// Losing the capture ends the drag without a button-up, yet the position reached so far stands:
// there is no return to the size before the press.
TEST(GripPanel, ACaptureLostInTheMiddleOfADragEndsItAndTheMouseRoutesNormallyAgain) {
    FakePanelOwner owner;
    GripTree tree(owner, 0, {50, 30000}, {100, 30000});
    tree.root->HandleMouse(kLButtonDown, {299, 50}, 0, 0);
    tree.root->HandleMouse(kMouseMove, {153, 50}, 0, 0);
    ASSERT_EQ(tree.grip->GetRect().left, 150);

    owner.DropCapturedPanel();  // a pop-up menu took the capture
    EXPECT_FALSE(tree.grip->IsDragging());
    EXPECT_EQ(owner.GetCapturedPanel(), nullptr);
    EXPECT_EQ(owner.releases, 0);  // the window's capture is gone already

    // The grip now covers 150 to 157, so 400 lies on the right panel. The move and the release
    // both arrive there, which they could not do while the grip still held the capture.
    tree.root->HandleMouse(kMouseMove, {400, 50}, 0, 0);
    tree.root->HandleMouse(kLButtonUp, {400, 50}, 0, 0);
    EXPECT_EQ(tree.log, (Log{"right:10", "right:2"}));
    EXPECT_EQ(tree.grip->GetRect().left, 150);
    // A fresh arrangement proves that 150 was stored as the left panel's size and was not just a
    // rectangle set during the drag.
    tree.root->Relayout();
    EXPECT_EQ(tree.left->GetSize(0), 150);
}

// The grip is the first child here, so it has no left neighbour to resize. The press is still
// reported as handled, but no capture is taken.
TEST(GripPanel, AGripAtEitherEndOfItsRowDoesNotDrag) {
    FakePanelOwner owner;
    auto root = std::make_shared<ContainerPanel>(std::make_shared<HorzLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                 SizeI{30000, 30000});
    auto grip = std::make_shared<GripPanel>(0, SizeI{7, 7}, kGripColors);
    root->SetOwner(&owner);
    root->AddPanels({grip, std::make_shared<ProbePanel>("p", nullptr)});
    root->SetRect(RectI{0, 0, 300, 100});
    EXPECT_TRUE(root->HandleMouse(kLButtonDown, {3, 50}, 0, 0));
    EXPECT_FALSE(grip->IsDragging());
    EXPECT_EQ(owner.captures, 0);

    PointI clicked{};
    int clickFlags = 0;
    // The handler works without a drag being possible. The grip starts at the root's origin, so
    // the clicked point reads the same in either panel's coordinates.
    grip->SetDoubleClickHandler([&](PointI point, int flags) {
        clicked = point;
        clickFlags = flags;
    });
    EXPECT_TRUE(root->HandleMouse(kLButtonDblClk, {4, 40}, kShiftKey, 0));
    EXPECT_EQ(clicked.x, 4);
    EXPECT_EQ(clicked.y, 40);
    EXPECT_EQ(clickFlags, kShiftKey);
}

TEST(GripPanel, TheHoverHighlightFadesInAndOutOnItsTimer) {
    FakePanelOwner owner;
    GripTree tree(owner, 0, {50, 30000}, {100, 30000});
    tree.root->HandleMouse(kMouseMove, {299, 50}, 0, 0);
    EXPECT_TRUE(tree.grip->IsHot());
    EXPECT_EQ(owner.cursor, PanelOwner::kWestEastCursor);
    ASSERT_EQ(owner.timers.size(), 1u);
    // The same timer serves both directions, so this id stays valid when the fade turns round.
    const unsigned id = owner.timers.begin()->first;
    EXPECT_EQ(owner.timers.begin()->second.milliseconds, GripPanel::kFadeMilliseconds);
    std::vector<int> fades;
    // Five steps of 20 reach 100; the sixth tick checks that the value stops there.
    for (int tick = 0; tick < 6; ++tick) {
        owner.Fire(id);
        fades.push_back(tree.grip->GetFade());
    }
    tree.root->HandleMouse(kMouseMove, {100, 50}, 0, 0);  // onto the left panel: the grip gets a leave
    EXPECT_FALSE(tree.grip->IsHot());
    EXPECT_EQ(owner.cursor, PanelOwner::kArrowCursor);
    for (int tick = 0; tick < 5; ++tick) {
        owner.Fire(id);
        fades.push_back(tree.grip->GetFade());
    }
    // Leaving continues from the current value, 100, downwards. At 0 the timer is removed, so an
    // idle grip costs no ticks.
    EXPECT_EQ(fades, (std::vector<int>{20, 40, 60, 80, 100, 100, 80, 60, 40, 20, 0}));
    EXPECT_TRUE(owner.timers.empty());
}

TEST(GripPanel, PaintsItsEdgesAndTheFillOfItsState) {
    FakePanelOwner owner;
    GripTree tree(owner, 0, {50, 30000}, {100, 30000});
    // Each call paints on a new white surface, so no pixel survives from an earlier state. The
    // samples run from 295 to 303, one pixel beyond the grip's 296 to 302 on both sides, which
    // would reveal painting outside its rectangle.
    auto paint = [&] {
        test::RecordingRenderer renderer(600, 100, Color(0xFFFFFF));
        tree.grip->Paint(renderer, tree.grip->GetRect());
        std::vector<std::uint32_t> row;
        for (int x = 295; x <= 303; ++x)
            row.push_back(renderer.PixelAt(x, 50).GetValue());
        return row;
    };
    // E is the fourth entry of kGripColors, N the first and D the third; H below is the second.
    const std::uint32_t W = 0xFFFFFF, E = 0x0000FF, N = 0x101010, D = 0xFF0000;
    EXPECT_EQ(paint(), (std::vector<std::uint32_t>{W, E, N, N, N, N, N, E, W}));
    tree.root->HandleMouse(kLButtonDown, {299, 50}, 0, 0);
    // The drag colour appears at once, without any timer tick.
    EXPECT_EQ(paint(), (std::vector<std::uint32_t>{W, E, D, D, D, D, D, E, W}));
    tree.root->HandleMouse(kMouseMove, {299, 50}, 0, 0);  // starts the fade; the grip stays
    tree.root->HandleMouse(kLButtonUp, {299, 50}, 0, 0);
    ASSERT_EQ(owner.timers.size(), 1u);
    // Five ticks bring the fade to 100, so the fill is the pure hover colour and no blend with N.
    // The timer is looked up again for each tick and has to exist until the last one.
    for (int tick = 0; tick < 5; ++tick)
        owner.Fire(owner.timers.begin()->first);
    const std::uint32_t H = 0xF0F0F0;
    EXPECT_EQ(paint(), (std::vector<std::uint32_t>{W, E, H, H, H, H, H, E, W}));
}

}  // namespace
}  // namespace views_test
