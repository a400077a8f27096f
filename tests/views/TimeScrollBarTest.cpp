// The graph's time scroll bar in the tree of a two-day document: its scroll
// ranges and their buttons, the scale limits, scrolling to the ends and to a
// time, keys, and dragging its thumb in a window too narrow for the tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/app/ProgramSettings.h"
#include "services/app/Settings.h"
#include "tests/views/GraphContextSupport.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/TimeAxisPanel.h"

namespace views_test {
namespace {

using vis::graph::HorzScrollBarPanel;
using vis::layout::kLButtonDown;
using vis::layout::kLButtonUp;
using vis::layout::kMouseMove;
using vis::layout::ScrollBarPanel;

class TimeBar : public GraphContextTest {
public:
    HorzScrollBarPanel& Bar() { return *context->horzScrollBar; }
    std::int64_t End() const { return document.GetEndTime(); }
    // A quick click in the middle of a part.
    void Click(int part) {
        Bar().Layout();
        const RectI rect = Bar().GetPart(part).rect;
        const PointI at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        Bar().HandleMouse(kMouseMove, at, 0, 0);
        Bar().HandleMouse(kLButtonDown, at, 0, 0);
        Bar().HandleMouse(kLButtonUp, at, 0, 0);
    }
    std::int64_t Minimum() { return Bar().GetRange().first; }
};

TEST_F(TimeBar, ModesSetTheRangeLengthAndTheButtons) {
    struct Case {
        int mode;
        std::int64_t length;
        const wchar_t* text;
    };
    Build();
    const std::int64_t perPixel = Bar().GetNanosecondsPerPixel();
    const Case cases[] = {
        {0, 2 * kDay + perPixel, L"Whole Document"}, {1, kDay, L"One Day"}, {2, kHour, L"One Hour"},
        {3, kMinute, L"One Minute"}, {4, kSecond, L"One Second"}, {5, 1'000'000, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Build();
        Bar().SetPosition(kDocumentStart + 10 * kHour);
        EXPECT_TRUE(Bar().SetMode(c.mode));
        EXPECT_EQ(Bar().GetSegmentLength(), c.length);
        EXPECT_EQ(Bar().GetRange().second - Bar().GetRange().first, c.length);
        EXPECT_EQ(Bar().GetModeText(), c.text);
        EXPECT_EQ(Bar().GetPartCount(), c.mode == 0 ? 7 : 11);
        Bar().Layout();
        // The mode button under the header and axis columns and their grips.
        EXPECT_EQ(Bar().GetPart(HorzScrollBarPanel::kModeButton).rect.right, 150 + 7 + 46 + 7);
        if (c.mode != 0) {
            // Left to right: mode button, 7, 8, arrow, track, arrow, 10, 9.
            const int order[] = {HorzScrollBarPanel::kModeButton, HorzScrollBarPanel::kBackFar,
                                 HorzScrollBarPanel::kBackNear,   ScrollBarPanel::kStartArrow,
                                 ScrollBarPanel::kEndArrow,       HorzScrollBarPanel::kForwardNear,
                                 HorzScrollBarPanel::kForwardFar};
            for (std::size_t i = 1; i < std::size(order); ++i)
                EXPECT_LE(Bar().GetPart(order[i - 1]).rect.right, Bar().GetPart(order[i]).rect.left) << i;
            EXPECT_EQ(Bar().GetPart(HorzScrollBarPanel::kBackFar).rect.Width(), 24);
            EXPECT_EQ(Bar().GetPart(HorzScrollBarPanel::kForwardFar).rect.right, 1280);
        }
    }
}

TEST_F(TimeBar, ModesWithoutASegmentLengthAreRefused) {
    Build();
    Bar().SetMode(HorzScrollBarPanel::kOneMinute);
    const auto range = Bar().GetRange();
    for (int mode : {-1, 6, 100}) {
        EXPECT_FALSE(Bar().SetMode(mode)) << mode;
        EXPECT_EQ(Bar().GetMode(), HorzScrollBarPanel::kOneMinute);
        EXPECT_EQ(Bar().GetSegmentLength(), kMinute);
        EXPECT_EQ(Bar().GetRange(), range);
    }
}

TEST_F(TimeBar, RangeButtonsStepTheDayAndStopAtTheDocumentsEnds) {
    Build();
    Bar().SetPosition(kDocumentStart + 2 * kHour);
    Bar().SetMode(HorzScrollBarPanel::kOneDay);  // the day starts at the offset
    Bar().SetPosition(kDocumentStart + 5 * kHour);
    struct Case {
        int part;
        std::int64_t minimum;  // after the click, from the document start
        std::int64_t position;
    };
    // The document is two days long: the day's range starts at most a day
    // (and a pixel's time) after the document start.
    const std::int64_t lastStart = kDay + Bar().GetNanosecondsPerPixel();
    const Case cases[] = {
        {HorzScrollBarPanel::kBackNear, 0, 3 * kHour},                        // "-1" stops at the start
        {HorzScrollBarPanel::kForwardNear, kDay, kDay + 3 * kHour},           // "+1": 3 h into the day
        {HorzScrollBarPanel::kBackFar, 0, 3 * kHour},                         // "-7"
        {HorzScrollBarPanel::kForwardFar, lastStart, lastStart + 3 * kHour},  // "+7" stops at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        Click(c.part);
        EXPECT_EQ(Minimum() - kDocumentStart, c.minimum);
        EXPECT_EQ(Bar().GetPosition() - kDocumentStart, c.position);
    }
}

TEST_F(TimeBar, ScaleStaysWithinTheTimeFormatsResolutionAndTheSmallestScale) {
    SettingsGuard guard;
    SettingsGuard::Settings().SetTimeFormat(1);  // milliseconds: at most 2^-13 (1 + 2^-52) pixels per ns
    Build();
    for (int i = 0; i < 100 && Bar().CanZoomIn(); ++i)
        Bar().ZoomIn();
    EXPECT_EQ(Bar().GetScale(), std::ldexp(1.0 + 0x1p-52, -13));
    EXPECT_FALSE(Bar().CanZoomIn());
    for (int i = 0; i < 200 && Bar().CanZoomOut(); ++i)
        Bar().ZoomOut();
    EXPECT_EQ(Bar().GetScale(), HorzScrollBarPanel::kSmallestScale);
    EXPECT_FALSE(Bar().CanZoomOut());
    Bar().SetScale(1e-30);
    EXPECT_EQ(Bar().GetScale(), HorzScrollBarPanel::kSmallestScale);
    Bar().SetScale(1.0);
    EXPECT_EQ(Bar().GetScale(), std::ldexp(1.0 + 0x1p-52, -13));
    // The page follows the scale: the curve width's time.
    EXPECT_EQ(Bar().GetPage(), std::llround(context->graph->GetRect().Width() / Bar().GetScale()));
}

TEST_F(TimeBar, ScrollToEndShowsTheDocumentEndInTheLastColumn) {
    Build();
    Bar().ScrollToEnd();
    const double scale = Bar().GetScale();
    EXPECT_EQ(Bar().GetPosition(), End() - std::llround(919 / scale));
    EXPECT_NEAR(static_cast<double>(context->XToTime(1129)), static_cast<double>(End()), 1 / scale);
    Bar().ScrollToBegin();
    EXPECT_EQ(Bar().GetPosition(), kDocumentStart);

    // In a scroll range the range moves along to the end.
    Bar().SetMode(HorzScrollBarPanel::kOneHour);
    Bar().ScrollToEnd();
    EXPECT_EQ(Bar().GetPosition(), End() - std::llround(919 / scale));
    EXPECT_EQ(Bar().GetRange().second, End() + Bar().GetNanosecondsPerPixel());
}

TEST_F(TimeBar, CenterOnTimePutsTheTimeInTheMiddleWithinTheDocument) {
    Build();
    const std::int64_t half = static_cast<std::int64_t>(920 / (2 * Bar().GetScale()));
    struct Case {
        std::int64_t time;
        bool atLeftEdge;
        std::int64_t position;
    };
    const Case cases[] = {
        {kDocumentStart + kDay, false, kDocumentStart + kDay - half},
        {kDocumentStart + kDay, true, kDocumentStart + kDay},
        {kDocumentStart - kDay, false, kDocumentStart},  // clamped to the start
        {kDocumentStart + 5 * kDay, true, End() + Bar().GetNanosecondsPerPixel() - Bar().GetPage()},
    };
    for (const Case& c : cases) {
        Bar().CenterOnTime(c.time, c.atLeftEdge);
        EXPECT_EQ(Bar().GetPosition(), c.position) << c.time - kDocumentStart;
    }
    // In an hour's range, a time outside the range moves the range.
    Bar().SetPosition(kDocumentStart);
    Bar().SetMode(HorzScrollBarPanel::kOneHour);
    Bar().CenterOnTime(kDocumentStart + 20 * kHour, true);
    EXPECT_EQ(Bar().GetPosition(), kDocumentStart + 20 * kHour);
    EXPECT_EQ(Minimum(), kDocumentStart + 20 * kHour);
}

TEST_F(TimeBar, VisibleRangeSwitchesTheScrollRangeOffAndFitsTheSpan) {
    Build();
    Bar().SetMode(HorzScrollBarPanel::kOneDay);
    Bar().SetVisibleRange(kDocumentStart + kHour, kDocumentStart + 2 * kHour);
    EXPECT_EQ(Bar().GetMode(), HorzScrollBarPanel::kWholeDocument);
    EXPECT_EQ(Bar().GetScale(), 919.0 / kHour);
    EXPECT_EQ(Bar().GetPosition(), kDocumentStart + kHour);
    EXPECT_EQ(context->XToTime(210), kDocumentStart + kHour);
    // Nothing for an empty span; a smallest scale raises the scale.
    Bar().SetVisibleRange(kDocumentStart, kDocumentStart);
    EXPECT_EQ(Bar().GetPosition(), kDocumentStart + kHour);
    Bar().SetVisibleRange(kDocumentStart, kDocumentStart + kDay, 1e-6);
    EXPECT_EQ(Bar().GetScale(), 1e-6);
}

TEST_F(TimeBar, KeysGoToTheEndsAndStepByTheTimeAxisTicks) {
    Build();
    Bar().SetPosition(kDocumentStart + kHour);
    // Before the time axis painted, its steps are 0: the arrows stay.
    EXPECT_TRUE(Bar().OnKeyDown(39, 0));
    EXPECT_TRUE(Bar().OnKeyDown(37, vis::layout::kShiftKey));
    EXPECT_EQ(Bar().GetPosition(), kDocumentStart + kHour);
    EXPECT_TRUE(Bar().OnKeyDown(35, 0));  // End
    EXPECT_EQ(Bar().GetPosition(), End() + Bar().GetNanosecondsPerPixel() - Bar().GetPage());
    EXPECT_TRUE(Bar().OnKeyDown(36, 0));  // Home
    EXPECT_EQ(Bar().GetPosition(), kDocumentStart);
    EXPECT_FALSE(Bar().OnKeyDown(35, vis::layout::kCtrlKey));
    EXPECT_FALSE(Bar().OnKeyDown(65, 0));
    EXPECT_EQ(Bar().GetPosition(), kDocumentStart);
    // The arrows of the bar step by the same (0) line.
    Click(ScrollBarPanel::kEndArrow);
    EXPECT_EQ(Bar().GetPosition(), kDocumentStart);
}

TEST_F(TimeBar, ThumbDraggedBeyondTheBarScrollsEveryTickByTheOvershootsTime) {
    Build();
    Bar().SetPosition(kDocumentStart + 3 * kHour);
    Bar().SetMode(HorzScrollBarPanel::kOneHour);
    Bar().Layout();
    const RectI thumb = Bar().GetPart(ScrollBarPanel::kThumb).rect;
    const PointI grab{(thumb.left + thumb.right) / 2, 790};
    owner.timers.clear();
    Bar().HandleMouse(kMouseMove, grab, 0, 0);
    Bar().HandleMouse(kLButtonDown, grab, 0, 0);
    const int beyond = Bar().GetPart(ScrollBarPanel::kEndArrow).rect.right + 40;
    Bar().HandleMouse(kMouseMove, PointI{beyond, 790}, 0, 0);
    const std::int64_t step = std::llround(40 / Bar().GetScale());
    const std::int64_t before = Bar().GetPosition();
    ASSERT_EQ(owner.timers.size(), 1u);
    const unsigned timer = owner.timers.begin()->first;
    owner.Fire(timer);
    EXPECT_EQ(Bar().GetPosition(), before + step);
    owner.Fire(timer);
    EXPECT_EQ(Bar().GetPosition(), before + 2 * step);
    EXPECT_GT(Minimum(), kDocumentStart + 3 * kHour);  // the hour's range moved along
    Bar().HandleMouse(kLButtonUp, PointI{beyond, 790}, 0, 0);
    owner.Fire(timer);
    EXPECT_EQ(Bar().GetPosition(), before + 2 * step);
}

// A narrow window with a thick time bar (a large system scroll-bar size): in
// an hour's range the thumb fills what is left of the track and cannot move.
TEST_F(TimeBar, ThumbThatFillsANarrowTrackIsLeftAlone) {
    auto freeRun = [&] {
        return Bar().GetPart(ScrollBarPanel::kPageBefore).rect.Width() +
               Bar().GetPart(ScrollBarPanel::kPageAfter).rect.Width();
    };
    // The widest window in which the thumb has no room to move.
    int width = 500;
    for (; width > 250; --width) {
        Build({.width = width, .horzScrollBarHeight = 30});
        Bar().SetPosition(kDocumentStart + 3 * kHour);
        Bar().SetMode(HorzScrollBarPanel::kOneHour);
        if (Bar().Layout() && Bar().IsScrollable() && freeRun() == 0)
            break;
    }
    ASSERT_GT(width, 250);
    const RectI thumb = Bar().GetPart(ScrollBarPanel::kThumb).rect;
    const std::int64_t position = Bar().GetPosition();
    const PointI grab{(thumb.left + thumb.right) / 2, 790};
    Bar().HandleMouse(kMouseMove, grab, 0, 0);
    Bar().HandleMouse(kLButtonDown, grab, 0, 0);
    Bar().HandleMouse(kMouseMove, PointI{grab.x + 3, 790}, 0, 0);
    Bar().HandleMouse(kMouseMove, PointI{grab.x - 5, 790}, 0, 0);
    Bar().HandleMouse(kLButtonUp, PointI{grab.x - 5, 790}, 0, 0);
    EXPECT_EQ(Bar().GetPosition(), position);
}

}  // namespace
}  // namespace views_test
