// The conversion of a file of an older format through the document's open
// road: a scripted import library recognises the file, the fast-import
// dialog is answered as a person would answer it, and the converted trace
// opens as a document (and again later). Replacing the source, a new
// location, an existing target, Abort, errors and warnings, a filter that
// writes the trace itself, and a target that is the source itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/dialogs/CFastImportDlg.h"
#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/dialog_answers.h"
#include "services/import/FastImport.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/import/ImportDialogSupport.h"

namespace fast_import_dialog_test {

namespace {

using import_dialog_test::Script;

// Drives the conversion from the outside: Open recognises the old file, the installed handler runs
// the real dialog, and the answerer set in SetUp plays the user. What happened is read back from
// three records: Script().calls for the filter's calls, g_outcome for the dialog's result, and the
// lists of boxes and message dialogs in the fixture. Script() and g_outcome are shared by the
// whole process, so tests that run several cases clear the script's records before each one. The
// answer callbacks must be set before Open, which asks them while it runs.
const std::string kOldBytes = "an older trace, not ours";
// The calls of the open road's recognition alone: the dialog made no filter.
const std::vector<std::string> kRecognisedOnly{"create"};

// Text beyond 1,023 characters would be cut, as the buffer also holds the terminating zero.
std::wstring TextOf(HWND dialog, int id) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

// The click is sent, not posted, so the dialog has already handled it when Press returns and its
// new state can be read at once.
void Press(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }

// The outcome the open road received last.
FastImportOutcome g_outcome;

// Open hands back only the document, so the outcome is copied here on its way through. The dialog
// itself is the real one, run with the arguments unchanged.
FastImportOutcome RecordingHandler(const wchar_t* source, COrvalenDoc* document, CImportDllInfo* importer,
                                   CWnd* parent) {
    g_outcome = CFastImportDlg::Run(source, document, importer, parent);
    return g_outcome;
}

// A scratch folder with "old.trc" in it and the scripted library loaded as
// the importer of ".trc" files; the fast-import dialog by onConvertDialog
// (default: Convert pressed), the message dialog recorded and closed, every
// message box recorded and answered by onBox (default: OK).
class FastImport : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The library must be loaded before the importer is looked up; without an importer for
        // ".trc" no test here could reach the dialog, hence the fatal check.
        m_modules.Load({{"import_scripted", "scripted.orvx", {}}});
        ASSERT_NE(GetImportManager().GetOlderFormatImporter(CImportManager::kTrc), nullptr);
        m_previousHandler = SetFastImportHandler(RecordingHandler);
        // The global outlives each test, so a result left by an earlier one must not pass for this
        // test's.
        g_outcome = FastImportOutcome();
        m_source = PathOf("old.trc");
        m_target = PathOf("old.ovtrace");
        doc_test::WriteBytes(m_source, kOldBytes);
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            // The order of the questions matters: the message dialog has a window too, so it is
            // told apart by its list control before other dialogs are taken for the conversion
            // dialog. A request without a window is a plain message box.
            if (request.dialog != nullptr && GetDlgItem(request.dialog, IDC_IMPORT_MESSAGE_LIST)) {
                messageHeadlines.push_back(TextOf(request.dialog, IDC_IMPORT_MESSAGE_HEADLINE));
                messageRows.push_back(static_cast<int>(
                    SendMessageW(GetDlgItem(request.dialog, IDC_IMPORT_MESSAGE_LIST), LB_GETCOUNT, 0, 0)));
                return IDCLOSE;
            }
            if (request.dialog != nullptr) {
                // Kept for callbacks that run during the conversion, such as onStep, which are
                // given no window of their own.
                m_dialog = request.dialog;
                if (onConvertDialog)
                    return onConvertDialog(request.dialog);
                Press(request.dialog, IDC_FAST_IMPORT_CONVERT);
                // No button id is returned, because the press above has already given the dialog
                // its answer; tests that leave without converting return IDCANCEL instead.
                return 0;
            }
            boxes.push_back(request);
            return onBox ? onBox(request) : IDOK;
        });
    }
    void TearDown() override {
        // The handler is global to the program, so the one found in SetUp is put back for whatever
        // runs next.
        SetFastImportHandler(m_previousHandler);
        DocumentTest::TearDown();
    }

    bool Exists(const std::wstring& path) const { return std::filesystem::exists(std::filesystem::path(path)); }

    // As a member it is destroyed only after TearDown, so the library stays loaded while documents
    // and dialogs are still being closed.
    import_dialog_test::ImportModules m_modules;
    FastImportHandler m_previousHandler = nullptr;
    std::wstring m_source;
    std::wstring m_target;
    HWND m_dialog = nullptr;
    std::function<int(HWND)> onConvertDialog;
    std::function<int(const platform::MessageBoxRequest&)> onBox;
    std::vector<std::wstring> messageHeadlines;
    std::vector<int> messageRows;
};

