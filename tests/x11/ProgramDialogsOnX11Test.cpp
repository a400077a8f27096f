// The program's modal dialogs opened as a person opens them, from the
// keyboard alone (a menu by its mnemonics, a shortcut) or with the mouse, or,
// where no menu of the plain program opens them, straight away over its main
// window, on an X server with a window manager (also at 144 dots per inch:
// CTest's x11_tests.high_dpi). Each has the desktop's keyboard as soon as it
// shows, with the focus on one of its controls, lies whole on the screen
// however large its template in the interface font, and Escape closes it at
// once, handing the keyboard back to the window that opened it. The program
// runs its own message loop; the person types on a thread of their own.
#include "X11Test.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "controls/CColorChooser.h"
#include "controls/CFloatListDlg.h"
#include "controls/CFloatListProperty.h"
#include "controls/CTreePropertySheet.h"
#include "foundation/StringTable.h"
#include "import/dialogs/CFastImportDlg.h"
#include "import/dialogs/CImportDlg.h"
#include "import/dialogs/CImportErrorDlg.h"
#include "import/dialogs/CImportFormatDlg.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/ColourGap.h"
#include "tools/TraceGenerator.h"

namespace program_dialogs_on_x11_test {
namespace {

namespace fs = std::filesystem;
using x11_test::Key;
using Clock = std::chrono::steady_clock;

constexpr int kPauseMs = 150;         // between a person's keys
constexpr int kTypingMs = 15;         // between the characters of a text
constexpr int kShowsWithinMs = 10000;  // a dialog or menu opening, the program under the sanitizers
constexpr int kClosesWithinMs = 3000;  // "at once", with room for a loaded machine

// Work the person hands to the user-interface thread, which a timer of the
// main window runs (the dialogs run loops of their own, which hand the timer
// its messages).
struct UiThreadWork {
    std::mutex lock;
    std::function<void()> task;     // guarded by lock
    std::function<void()> opening;  // guarded by lock: runs a modal loop of its own
    std::atomic<bool> done{false};
    std::atomic<bool> opened{false};
};
UiThreadWork* g_work = nullptr;

void CALLBACK RunHandedWork(HWND, UINT, UINT_PTR, DWORD) {
    std::function<void()> task, opening;
    {
        std::lock_guard<std::mutex> guard(g_work->lock);
        task.swap(g_work->task);
        opening.swap(g_work->opening);
    }
    if (task) {
        task();
        g_work->done = true;
    }
    if (opening) {
        g_work->opened = true;
        opening();
    }
}

// What the layer says of its active window.
struct LayerView {
    std::wstring active;       // the active window's caption
    bool focusInside = false;  // the focus is on the active window or one of its controls
};

// A person at the keyboard, on a thread and a connection of their own.
class Person {
public:
    Person(UiThreadWork& work, HWND main, std::wstring mainTitle)
        : work_(work), main_(main), mainTitle_(std::move(mainTitle)) {}

    const std::wstring& MainTitle() const { return mainTitle_; }

