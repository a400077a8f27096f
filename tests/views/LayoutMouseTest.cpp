// Mouse routing through a panel tree hosted by a fake window: hover and leave
// order, the wheel, the slots of each kind, the hover update after a layout
// change, and the captured panel kept per window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/views/FakePanelOwner.h"
#include "views/layout/ContainerPanel.h"
#include "views/layout/Layout.h"

namespace views_test {
namespace {

using vis::layout::ContainerPanel;
using vis::layout::HorzLayout;
using vis::layout::LayeredLayout;
using vis::layout::VertLayout;
using Log = std::vector<std::string>;

// Root (horizontal, 300 x 100) with a | b, 150 pixels each.
struct TwoPanelTree {
    // Both panels have the same default limits, so the 300 pixels split evenly: a covers x from 0
    // to 150 and b the rest. The tests pick their points by this border.
    explicit TwoPanelTree(FakePanelOwner& owner)
        : root(std::make_shared<ContainerPanel>(std::make_shared<HorzLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                SizeI{30000, 30000})),
          a(std::make_shared<ProbePanel>("a", &log)),
          b(std::make_shared<ProbePanel>("b", &log)) {
        root->SetOwner(&owner);
        root->AddPanels({a, b});
        root->SetRect(RectI{0, 0, 300, 100});
    }
    // Must stay the first member: the panels keep its address, and members are destroyed in
    // reverse order, so the log outlives panels that still record while the tree is torn down.
    Log log;
    std::shared_ptr<ContainerPanel> root;
    std::shared_ptr<ProbePanel> a;
    std::shared_ptr<ProbePanel> b;
};

TEST(LayoutMouse, AMoveOutOfTheHoveredPanelSendsItALeaveBeforeTheNewPanelGetsTheMove) {
    FakePanelOwner owner;
    TwoPanelTree tree(owner);
    auto& root = *tree.root;
    using namespace vis::layout;
    // Log entries read name:kind, with 10 for a move, 11 for a leave and 12 for the wheel. The
    // step from x 20 to x 200 crosses the border at 150 and so produces a:11 and then b:10.
    EXPECT_TRUE(root.HandleMouse(kMouseMove, {10, 10}, 0, 0));
    EXPECT_TRUE(root.HandleMouse(kMouseMove, {20, 10}, 0, 0));
    EXPECT_TRUE(root.HandleMouse(kMouseMove, {200, 10}, 0, 0));
    EXPECT_TRUE(root.HandleMouse(kMouseWheel, {210, 10}, 0, -120));
    // Leaving the window leaves the hovered panel and is not handled.
    EXPECT_FALSE(root.HandleMouse(kMouseLeave, {0, 0}, 0, 0));
    // The wheel goes to the panel under the mouse without making it the
    // hovered one: the next move elsewhere sends it no leave.
    EXPECT_TRUE(root.HandleMouse(kMouseWheel, {20, 10}, 0, -120));
    EXPECT_TRUE(root.HandleMouse(kMouseMove, {210, 10}, 0, 0));
    // Only Shift, Ctrl and Alt reach panels.
    EXPECT_TRUE(root.HandleMouse(kLButtonDown, {210, 10}, 0xFFFF, 0));
    // Not handled, yet it still ends the hover: b gets the last leave in the log.
    EXPECT_FALSE(root.HandleMouse(kMouseMove, {400, 10}, 0, 0));  // outside every child
    // The flags 4108 are what remains of 0xFFFF: 4096 + 8 + 4, one bit for each of the three keys.
    EXPECT_EQ(tree.log, (Log{"a:10", "a:10", "a:11", "b:10", "b:12 delta -120", "b:11", "a:12 delta -120", "b:10",
                             "b:1 flags 4108", "b:11"}));
}

TEST(LayoutMouse, AnUnhandledEventGoesOnToTheNextChildUnderThePoint) {
    FakePanelOwner owner;
    Log log;
    auto root = std::make_shared<ContainerPanel>(std::make_shared<LayeredLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                 SizeI{30000, 30000});
    auto top = std::make_shared<ProbePanel>("top", &log);
    auto below = std::make_shared<ProbePanel>("below", &log);
    root->SetOwner(&owner);
    // Layered children overlap, so the point lies in both. The one added first is asked first.
    root->AddPanels({top, below});
    top->handles = false;
    EXPECT_TRUE(root->HandleMouse(vis::layout::kRButtonDown, {5, 5}, 0, 0));
    // With both refusing, the event still visits each child once, and the container reports it as
    // unhandled.
    below->handles = false;
    EXPECT_FALSE(root->HandleMouse(vis::layout::kRButtonUp, {5, 5}, 0, 0));
    EXPECT_EQ(log, (Log{"top:7", "below:7", "top:8", "below:8"}));
}

// A panel whose slots record their names.
class SlotPanel : public vis::layout::Panel {
public:
    SlotPanel() : Panel("SlotPanel", 0, {10, 10}, {0, 0}, {100, 100}) {}
    Log log;
    // Returning true makes each slot count as handled, so the result of HandleMouse depends on
    // whether the kind has a slot.
    bool Record(const char* slot) {
        log.push_back(slot);
        return true;
    }
    bool OnLButtonDown(PointI, int) override { return Record("LDown"); }
    bool OnLButtonUp(PointI, int) override { return Record("LUp"); }
    bool OnLButtonDblClk(PointI, int) override { return Record("LDbl"); }
    bool OnMButtonDown(PointI, int) override { return Record("MDown"); }
    bool OnMButtonUp(PointI, int) override { return Record("MUp"); }
    bool OnMButtonDblClk(PointI, int) override { return Record("MDbl"); }
    bool OnRButtonDown(PointI, int) override { return Record("RDown"); }
    bool OnRButtonUp(PointI, int) override { return Record("RUp"); }
    bool OnRButtonDblClk(PointI, int) override { return Record("RDbl"); }
    bool OnMouseMove(PointI, int) override { return Record("Move"); }
    // Logs directly instead of through Record, since this slot has no result to return.
    // UpdateCursor does the same.
    void OnMouseLeave() override { log.push_back("Leave"); }
    // Names the delta only when it is -1, which proves the sign extension tested below.
    bool OnMouseWheel(PointI, int, int delta) override { return Record(delta == -1 ? "Wheel -1" : "Wheel"); }
    void UpdateCursor(PointI, int) override { log.push_back("cursor"); }
};

TEST(LayoutMouse, EachKindReachesItsSlotAndThenTheCursorUpdate) {
    SlotPanel panel;
    // Kinds 1 to 12 have a slot. 13 has none: it returns false but still updates the cursor, hence
    // the two cursor entries at the end. The wheel's 0xFFFF must arrive as a signed 16-bit value,
    // -1.
    for (int kind = 1; kind <= 13; ++kind)
        EXPECT_EQ(panel.HandleMouse(kind, {1, 1}, 0, kind == 12 ? 0xFFFF : 0), kind != 13) << kind;
    EXPECT_EQ(panel.log, (Log{"LDown", "cursor", "LUp", "cursor", "LDbl", "cursor", "MDown", "cursor", "MUp", "cursor",
                              "MDbl", "cursor", "RDown", "cursor", "RUp", "cursor", "RDbl", "cursor", "Move", "cursor",
                              "Leave", "cursor", "Wheel -1", "cursor", "cursor"}));
}

TEST(LayoutMouse, AHoverUpdateMovesTheMouseWhereTheCursorIsAfterALayoutChange) {
    FakePanelOwner owner;
    TwoPanelTree tree(owner);
    tree.root->HandleMouse(vis::layout::kMouseMove, {140, 10}, 0, 0);  // over a
    // Preferred and current sizes both change to 1:2, so the relayout splits the 300 pixels into
    // 100 and 200. The border moves from 150 to 100, and x 140 passes from a to b without any
    // mouse message.
    tree.a->SetPreferredSize(100, 0);
    tree.b->SetPreferredSize(200, 0);
    tree.a->SetSize(100, 0);
    tree.b->SetSize(200, 0);
    tree.root->Relayout();  // a is 100 wide now: the cursor lies over b
    // The update takes position and keys from the owner, not from the last mouse message, so both
    // are set before it is requested.
    owner.cursorPos = {140, 10};
    owner.modifiers = vis::layout::kCtrlKey;
    tree.root->RequestHoverUpdate();
    ASSERT_EQ(owner.timers.size(), 1u);
    // Copied out before firing, because Fire removes the timer and with it the map entry.
    const unsigned id = owner.timers.begin()->first;
    EXPECT_EQ(owner.timers.begin()->second.milliseconds, 0u);
    owner.Fire(id);
    EXPECT_TRUE(owner.timers.empty());
    // The simulated move acts like a real one: a gets its leave first, then b the move, with Ctrl
    // as flag 8.
    EXPECT_EQ(tree.log, (Log{"a:10", "a:11", "b:10 flags 8"}));
}

TEST(LayoutMouse, EachWindowRoutesOnlyToItsOwnCapturedPanel) {
    FakePanelOwner first;
    FakePanelOwner second;
    TwoPanelTree one(first);
    TwoPanelTree two(second);
    // SetCapture returns the panel that held the window's capture before: none here, and a when b
    // takes over further down.
    EXPECT_EQ(one.a->SetCapture(), nullptr);
    EXPECT_EQ(first.GetCapturedPanel(), one.a.get());
    EXPECT_EQ(first.captures, 1);
    one.root->HandleMouse(vis::layout::kMouseMove, {250, 10}, 0, 0);  // over b, yet a holds the capture
    two.root->HandleMouse(vis::layout::kMouseMove, {250, 10}, 0, 0);
    // The same point at x 250 goes to a in the first window, because of the capture, and to b in
    // the second, which has none.
    EXPECT_EQ(one.log, (Log{"a:10"}));
    EXPECT_EQ(two.log, (Log{"b:10"}));
    EXPECT_EQ(one.b->SetCapture(), one.a.get());
    one.b->ReleaseCapture();
    EXPECT_EQ(first.GetCapturedPanel(), nullptr);
    EXPECT_EQ(first.releases, 1);
    EXPECT_EQ(second.captures, 0);
}

TEST(LayoutMouse, ACapturedPanelNeverOutlivesItsTreeInTheWindow) {
    FakePanelOwner owner;
    {
        // The inner scope destroys the tree while the owner still lives, so the check after it
        // sees what the teardown left in the window.
        TwoPanelTree tree(owner);
        tree.b->SetCapture();
    }
    EXPECT_EQ(owner.GetCapturedPanel(), nullptr);

    // A panel that leaves the tree while captured and dies later.
    Log log;
    auto root = std::make_shared<ContainerPanel>(std::make_shared<VertLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                 SizeI{30000, 30000});
    root->SetOwner(&owner);
    auto child = std::make_shared<ProbePanel>("child", &log);
    root->AddPanels({child});
    child->SetCapture();
    // Stands for the window losing its capture from outside: the panel is told with a leave, 11,
    // and forgotten, without a release call back to the window.
    owner.DropCapturedPanel();
    EXPECT_EQ(log, (Log{"child:11"}));
    EXPECT_EQ(owner.GetCapturedPanel(), nullptr);
    EXPECT_EQ(owner.releases, 0);  // the window has lost its capture already
    // The test still holds child, so only the container dies here. It must clear the child's
    // links, or child would keep pointers to a dead parent and to an owner it no longer belongs
    // to.
    root.reset();
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetOwner(), nullptr);
}

}  // namespace
}  // namespace views_test
