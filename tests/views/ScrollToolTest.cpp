// The scroll tool driven by simulated mouse input and by its timer messages
// (the running timer is stopped, so every tick is one the test sends): what
// it tells its parent, where it moves, and what it draws.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "tests/controls/ControlParent.h"
#include "tests/controls/LookAtIt.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/support/PumpMessages.h"
#include "tests/views/PictureFile.h"
#include "views/CScrollTool.h"
#include "views/IMutableScroller.h"

namespace scroll_tool_test {

namespace {

constexpr UINT kToolId = 3805;
constexpr int kWidth = 20;    // pixels; arrows are 20 long
constexpr int kHeight = 300;  // pixels; the track 260
constexpr int kArrow = 20;
constexpr std::int64_t kWide = std::int64_t{1} << 62;

struct Notice {
    UINT code;
    std::int64_t delta;
    int overshoot;
    std::int64_t position;  // the tool's position while the parent handled it
    bool operator==(const Notice&) const = default;
};

class NoticeParent : public CWnd {
public:
    std::vector<Notice> notices;
    CScrollTool* tool = nullptr;

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        const auto* n = reinterpret_cast<const CScrollTool::Notification*>(lParam);
        EXPECT_EQ(n->hdr.idFrom, kToolId);
        EXPECT_EQ(n->hdr.hwndFrom, tool->m_hWnd);
        notices.push_back(Notice{n->hdr.code, n->delta, n->overshoot, tool->GetPosition()});
        *result = 0;
        return TRUE;
    }
};

class StepRecorder : public IMutableScroller {
public:
    std::vector<int> types;
    void Scroll(CScrollTool*, int type) override { types.push_back(type); }
};

class ScrollTool : public ::testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 400, nullptr, nullptr));
        parent.tool = &tool;
        ASSERT_TRUE(tool.Create(WS_CHILD | WS_VISIBLE, CRect(50, 20, 50 + kWidth, 20 + kHeight), &parent, kToolId,
                                false));
        ::SetActiveWindow(parent.m_hWnd);
        Pump();
    }
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        parent.DestroyWindow();
        Pump();
        GraphEx_Exit();
    }

    static void Pump() { test::PumpMessages(); }
    POINT Screen(CPoint client) const { return control_test::ControlFixture::ToScreen(tool.m_hWnd, client); }
    // The range, cleared of the notices that setting it gave.
    void Range(std::int64_t minimum, std::int64_t maximum, std::int64_t line, std::int64_t page,
               std::int64_t position = 0) {
        tool.EnableWindow(TRUE);
        ASSERT_TRUE(tool.SetRange(minimum, maximum, line, page, true));
        tool.SetPosition(position, true);
        parent.notices.clear();
    }
    void Move(CPoint client) {
        platform::SimulateMouseMove(Screen(client), clock);
        Pump();
    }
    // Moves there and presses; the repeat timer the press started is
    // stopped, so only ticks the test sends count.
    void Press(CPoint client, DWORD after = 1000) {
        clock += after;
        Move(client);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, Screen(client), clock);
        Pump();
        for (UINT id = 1; id <= 4; ++id)
            ::KillTimer(tool.m_hWnd, id);
    }
    void Release(CPoint client) {
        platform::SimulateMouseButton(platform::MouseButton::Left, false, Screen(client), clock);
        Pump();
    }
    void Click(CPoint client, DWORD after = 1000) {
        Press(client, after);
        Release(client);
    }
    // The wheel reaches the window with the focus.
    void Wheel(int delta) {
        tool.SetFocus();
        platform::SimulateMouseWheel(delta, Screen({10, 150}), clock += 1000);
        Pump();
    }
    void Ticks(UINT id, int count) {
        for (int i = 0; i < count; ++i)
            tool.SendMessage(WM_TIMER, id, 0);
    }
    COLORREF Pixel(int x, int y) {
        ::UpdateWindow(tool.m_hWnd);
        Pump();
        return platform::GetWindowPixel(tool.m_hWnd, x, y);
    }
    // The thumb's rows [first, last) as drawn: the only place in the track
    // where two neighbouring pixels of a row are both the face colour (the
    // halftone track alternates).
    std::pair<int, int> ThumbRows() {
        const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
        int first = -1, last = -1;
        for (int y = kArrow; y < kHeight - kArrow; ++y)
            if (Pixel(2, y) == face && Pixel(3, y) == face) {
                if (first < 0)
                    first = y;
                last = y;
            }
        // The face starts two pixels inside the thumb's edge.
        return first < 0 ? std::pair{0, 0} : std::pair{first - 2, last + 3};
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> codes;
        for (const Notice& n : parent.notices)
            codes.push_back(n.code);
        return codes;
    }

    NoticeParent parent;
    CScrollTool tool;
    DWORD clock = 100000;  // ms, the time stamp of simulated input
};

