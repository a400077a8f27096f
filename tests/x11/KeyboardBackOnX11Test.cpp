// The program worked from the keyboard as a person does, its main window
// maximised on a trace with a flag and a tool box docked or floating over it
// (also at 144 dots per inch: CTest's x11_tests.high_dpi): when a dialog, a
// sheet or one of Qt's dialogs closes, the window that was active before it
// has the keyboard again, with the keys on the control that had them and that
// control's box drawn active; a menu opened by its letter shows its first item
// selected, so that Return chooses it; a dialog opens centred on the window
// it belongs to.
#include "ProgramPerson.h"
#include "X11Test.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "document/FlagKind.h"
#include "foundation/StringTable.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "toolboxes/CToolBox.h"

namespace keyboard_back_on_x11_test {
namespace {

using x11_test::kClosesWithinMs;
using x11_test::Key;
using x11_test::Person;

// The box that floats over the main window while the person works.
enum class Floating { None, MeasureBox, FlagsBox };

// What the person works with, found on the user-interface thread.
struct Program {
    CMainFrame* frame = nullptr;
    COrvalenDoc* document = nullptr;
    HWND view = nullptr;  // the trace's view, its graph in front
    Floating floating = Floating::None;
    std::wstring optionsTitle;
    std::wstring shorteningTitle;  // of the secondary label's name-shortening dialog
};

constexpr wchar_t kColourTitle[] = L"Select Color";
constexpr wchar_t kOpenTitle[] = L"Open";
constexpr wchar_t kUntitled[] = L"orvalen";  // a window without a caption, as the desktop names it

std::string Text(const std::wstring& text) { return platform::WideToUtf8(text); }

// The layer's focus now; null when the layer does not answer.
HWND FocusNow(Person& at) {
    HWND focus = nullptr;
    at.OnUiThread([&] { focus = GetFocus(); });
    return focus;
}

// Waits until the layer's focus is on `focus` again and `more` holds.
bool FocusBackOn(Person& at, HWND focus, const std::function<bool()>& more = {}) {
    return Person::Within(kClosesWithinMs, [&] {
        bool back = false;
        at.OnUiThread([&] { back = GetFocus() == focus && (!more || more()); });
        return back;
    });
}

std::string Shown(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// The window of `title` stands centred on the window of `on`, a pixel either
// way, as far as the screen lets it.
void ExpectCentredOn(Person& at, const std::wstring& title, const std::wstring& on) {
    const std::optional<RECT> shown = at.FrameOf(title), around = at.FrameOf(on);
    ASSERT_TRUE(shown && around) << "the desktop lists " << Text(title) << " and " << Text(on);
    const RECT screen = at.Screen();
    const LONG width = shown->right - shown->left, height = shown->bottom - shown->top;
    const LONG left = std::clamp<LONG>((around->left + around->right - width) / 2, screen.left, screen.right - width);
    const LONG top = std::clamp<LONG>((around->top + around->bottom - height) / 2, screen.top, screen.bottom - height);
    EXPECT_NEAR(shown->left, left, 1) << Text(title) << " at " << Shown(*shown) << " over " << Text(on) << " at "
                                      << Shown(*around);
    EXPECT_NEAR(shown->top, top, 1) << Text(title) << " at " << Shown(*shown) << " over " << Text(on) << " at "
                                    << Shown(*around);
}

// A click in the graph, where the keys then go.
HWND ClickTheGraph(Person& at, const Program& program) {
    RECT view{}, main{};
    at.OnUiThread([&] {
        GetWindowRect(program.view, &view);
        GetWindowRect(at.Main(), &main);
    });
    at.Click(POINT{(view.left + view.right) / 2, (view.top + view.bottom) / 2});
    // On to the main window's caption: a tip of the graph would show as a pop-up.
    at.MoveMouse(POINT{(main.left + main.right) / 2, main.top + GetSystemMetrics(SM_CYCAPTION) / 2});
    HWND focus = nullptr;
    EXPECT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] {
        bool inView = false;
        at.OnUiThread([&] {
            focus = GetFocus();
            inView = focus == program.view || IsChild(program.view, focus);
        });
        return inView;
    })) << "the click gave the graph the keys";
    return focus;
}

