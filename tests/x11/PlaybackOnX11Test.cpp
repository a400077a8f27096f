// Playback worked by a person on an X server: with the time axis's context
// menu open, the red cursor goes on moving on the screen and in the trace,
// as the Video box's timer runs behind the menu, and the program answers
// meanwhile.
#include "ProgramPerson.h"
#include "X11Test.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>

#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "document/Cursors.h"
#include "document/Flag.h"
#include "services/app/ToolBoxAccess.h"
#include "toolboxes/video/CVideoToolBox.h"
#include "views/COrvalenView.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/TimeAxisPanel.h"

namespace playback_on_x11_test {
namespace {

using x11_test::Key;
using x11_test::Person;

class PlaybackOnX11 : public x11_test::TraceOnX11 {
protected:
    PlaybackOnX11() : TraceOnX11("playback", 2, true) {}
};

// What the person works with, found on the user-interface thread.
struct Program {
    COrvalenDoc* document = nullptr;
    CVisGraphNg* graph = nullptr;
    CVideoToolBox* video = nullptr;
};

// The red cursor's time (ns, -1 without it); none when the user-interface
// thread did not answer in time.
std::optional<std::int64_t> TimeOfR(Person& at, const Program& program) {
    std::int64_t time = -1;
    if (!at.OnUiThread([&] {
            if (const doc::Flag* r = program.document->GetFlagList().GetCursor(doc::Cursor::Red))
                time = r->GetTime();
        }))
        return std::nullopt;
    return time;
}

// A panel's rectangle of the graph on the screen.
RECT PanelOnScreen(const Program& program, const vis::layout::RectI& panel) {
    RECT r{panel.left, panel.top, panel.right, panel.bottom};
    ::MapWindowPoints(program.graph->m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Presses the Video box's Play button once it can be, until the box plays:
// where the button is on the screen; none when it could not be pressed or
// did not play.
std::optional<POINT> PressPlay(Person& at, const Program& program) {
    POINT play{};
    const bool ready = Person::Within(x11_test::kShowsWithinMs, [&] {
        bool pressable = false;
        at.OnUiThread([&] {
            CButton& button = program.video->GetPlayButton();
            pressable = button.IsWindowVisible() && button.IsWindowEnabled();
            RECT r{};
            button.GetWindowRect(&r);
            play = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
        return pressable;
    });
    if (!ready)
        return std::nullopt;
    at.Click(play);
    const bool playing = Person::Within(x11_test::kShowsWithinMs, [&] {
        bool now = false;
        at.OnUiThread([&] { now = program.video->IsPlaying(); });
        return now;
    });
    return playing ? std::optional<POINT>(play) : std::nullopt;
}

// The column of the picture the red cursor's line is drawn in: the first
// that is tinted red (the line is see-through over the white behind the
// curves) over most of its height; -1 for none.
int RedLineIn(const x11_test::Picture& curves) {
    const auto reddish = [](std::uint32_t pixel) {
        const int red = static_cast<int>(pixel >> 16) & 0xFF;
        const int green = static_cast<int>(pixel >> 8) & 0xFF;
        const int blue = static_cast<int>(pixel) & 0xFF;
        return red >= 0xF0 && green <= 0xC0 && std::abs(green - blue) <= 8;
    };
    for (int x = 0; x < curves.width; ++x) {
        int red = 0;
        for (int y = 0; y < curves.height; ++y)
            red += reddish(curves.At(x, y));
        if (red * 3 > curves.height * 2)
            return x;
    }
    return -1;
}

TEST_F(PlaybackOnX11, TheRedCursorGoesOnMovingWhileAContextMenuIsOpen) {
    Program program;
    const int code = x11_test::RunProgramWithPerson(
        [&](CMainFrame* frame) {
            program.document = OpenMaximised(frame);
            ASSERT_NE(program.document, nullptr);
            auto* view = dynamic_cast<COrvalenView*>(frame->MDIGetActive()->GetActiveView());
            ASSERT_NE(view, nullptr);
            program.graph = view->GetGraph();
            program.video = dynamic_cast<CVideoToolBox*>(frame->GetBox(kVideoToolBox));
            ASSERT_NE(program.video, nullptr);
            frame->ShowControlBar(program.video, TRUE, FALSE);
        },
        [&](Person& at) {
            const std::optional<POINT> play = PressPlay(at, program);
            ASSERT_TRUE(play) << "Play pressed: playing";

            RECT curves{};
            POINT axis{};
            at.OnUiThread([&] {
                const vis::graph::GraphContext& context = program.graph->GetContext();
                curves = PanelOnScreen(program, context.graph->GetRect());
                const RECT timeAxis = PanelOnScreen(program, context.timeAxis->GetRect());
                axis = POINT{(timeAxis.left + timeAxis.right) / 2, (timeAxis.top + timeAxis.bottom) / 2};
            });
            at.RightClick(axis);
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return at.MenuShown(); }))
                << "the time axis's context menu";
            const int opened = RedLineIn(at.Capture(curves));
            const std::optional<std::int64_t> first = TimeOfR(at, program);
            ASSERT_TRUE(first) << "the program answers while the menu is open";
            EXPECT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] {
                const int now = RedLineIn(at.Capture(curves));
                return now >= 0 && now > opened;
            })) << "the red cursor moves on the screen behind the menu";
            const std::optional<std::int64_t> later = TimeOfR(at, program);
            ASSERT_TRUE(later);
            EXPECT_GT(*later, *first) << "and in the trace";
            EXPECT_TRUE(at.MenuShown()) << "with the menu still open";

            at.Tap(Key::Escape);
            EXPECT_TRUE(Person::Within(x11_test::kClosesWithinMs, [&] { return !at.MenuShown(); }));
            at.Click(*play);  // stops playing
        });
    EXPECT_EQ(code, 0);
}

