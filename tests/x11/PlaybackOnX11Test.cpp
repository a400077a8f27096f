// Playback worked by a person on an X server: with the time axis's context
// menu or a menu of the menu bar open, the red cursor goes on moving on the
// screen and in the trace, as the Video box's timer runs behind the menu,
// also when each round of the program's loop takes longer than a step.
#include "ProgramPerson.h"
#include "X11Test.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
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

// A busy machine: every quarter of a second a round of the program's loop
// paints for 150 ms, longer than a playback step (a window of its own, which
// changes nothing on the screen). The paint also notes R's time, so that the
// person reads R without handing the program any work (which would itself
// wake a loop that sleeps).
struct BusyRounds {
    static constexpr UINT_PTR kTimer = 1;
    static constexpr UINT kEveryMs = 250;
    static constexpr int kPaintMs = 150;
    // R's time (ns, -1 without it) when the clock read `at`.
    struct Sample {
        std::int64_t r = -1;
        std::chrono::steady_clock::time_point at;
    };
    COrvalenDoc* document = nullptr;
    std::mutex lock;
    Sample last;  // guarded by lock

    Sample Last() {
        std::lock_guard<std::mutex> guard(lock);
        return last;
    }
};
BusyRounds* g_busy = nullptr;

LRESULT CALLBACK BusyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        ::InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        ::BeginPaint(hwnd, &paint);  // nothing drawn
        std::this_thread::sleep_for(std::chrono::milliseconds(BusyRounds::kPaintMs));
        {
            const doc::Flag* r = g_busy->document->GetFlagList().GetCursor(doc::Cursor::Red);
            std::lock_guard<std::mutex> guard(g_busy->lock);
            g_busy->last = BusyRounds::Sample{r != nullptr ? r->GetTime() : -1, std::chrono::steady_clock::now()};
        }
        ::EndPaint(hwnd, &paint);
        return 0;
    }
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The busy window, a pixel the main window owns; null when it could not be made.
HWND MakeBusyWindow(HWND main) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &BusyWindowProc;
        wc.lpszClassName = L"PlaybackOnX11Busy";
        return ::RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    HWND busy = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"PlaybackOnX11Busy", L"",
                                  WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, main, nullptr, nullptr, nullptr);
    if (busy != nullptr && ::SetTimer(busy, BusyRounds::kTimer, BusyRounds::kEveryMs, nullptr) == 0) {
        ::DestroyWindow(busy);
        return nullptr;
    }
    return busy;
}

// A menu that runs a loop of Qt's own, opened by the person where the
// program plays; false when it did not show.
struct MenuCase {
    const char* name;
    std::function<bool(Person&, POINT timeAxis)> open;
};

const MenuCase kMenus[] = {
    {"TheTimeAxissContextMenu",
     [](Person& at, POINT timeAxis) {
         at.RightClick(timeAxis);
         return Person::Within(x11_test::kShowsWithinMs, [&] { return at.MenuShown(); });
     }},
    {"TheFileMenuOfTheMenuBar", [](Person& at, POINT) { return at.OpenMenu('f'); }},
};

class PlaybackBehindAMenuOnX11 : public PlaybackOnX11, public ::testing::WithParamInterface<MenuCase> {};

// Playing past the camera's video, R moves a step each time the Video box's
// timer falls due; with a menu open, the mouse still, it goes on so for
// seconds, on the screen and in the trace, never ahead of the clock, though
// rounds of the loop take longer than a step, and the menu stays open.
TEST_P(PlaybackBehindAMenuOnX11, TheRedCursorGoesOnMovingBehindTheMenuWhenRoundsTakeLongerThanAStep) {
    constexpr std::int64_t kStep = 100'000'000;       // ns R moves a playback step
    constexpr std::int64_t kBehindMenu = 3'000'000'000;  // ns R is to move with the menu open
    constexpr int kMovesWithinMs = 120'000;            // 30 steps at the worst a loaded machine gives
    constexpr std::int64_t kPlayFrom = 12'000'000'000;  // ns into the trace, past the camera's video (its first 10 s)
    Program program;
    BusyRounds busy;
    g_busy = &busy;
    HWND busyWindow = nullptr;
    std::int64_t start = 0;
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
            start = program.document->GetStartTime();
            program.document->GetFlagList().PlaceCursor(doc::Cursor::Red, start + kPlayFrom);
            NotifyToolBoxes(kFlagsToolBox, nullptr, false);
            busy.document = program.document;
        },
        [&](Person& at) {
            const std::optional<POINT> play = PressPlay(at, program);
            ASSERT_TRUE(play) << "Play pressed: playing";
            ASSERT_TRUE(at.OnUiThread([&] { busyWindow = MakeBusyWindow(at.Main()); }));
            ASSERT_NE(busyWindow, nullptr);
            RECT curves{};
            POINT axis{};
            at.OnUiThread([&] {
                const vis::graph::GraphContext& context = program.graph->GetContext();
                curves = PanelOnScreen(program, context.graph->GetRect());
                const RECT timeAxis = PanelOnScreen(program, context.timeAxis->GetRect());
                axis = POINT{(timeAxis.left + timeAxis.right) / 2, (timeAxis.top + timeAxis.bottom) / 2};
            });
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return busy.Last().r > start + kPlayFrom; }))
                << "R moves while playing";

            ASSERT_TRUE(GetParam().open(at, axis)) << "the menu shows";
            const BusyRounds::Sample first = busy.Last();
            const int lineAtFirst = RedLineIn(at.Capture(curves));
            const bool moved =
                Person::Within(kMovesWithinMs, [&] { return busy.Last().r >= first.r + kBehindMenu; });
            const BusyRounds::Sample last = busy.Last();
            const bool stillOpen = at.MenuShown();
            const int lineAtLast = RedLineIn(at.Capture(curves));
            const std::int64_t clock =
                std::chrono::duration_cast<std::chrono::nanoseconds>(last.at - first.at).count();
            std::printf("behind the menu R moved %.3f s in %.3f s of the clock\n",
                        static_cast<double>(last.r - first.r) / 1e9, static_cast<double>(clock) / 1e9);
            EXPECT_TRUE(moved) << "R moved " << (last.r - first.r) / 1'000'000 << " ms behind the menu in "
                               << clock / 1'000'000 << " ms";
            EXPECT_LE(last.r - first.r, clock + kStep) << "R no faster than the clock";
            EXPECT_TRUE(stillOpen) << "with the menu still open";
            EXPECT_GT(lineAtLast, lineAtFirst) << "the red cursor moves on the screen behind the menu";

            at.Tap(Key::Escape);
            EXPECT_TRUE(Person::Within(x11_test::kClosesWithinMs, [&] { return !at.MenuShown(); }));
            const std::int64_t afterMenu = busy.Last().r;
            EXPECT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return busy.Last().r > afterMenu; }))
                << "and on after it";
            at.Click(*play);  // stops playing
            at.OnUiThread([&] { ::DestroyWindow(busyWindow); });
        });
    g_busy = nullptr;
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Menus, PlaybackBehindAMenuOnX11, ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return std::string(info.param.name); });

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