TEST_F(ScrollTool, RangesWithoutRoomForAPageDisableTheToolSilently) {
    struct Case {
        std::int64_t minimum, maximum, line, page;
        bool accepted;
    };
    const Case cases[] = {
        {0, 100, 1, 10, true},
        {0, 100, 1, 99, true},
        {0, 100, 1, 100, false},  // minimum + page == maximum
        {50, 40, 1, 0, false},
        {0, 100, 1, -1, false},
        {0, 100, -1, 10, false},
        {-kWide, kWide, 1, 1, true},  // a span beyond 63 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " page " << c.page);
        tool.EnableWindow(TRUE);
        tool.SetRange(0, 1000, 1, 10, false);
        tool.SetPosition(30, false);
        parent.notices.clear();
        EXPECT_EQ(tool.SetRange(c.minimum, c.maximum, c.line, c.page, true), c.accepted);
        EXPECT_EQ(tool.IsWindowEnabled() != FALSE, c.accepted);
        if (c.accepted) {
            // The position is re-applied within the new range.
            ASSERT_EQ(parent.notices.size(), 1u);
            EXPECT_EQ(tool.GetPosition(), std::clamp<std::int64_t>(30, c.minimum, c.maximum - c.page));
        } else {
            EXPECT_TRUE(parent.notices.empty());
            EXPECT_EQ(tool.GetPosition(), c.minimum);
            EXPECT_EQ(ThumbRows(), (std::pair{0, 0}));  // no thumb
        }
    }
}

TEST_F(ScrollTool, ThumbIsItsShareOfTheTrackButAtLeastTenPixels) {
    Range(0, 1000, 1, 500);
    EXPECT_EQ(ThumbRows(), (std::pair{kArrow, kArrow + 130}));
    Range(-kWide, kWide, 1, 1, 0);  // a page of 1 ns over 2^63 ns, thumb in the middle
    const auto [top, bottom] = ThumbRows();
    EXPECT_EQ(bottom - top, CScrollTool::kMinThumbLength);
    EXPECT_EQ(top, kArrow + (260 - 10) / 2);
}

TEST_F(ScrollTool, SetPositionClampsAndAlwaysNotifies) {
    Range(0, 100, 1, 10);
    struct Step {
        std::int64_t request, position, delta;
    };
    const Step steps[] = {{50, 50, 50}, {50, 50, 0}, {95, 90, 40}, {1000, 90, 0}, {-5, 0, -90}, {0, 0, 0}};
    for (const Step& s : steps) {
        parent.notices.clear();
        tool.SetPosition(s.request, false);
        EXPECT_EQ(parent.notices, (std::vector<Notice>{{CScrollTool::kPositionSet, s.delta, 0, s.position}}))
            << "request " << s.request;
    }
}

TEST_F(ScrollTool, ArrowsTrackWheelAndDoubleClickStepTheTool) {
    Range(0, 1000, 7, 100);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::int64_t position;
    };
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const std::int64_t wheel = 7 * static_cast<std::int64_t>(lines);
    const Case cases[] = {
        {"down arrow", [&] { Click({10, kHeight - 5}); }, 7},
        {"track after the thumb", [&] { Click({10, 250}); }, 107},
        {"track before the thumb", [&] { Click({10, 25}); }, 7},
        {"up arrow", [&] { Click({10, 5}); }, 0},
        {"up arrow at the start", [&] { Click({10, 5}); }, 0},
        {"wheel towards the user", [&] { Wheel(-120); }, wheel},
        {"wheel away", [&] { Wheel(120); }, 0},
        // The second press of a double click steps again.
        {"double click", [&] { Click({10, kHeight - 5}); Click({10, kHeight - 5}, 100); }, 14},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(tool.GetPosition(), c.position) << c.what;
    }
}

TEST_F(ScrollTool, ThumbDragFollowsSnapsBackSidewaysAndReportsOvershoot) {
    Range(0, 1000, 1, 100);  // thumb 26 px, 234 px of room for 900 ns
    Press({10, 30});         // 10 px into the thumb
    struct Step {
        CPoint at;
        std::int64_t position;
        int overshoot;
    };
    const Step steps[] = {
        {{10, 30 + 117}, 450, 0},
        {{kWidth + 100, 30 + 117}, 0, 0},  // 100 px off to the side: back to where the drag began
        {{kWidth + 99, 30 + 117}, 450, 0},  // back in reach: tracking again
        {{-99, 30 + 117}, 450, 0},
        {{-100, 30 + 117}, 0, 0},
        {{10, kHeight + 25}, 900, 25},  // beyond the end
        {{10, -15}, 0, -15},            // before the start
    };
    for (const Step& s : steps) {
        parent.notices.clear();
        Move(s.at);
        ASSERT_EQ(parent.notices.size(), 1u) << s.at.x << "," << s.at.y;
        EXPECT_EQ(parent.notices[0].code, CScrollTool::kPositionSet);
        EXPECT_EQ(parent.notices[0].position, s.position) << s.at.x << "," << s.at.y;
        EXPECT_EQ(parent.notices[0].overshoot, s.overshoot) << s.at.x << "," << s.at.y;
    }
    parent.notices.clear();
    Release({10, -15});
    EXPECT_EQ(parent.notices, (std::vector<Notice>{{CScrollTool::kDragEnded, 0, 0, 0}}));
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ScrollTool, DragStartsWithItsOwnNotice) {
    Range(0, 1000, 1, 100, 450);
    Press({10, 150});
    EXPECT_EQ(Codes(), (std::vector<UINT>{CScrollTool::kDragStarted}));
    Release({10, 150});
    EXPECT_EQ(Codes(), (std::vector<UINT>{CScrollTool::kDragStarted, CScrollTool::kDragEnded}));
}