TEST_F(FastImport, ConvertsIntoATraceThatOpensAsADocumentAndOpensAgain) {
    struct Case {
        const char* name;
        int mode;
        const char* newLocation;  // mode 1: the typed target's name
        bool warning;
        bool sourceKept;
    };
    // The first two cases differ only in the warning: without one the source is deleted, with one
    // it stays although its deletion was chosen. A new location keeps it in any case.
    const Case cases[] = {
        {"replace the source", CFastImportDlg::kReplaceSource, "", false, false},
        {"replace the source, with a warning", CFastImportDlg::kReplaceSource, "", true, true},
        {"new location", CFastImportDlg::kNewLocation, "elsewhere.ovtrace", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew each round, because the first case ends with the source deleted.
        doc_test::WriteBytes(m_source, kOldBytes);
        Script().calls.clear();
        Script().messages.clear();
        // The leading false makes this a warning; the test of errors below passes true for an
        // error.
        if (c.warning)
            Script().messages.push_back({false, 4, L"Channel 3 was left out."});
        messageHeadlines.clear();
        const std::wstring target = c.mode == CFastImportDlg::kNewLocation ? PathOf(c.newLocation) : m_target;
        std::wstring defaultTarget;
        onConvertDialog = [&](HWND d) {
            // Read before anything is typed, so it is the dialog's own proposal: the source's path
            // with its extension exchanged, old.trc giving old.ovtrace.
            defaultTarget = TextOf(d, IDC_FAST_IMPORT_TARGET);
            if (c.mode == CFastImportDlg::kReplaceSource) {
                // The typed path is ignored in this mode.
                SetDlgItemTextW(d, IDC_FAST_IMPORT_TARGET, PathOf("ignored.ovtrace").c_str());
                Press(d, IDC_FAST_IMPORT_DELETE_SOURCE);
            } else {
                SetDlgItemTextW(d, IDC_FAST_IMPORT_TARGET, target.c_str());
            }
            Press(d, IDC_FAST_IMPORT_CONVERT);
            return 0;
        };
        COrvalenDoc* document = Open(m_source);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(defaultTarget, m_target);
        EXPECT_TRUE(g_outcome.succeeded);
        EXPECT_FALSE(g_outcome.convertedByFilter);
        EXPECT_EQ(document->GetConvertedPath(), target);
        // The script works in four steps, so the flag of the last one shows that the whole import
        // reached the document.
        EXPECT_NE(document->GetFlagList().FindByName(L"step 4"), nullptr);
        // The first "create" is the recognition by the open road, the second the dialog's own
        // filter. That filter is offered to write the file itself ("to file"), declines, and is
        // then led through begin, four steps and end.
        EXPECT_EQ(Script().calls, (std::vector<std::string>{"create", "create", "to file", "begin", "step", "step", "step",
                                                            "step", "end"}));
        EXPECT_EQ(Exists(m_source), c.sourceKept);
        EXPECT_FALSE(Exists(PathOf("ignored.ovtrace")));
        EXPECT_EQ(messageHeadlines, c.warning ? std::vector<std::wstring>{doc_test::Text(IDS_IMPORT_WARNINGS)}
                                              : std::vector<std::wstring>{});
        Close(document);
        // The converted file is a trace of its own, with what was imported.
        COrvalenDoc* again = Open(target);
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again->GetFlagList().FindByName(L"step 4"), nullptr);
        Close(again);
        // The first two cases share one target; a file left over would bring up the question
        // whether to replace it.
        std::filesystem::remove(std::filesystem::path(target));
    }
}