    void Tap(Key key) {
        screen_.Tap(key);
        Pause();
    }
    // At a person's pace: a file dialog completes names as they are typed.
    void Type(const std::string& text) {
        for (char c : text) {
            screen_.Type(std::string(1, c));
            std::this_thread::sleep_for(std::chrono::milliseconds(kTypingMs));
        }
        Pause();
    }
    void With(Key modifier, Key key) {
        screen_.KeyDown(modifier);
        screen_.Tap(key);
        screen_.KeyUp(modifier);
        Pause();
    }
    void With(Key modifier, char letter) {
        screen_.KeyDown(modifier);
        screen_.Type(std::string(1, letter));
        screen_.KeyUp(modifier);
        Pause();
    }
    // A menu of the menu bar by its mnemonic, then an item by its own. A
    // person lets go of Alt once the menu shows (the menu, which has the
    // keyboard then, hears the release), or at once.
    enum class AltUp { OnceTheMenuShows, AtOnce };
    void Menu(char menu, char item, AltUp altUp = AltUp::OnceTheMenuShows) {
        screen_.KeyDown(Key::Alt);
        screen_.Type(std::string(1, menu));
        if (altUp == AltUp::AtOnce)
            screen_.KeyUp(Key::Alt);
        EXPECT_TRUE(Within(kShowsWithinMs, [&] { return screen_.PopupShown(); }))
            << "Alt+" << menu << " opens a menu";
        Pause();
        screen_.KeyUp(Key::Alt);
        Pause();
        Type(std::string(1, item));
    }
    // Until the window of that title (empty: one without a title) has the
    // desktop's keyboard focus; false when the time ran out first.
    bool KeyboardOn(const std::wstring& title, int ms = kShowsWithinMs) {
        return Within(ms, [&] { return screen_.FocusedTitle() == title; });
    }
    std::wstring Focused() { return screen_.FocusedTitle().value_or(L"(no window)"); }
    x11_test::Picture Capture(const RECT& screen) { return screen_.Capture(screen); }
    bool Listed(const std::wstring& title) { return screen_.ScreenRectOf(title).has_value(); }
    std::optional<RECT> FrameOf(const std::wstring& title) { return screen_.ScreenRectOf(title); }
    RECT Screen() { return screen_.Screen(); }
    void Click(POINT screen) {
        screen_.MoveMouse(screen);
        Pause();
        screen_.Click(screen);
        Pause();
    }
    // Runs the task on the user-interface thread; false when it did not run in time.
    bool OnUiThread(std::function<void()> task) {
        work_.done = false;
        {
            std::lock_guard<std::mutex> guard(work_.lock);
            work_.task = std::move(task);
        }
        return Within(kShowsWithinMs, [&] { return work_.done.load(); });
    }
    // Starts a task that runs until its dialog ends (a modal dialog of the
    // program's that no menu of the plain program opens) on the
    // user-interface thread; false when it did not start in time.
    bool OpenOnUiThread(std::function<void()> opening) {
        work_.opened = false;
        {
            std::lock_guard<std::mutex> guard(work_.lock);
            work_.opening = std::move(opening);
        }
        return Within(kShowsWithinMs, [&] { return work_.opened.load(); });
    }
    HWND Main() const { return main_; }
    // The layer's active window and focus now.
    std::optional<LayerView> Layer() {
        LayerView view;
        if (!OnUiThread([&] {
                HWND active = GetActiveWindow();
                wchar_t caption[256] = {};
                if (active)
                    GetWindowTextW(active, caption, 256);
                HWND focus = GetFocus();
                view.active = caption;
                view.focusInside = active && focus && (focus == active || IsChild(active, focus));
            }))
            return std::nullopt;
        return view;
    }
    // A window that would not close: its cancel, else its close.
    void Rescue() {
        OnUiThread([main = main_] {
            HWND active = GetActiveWindow();
            if (!active || active == main)
                return;
            SendMessageW(active, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            if (IsWindow(active))
                PostMessageW(active, WM_CLOSE, 0, 0);
        });
    }

private:
    static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs)); }
    static bool Within(int ms, const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    x11_test::Desktop screen_;
    UiThreadWork& work_;
    HWND main_;
    std::wstring mainTitle_;
};

// What the person meets: a trace cut short (it must be repaired before it
// opens) and a text that is no trace, in a folder whose path types on any
// keyboard; and the mnemonic of the icon size the program does not use now.
struct Situation {
    fs::path folder;
    std::string damagedTrace;
    std::string notATrace;
    char otherIconSize = 'l';
};

// The title the desktop shows for a window without a caption: the program's name.
constexpr wchar_t kUntitled[] = L"orvalen";

struct DialogCase {
    const char* name;
    const wchar_t* title;   // the dialog's title on the desktop
    const wchar_t* caption;  // its caption in the layer; null for one of Qt's own dialogs
    // Opens the dialog from the main window; returns the title of the window
    // that gets the keyboard back once it closes.
    std::function<std::wstring(Person&, const Situation&)> open;
};

std::wstring OpenOptionsSheet(Person& person) {
    person.Menu('f', 'm');
    EXPECT_TRUE(person.KeyboardOn(L"Program Options"))
        << "the options sheet, not " << platform::WideToUtf8(person.Focused());
    return L"Program Options";
}

std::wstring ChooseInOpenDialog(Person& person, const std::string& path) {
    person.With(Key::Control, 'o');
    EXPECT_TRUE(person.KeyboardOn(L"Open")) << "the open dialog, not " << platform::WideToUtf8(person.Focused());
    person.Type(path);
    person.Tap(Key::Return);
    return person.MainTitle();
}

// A dialog of the program run over its main window straight away: the
// plain program loads no import filters, and the value and colour dialogs
// open from a property of the grid.
std::wstring OpenOverTheMainWindow(Person& person, std::function<void(CWnd* main)> run) {
    EXPECT_TRUE(person.OpenOnUiThread([run = std::move(run), main = person.Main()] { run(CWnd::FromHandle(main)); }))
        << "the user-interface thread takes the dialog";
    return person.MainTitle();
}

// The options sheet's page tree after Tab took the focus from it: the open
// page's item still shows selected, a fill plainly apart from the tree's
// background beside it.
void ExpectPageItemShownWithoutFocus(Person& person) {
    RECT label{}, client{};
    bool treeFocused = true;
    const bool answered = person.OnUiThread([&] {
        HWND tree = GetDlgItem(GetActiveWindow(), CTreePropertySheet::kPageTreeId);
        treeFocused = !tree || GetFocus() == tree;
        const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        std::memcpy(&label, &selected, sizeof(selected));
        if (!selected || !SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)))
            label = RECT{};
        MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&label), 2);
        GetClientRect(tree, &client);
        MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&client), 2);
    });
    ASSERT_TRUE(answered) << "the layer answers";
    EXPECT_FALSE(treeFocused) << "Tab took the focus from the page tree";
    ASSERT_GT(label.right - label.left, 4) << "an item is selected";
    ASSERT_GT(client.right - label.right, 4) << "the tree shows its background beside the label";
    // The label and the rest of its row, the tree's background, to the tree's right edge.
    const RECT row{label.left, label.top, client.right, label.bottom};
    const x11_test::Picture picture = person.Capture(row);
    ASSERT_EQ(picture.width, row.right - row.left);
    const std::uint32_t fill = picture.At(1, 1), background = picture.At(picture.width - 2, 1);
    EXPECT_GE(test::ChannelGap(fill, background), test::kPlainlyVisibleGap)
        << "the open page's item shows selected: fill " << std::hex << fill << ", background " << background;
}

