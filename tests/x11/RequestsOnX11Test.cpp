// Other programs' requests to open traces, met by a person at the program on
// an X server: a request that comes while a modal dialog or box is open
// leaves it the keys (the person's next key answers it); and two damaged
// traces requested together tell their damage one box at a time, each with
// its own trace's window in front, so that the answer acts on the trace in
// view.
#include "ProgramPerson.h"
#include "X11Test.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CopyDataRequest.h"
#include "document/COrvalenDoc.h"
#include "platform/user/foreign.h"
#include "platform/win32/utf16.h"
#include "platform/win32/utf8.h"
#include "tools/TraceFileWriter.h"
#include "tools/TraceGenerator.h"

namespace requests_on_x11_test {
namespace {

namespace fs = std::filesystem;
using x11_test::Key;
using x11_test::kClosesWithinMs;
using x11_test::kShowsWithinMs;
using x11_test::Person;

// The title of the box that tells a trace's damage (it has no caption of its own).
constexpr wchar_t kDamageBoxTitle[] = L"Error";
// The title the desktop shows for a window without a caption: the program's name.
constexpr wchar_t kUntitled[] = L"orvalen";

// A trace of one DINT signal in ten blocks, all but the first damaged (a
// type no reader knows), so that drawing it reads damage.
void WriteDamagedTrace(const fs::path& path) {
    constexpr std::int64_t kStart = 1'704'067'200'000'000'000;
    constexpr int kBlocks = 10;
    constexpr int kSamples = 100;
    const std::wstring name = platform::Utf8ToWide(path.string());
    tools::TraceFileWriter writer;
    ASSERT_EQ(writer.Create(name), DM::StorageResult::Ok);
    writer.AddSource(0, L"CAN 1");
    const std::size_t signal = writer.AddSignal(0, 0, L"Counter", 9, 4);
    for (int block = 0; block < kBlocks; ++block) {
        std::vector<std::int64_t> stamps;
        std::vector<std::int32_t> values;
        for (int i = 0; i < kSamples; ++i) {
            stamps.push_back(kStart + (block * kSamples + i) * 1'000'000);
            values.push_back(block * kSamples + i);
        }
        ASSERT_EQ(writer.AppendBlock(signal, stamps, tools::EncodeFixedSamples(values)), DM::StorageResult::Ok);
    }
    const std::vector<tools::BlockPairIds> pairs = writer.GetBlockPairs(signal);
    ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
    for (std::size_t i = 1; i < pairs.size(); ++i)
        ASSERT_EQ(tools::RewriteBlock(name, pairs[i].dataBlockId, [](tools::BlockContents& b) { b.type = 99; }),
                  DM::StorageResult::Ok);
}

// Another program asks the main window to open the trace, on a thread of
// its own, as long as the program takes to answer.
class OpenRequest {
public:
    OpenRequest(HWND main, const fs::path& trace)
        : sender_([this, main, text = platform::WideToUtf16(platform::Utf8ToWide(trace.string()))]() mutable {
              text.push_back(u'\0');
              platform::DeliverForeignCopyData(main, static_cast<ULONG_PTR>(CopyDataCode::kOpen), text.data(),
                                               static_cast<DWORD>(text.size() * sizeof(char16_t)));
              answered_ = true;
          }) {}
    ~OpenRequest() { sender_.join(); }
    OpenRequest(const OpenRequest&) = delete;
    OpenRequest& operator=(const OpenRequest&) = delete;

    bool Answered() const { return answered_; }

private:
    std::atomic<bool> answered_{false};
    std::thread sender_;
};

// The program's documents: the paths of those open, and the trace whose
// window is the active one, shown in front ("" for none).
struct Documents {
    std::set<std::wstring> open;
    std::wstring inView;
};

std::optional<Documents> DocumentsOf(Person& at) {
    Documents documents;
    if (!at.OnUiThread([&] {
            CWinApp* app = AfxGetApp();
            for (POSITION templates = app->GetFirstDocTemplatePosition(); templates;) {
                CDocTemplate* docTemplate = app->GetNextDocTemplate(templates);
                for (POSITION pos = docTemplate->GetFirstDocPosition(); pos;)
                    documents.open.insert(docTemplate->GetNextDoc(pos)->GetPathName().GetString());
            }
            auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
            CMDIChildWnd* active = main != nullptr ? main->MDIGetActive() : nullptr;
            if (active != nullptr && active->IsWindowVisible() && !active->IsIconic())
                if (CDocument* shown = active->GetActiveDocument())
                    documents.inView = shown->GetPathName().GetString();
        }))
        return std::nullopt;
    return documents;
}

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

class RequestsOnX11 : public x11_test::TraceOnX11 {
protected:
    RequestsOnX11() : TraceOnX11("requests", 2) {}