TEST_F(FastImport, ConvertNeedsATargetInModeOneAndTheEditServesOnlyModeOne) {
    struct Seen {
        bool convert, edit, browse;
    };
    std::vector<Seen> seen;
    // Starts as true so that the check at the end also fails if the dialog was never shown.
    bool progressShown = true;
    onConvertDialog = [&](HWND d) {
        // Records the three controls at one moment; it is called after each change, so the entries
        // of seen follow the order of the actions.
        auto look = [&] {
            seen.push_back({Enabled(d, IDC_FAST_IMPORT_CONVERT), Enabled(d, IDC_FAST_IMPORT_TARGET),
                            Enabled(d, IDC_FAST_IMPORT_BROWSE)});
        };
        // A new location is the dialog's initial choice, which is why tests that only press
        // Convert keep their source.
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_FAST_IMPORT_NEW_LOCATION), static_cast<UINT>(BST_CHECKED));
        progressShown = Shown(d, IDC_FAST_IMPORT_PROGRESS_BAR) || Shown(d, IDC_FAST_IMPORT_PROGRESS_LABEL);
        look();
        SetDlgItemTextW(d, IDC_FAST_IMPORT_TARGET, L"");
        look();
        Press(d, IDC_FAST_IMPORT_DELETE_SOURCE);
        look();
        Press(d, IDC_FAST_IMPORT_NEW_LOCATION);
        look();
        return IDCANCEL;
    };
    EXPECT_EQ(Open(m_source), nullptr);
    ASSERT_EQ(seen.size(), 4u);
    // In order: the proposed target allows Convert; an emptied edit box forbids it; replacing the
    // source needs no typed target, so Convert returns while edit and Browse go off; back at the
    // new location the box is still empty, so the second state comes again.
    const Seen expected[] = {{true, true, true}, {false, true, true}, {true, false, false}, {false, true, true}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].convert, expected[i].convert);
        EXPECT_EQ(seen[i].edit, expected[i].edit);
        EXPECT_EQ(seen[i].browse, expected[i].browse);
    }
    EXPECT_FALSE(progressShown);
    EXPECT_EQ(Script().calls, kRecognisedOnly);
    EXPECT_EQ(doc_test::ReadBytes(m_source), kOldBytes);
}

// Browse offers trace files under "Convert" at the typed path and puts the
// chosen path into the edit box; the dialog has a task-bar button of its
// own while no frame of the program is in front.
TEST_F(FastImport, BrowsePutsTheChosenPathIntoTheEditBox) {
    platform::FileDialogRequest asked;
    const std::wstring chosen = PathOf("chosen.ovtrace");
    platform::SetFileDialogAnswerer([&](platform::FileDialogRequest& request) {
        // Copied before the answer is filled in, so asked holds exactly what the dialog requested.
        asked = request;
        request.files = {chosen};
        return true;
    });
    std::wstring shown;
    bool appWindow = false;
    onConvertDialog = [&](HWND d) {
        appWindow = (GetWindowLongW(d, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
        Press(d, IDC_FAST_IMPORT_BROWSE);
        shown = TextOf(d, IDC_FAST_IMPORT_TARGET);
        return IDCANCEL;
    };
    EXPECT_EQ(Open(m_source), nullptr);
    // The answerer refers to local variables of this test and is kept globally, so it is removed
    // before they go out of scope.
    platform::SetFileDialogAnswerer(nullptr);
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.title, L"Convert");
    EXPECT_EQ(asked.defaultExtension, L"ovtrace");
    ASSERT_FALSE(asked.filters.empty());
    EXPECT_EQ(asked.filters[0].name, L"Orvalen Trace File (*.ovtrace)");
    EXPECT_EQ(asked.fileName, L"old.ovtrace");
    // The file dialog must not ask about overwriting, since the conversion asks that itself once
    // Convert is pressed; the user would be asked twice.
    EXPECT_EQ(asked.flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(shown, chosen);
    EXPECT_TRUE(appWindow);
}

TEST_F(FastImport, AnExistingTargetIsReplacedOnlyOnYes) {
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        // Restored each round, so both answers meet an existing file with known contents.
        doc_test::WriteBytes(m_target, "keep me");
        Script().calls.clear();
        boxes.clear();
        onBox = [&](const platform::MessageBoxRequest&) { return answer; };
        COrvalenDoc* document = Open(m_source);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"The file " + m_target + L" already exists.\n\nDo you want to replace it?");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
        EXPECT_EQ(doc_test::ReadBytes(m_source), kOldBytes);
        // After No the handler returns without a second "create", so the refusal comes before the
        // dialog makes its filter and before the old target is touched.
        if (answer == IDNO) {
            EXPECT_EQ(document, nullptr);
            EXPECT_EQ(Script().calls, kRecognisedOnly);
            EXPECT_EQ(doc_test::ReadBytes(m_target), "keep me");
        } else {
            ASSERT_NE(document, nullptr);
            EXPECT_NE(document->GetFlagList().FindByName(L"step 4"), nullptr);
            Close(document);
        }
    }
}

