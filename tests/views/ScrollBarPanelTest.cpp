// The flat scroll bar panel driven by mouse input and fake timer ticks: where
// its parts lie, what a click, a held arrow and a dragged thumb do, how the
// hover fades end the timer, and what it paints.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/views/FakePanelOwner.h"
#include "views/layout/ScrollBarPanel.h"

namespace views_test {
namespace {

using vis::layout::kLButtonDown;
using vis::layout::kLButtonUp;
using vis::layout::kMouseLeave;
using vis::layout::kMouseMove;
using vis::layout::ScrollBarPanel;

// Records what reaches the overshoot slot.
class OvershootBar : public ScrollBarPanel {
public:
    OvershootBar() : ScrollBarPanel(false, 1, SizeI{0, 16}) {}
    void OnOvershoot(int pixels) override { overshoots.push_back(pixels); }
    std::vector<int> overshoots;
};

// A horizontal bar 16 pixels thick on the fake window: range 0 ... 1000,
// page 100, line 10 unless a test says otherwise.
class ScrollBar : public testing::Test {
protected:
    void Make(int width, std::int64_t maximum = 1000, std::int64_t page = 100) {
        bar = std::make_unique<OvershootBar>();
        bar->SetOwner(&owner);
        bar->SetRect(RectI{0, 0, width, 16});
        bar->SetRange(0, maximum);
        bar->SetPageSize(page);
        bar->SetLineSize(10);
        bar->SetListener([this] { ++changes; });
        bar->Layout();
    }
    void Send(int kind, int x, int y = 8) { bar->HandleMouse(kind, PointI{x, y}, 0, 0); }
    unsigned Timer() const { return owner.timers.empty() ? 0 : owner.timers.begin()->first; }
    void Tick() { owner.Fire(Timer()); }
    RectI PartRect(int index) const { return bar->GetPart(index).rect; }
    int Middle(int index) const { return (PartRect(index).left + PartRect(index).right) / 2; }