    // A sound trace beside the one open, for a request to open.
    fs::path SoundTrace() {
        const fs::path path = fs::path(Folder()) / "other.ovtrace";
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 2;
        options.samplesPerSignal = 2000;
        EXPECT_EQ(tools::GenerateTrace(Wide(path), options), DM::StorageResult::Ok);
        return path;
    }
    fs::path DamagedTrace(const std::string& name) {
        const fs::path path = fs::path(Folder()) / (name + ".ovtrace");
        WriteDamagedTrace(path);
        return path;
    }
};

// A modal window the person has open when the request comes.
struct DialogCase {
    const char* name;
    const wchar_t* title;    // on the desktop
    const wchar_t* caption;  // the layer's active window; null for one of Qt's own
    // Opens it over the main window; the damaged trace is one the person
    // may open for it, the cut one a trace whose directory was cut off.
    std::function<void(Person&, const fs::path& damaged, const fs::path& cut)> open;
    // What answers or closes it.
    std::function<void(Person&)> answer;
    bool aboutTheTraceInView = false;  // it speaks of the trace in view
};

const DialogCase kDialogs[] = {
    {"AboutBox", kUntitled, L"", [](Person& at, const fs::path&, const fs::path&) { at.Menu('h', 'a'); },
     [](Person& at) { at.Tap(Key::Escape); }},
    {"DamageBoxOfATrace", kDamageBoxTitle, nullptr,
     [](Person& at, const fs::path& damaged, const fs::path&) {
         const OpenRequest request(at.Main(), damaged);
         EXPECT_TRUE(Person::Within(kShowsWithinMs, [&] { return request.Answered(); }));
     },
     [](Person& at) { at.Tap(Key::Escape); }, true},  // "No"
    {"RepairDialog", L"Repair", L"Repair",
     [](Person& at, const fs::path&, const fs::path& cut) {
         at.With(Key::Control, 'o');
         EXPECT_TRUE(at.KeyboardOn(L"Open")) << "the open dialog, not " << platform::WideToUtf8(at.Focused());
         EXPECT_TRUE(at.OnUiThread([] {})) << "the program answers";
         at.Type(cut.string());
         at.Tap(Key::Return);
     },
     [](Person& at) { at.Tap(Key::Escape); }},
};

class ARequestWhileADialogIsOpen : public RequestsOnX11, public ::testing::WithParamInterface<DialogCase> {};

// The request opens its trace and is answered; the dialog keeps the keys
// (the desktop's and the layer's), so that the person's next key answers
// it; a dialog about the trace in view keeps that trace in view.
TEST_P(ARequestWhileADialogIsOpen, LeavesTheDialogTheKeys) {
    const DialogCase& dialog = GetParam();
    const fs::path other = SoundTrace();
    const fs::path damaged = DamagedTrace("damaged");
    const fs::path cut = fs::path(Folder()) / "cut.ovtrace";
    fs::copy_file(fs::path(Folder()) / "requests.ovtrace", cut);
    fs::resize_file(cut, fs::file_size(cut) - 200);  // its directory cut off
    const int code = x11_test::RunProgramWithPerson(
        [&](CMainFrame* frame) { ASSERT_NE(OpenMaximised(frame), nullptr); },
        [&](Person& at) {
            dialog.open(at, damaged, cut);
            ASSERT_TRUE(at.KeyboardOn(dialog.title))
                << "the dialog has the keys; they are with " << platform::WideToUtf8(at.Focused());
            const std::optional<Documents> before = DocumentsOf(at);
            ASSERT_TRUE(before);

            {
                const OpenRequest request(at.Main(), other);
                EXPECT_TRUE(Person::Within(kShowsWithinMs, [&] { return request.Answered(); }))
                    << "the request is answered";
            }
            const std::optional<Documents> after = DocumentsOf(at);
            ASSERT_TRUE(after);
            EXPECT_EQ(after->open.count(Wide(other)), 1u) << "the request opened its trace";
            if (dialog.aboutTheTraceInView)
                EXPECT_EQ(platform::WideToUtf8(after->inView), platform::WideToUtf8(before->inView))
                    << "the trace the dialog speaks of stays in view";
            if (dialog.caption) {
                const std::optional<x11_test::LayerView> layer = at.Layer();
                ASSERT_TRUE(layer);
                EXPECT_EQ(platform::WideToUtf8(layer->active), platform::WideToUtf8(dialog.caption))
                    << "the dialog is active in the layer";
                EXPECT_TRUE(layer->focusInside) << "with the focus in it";
            }
            EXPECT_TRUE(at.KeyboardOn(dialog.title, kClosesWithinMs))
                << "the desktop's keys are with " << platform::WideToUtf8(at.Focused());
            dialog.answer(at);
            EXPECT_TRUE(at.Unlisted(dialog.title)) << "the person's key answered the dialog";
        });
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ARequestWhileADialogIsOpen, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

// Two damaged traces requested at once, over a third trace: the damage of
// each is told in a box of its own, one box at a time (the other trace's
// refresh comes and goes while the first is open), each with its own trace
// in view; "No" to the first, "Yes" to the second, whose trace then goes to
// the repair, the first staying open.
TEST_F(RequestsOnX11, TwoDamagedTracesRequestedTogetherTellTheirDamageEachOverItsOwnWindow) {
    // The refresh of a document runs every second; this long after a box
    // showed, with the program's timers run since, each had its turn.
    constexpr auto kRefreshesHadTheirTurn = std::chrono::milliseconds(2500);
    const fs::path first = DamagedTrace("first");
    const fs::path second = DamagedTrace("second");
    const int code = x11_test::RunProgramWithPerson(
        [&](CMainFrame* frame) { ASSERT_NE(OpenMaximised(frame), nullptr); },
        [&](Person& at) {
            {
                const OpenRequest one(at.Main(), first);
                const OpenRequest two(at.Main(), second);
                ASSERT_TRUE(Person::Within(kShowsWithinMs, [&] { return one.Answered() && two.Answered(); }))
                    << "both requests are answered";
            }
            std::vector<std::wstring> told;  // the trace in view at each box
            // Escape answers "No", Return the default "Yes".
            for (const Key answer : {Key::Escape, Key::Return}) {
                SCOPED_TRACE(answer == Key::Escape ? "No" : "Yes");
                ASSERT_TRUE(at.KeyboardOn(kDamageBoxTitle))
                    << "a box tells the damage; the keys are with " << platform::WideToUtf8(at.Focused());
                const auto shown = std::chrono::steady_clock::now();
                std::this_thread::sleep_until(shown + kRefreshesHadTheirTurn);
                const std::optional<Documents> documents = DocumentsOf(at);  // the timers due ran first
                ASSERT_TRUE(documents);
                const std::vector<std::uint64_t> boxes = at.WindowsTitled(kDamageBoxTitle);
                EXPECT_EQ(boxes.size(), 1u) << "one box at a time";
                told.push_back(documents->inView);
                at.Tap(answer);
                ASSERT_TRUE(Person::Within(kClosesWithinMs, [&] {
                    const std::vector<std::uint64_t> now = at.WindowsTitled(kDamageBoxTitle);
                    return std::find_first_of(now.begin(), now.end(), boxes.begin(), boxes.end()) == now.end();
                })) << "the box took the answer";
            }
            const std::set<std::wstring> damaged{Wide(first), Wide(second)};
            ASSERT_EQ(told.size(), 2u);
            EXPECT_EQ(damaged.count(told[0]) + damaged.count(told[1]), 2u) << "each box over a damaged trace";
            EXPECT_NE(told[0], told[1]) << "each box over its own trace";

            // "Yes" closes the trace in view and opens it again through the repair.
            EXPECT_TRUE(at.KeyboardOn(L"Repair")) << "the repair; the keys are with "
                                                  << platform::WideToUtf8(at.Focused());
            const std::optional<Documents> repairing = DocumentsOf(at);
            ASSERT_TRUE(repairing);
            EXPECT_EQ(repairing->open.count(told[1]), 0u) << "the trace in view at the \"Yes\" goes to the repair";
            EXPECT_EQ(repairing->open.count(told[0]), 1u) << "the one answered \"No\" stays";
            at.Tap(Key::Escape);
            EXPECT_TRUE(at.Unlisted(L"Repair"));
        });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace requests_on_x11_test