// The dialog's frame lies whole on the screen, where the person can reach
// its caption and every control; none is larger than the screen.
void ExpectOnTheScreen(Person& person, const std::wstring& title) {
    const std::optional<RECT> frame = person.FrameOf(title);
    ASSERT_TRUE(frame.has_value()) << "the desktop lists the dialog";
    const RECT screen = person.Screen();
    auto text = [](const RECT& r) {
        return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + ")";
    };
    EXPECT_TRUE(frame->left >= screen.left && frame->top >= screen.top && frame->right <= screen.right &&
                frame->bottom <= screen.bottom)
        << "the dialog's frame " << text(*frame) << " lies within the screen " << text(screen);
}

const DialogCase kCases[] = {
    {"OptionsSheetFromTheFileMenu", L"Program Options", L"Program Options",
     [](Person& person, const Situation&) {
         person.Menu('f', 'm');
         return person.MainTitle();
     }},
    {"OptionsSheetFromTheFileMenuWithAltLetGoAtOnce", L"Program Options", L"Program Options",
     [](Person& person, const Situation&) {
         person.Menu('f', 'm', Person::AltUp::AtOnce);
         return person.MainTitle();
     }},
    {"AboutBoxFromTheHelpMenu", kUntitled, L"",
     [](Person& person, const Situation&) {
         person.Menu('h', 'a');
         return person.MainTitle();
     }},
    {"LicenceTermsFromTheAboutBoxByTheMouse", L"License Agreement", L"License Agreement",
     [](Person& person, const Situation&) {
         person.Menu('h', 'a');
         EXPECT_TRUE(person.KeyboardOn(kUntitled)) << "the about box, not " << platform::WideToUtf8(person.Focused());
         POINT link{};
         person.OnUiThread([&] {
             if (auto* about = dynamic_cast<CAboutDlg*>(CWnd::FromHandle(GetActiveWindow()))) {
                 link = about->GetZoneRect(CAboutDlg::kLicense).CenterPoint();
                 ClientToScreen(about->GetSafeHwnd(), &link);
             }
         });
         person.Click(link);
         return std::wstring(kUntitled);
     }},
    {"OpenDialogFromTheFileMenu", L"Open", nullptr,
     [](Person& person, const Situation&) {
         person.Menu('f', 'o');
         return person.MainTitle();
     }},
    {"OpenDialogByItsShortcut", L"Open", nullptr,
     [](Person& person, const Situation&) {
         person.With(Key::Control, 'o');
         return person.MainTitle();
     }},
    {"RepairDialogOfATraceCutShort", L"Repair", L"Repair",
     [](Person& person, const Situation& situation) { return ChooseInOpenDialog(person, situation.damagedTrace); }},
    {"MessageBoxOfAFileThatIsNoTrace", L"Orvalen viewer", L"Orvalen viewer",
     [](Person& person, const Situation& situation) { return ChooseInOpenDialog(person, situation.notATrace); }},
    {"DialogOfAnOptionsPage", L"Shortening Symbolic Signal Names", L"Shortening Symbolic Signal Names",
     [](Person& person, const Situation&) {
         const std::wstring sheet = OpenOptionsSheet(person);
         person.With(Key::Control, Key::Tab);  // the Presentation page
         person.With(Key::Alt, 'p');           // the primary label's list
         person.Tap(Key::Tab);                 // its rule button
         person.Tap(Key::Space);
         return sheet;
     }},
    {"OptionsSheetWithTheFocusOnItsPage", L"Program Options", L"Program Options",
     [](Person& person, const Situation&) {
         OpenOptionsSheet(person);
         person.Tap(Key::Tab);
         ExpectPageItemShownWithoutFocus(person);
         return person.MainTitle();
     }},
    // The dialogs that size themselves from their templates in the
    // interface font, the import dialog the tallest of them.
    {"ImportDialog", L"Import Signal Data", L"Import Signal Data",
     [](Person& person, const Situation&) {
         return OpenOverTheMainWindow(person, [](CWnd* main) { CImportDlg(nullptr, main).DoModal(); });
     }},
    {"ImportMessagesDialog", L"Warnings and Errors during Import", L"Warnings and Errors during Import",
     [](Person& person, const Situation&) {
         return OpenOverTheMainWindow(person, [](CWnd* main) {
             ImportMessageList messages;
             messages[1] = {true, L"The file ends inside a record."};
             messages[2] = {false, L"Two samples share one time; the second was left out."};
             CImportErrorDlg(main, &messages, LoadText(IDS_IMPORT_ERRORS)).DoModal();
         });
     }},
    {"ImportFormatDialog", L"Specify File Format", L"Specify File Format",
     [](Person& person, const Situation& situation) {
         return OpenOverTheMainWindow(person, [path = situation.notATrace](CWnd* main) {
             CImportFormatDlg(main, L"", CString(platform::Utf8ToWide(path).c_str()), true).DoModal();
         });
     }},
    {"ConversionDialog", L"Convert", L"Convert",
     [](Person& person, const Situation& situation) {
         return OpenOverTheMainWindow(person, [path = situation.notATrace](CWnd* main) {
             CFastImportDlg(platform::Utf8ToWide(path).c_str(), nullptr, nullptr, main).DoModal();
         });
     }},
    {"ValueListDialog", L"Reference Lines", L"Reference Lines",
     [](Person& person, const Situation&) {
         return OpenOverTheMainWindow(person, [](CWnd* main) {
             CFloatListProperty lines(L"Reference Lines", L"", false);
             CFloatListDlg(lines, main).DoModal();
         });
     }},
    {"ColourDialog", L"Select Color", nullptr,
     [](Person& person, const Situation&) {
         return OpenOverTheMainWindow(person, [](CWnd*) { CColorChooser().Choose(RGB(0, 128, 255)); });
     }},
    {"MessageBoxOfTheOptionsSheet", L"Orvalen viewer", L"Orvalen viewer",
     [](Person& person, const Situation& situation) {
         OpenOptionsSheet(person);
         person.With(Key::Alt, situation.otherIconSize);  // takes effect at the next start
         person.Tap(Key::Return);                     // OK: the sheet says so before it closes
         return person.MainTitle();
     }},
};

