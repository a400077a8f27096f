// The program's menus and panes worked as a person does, with the main window
// and the trace's window maximised (also at 144 dots per inch: CTest's
// x11_tests.high_dpi): a menu opened by its letter whose first item is a
// sub-menu keeps the keys until Right or Return opens it; F10 or Alt alone
// enters the menu bar and runs nothing, Return then opens its first menu
// and never the trace window's own, also from a floating tool box; a signal
// row's context menu leaves the graph taking the mouse.
#include "ProgramPerson.h"
#include "X11Test.h"

#include <functional>
#include <optional>
#include <string>

#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "document/Cursors.h"
#include "document/Flag.h"
#include "platform/win32/utf8.h"
#include "toolboxes/CToolBox.h"
#include "toolboxes/signals/CSignalToolBox.h"
#include "views/COrvalenView.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"

namespace menu_keys_on_x11_test {
namespace {

using x11_test::Key;
using x11_test::Person;

// What the person works with, found on the user-interface thread.
struct Program {
    CMainFrame* frame = nullptr;
    COrvalenDoc* document = nullptr;
    CMDIChildWnd* child = nullptr;
    CVisGraphNg* graph = nullptr;
    CSignalToolBox* signals = nullptr;
};

// What the sequences change, or must not.
struct State {
    bool zoomBar = false;         // the Zoom tool bar shows
    double scale = 0;             // the graph's pixels per ns
    bool childMaximised = false;  // the trace's window
    std::int64_t timeOfR = -1;    // ns; -1 without the cursor
};

State StateOf(const Program& program) {
    State state;
    state.zoomBar = program.frame->m_zoomBar.IsWindowVisible() != FALSE;
    state.scale = program.graph->GetContext().horzScrollBar->GetScale();
    state.childMaximised = program.child->IsZoomed() != FALSE;
    if (const doc::Flag* r = program.document->GetFlagList().GetCursor(doc::Cursor::Red))
        state.timeOfR = r->GetTime();
    return state;
}

std::optional<State> Now(Person& at, const Program& program) {
    State state;
    if (!at.OnUiThread([&] { state = StateOf(program); }))
        return std::nullopt;
    return state;
}

// Until the state fulfils `done`; false at the deadline.
bool StateBecomes(Person& at, const Program& program, const std::function<bool(const State&)>& done) {
    return Person::Within(x11_test::kShowsWithinMs, [&] {
        const std::optional<State> state = Now(at, program);
        return state && done(*state);
    });
}

// A point of the curves, at a fraction of their width.
POINT InTheCurves(Person& at, const Program& program, double fraction) {
    POINT point{};
    at.OnUiThread([&] {
        const vis::layout::RectI curves = program.graph->GetContext().graph->GetRect();
        point = POINT{curves.left + static_cast<LONG>(fraction * curves.Width()), (curves.top + curves.bottom) / 2};
        ::ClientToScreen(program.graph->m_hWnd, &point);
    });
    return point;
}

// The mouse rests on the main window's caption, where no tip shows as a
// pop-up of its own.
void MouseToTheCaption(Person& at) {
    RECT main{};
    at.OnUiThread([&] { ::GetWindowRect(at.Main(), &main); });
    at.MoveMouse(POINT{(main.left + main.right) / 2, main.top + ::GetSystemMetrics(SM_CYCAPTION) / 2});
}

// A menu the keys opened, answered by them; the keys are back on the main
// window once it closed.
void ExpectMenuShown(Person& at, const char* what) {
    EXPECT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return at.MenuShown(); })) << what;
}
void ExpectMenuGone(Person& at) {
    EXPECT_TRUE(Person::Within(x11_test::kClosesWithinMs, [&] { return !at.MenuShown(); })) << "no menu left";
    EXPECT_TRUE(at.KeyboardOn(at.MainTitle(), x11_test::kClosesWithinMs)) << "the keys back on the main window";
}

void ToolbarsByLetters(Person& at, const Program& program, const State& before) {
    ASSERT_TRUE(at.OpenMenu('v'));
    at.Type("t");  // Toolbars
    at.Type("z");  // its Zoom
    EXPECT_TRUE(StateBecomes(at, program, [&](const State& s) { return s.zoomBar != before.zoomBar; }))
        << "Alt+V, T, Z shows or hides the Zoom tool bar";
    EXPECT_EQ(Now(at, program)->scale, before.scale) << "and zooms nothing";
    ExpectMenuGone(at);
}

void ToolbarsByRightAndReturn(Person& at, const Program& program, const State& before) {
    ASSERT_TRUE(at.OpenMenu('v'));
    at.Tap(Key::Right);   // opens Toolbars, its first item selected
    at.Tap(Key::Return);  // the Zoom tool bar
    EXPECT_TRUE(StateBecomes(at, program, [&](const State& s) { return s.zoomBar != before.zoomBar; }))
        << "Alt+V, Right, Return runs the sub-menu's first item";
    EXPECT_EQ(Now(at, program)->scale, before.scale);
    ExpectMenuGone(at);
}

void ZoomByItsLetter(Person& at, const Program& program, const State& before) {
    ASSERT_TRUE(at.OpenMenu('v'));
    at.Type("z");         // View's own Zoom
    at.Tap(Key::Return);  // Zoom In
    EXPECT_TRUE(StateBecomes(at, program, [&](const State& s) { return s.scale > before.scale; }))
        << "Alt+V, Z, Return zooms in";
    EXPECT_EQ(Now(at, program)->zoomBar, before.zoomBar) << "and leaves the tool bars";
    ExpectMenuGone(at);
}