// Abort while the filter works, errors at its end, and a step that throws:
// the target is discarded, the source stays, the document does not open.
TEST_F(FastImport, AbortErrorsAndAThrowingStepDiscardTheTarget) {
    struct Controls {
        bool convert, abort, cancel, progress;
        // Lets one EXPECT_EQ compare all four states at once.
        bool operator==(const Controls&) const = default;
    };
    enum Kind { kAbort, kErrors, kThrows };
    for (const Kind kind : {kAbort, kErrors, kThrows}) {
        SCOPED_TRACE(kind == kAbort ? "Abort" : kind == kErrors ? "errors" : "throws");
        // Each kind starts from a neutral script, because the settings of the one before would
        // otherwise still act: the throwing round would also stall at step 2.
        Script().calls.clear();
        Script().messages.clear();
        Script().stallAt = 0;
        Script().throwAtStep = 0;
        // The callback of the Abort round refers to that round's busy, which is gone by the next
        // round, so it must not be called again.
        Script().onStep = nullptr;
        messageHeadlines.clear();
        messageRows.clear();
        boxes.clear();
        // All false at first, while the expected state has Abort and the progress bar on; a step 2
        // that never came would therefore fail the comparison.
        Controls busy{};
        if (kind == kAbort) {
            Script().stallAt = 2;
            Script().onStep = [&](int step) {
                if (step != 2)
                    return;
                busy = {Enabled(m_dialog, IDC_FAST_IMPORT_CONVERT), Enabled(m_dialog, IDC_FAST_IMPORT_ABORT),
                        Enabled(m_dialog, IDCANCEL), Shown(m_dialog, IDC_FAST_IMPORT_PROGRESS_BAR)};
                EXPECT_TRUE(Exists(m_target));
                // Posted, not sent: this code runs inside the filter's step, and the click should
                // arrive through the message queue after the step, as a user's would.
                PostMessageW(GetDlgItem(m_dialog, IDC_FAST_IMPORT_ABORT), BM_CLICK, 0, 0);
            };
        } else if (kind == kErrors) {
            // The warning comes first on purpose: the headline must still be the one for errors,
            // and the list must show both messages, hence the 2 rows expected below.
            Script().messages = {{false, 2, L"A warning"}, {true, 1, L"Block 7 could not be read."}};
        } else {
            Script().throwAtStep = 3;
        }
        EXPECT_EQ(Open(m_source), nullptr);
        EXPECT_FALSE(g_outcome.succeeded);
        EXPECT_FALSE(Exists(m_target));
        EXPECT_EQ(doc_test::ReadBytes(m_source), kOldBytes);
        switch (kind) {
        case kAbort:
            // While the filter works only Abort can be pressed: Convert and Cancel are off and the
            // progress bar is visible.
            EXPECT_EQ(busy, (Controls{false, true, false, true}));
            EXPECT_EQ(Script().calls.back(), "end aborted");
            // An abort is the user's own wish, so no message dialog follows it.
            EXPECT_TRUE(messageHeadlines.empty());
            break;
        case kErrors:
            EXPECT_EQ(Script().calls.back(), "end");
            EXPECT_EQ(messageHeadlines, std::vector<std::wstring>{doc_test::Text(IDS_IMPORT_ERRORS)});
            EXPECT_EQ(messageRows, std::vector<int>{2});
            break;
        case kThrows:
            // The filter is told of the end even after its own step threw, and as an abort. The
            // failure is then shown in a plain message box, not in the list of messages.
            EXPECT_EQ(Script().calls.back(), "end aborted");
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, doc_test::Text(IDS_IMPORT_ERRORS));
            break;
        }
    }
}