// A cursor's time (ns, -1 without it); none when the user-interface thread
// did not answer in time.
std::optional<std::int64_t> TimeOf(Person& at, const Program& program, doc::Cursor cursor) {
    std::int64_t time = -1;
    if (!at.OnUiThread([&] {
            if (const doc::Flag* flag = program.document->GetFlagList().GetCursor(cursor))
                time = flag->GetTime();
        }))
        return std::nullopt;
    return time;
}

// How far R moves while the clock runs about `ms`: both in ns.
struct Pace {
    std::int64_t trace = 0;
    std::int64_t clock = 0;
};
std::optional<Pace> PaceOfR(Person& at, const Program& program, int ms) {
    const auto before = std::chrono::steady_clock::now();
    const std::optional<std::int64_t> first = TimeOfR(at, program);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const std::optional<std::int64_t> last = TimeOfR(at, program);
    const auto after = std::chrono::steady_clock::now();
    if (!first || !last)
        return std::nullopt;
    return Pace{*last - *first, std::chrono::duration_cast<std::chrono::nanoseconds>(after - before).count()};
}

// Three copies of the demonstration cascaded, the front one playing past its
// camera's video (the first 10 s of a minute): R moves 100 ms a step, never
// ahead of the clock; "Place Cursor B" from the time axis's context menu,
// picked while it plays, puts B where the menu opened and leaves R to the
// playback, which goes on at the same pace.
TEST_F(PlaybackOnX11, PlacingCursorBWhilePlayingPastTheVideosEndMovesOnlyB) {
    constexpr std::int64_t kStep = 100'000'000;  // ns R moves a playback step
    Program program;
    std::int64_t start = 0;
    const int code = x11_test::RunProgramWithPerson(
        [&](CMainFrame* frame) {
            ASSERT_NE(OpenMaximised(frame), nullptr);
            ASSERT_NE(OpenCopy("second"), nullptr);
            program.document = OpenCopy("third");
            ASSERT_NE(program.document, nullptr);
            frame->MDICascade();
            auto* view = dynamic_cast<COrvalenView*>(frame->MDIGetActive()->GetActiveView());
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(view->GetDocument(), program.document);
            program.graph = view->GetGraph();
            program.video = dynamic_cast<CVideoToolBox*>(frame->GetBox(kVideoToolBox));
            ASSERT_NE(program.video, nullptr);
            frame->ShowControlBar(program.video, TRUE, FALSE);
            // Just before the camera's video ends.
            start = program.document->GetStartTime();
            program.document->GetFlagList().PlaceCursor(doc::Cursor::Red, start + 9'700'000'000);
            NotifyToolBoxes(kFlagsToolBox, nullptr, false);
        },
        [&](Person& at) {
            const std::optional<POINT> play = PressPlay(at, program);
            ASSERT_TRUE(play) << "Play pressed: playing";
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] {
                const std::optional<std::int64_t> r = TimeOfR(at, program);
                return r && *r > start + 10'300'000'000;
            })) << "playing past the video's end";
            const std::optional<Pace> before = PaceOfR(at, program, 1500);
            ASSERT_TRUE(before);
            EXPECT_LE(before->trace, before->clock + kStep) << "R no faster than the clock";
            EXPECT_GT(before->trace, 0) << "R moves";

            // A right click on the time axis, well ahead of R: Place Cursor B.
            POINT menuAt{};
            std::int64_t menuTime = 0;
            at.OnUiThread([&] {
                const vis::graph::GraphContext& context = program.graph->GetContext();
                const vis::layout::RectI axis = context.timeAxis->GetRect();
                const RECT onScreen = PanelOnScreen(program, axis);
                const int x = axis.left + (axis.right - axis.left) * 2 / 3;
                menuTime = context.XToTime(x);
                menuAt = POINT{onScreen.left + (x - axis.left), (onScreen.top + onScreen.bottom) / 2};
            });
            const std::optional<std::int64_t> rBeforeMenu = TimeOfR(at, program);
            ASSERT_TRUE(rBeforeMenu);
            ASSERT_GT(menuTime, *rBeforeMenu + 5'000'000'000) << "B is to go well ahead of R";
            const auto menuOpened = std::chrono::steady_clock::now();
            at.RightClick(menuAt);
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return at.MenuShown(); }))
                << "the time axis's context menu";
            at.Type("b");
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] {
                const std::optional<std::int64_t> b = TimeOf(at, program, doc::Cursor::Blue);
                return b && *b != -1;
            })) << "B placed";
            const std::optional<std::int64_t> b = TimeOf(at, program, doc::Cursor::Blue);
            const std::optional<std::int64_t> rAfterMenu = TimeOfR(at, program);
            const auto menuDone = std::chrono::steady_clock::now();
            ASSERT_TRUE(b && rAfterMenu);
            // Within a few pixels' time of where the menu opened (snapping aside).
            EXPECT_LT(std::abs(*b - menuTime), 1'000'000'000) << "B where the menu opened";
            const std::int64_t menuClock =
                std::chrono::duration_cast<std::chrono::nanoseconds>(menuDone - menuOpened).count();
            EXPECT_LE(*rAfterMenu - *rBeforeMenu, menuClock + 2 * kStep) << "R only played on meanwhile";

            const std::optional<Pace> after = PaceOfR(at, program, 2500);
            ASSERT_TRUE(after);
            EXPECT_LE(after->trace, after->clock + kStep) << "R no faster than the clock after B was placed";
            EXPECT_GT(after->trace, 0) << "R goes on";
            bool playing = false;
            at.OnUiThread([&] { playing = program.video->IsPlaying(); });
            EXPECT_TRUE(playing);
            at.Click(*play);  // stops playing
        });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace playback_on_x11_test