// Escape closes the window of `title`, and the keyboard goes back to `back`.
void EscapeBackTo(Person& at, const std::wstring& title, const std::wstring& back) {
    at.Tap(Key::Escape);
    EXPECT_TRUE(at.KeyboardOn(back, kClosesWithinMs)) << "Escape closes " << Text(title) << " and the keyboard goes to "
                                                       << Text(back) << "; it is with " << Text(at.Focused());
    EXPECT_TRUE(at.Unlisted(title)) << Text(title) << " is gone";
}

// A menu opened by its letter; Return chooses its first item, which opens
// the window of `title`.
void MenuReturnOpensItsFirstItem(Person& at, char menu, const std::wstring& title) {
    ASSERT_TRUE(at.OpenMenu(menu)) << "Alt+" << menu << " opens a menu";
    at.Tap(Key::Return);
    ASSERT_TRUE(at.KeyboardOn(title)) << "Return chose the first item: " << Text(title) << ", not "
                                      << Text(at.Focused());
    EscapeBackTo(at, title, at.MainTitle());
}

void OptionsSheetFromTheGraph(Person& at, const Program& program) {
    const HWND graph = ClickTheGraph(at, program);
    at.Menu('f', 'm');
    ASSERT_TRUE(at.KeyboardOn(program.optionsTitle)) << "the sheet, not " << Text(at.Focused());
    ExpectCentredOn(at, program.optionsTitle, at.MainTitle());
    EscapeBackTo(at, program.optionsTitle, at.MainTitle());
    const std::optional<x11_test::LayerView> layer = at.Layer();
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(Text(layer->active), Text(at.MainTitle())) << "active in the layer";
    EXPECT_TRUE(FocusBackOn(at, graph)) << "the graph has the keys again";
    // The keyboard works on: the File menu opens by its letter.
    MenuReturnOpensItsFirstItem(at, 'f', kOpenTitle);
}

void NameShorteningDialogOfTheOptionsSheet(Person& at, const Program& program) {
    at.Menu('f', 'm');
    ASSERT_TRUE(at.KeyboardOn(program.optionsTitle)) << "the sheet, not " << Text(at.Focused());
    at.With(Key::Control, Key::Tab);  // the Presentation page
    at.With(Key::Alt, 'e');           // the secondary label's list
    at.Tap(Key::Tab);                 // its "..." button
    const HWND button = FocusNow(at);
    at.Tap(Key::Space);
    ASSERT_TRUE(at.KeyboardOn(program.shorteningTitle)) << "the dialog, not " << Text(at.Focused());
    ExpectCentredOn(at, program.shorteningTitle, program.optionsTitle);
    EscapeBackTo(at, program.shorteningTitle, program.optionsTitle);
    EXPECT_TRUE(FocusBackOn(at, button)) << "the \"...\" button that opened it has the keys again";
    EscapeBackTo(at, program.optionsTitle, at.MainTitle());
}

void ColourDialogOfTheFlagsList(Person& at, const Program& program) {
    // A flag at the end: the last row of the Flags box, after the cursors.
    at.OnUiThread([&] {
        COrvalenDoc& document = *program.document;
        document.AddFlag(L"Mark", document.GetEndTime(), 0x0000FF00, 255, true, L"",
                         static_cast<int>(doc::FlagKind::Flag), 0, L"", L"", false, false);
        document.UpdateAllViews(nullptr, kHintFlags);
        program.frame->NotifyToolBoxes(kFlagsToolBox, nullptr, false);
    });
    at.Type("f");  // the Flags box
    at.Tap(Key::End);
    CToolBox* box = program.frame->GetBox(kFlagsToolBox);
    const HWND list = FocusNow(at);
    bool inBox = false;
    at.OnUiThread([&] { inBox = list && IsChild(box->m_hWnd, list); });
    ASSERT_TRUE(inBox) << "F gave the Flags box the keys";
    const std::wstring boxWindow = program.floating == Floating::FlagsBox ? L"Flags" : at.MainTitle();
    at.With(Key::Shift, Key::F10);
    ASSERT_TRUE(Person::Within(x11_test::kShowsWithinMs, [&] { return at.MenuShown(); })) << "its context menu";
    at.Type("c");  // Change Color
    ASSERT_TRUE(at.KeyboardOn(kColourTitle)) << "the colour dialog, not " << Text(at.Focused());
    EscapeBackTo(at, kColourTitle, boxWindow);
    EXPECT_TRUE(FocusBackOn(at, list, [&] {
        if (program.floating == Floating::FlagsBox)
            return GetActiveWindow() == box->GetDockingFrame()->m_hWnd;  // its frame's caption drawn active
        return box->IsActive();
    })) << "the list has the keys again and its box is drawn active";
}

