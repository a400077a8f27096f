// Playback worked by a person on an X server: with the time axis's context
// menu open, the red cursor goes on moving on the screen and in the trace,
// as the Video box's timer runs behind the menu, and the program answers
// meanwhile.
#include "ProgramPerson.h"
#include "X11Test.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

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
            POINT play{};
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] {
                bool ready = false;
                at.OnUiThread([&] {
                    CButton& button = program.video->GetPlayButton();
                    ready = button.IsWindowVisible() && button.IsWindowEnabled();
                    RECT r{};
                    button.GetWindowRect(&r);
                    play = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                });
                return ready;
            })) << "Play can be pressed";
            at.Click(play);
            ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] {
                bool playing = false;
                at.OnUiThread([&] { playing = program.video->IsPlaying(); });
                return playing;
            })) << "playing";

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
            at.Click(play);  // stops playing
        });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace playback_on_x11_test
