// The program's modal dialogs opened as a person opens them, from the
// keyboard alone (a menu by its mnemonics, a shortcut) or with the mouse, or,
// where no menu of the plain program opens them, straight away over its main
// window, on an X server with a window manager (also at 144 dots per inch:
// CTest's x11_tests.high_dpi). Each has the desktop's keyboard as soon as it
// shows, with the focus on one of its controls, lies whole on the screen
// however large its template in the interface font, and Escape closes it at
// once, handing the keyboard back to the window that opened it. The program
// runs its own message loop; the person types on a thread of their own.
#include "ProgramPerson.h"
#include "X11Test.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "tests/support/ColourGap.h"
#include "tools/TraceGenerator.h"

namespace program_dialogs_on_x11_test {
namespace {

namespace fs = std::filesystem;
using x11_test::Key;
using x11_test::kClosesWithinMs;
using x11_test::Person;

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
    // As a person waits for the caret in the name field: the window manager
    // gives the dialog the keys before the program, busy on a loaded
    // machine, has taken in that its field has them, and the first letters
    // would go nowhere.
    EXPECT_TRUE(person.OnUiThread([] {})) << "the program answers";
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
    const int code = x11_test::RunProgramWithPerson(
        [&](CMainFrame*) {
            situation_.otherIconSize = app::ProgramSettings::Instance()->GetMiscSettings().largeIcons ? 's' : 'l';
        },
        [&](Person& at) {
            const std::wstring opener = dialog.open(at, situation_);
            const bool shown = at.KeyboardOn(title);
            EXPECT_TRUE(shown) << "the dialog has the desktop's keyboard as it shows; it is with "
                               << platform::WideToUtf8(at.Focused());
            if (shown)
                ExpectOnTheScreen(at, title);
            if (shown && dialog.caption) {
                const std::optional<x11_test::LayerView> layer = at.Layer();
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
            EXPECT_TRUE(at.Unlisted(title)) << "the dialog is gone";
        });
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ProgramDialogsOnX11, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace program_dialogs_on_x11_test
