// The program's modal dialogs opened from the keyboard alone, as a person
// without a mouse opens them, on an X server with a window manager (also at
// 144 dots per inch: CTest's x11_tests.high_dpi). Each has the desktop's
// keyboard as soon as it shows, with the focus on one of its controls, and
// Escape closes it at once, handing the keyboard back to the window that
// opened it. The program runs its own message loop; the person types on a
// thread of their own.
#include "X11Test.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/CMainFrame.h"
#include "platform/win32/utf8.h"
#include "services/app/ProgramSettings.h"
#include "tests/app/ScriptedProgram.h"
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

// What the layer says of its active window, asked on the user-interface
// thread by a timer of the main window (the dialogs run loops of their own,
// which hand the timer its messages).
struct LayerProbe {
    std::atomic<bool> asked{false};
    std::atomic<bool> answered{false};
    std::wstring active;       // the active window's caption
    bool focusInside = false;  // the focus is on the active window or one of its controls
    std::atomic<bool> rescue{false};  // a dialog that would not close: end it
};
LayerProbe* g_probe = nullptr;

void CALLBACK AnswerProbe(HWND main, UINT, UINT_PTR, DWORD) {
    LayerProbe& probe = *g_probe;
    HWND active = GetActiveWindow();
    if (probe.asked.exchange(false)) {
        wchar_t caption[256] = {};
        if (active)
            GetWindowTextW(active, caption, 256);
        HWND focus = GetFocus();
        probe.active = caption;
        probe.focusInside = active && focus && (focus == active || IsChild(active, focus));
        probe.answered = true;
    }
    if (probe.rescue.exchange(false) && active && active != main) {
        SendMessageW(active, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (IsWindow(active))
            PostMessageW(active, WM_CLOSE, 0, 0);
    }
}

// A person at the keyboard, on a thread and a connection of their own.
class Person {
public:
    Person(LayerProbe& probe, std::wstring mainTitle) : probe_(probe), mainTitle_(std::move(mainTitle)) {}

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
    bool Listed(const std::wstring& title) { return screen_.ScreenRectOf(title).has_value(); }
    // The layer's active window and focus now.
    bool AskLayer() {
        probe_.answered = false;
        probe_.asked = true;
        return Within(kShowsWithinMs, [&] { return probe_.answered.load(); });
    }
    void Rescue() {
        probe_.rescue = true;
        Pause();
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
    LayerProbe& probe_;
    std::wstring mainTitle_;
};

// What a person brings and sees: a trace cut short (it must be repaired
// before it opens) and a text that is no trace, in a folder whose path types
// on any keyboard; and the mnemonic of the icon size the program does not
// use now.
struct Files {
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
    std::function<std::wstring(Person&, const Files&)> open;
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

const DialogCase kCases[] = {
    {"OptionsSheetFromTheFileMenu", L"Program Options", L"Program Options",
     [](Person& person, const Files&) {
         person.Menu('f', 'm');
         return person.MainTitle();
     }},
    {"OptionsSheetFromTheFileMenuWithAltLetGoAtOnce", L"Program Options", L"Program Options",
     [](Person& person, const Files&) {
         person.Menu('f', 'm', Person::AltUp::AtOnce);
         return person.MainTitle();
     }},
    {"AboutBoxFromTheHelpMenu", kUntitled, L"",
     [](Person& person, const Files&) {
         person.Menu('h', 'a');
         return person.MainTitle();
     }},
    {"OpenDialogFromTheFileMenu", L"Open", nullptr,
     [](Person& person, const Files&) {
         person.Menu('f', 'o');
         return person.MainTitle();
     }},
    {"OpenDialogByItsShortcut", L"Open", nullptr,
     [](Person& person, const Files&) {
         person.With(Key::Control, 'o');
         return person.MainTitle();
     }},
    {"RepairDialogOfATraceCutShort", L"Repair", L"Repair",
     [](Person& person, const Files& files) { return ChooseInOpenDialog(person, files.damagedTrace); }},
    {"MessageBoxOfAFileThatIsNoTrace", L"Orvalen viewer", L"Orvalen viewer",
     [](Person& person, const Files& files) { return ChooseInOpenDialog(person, files.notATrace); }},
    {"DialogOfAnOptionsPage", L"Shortening Symbolic Signal Names", L"Shortening Symbolic Signal Names",
     [](Person& person, const Files&) {
         const std::wstring sheet = OpenOptionsSheet(person);
         person.With(Key::Control, Key::Tab);  // the Presentation page
         person.With(Key::Alt, 'p');           // the primary label's list
         person.Tap(Key::Tab);                 // its rule button
         person.Tap(Key::Space);
         return sheet;
     }},
    {"MessageBoxOfTheOptionsSheet", L"Orvalen viewer", L"Orvalen viewer",
     [](Person& person, const Files& files) {
         OpenOptionsSheet(person);
         person.With(Key::Alt, files.otherIconSize);  // takes effect at the next start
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
        files_.folder = pattern;
        const fs::path trace = files_.folder / "cut.ovtrace";
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 2;
        options.samplesPerSignal = 2000;
        ASSERT_EQ(tools::GenerateTrace(platform::Utf8ToWide(trace.string()), options), DM::StorageResult::Ok);
        fs::resize_file(trace, fs::file_size(trace) - 200);  // its directory cut off
        files_.damagedTrace = trace.string();
        files_.notATrace = (files_.folder / "notes.ovtrace").string();
        std::ofstream(files_.notATrace) << "Not a trace.\n";
    }
    void TearDown() override {
        if (!files_.folder.empty())
            fs::remove_all(files_.folder);
        OnX11::TearDown();
    }

    Files files_;
};

TEST_P(ProgramDialogsOnX11, OpenedFromTheKeyboardItHasTheKeyboardAndEscapeClosesIt) {
    const DialogCase& dialog = GetParam();
    const std::wstring title = dialog.title;
    LayerProbe probe;
    g_probe = &probe;
    std::thread person;

    class CKeyboardProgram : public COrvalenApp {
    public:
        std::function<void(CMainFrame*)> started;
        BOOL InitInstance() override {
            if (!COrvalenApp::InitInstance())
                return FALSE;
            started(static_cast<CMainFrame*>(m_pMainWnd));
            return TRUE;
        }
    } program;
    program.started = [&](CMainFrame* frame) {
        HWND main = frame->GetSafeHwnd();
        files_.otherIconSize = app::ProgramSettings::Instance()->GetMiscSettings().largeIcons ? 's' : 'l';
        CString mainTitle;
        frame->GetWindowText(mainTitle);
        SetTimer(main, 1, 50, AnswerProbe);
        person = std::thread([&, main, mainTitle = std::wstring(mainTitle.GetString())] {
            Person at(probe, mainTitle);
            if (at.KeyboardOn(mainTitle)) {
                const std::wstring opener = dialog.open(at, files_);
                const bool shown = at.KeyboardOn(title);
                EXPECT_TRUE(shown) << "the dialog has the desktop's keyboard as it shows; it is with "
                                   << platform::WideToUtf8(at.Focused());
                if (shown && dialog.caption) {
                    EXPECT_TRUE(at.AskLayer()) << "the layer answers";
                    EXPECT_EQ(platform::WideToUtf8(probe.active), platform::WideToUtf8(dialog.caption))
                        << "active in the layer";
                    EXPECT_TRUE(probe.focusInside) << "the focus is on the dialog or one of its controls";
                }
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
    g_probe = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ProgramDialogsOnX11, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace program_dialogs_on_x11_test
