// The divider bar dragged by simulated mouse and keys: every drag ends with
// one notification of the new position, clamped to the limits.
#include "ControlParent.h"

#include "controls/CDivider.h"
#include "controls/CPropertyCtrl.h"

#include <functional>
#include <string>

namespace divider_test {

using namespace control_test;

namespace {

constexpr UINT kDividerId = 12;
constexpr int kThickness = 6;

// What happens between the press and the end of a drag, queued as the user's
// input before the press is handled.
struct Step {
    enum Kind { Move, Release, RightPress, Key } kind;
    int value;  // Move: pixels along the axis from the press point; Key: the virtual key
};

struct DragCase {
    std::string name;
    bool horizontal;
    int parentLength;  // client height (horizontal) or width (vertical)
    int start;         // the divider's position before the drag
    int leadingLimit;
    int trailingLimit;
    std::vector<Step> steps;
    int position;  // after the drag
    int keyDownsThrough = 0;
};

class Dividers : public ControlFixture {
protected:
    // Input queued before the drag takes the capture is delivered to the
    // window under the pointer: a backdrop keeps far points on a window.
    void SetUp() override {
        ASSERT_TRUE(backdrop.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 1200, nullptr, nullptr));
        ControlFixture::SetUp();
    }
    void TearDown() override {
        ControlFixture::TearDown();
        backdrop.DestroyWindow();
    }

    // Presses on the divider's middle, queues the steps and handles them all.
    void Drag(CDivider& divider, bool horizontal, const std::vector<Step>& steps) {
        CRect window;
        divider.GetWindowRect(&window);
        const POINT press = window.CenterPoint();
        auto along = [&](int offset) {
            return horizontal ? POINT{press.x, press.y + offset} : POINT{press.x + offset, press.y};
        };
        clock += 1000;
        platform::SimulateMouseMove(press, clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, press, clock);
        POINT last = press;
        bool released = false;
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Move:
                last = along(step.value);
                platform::SimulateMouseMove(last, clock);
                break;
            case Step::Release:
                platform::SimulateMouseButton(platform::MouseButton::Left, false, last, clock);
                released = true;
                break;
            case Step::RightPress:
                platform::SimulateMouseButton(platform::MouseButton::Right, true, last, clock);
                platform::SimulateMouseButton(platform::MouseButton::Right, false, last, clock);
                break;
            case Step::Key:
                platform::SimulateKey(step.value, true);
                platform::SimulateKey(step.value, false);
                break;
            }
        }
        Pump();
        if (!released) {
            platform::SimulateMouseButton(platform::MouseButton::Left, false, last, clock);
            Pump();
        }
    }

    CWnd backdrop;
};

TEST_F(Dividers, DragMovesTheDividerWithinItsLimitsAndNotifiesOnce) {
    using S = Step;
    const DragCase cases[] = {
        {"down", true, 300, 100, 50, 60, {{S::Move, 20}, {S::Move, 40}, {S::Release, 0}}, 140},
        {"above the leading limit", true, 300, 100, 50, 60, {{S::Move, -90}, {S::Release, 0}}, 50},
        {"below the trailing limit", true, 300, 100, 50, 60, {{S::Move, 500}, {S::Release, 0}}, 300 - 60 - kThickness},
        {"no movement", true, 300, 100, 50, 60, {{S::Release, 0}}, 100},
        {"escape keeps the bar's place", true, 300, 100, 50, 60, {{S::Move, 30}, {S::Key, VK_ESCAPE}, {S::Move, 80}},
         130},
        {"right button ends it", true, 300, 100, 0, 0, {{S::Move, -30}, {S::RightPress, 0}}, 70},
        {"other keys reach nobody", true, 300, 100, 0, 0,
         {{S::Move, 10}, {S::Key, 'X'}, {S::Key, VK_RETURN}, {S::Move, 25}, {S::Release, 0}}, 125},
        {"parent smaller than divider and limits", true, 100, 20, 50, 60, {{S::Move, 70}, {S::Release, 0}}, 50},
        {"parent smaller, dragged up", true, 100, 20, 50, 60, {{S::Move, -15}, {S::Release, 0}}, 50},
        {"vertical", false, 400, 150, 30, 30, {{S::Move, -200}, {S::Release, 0}}, 30},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int across = c.horizontal ? 400 : 300;
        parent.SetWindowPos(nullptr, 0, 0, c.horizontal ? across : c.parentLength,
                            c.horizontal ? c.parentLength : across, SWP_NOMOVE | SWP_NOZORDER);
        const CRect place = c.horizontal ? CRect(0, c.start, across, c.start + kThickness)
                                         : CRect(c.start, 0, c.start + kThickness, across);
        CDivider divider;
        ASSERT_TRUE(divider.Create(WS_CHILD | WS_VISIBLE, place, &parent, kDividerId, c.horizontal, true));
        parent.divider = divider.m_hWnd;
        EXPECT_EQ(divider.GetPosition(), c.start);
        divider.SetLeadingLimit(c.leadingLimit);
        divider.SetTrailingLimit(c.trailingLimit);
        parent.SetFocus();
        Pump();
        parent.notices.clear();
        parent.keyDowns = 0;

        Drag(divider, c.horizontal, c.steps);

        EXPECT_EQ(parent.notices, (std::vector<Notice>{{kDividerId, OCN_VALUECHANGED, c.position}}));
        EXPECT_EQ(divider.GetPosition(), c.position);
        CRect now;
        divider.GetWindowRect(&now);
        parent.ScreenToClient(&now);
        EXPECT_EQ(now, place + (c.horizontal ? CPoint(0, c.position - c.start) : CPoint(c.position - c.start, 0)));
        EXPECT_EQ(parent.keyDowns, c.keyDownsThrough);
        EXPECT_EQ(::GetCapture(), nullptr);
        divider.DestroyWindow();
    }
}

TEST_F(Dividers, MovedByCodeTheDividerKnowsItsPlaceWithoutNotifying) {
    CDivider divider;
    ASSERT_TRUE(divider.Create(WS_CHILD | WS_VISIBLE, CRect(0, 80, 400, 86), &parent, kDividerId, true, false));
    parent.divider = divider.m_hWnd;
    divider.SetWindowPos(nullptr, 0, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    divider.MoveWindow(0, 190, 400, 6);
    divider.SetWindowPos(nullptr, 0, 0, 400, 8, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(divider.GetPosition(), 190);
    EXPECT_TRUE(parent.notices.empty());

    // Without a grip: a raised frame around the button face.
    EXPECT_EQ(platform::GetWindowPixel(divider.m_hWnd, 200, 4), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_NE(platform::GetWindowPixel(divider.m_hWnd, 200, 7), ::GetSysColor(COLOR_BTNFACE));
}

}  // namespace

}  // namespace divider_test