    FakePanelOwner owner;
    std::unique_ptr<OvershootBar> bar;
    int changes = 0;
};

TEST_F(ScrollBar, PartsLieBetweenTheArrowsAndTheThumbIsNeverShorterThanTheBarIsThick) {
    struct Case {
        int width;
        std::int64_t maximum, page, position;
        bool laidOut, scrollable;
        int thumbLeft, thumbRight;  // when laid out
    };
    const Case cases[] = {
        // Track 16 ... 184 (168 pixels).
        {200, 1000, 100, 0, true, true, 16, 33},
        {200, 1000, 100, 900, true, true, 167, 184},
        {200, 1000, 1, 0, true, true, 16, 32},       // a short thumb grows at its end
        {200, 1000, 1, 999, true, true, 168, 184},   // and at the track's end, backwards
        {200, 1000, 1000, 0, true, false, 16, 184},  // the page holds everything
        {200, 1000, 2000, 0, true, false, 16, 184},
        {200, 1000, 0, 0, true, false, 16, 32},
        {32, 1000, 100, 0, false, false, 0, 0},  // no room between the arrows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.maximum << " " << c.page << " " << c.position);
        Make(c.width, c.maximum, c.page);
        bar->SetPosition(c.position);
        EXPECT_EQ(bar->Layout(), c.laidOut);
        EXPECT_EQ(bar->IsScrollable(), c.scrollable);
        if (!c.laidOut)
            continue;
        EXPECT_EQ(PartRect(ScrollBarPanel::kStartArrow).right, 16);
        EXPECT_EQ(PartRect(ScrollBarPanel::kEndArrow).left, c.width - 16);
        EXPECT_EQ(PartRect(ScrollBarPanel::kThumb).left, c.thumbLeft);
        EXPECT_EQ(PartRect(ScrollBarPanel::kThumb).right, c.thumbRight);
        EXPECT_EQ(PartRect(ScrollBarPanel::kPageBefore).right, c.thumbLeft);
        EXPECT_EQ(PartRect(ScrollBarPanel::kPageAfter).left, c.thumbRight);
    }
}

TEST_F(ScrollBar, ExtraPartsDockAtTheEndsInTheirOrder) {
    Make(300);
    for (int size : {-40, -20, 30, 10})
        bar->AddPart(size, true);
    ASSERT_TRUE(bar->Layout());
    struct Case {
        int index, left, right;
    };
    const Case cases[] = {
        {6, 0, 40}, {7, 40, 60}, {ScrollBarPanel::kStartArrow, 60, 76},
        {ScrollBarPanel::kEndArrow, 244, 260}, {9, 260, 270}, {8, 270, 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PartRect(c.index).left, c.left) << c.index;
        EXPECT_EQ(PartRect(c.index).right, c.right) << c.index;
    }
    bar->ResetParts();
    EXPECT_EQ(bar->GetPartCount(), 6);
}

TEST_F(ScrollBar, ArrowReleasedBeforeTheFirstTickStillScrollsOneLine) {
    Make(200);
    const int arrow = Middle(ScrollBarPanel::kEndArrow);
    Send(kMouseMove, arrow);
    Send(kLButtonDown, arrow);
    EXPECT_TRUE(owner.hasCapture);
    Send(kLButtonUp, arrow);
    EXPECT_FALSE(owner.hasCapture);
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_EQ(changes, 1);
    // A timer tick after the release does not scroll again.
    Tick();
    EXPECT_EQ(bar->GetPosition(), 10);
}

TEST_F(ScrollBar, HeldArrowRepeatsAtTicksTwelveFourteenSixteenAfterTheFirst) {
    Make(200);
    const int arrow = Middle(ScrollBarPanel::kEndArrow);
    Send(kMouseMove, arrow);
    Send(kLButtonDown, arrow);
    ASSERT_NE(Timer(), 0u);
    EXPECT_EQ(owner.timers.begin()->second.milliseconds, 20u);
    std::string steps;  // per tick: '+' when it scrolled
    std::int64_t last = bar->GetPosition();
    for (int tick = 0; tick <= 17; ++tick) {
        Tick();
        steps += bar->GetPosition() != last ? '+' : '.';
        last = bar->GetPosition();
    }
    EXPECT_EQ(steps, "+...........+.+.+.");
    // Held on the other arrow's side: the mouse left the pressed part.
    Send(kMouseMove, Middle(ScrollBarPanel::kStartArrow));
    Tick();
    Tick();
    EXPECT_EQ(bar->GetPosition(), last);
    Send(kLButtonUp, Middle(ScrollBarPanel::kStartArrow));
    EXPECT_EQ(bar->GetPosition(), last);
}

TEST_F(ScrollBar, PageAreasScrollByAPageAndHoverFollowsTheMovedThumb) {
    Make(200);
    const int after = Middle(ScrollBarPanel::kPageAfter);
    Send(kMouseMove, after);
    Send(kLButtonDown, after);
    Send(kLButtonUp, after);
    EXPECT_EQ(bar->GetPosition(), 100);
    // The thumb moved to 33 ... 50: a point at 40 now lies on it.
    Send(kMouseMove, 40);
    EXPECT_TRUE(bar->GetPart(ScrollBarPanel::kThumb).mouseOver);
    EXPECT_TRUE(bar->GetPart(ScrollBarPanel::kThumb).hot);
}

TEST_F(ScrollBar, DraggedThumbSetsThePositionAndOvershootKeepsReportingEveryTick) {
    Make(200);
    // Track 16 ... 184, thumb 17 long: 151 pixels of free run for 900 units.
    const int grab = Middle(ScrollBarPanel::kThumb);
    Send(kMouseMove, grab);
    Send(kLButtonDown, grab);
    Send(kMouseMove, grab + 75);
    EXPECT_EQ(bar->GetPosition(), static_cast<std::int64_t>(900.0 * 75 / 151 * 1.0001 + 0.5));
    EXPECT_TRUE(bar->GetPart(ScrollBarPanel::kThumb).hot);
    EXPECT_FALSE(bar->GetPart(ScrollBarPanel::kStartArrow).hot);  // only the pressed part while dragging

    // Beyond the end of the bar: the thumb stays at its end, the overshoot
    // goes out on every tick until the drag ends.
    Send(kMouseMove, 230);
    EXPECT_EQ(bar->GetPosition(), 900);
    Tick();
    Tick();
    EXPECT_EQ(bar->overshoots, (std::vector<int>{30, 30}));
    Send(kMouseMove, -12);
    Tick();
    EXPECT_EQ(bar->overshoots.back(), -12);
    EXPECT_EQ(bar->GetPosition(), 0);
    Send(kLButtonUp, -12);
    Tick();
    EXPECT_EQ(bar->overshoots.size(), 3u);
}

TEST_F(ScrollBar, ThumbThatFillsItsTrackStaysWhereItIs) {
    // 48 pixels: a track of 16, and the thumb is at least 16 long.
    Make(48, 1000, 10);
    bar->SetPosition(500);
    ASSERT_TRUE(bar->Layout());
    ASSERT_TRUE(bar->IsScrollable());
    ASSERT_EQ(PartRect(ScrollBarPanel::kThumb).right - PartRect(ScrollBarPanel::kThumb).left, 16);
    const int grab = Middle(ScrollBarPanel::kThumb);
    Send(kMouseMove, grab);
    Send(kLButtonDown, grab);
    for (int x : {grab + 1, grab + 5, grab - 9})
        Send(kMouseMove, x);
    Send(kLButtonUp, grab - 9);
    EXPECT_EQ(bar->GetPosition(), 500);
}

TEST_F(ScrollBar, TimerStopsOnceEveryHoverFadeHasEnded) {
    Make(200);
    Send(kMouseMove, Middle(ScrollBarPanel::kThumb));
    ASSERT_TRUE(bar->IsTimerRunning());
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    EXPECT_EQ(bar->GetPart(ScrollBarPanel::kBar).hoverFade, 100);
    EXPECT_TRUE(bar->IsTimerRunning());  // hovered: it runs on
    Send(kMouseLeave, 0);
    int ticks = 0;
    while (bar->IsTimerRunning() && ticks < 100) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);  // 100 down by 5
    EXPECT_TRUE(owner.timers.empty());
    // A new hover starts it again.
    Send(kMouseMove, 50);
    EXPECT_TRUE(bar->IsTimerRunning());
}

TEST_F(ScrollBar, PositionIsClampedIntoTheRangeLessThePage) {
    Make(200);
    struct Case {
        std::int64_t set, position;
        bool changed;
    };
    const Case cases[] = {{500, 500, true}, {500, 500, false}, {5000, 900, true}, {-5, 0, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(bar->SetPosition(c.set), c.changed) << c.set;
        EXPECT_EQ(bar->GetPosition(), c.position) << c.set;
    }
    EXPECT_EQ(changes, 3);
    bar->SetRange(300, 100);  // the maximum is kept at the minimum
    EXPECT_EQ(bar->GetRange().second, 300);
    EXPECT_EQ(bar->GetPosition(), 300);
}

// Painted through the hybrid renderer: the track, the thumb in its colour,
// and arrows only while the mouse is over a scrollable bar.
TEST_F(ScrollBar, PaintsTheThumbOnAScrollableBarAndDisabledArrowsOnAFullOne) {
    GraphEx_Init();
    auto paint = [&](renderer_test::DibCanvas& canvas) {
        common::renderer::GdiHybridRenderer renderer(&canvas.dc);
        bar->Paint(renderer, RectI{0, 0, 200, 16});
    };
    const COLORREF track = RGB(0xF0, 0xF0, 0xF0);
    const COLORREF thumb = RGB(0x85, 0x85, 0x85);
    Make(200);
    {
        renderer_test::DibCanvas canvas(200, 16, RGB(255, 0, 255));
        paint(canvas);
        EXPECT_EQ(canvas.Pixel(25, 8), thumb);
        EXPECT_EQ(canvas.Pixel(100, 8), track);
        EXPECT_EQ(canvas.Pixel(192, 8), track);  // no arrow without hover
        EXPECT_EQ(canvas.Pixel(25, 1), track);   // the thumb keeps off the edges
    }
    Send(kMouseMove, 100);
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    {
        renderer_test::DibCanvas canvas(200, 16, RGB(255, 0, 255));
        paint(canvas);
        EXPECT_EQ(canvas.Pixel(191, 8), thumb);  // the end arrow's tip
    }
    Make(200, 1000, 1000);
    {
        renderer_test::DibCanvas canvas(200, 16, RGB(255, 0, 255));
        paint(canvas);
        EXPECT_EQ(canvas.Pixel(25, 8), track);  // no thumb
        const COLORREF disabled = canvas.Pixel(191, 8);
        EXPECT_NE(disabled, track);
        EXPECT_NE(disabled, thumb);
        EXPECT_NEAR(GetRValue(disabled), (0x85 + 0xF0) / 2, 1);
    }
    GraphEx_Exit();
}

}  // namespace
}  // namespace views_test