class ProgramDialogsOnX11 : public x11_test::OnX11, public ::testing::WithParamInterface<DialogCase> {
protected:
    void SetUp() override {
        OnX11::SetUp();
        if (IsSkipped())
            return;
        std::string pattern = (fs::temp_directory_path() / "orvalen-keys-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        situation_.folder = pattern;
        const fs::path trace = situation_.folder / "cut.ovtrace";
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 2;
        options.samplesPerSignal = 2000;
        ASSERT_EQ(tools::GenerateTrace(platform::Utf8ToWide(trace.string()), options), DM::StorageResult::Ok);
        fs::resize_file(trace, fs::file_size(trace) - 200);  // its directory cut off
        situation_.damagedTrace = trace.string();
        situation_.notATrace = (situation_.folder / "notes.ovtrace").string();
        std::ofstream(situation_.notATrace) << "Not a trace.\n";
    }
    void TearDown() override {
        if (!situation_.folder.empty())
            fs::remove_all(situation_.folder);
        OnX11::TearDown();
    }

    Situation situation_;
};

TEST_P(ProgramDialogsOnX11, AsItShowsItHasTheKeyboardAndEscapeClosesIt) {
    const DialogCase& dialog = GetParam();
    const std::wstring title = dialog.title;
    UiThreadWork work;
    g_work = &work;
    std::thread person;

    // The program runs its own loop until the person closes its main window.
    app_test::CScriptedProgram program;
    program.closeAfterScript = false;
    program.script = [&](CMainFrame* frame) {
        HWND main = frame->GetSafeHwnd();
        situation_.otherIconSize = app::ProgramSettings::Instance()->GetMiscSettings().largeIcons ? 's' : 'l';
        CString mainTitle;
        frame->GetWindowText(mainTitle);
        SetTimer(main, 1, 50, RunHandedWork);
        person = std::thread([&, main, mainTitle = std::wstring(mainTitle.GetString())] {
            Person at(work, main, mainTitle);
            if (at.KeyboardOn(mainTitle)) {
                const std::wstring opener = dialog.open(at, situation_);
                const bool shown = at.KeyboardOn(title);
                EXPECT_TRUE(shown) << "the dialog has the desktop's keyboard as it shows; it is with "
                                   << platform::WideToUtf8(at.Focused());
                if (shown)
                    ExpectOnTheScreen(at, title);
                if (shown && dialog.caption) {
                    const std::optional<LayerView> layer = at.Layer();
                    EXPECT_TRUE(layer.has_value()) << "the layer answers";
                    if (layer) {
                        EXPECT_EQ(platform::WideToUtf8(layer->active), platform::WideToUtf8(dialog.caption))
                            << "active in the layer";
                        EXPECT_TRUE(layer->focusInside) << "the focus is on the dialog or one of its controls";
                    }
                }
                if (const char* look = std::getenv("ORVALEN_DIALOGS_LOOK_MS"))
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(look)));
                at.Tap(Key::Escape);
                EXPECT_TRUE(at.KeyboardOn(opener, kClosesWithinMs))
                    << "Escape closes the dialog and the keyboard goes back to " << platform::WideToUtf8(opener)
                    << "; it is with " << platform::WideToUtf8(at.Focused());
                EXPECT_FALSE(at.Listed(title)) << "the dialog is gone";
                // Whatever is still open ends; the last resort is a layer window's cancel.
                for (int attempt = 0; attempt < 4 && !at.KeyboardOn(mainTitle, 1000); ++attempt) {
                    if (attempt < 2)
                        at.Tap(Key::Escape);
                    else
                        at.Rescue();
                }
            } else {
                ADD_FAILURE() << "the main window never had the keyboard; it is with "
                              << platform::WideToUtf8(at.Focused());
            }
            PostMessageW(main, WM_CLOSE, 0, 0);
        });
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
    if (person.joinable())
        person.join();
    g_work = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ProgramDialogsOnX11, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace program_dialogs_on_x11_test