TEST_F(FastImport, AFilterThatWritesTheTraceItselfClosesTheDialogAtOnce) {
    Script().writesFile = true;
    COrvalenDoc* document = Open(m_source);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(g_outcome.succeeded);
    EXPECT_TRUE(g_outcome.convertedByFilter);
    // The filter accepts the offer to write the file, so the calls stop at "to file", with no
    // begin, step or end.
    EXPECT_EQ(Script().calls, (std::vector<std::string>{"create", "create", "to file"}));
    // The document is opened from the written file itself, so its path is the target; the signals
    // checked next show that a readable trace was loaded.
    EXPECT_EQ(std::wstring(document->GetPathName().GetString()), m_target);
    EXPECT_FALSE(document->GetSignals().empty());
    Close(document);
}

// A target that is the source file would empty it when it is created, and a
// clean conversion would then delete the result: refused with the message
// of a target that cannot be created, before anything is written.
TEST_F(FastImport, ATargetThatIsTheSourceIsRefused) {
    struct Case {
        const char* name;
        const char* source;
        bool replaceMode;
        std::string typed;  // mode 1: the typed target, relative to the folder ("" the source's own path)
    };
    // In the first case the source already has the trace extension, so exchanging it gives
    // x.ovtrace again. The third names old.trc by a detour through a subfolder, which a plain
    // comparison of the two paths as text would take for a different file.
    const Case cases[] = {
        {"trace extension in mode 0", "x.ovtrace", true, ""},
        {"source typed in mode 1", "old.trc", false, "old.trc"},
        {"source typed by another road", "old.trc", false, "./sub/../old.trc"},
    };
    // The folder must exist, or the path through "sub/.." would lead nowhere on file systems that
    // look up each part.
    std::filesystem::create_directory(std::filesystem::path(PathOf("sub")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring source = PathOf(c.source);
        doc_test::WriteBytes(source, kOldBytes);
        Script().calls.clear();
        boxes.clear();
        onConvertDialog = [&](HWND d) {
            if (c.replaceMode)
                Press(d, IDC_FAST_IMPORT_DELETE_SOURCE);
            else
                SetDlgItemTextW(d, IDC_FAST_IMPORT_TARGET, (m_folder.wstring() + L"/" + platform::Utf8ToWide(c.typed)).c_str());
            Press(d, IDC_FAST_IMPORT_CONVERT);
            return 0;
        };
        EXPECT_EQ(Open(source), nullptr);
        // The target exists here too, yet this single box is the error: the question whether to
        // replace the file must not come first, as Yes would destroy the source.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, doc_test::Text(IDS_FILE_CREATE_FAILED));
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(Script().calls, kRecognisedOnly);
        EXPECT_EQ(doc_test::ReadBytes(source), kOldBytes);
    }
}

TEST_F(FastImport, WithoutTheDialogTheConversionIsCancelled) {
    // Takes away the handler that SetUp installed; TearDown puts back the earlier one. The open
    // road still recognises the file, hence the one "create", but nobody can answer for the
    // conversion, so no document opens.
    SetFastImportHandler(nullptr);
    EXPECT_EQ(Open(m_source), nullptr);
    EXPECT_EQ(Script().calls, kRecognisedOnly);
    EXPECT_EQ(doc_test::ReadBytes(m_source), kOldBytes);
}

}  // namespace

}  // namespace fast_import_dialog_test