// F10 or Alt alone: nothing drops down; Return opens File, not the trace
// window's menu, whose first item would restore it.
void BarKeyThenReturn(Person& at, const Program& program, Key key) {
    at.Tap(key);
    EXPECT_FALSE(Person::Within(1000, [&] { return at.MenuShown(); })) << "the key alone opens no menu";
    at.Tap(Key::Return);
    ExpectMenuShown(at, "Return opens the first menu");
    at.Tap(Key::Escape);
    ExpectMenuGone(at);
    const std::optional<State> after = Now(at, program);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->childMaximised) << "the trace window stays maximised";
}

// F10 or Alt alone in a floating tool box: the main window's bar, as there.
void BarKeyInAFloatingBox(Person& at, const Program& program, Key key) {
    CToolBox* box = nullptr;
    POINT inside{};
    ASSERT_TRUE(at.OnUiThread([&] {
        box = program.frame->GetBox(kMeasureToolBox);
        program.frame->FloatControlBar(box, CPoint(200, 200));
    }));
    ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] {
        bool shown = false;
        at.OnUiThread([&] {
            CRect client;
            box->GetClientRect(&client);
            inside = client.CenterPoint();
            ::ClientToScreen(box->m_hWnd, &inside);
            shown = box->IsFloating() && box->IsWindowVisible() && !client.IsRectEmpty();
        });
        return shown;
    })) << "the box floats";
    at.Click(inside);
    ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] {
        bool focused = false;
        at.OnUiThread([&] { focused = ::GetFocus() == box->m_hWnd || ::IsChild(box->m_hWnd, ::GetFocus()); });
        return focused;
    })) << "the keys in the box";
    BarKeyThenReturn(at, program, key);
}

// A click in the graph moves R there, also after a signal row's context
// menu closed by Escape.
void GraphAfterASignalRowsMenu(Person& at, const Program& program, const State&) {
    at.Click(InTheCurves(at, program, 0.25));
    ASSERT_TRUE(StateBecomes(at, program, [](const State& s) { return s.timeOfR >= 0; })) << "R placed";
    const std::int64_t first = Now(at, program)->timeOfR;
    POINT row{};
    at.OnUiThread([&] {
        CSignalListCtrl& list = program.signals->GetList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetSignalAt(i) != nullptr) {
                CRect rect;
                list.GetItemRect(i, &rect, LVIR_BOUNDS);
                row = POINT{rect.left + rect.Width() / 2, rect.CenterPoint().y};
                ::ClientToScreen(list.m_hWnd, &row);
                break;
            }
    });
    ASSERT_NE(row.x, 0) << "a signal row";
    MouseToTheCaption(at);  // the graph's tip goes
    at.RightClick(row);
    ExpectMenuShown(at, "the row's context menu");
    at.Tap(Key::Escape);
    EXPECT_TRUE(Person::Within(x11_test::kClosesWithinMs, [&] { return !at.MenuShown(); }));
    at.Click(InTheCurves(at, program, 0.75));
    EXPECT_TRUE(StateBecomes(at, program, [&](const State& s) { return s.timeOfR > first; }))
        << "the click after the menu moved R";
}

struct Sequence {
    const char* name;
    std::function<void(Person&, const Program&, const State&)> run;
};

const Sequence kSequences[] = {
    {"ViewToolbarsZoomByLetters", ToolbarsByLetters},
    {"ViewRightReturnOpensToolbars", ToolbarsByRightAndReturn},
    {"ViewZoomByItsLetter", ZoomByItsLetter},
    {"F10ThenReturnOpensFile", [](Person& at, const Program& p, const State&) { BarKeyThenReturn(at, p, Key::F10); }},
    {"AltAloneThenReturnOpensFile",
     [](Person& at, const Program& p, const State&) { BarKeyThenReturn(at, p, Key::Alt); }},
    {"F10InAFloatingBoxEntersTheMainBar",
     [](Person& at, const Program& p, const State&) { BarKeyInAFloatingBox(at, p, Key::F10); }},
    {"AltInAFloatingBoxEntersTheMainBar",
     [](Person& at, const Program& p, const State&) { BarKeyInAFloatingBox(at, p, Key::Alt); }},
    {"GraphTakesTheMouseAfterASignalRowsMenu", GraphAfterASignalRowsMenu},
};

class MenuKeysOnX11 : public x11_test::TraceOnX11, public ::testing::WithParamInterface<Sequence> {
protected:
    MenuKeysOnX11() : TraceOnX11("menus", 3) {}

    void Prepare(CMainFrame* frame, Program* program) {
        COrvalenDoc* document = OpenMaximised(frame);
        ASSERT_NE(document, nullptr);
        program->frame = frame;
        program->document = document;
        program->child = frame->MDIGetActive();
        ASSERT_NE(program->child, nullptr);
        program->child->MDIMaximize();
        auto* view = dynamic_cast<COrvalenView*>(program->child->GetActiveView());
        ASSERT_NE(view, nullptr);
        program->graph = view->GetGraph();
        program->signals = dynamic_cast<CSignalToolBox*>(frame->GetBox(kSignalsToolBox));
        ASSERT_NE(program->signals, nullptr);
        frame->ShowControlBar(program->signals, TRUE, FALSE);
    }
};

TEST_P(MenuKeysOnX11, AsAPersonWorksTheMenus) {
    Program program;
    const int code = x11_test::RunProgramWithPerson([&](CMainFrame* frame) { Prepare(frame, &program); },
                                                    [&](Person& at) {
                                                        const std::optional<State> before = Now(at, program);
                                                        ASSERT_TRUE(before.has_value());
                                                        ASSERT_TRUE(before->childMaximised);
                                                        MouseToTheCaption(at);
                                                        GetParam().run(at, program, *before);
                                                    });
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Sequences, MenuKeysOnX11, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace menu_keys_on_x11_test