TEST_F(ScrollTool, HeldPartsRepeatFromTheSeventhTick) {
    Range(0, 1000, 1, 100);
    Press({10, kHeight - 5});  // the down arrow: timer 4
    EXPECT_EQ(tool.GetPosition(), 1);
    Ticks(4, 6);
    EXPECT_EQ(tool.GetPosition(), 1);
    Ticks(4, 1);
    EXPECT_EQ(tool.GetPosition(), 2);
    Ticks(4, 2);
    EXPECT_EQ(tool.GetPosition(), 4);
    Release({10, kHeight - 5});
    Ticks(4, 3);
    EXPECT_EQ(tool.GetPosition(), 4);

    // A held track part pages until the thumb reaches the pointer.
    tool.SetPosition(0, true);
    Press({10, 100});  // timer 3; the thumb 20..46 pages to 46..72
    EXPECT_EQ(tool.GetPosition(), 100);
    Ticks(3, 30);
    EXPECT_EQ(tool.GetPosition(), 300);  // thumb 98..124 under the pointer
    Release({10, 100});
}

TEST_F(ScrollTool, DelegateTakesEveryStepAndTheToolStaysPut) {
    Range(0, 1000, 1, 100, 450);
    StepRecorder recorder;
    tool.SetDelegate(&recorder);
    Click({10, 5});
    Click({10, 30});
    Click({10, 250});
    Press({10, kHeight - 5});
    Ticks(4, 7);
    Release({10, kHeight - 5});
    Wheel(-120);
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    std::vector<int> expected{0, 1, 2, 3, 3};
    expected.insert(expected.end(), lines, 3);
    EXPECT_EQ(recorder.types, expected);
    EXPECT_EQ(tool.GetPosition(), 450);
    EXPECT_TRUE(parent.notices.empty());
}

TEST_F(ScrollTool, DisablingEndsADragAndStopsAllSteps) {
    Range(0, 1000, 1, 100);
    Press({10, 30});
    Move({10, 147});
    parent.notices.clear();
    tool.EnableWindow(FALSE);
    EXPECT_EQ(Codes(), (std::vector<UINT>{CScrollTool::kDragEnded}));
    EXPECT_EQ(::GetCapture(), nullptr);
    parent.notices.clear();
    Release({10, 147});
    tool.Scroll(CScrollTool::LineForward);
    Click({10, kHeight - 5});
    EXPECT_TRUE(parent.notices.empty());
    EXPECT_EQ(tool.GetPosition(), 450);
}

// A person can look at the picture: ORVALEN_PICTURE_DIR keeps it.
TEST_F(ScrollTool, PictureShowsTheGripDotsAndTheHeldTrackInverted) {
    Range(0, 1000, 10, 100, 450);  // thumb 137..163
    StepRecorder stays;            // the held part does not move the thumb away
    tool.SetDelegate(&stays);
    Press({10, 60});  // the track before the thumb, held
    control_test::LookAtIt("ORVALEN_SCROLL_TOOL_LOOK_MS");
    renderer_test::DibCanvas canvas(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            canvas.SetPixel(x, y, Pixel(x, y));
    views_test::SavePicture(canvas.dc, "scroll-tool.png");
    EXPECT_EQ(ThumbRows(), (std::pair{137, 163}));
    // The grip starts at (4, 140): light dots on even rows, each with a
    // shadow one pixel right and down, face colour between.
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW),
                   face = ::GetSysColor(COLOR_BTNFACE);
    struct Dot {
        int x, y;
        COLORREF colour;
    };
    const Dot dots[] = {{4, 140, light},  {5, 141, shadow}, {8, 140, light},  {9, 141, shadow},
                        {6, 142, light},  {7, 143, shadow}, {12, 144, light}, {13, 145, shadow},
                        {5, 140, face},   {4, 141, face},   {7, 142, face},   {14, 158, light},
                        {15, 159, shadow}, {3, 150, face}};
    for (const Dot& d : dots)
        EXPECT_EQ(canvas.Pixel(d.x, d.y), d.colour) << d.x << "," << d.y;
    // The held part is the other part's halftone inverted, pixel for pixel.
    for (int x : {3, 4, 10})
        for (int y : {40, 41, 100})
            EXPECT_EQ(canvas.Pixel(x, y), ~canvas.Pixel(x, y + 160) & 0x00FFFFFF) << x << "," << y;
    Release({10, 60});
    EXPECT_EQ(Pixel(3, 40), canvas.Pixel(3, 200));
}

}  // namespace

}  // namespace scroll_tool_test