struct Sequence {
    const char* name;
    Floating floating;
    std::function<void(Person&, const Program&)> run;
};

const Sequence kSequences[] = {
    {"OptionsSheetFromTheGraph", Floating::None, OptionsSheetFromTheGraph},
    {"OptionsSheetFromTheGraphWithTheMeasureBoxFloating", Floating::MeasureBox, OptionsSheetFromTheGraph},
    {"FileMenuReturnOpensItsFirstItem", Floating::None,
     [](Person& at, const Program&) { MenuReturnOpensItsFirstItem(at, 'f', kOpenTitle); }},
    {"FileMenuReturnOpensItsFirstItemWithTheMeasureBoxFloating", Floating::MeasureBox,
     [](Person& at, const Program&) { MenuReturnOpensItsFirstItem(at, 'f', kOpenTitle); }},
    {"HelpMenuReturnOpensItsFirstItem", Floating::None,
     [](Person& at, const Program&) { MenuReturnOpensItsFirstItem(at, 'h', kUntitled); }},
    {"NameShorteningDialogOfTheOptionsSheet", Floating::None, NameShorteningDialogOfTheOptionsSheet},
    {"NameShorteningDialogOfTheOptionsSheetWithTheMeasureBoxFloating", Floating::MeasureBox,
     NameShorteningDialogOfTheOptionsSheet},
    {"ColourDialogOfTheFlagsList", Floating::None, ColourDialogOfTheFlagsList},
    {"ColourDialogOfTheFlagsListWithTheMeasureBoxFloating", Floating::MeasureBox, ColourDialogOfTheFlagsList},
    {"ColourDialogOfTheFlagsListFloating", Floating::FlagsBox, ColourDialogOfTheFlagsList},
};

class KeyboardBackOnX11 : public x11_test::TraceOnX11, public ::testing::WithParamInterface<Sequence> {
protected:
    KeyboardBackOnX11() : TraceOnX11("keys", 2) {}

    // The main window maximised on the trace, the box floating over the main window.
    void Prepare(CMainFrame* frame, Program* program) {
        COrvalenDoc* document = OpenMaximised(frame);
        ASSERT_NE(document, nullptr);
        program->frame = frame;
        program->document = document;
        CFrameWnd* child = frame->GetActiveFrame();
        CView* view = child ? child->GetActiveView() : nullptr;
        ASSERT_NE(view, nullptr);
        program->view = view->m_hWnd;
        program->floating = GetParam().floating;
        program->optionsTitle = LoadText(IDS_PROGRAM_OPTIONS).GetString();
        program->shorteningTitle = LoadText(IDS_SHORTEN_TECHNICAL_TITLE).GetString();
    }

    // The box floats over the main window, as a person's double click on its
    // caption leaves it, and the main window has the keyboard again.
    static void Float(Person& at, const Program& program) {
        if (program.floating == Floating::None)
            return;
        ASSERT_TRUE(at.OnUiThread([&] {
            CMainFrame& frame = *program.frame;
            CToolBox* box = frame.GetBox(program.floating == Floating::FlagsBox ? kFlagsToolBox : kMeasureToolBox);
            CRect main;
            frame.GetWindowRect(&main);
            frame.FloatControlBar(box, CPoint(main.right - main.Width() / 3, main.bottom - main.Height() / 2));
            frame.SetActiveWindow();
        }));
        ASSERT_TRUE(at.KeyboardOn(at.MainTitle())) << "the main window, not " << Text(at.Focused());
    }
};

TEST_P(KeyboardBackOnX11, AsAPersonWorksTheKeyboard) {
    Program program;
    const int code = x11_test::RunProgramWithPerson([&](CMainFrame* frame) { Prepare(frame, &program); },
                                                    [&](Person& at) {
                                                        Float(at, program);
                                                        if (!HasFatalFailure())
                                                            GetParam().run(at, program);
                                                    });
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyboardBackOnX11, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keyboard_back_on_x11_test
