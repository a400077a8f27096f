// The import dialog's run, driven through its messages: the test presses
// Import and then hands the dialog the idle messages of its modal loop one
// at a time, so it can look between slices. Each file's filter follows a
// script of its own (steps, a stall, warnings, errors, a refusal to begin, a
// trace file written by the module itself). Target names, the summaries,
// a second run, Abort, merging into the document, the progress and the
// task-bar calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/StringTable.h"
#include "foundation/gui/TaskbarProgress.h"
#include "foundation/renderer/GraphEx.h"
#include "import/dialogs/CImportDlg.h"
#include "platform/commdlg/dialog_answers.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "tests/controls/LookAtIt.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/import/ImportDialogSupport.h"
#include "tests/views/PictureFile.h"

namespace import_run_test {

namespace {

using import_dialog_test::FileScript;
using import_dialog_test::ImportModules;
using import_dialog_test::Script;

void Press(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }
int BarPosition(HWND dialog) {
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, IDC_IMPORT_PROGRESS_BAR), PBM_GETPOS, 0, 0));
}

// The application: what it was asked to open.
class RecordingApp : public CWinApp {
public:
    RecordingApp() : CWinApp(L"Import Run Test") {}
    CDocument* OpenDocumentFile(LPCTSTR path) override {
        opened.push_back(path);
        return nullptr;
    }
    std::vector<std::wstring> opened;
};

// The task bar: the calls, as (owner, percent).
class RecordingTaskbar : public ITaskbarProgress {
public:
    void SetTaskbarProgress(CWnd* owner, int percent) override { calls.emplace_back(owner, percent); }
    std::vector<std::pair<CWnd*, int>> calls;
};

class ImportRun : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        GraphEx_Init();
        m_modules.Load({{"import_scripted", "scripted.orvx", {}}});
        Script().filterString = L"Scripted (*.dat)|*.dat";
        m_previousTaskbar = SetTaskbarProgressTarget(&taskbar);
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            if (request.dialog != nullptr && GetDlgItem(request.dialog, IDC_IMPORT_FILE_LIST)) {
                if (onDialog)
                    onDialog(request.dialog);
                return IDCANCEL;
            }
            if (request.dialog != nullptr)
                return IDCANCEL;
            boxes.push_back(request);
            return IDOK;
        });
        platform::SetFileDialogAnswerer([this](platform::FileDialogRequest& request) {
            request.files = nextFiles;
            request.filterIndex = 1;
            return !nextFiles.empty();
        });
    }
    void TearDown() override {
        platform::SetFileDialogAnswerer({});
        SetTaskbarProgressTarget(m_previousTaskbar);
        DocumentTest::TearDown();
    }

    // Runs the dialog; script drives it while it is open.
    void Run(COrvalenDoc* document, const std::function<void(CImportDlg&, HWND)>& script) {
        CImportDlg dialog(document);
        onDialog = [&](HWND d) { script(dialog, d); };
        dialog.DoModal();
        onDialog = nullptr;
    }
    // A file of that many bytes, listed through Add... .
    std::wstring File(const std::string& name, std::size_t bytes = 10) {
        const std::wstring path = PathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        doc_test::WriteBytes(path, std::string(bytes, 'x'));
        return path;
    }
    void Add(HWND dialog, std::vector<std::wstring> files) {
        nextFiles = std::move(files);
        Press(dialog, IDC_IMPORT_ADD);
    }
    // The idle messages until the run ends; at most limit of them.
    static void Idle(CImportDlg& dialog, HWND d, int limit = 1000) {
        for (int i = 0; i < limit && dialog.IsImporting(); ++i)
            SendMessageW(d, WM_KICKIDLE, MSGF_DIALOGBOX, i);
    }
    bool Exists(const std::wstring& path) const { return std::filesystem::exists(std::filesystem::path(path)); }

    RecordingApp application;
    RecordingTaskbar taskbar;
    ITaskbarProgress* m_previousTaskbar = nullptr;
    ImportModules m_modules;
    std::function<void(HWND)> onDialog;
    std::vector<std::wstring> nextFiles;
};

TEST_F(ImportRun, TargetNamesAreFreeNamesMadeExclusively) {
    const std::wstring folder = PathOf("names");
    std::filesystem::create_directories(std::filesystem::path(folder));
    // A folder longer than 260 characters.
    std::wstring deep = PathOf("deep");
    while (deep.size() <= 300)
        deep += L"/a-folder-name-of-forty-characters-------";
    std::filesystem::create_directories(std::filesystem::path(deep));
    struct Case {
        const char* name;
        std::wstring source;
        std::wstring folder;
        std::wstring expected;
    };
    const Case cases[] = {
        {"first", L"/elsewhere/data.bin", folder, folder + L"/data.ovtrace"},
        {"second", L"/elsewhere/data.bin", folder + L"/", folder + L"/data (2).ovtrace"},
        {"third", L"/elsewhere/data.bin", folder, folder + L"/data (3).ovtrace"},
        {"a source named with a number", L"/elsewhere/data (2).bin", folder, folder + L"/data (4).ovtrace"},
        {"a folder longer than 260 characters", L"/elsewhere/long.name.bin", deep, deep + L"/long.name.ovtrace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = CImportDlg::BuildTargetPath(c.source.c_str(), c.folder.c_str());
        EXPECT_EQ(std::wstring(path.GetString()), c.expected);
        EXPECT_TRUE(Exists(c.expected));
    }
    // A target another process made meanwhile keeps its bytes; the next name is taken.
    const std::string race = platform::WideToUtf8(folder + L"/race.ovtrace");
    ASSERT_EQ(std::system(("printf kept > '" + race + "'").c_str()), 0);
    EXPECT_EQ(std::wstring(CImportDlg::BuildTargetPath(L"race.bin", folder.c_str()).GetString()),
              folder + L"/race (2).ovtrace");
    EXPECT_EQ(doc_test::ReadBytes(folder + L"/race.ovtrace"), "kept");
    // A folder that does not exist gives none.
    EXPECT_TRUE(CImportDlg::BuildTargetPath(L"x.bin", PathOf("missing").c_str()).IsEmpty());
}

// Mode 1: every file becomes a trace beside it that opens as a document;
// a second Import has nothing left to run.
TEST_F(ImportRun, AllFilesSucceedBesideTheirSources) {
    const std::vector<std::wstring> files{File("a/one.dat"), File("b/two.dat"), File("b/three.dat")};
    for (const char* name : {"one.dat", "two.dat", "three.dat"})
        Script().files[platform::Utf8ToWide(name)] = FileScript();
    Run(nullptr, [&](CImportDlg& dialog, HWND d) {
        // The file dialog picks files of one folder at a time.
        Add(d, {files[0]});
        Add(d, {files[1], files[2]});
        ASSERT_EQ(dialog.GetFileList().GetCount(), 3);
        EXPECT_EQ(dialog.GetTargetMode(), 1);
        Press(d, IDC_IMPORT_START);
        EXPECT_TRUE(dialog.IsImporting());
        EXPECT_TRUE(Enabled(d, IDC_IMPORT_ABORT));
        EXPECT_FALSE(Enabled(d, IDC_IMPORT_START) || Enabled(d, IDCANCEL) || Enabled(d, IDC_IMPORT_ADD) ||
                     Enabled(d, IDC_IMPORT_FILE_LIST));
        EXPECT_TRUE(Shown(d, IDC_IMPORT_PROGRESS_BAR) && Enabled(d, IDC_IMPORT_PROGRESS_BAR));
        // ORVALEN_IMPORT_RUN_LOOK_MS (milliseconds) holds the run on the screen at
        // its start, between two slices and at its end.
        control_test::LookAtIt("ORVALEN_IMPORT_RUN_LOOK_MS");
        for (int i = 0; i < 3; ++i)
            SendMessageW(d, WM_KICKIDLE, MSGF_DIALOGBOX, i);
        control_test::LookAtIt("ORVALEN_IMPORT_RUN_LOOK_MS");
        Idle(dialog, d);
        EXPECT_FALSE(dialog.IsImporting());
        control_test::LookAtIt("ORVALEN_IMPORT_RUN_LOOK_MS");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog.GetFileList().GetItem(i)->state, ImportFileItem::kFinished) << i;
        EXPECT_FALSE(Enabled(d, IDC_IMPORT_START));
        EXPECT_TRUE(Enabled(d, IDCANCEL));
        EXPECT_FALSE(Shown(d, IDC_IMPORT_PROGRESS_BAR));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"The selected files have been imported successfully.");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    const std::vector<std::wstring> targets{PathOf("a/one.ovtrace"), PathOf("b/two.ovtrace"),
                                            PathOf("b/three.ovtrace")};
    EXPECT_EQ(application.opened, targets);
    for (const std::wstring& target : targets) {
        COrvalenDoc* document = Open(target);
        ASSERT_NE(document, nullptr);
        const std::wstring name = std::filesystem::path(target).stem().wstring() + L".dat 4";
        EXPECT_NE(document->GetFlagList().FindByName(name), nullptr) << platform::WideToUtf8(name);
        Close(document);
    }
    // The task bar followed the run for the dialog and was cleared at the end.
    ASSERT_FALSE(taskbar.calls.empty());
    EXPECT_EQ(taskbar.calls.front().second, 0);
    EXPECT_EQ(taskbar.calls.back().second, -1);
}

// Two failures (errors, a refusal to begin) and a warning: text 376 with 3;
// a second Import runs only the unfinished files.
TEST_F(ImportRun, ProblemsAreCountedAndASecondImportRunsOnlyTheUnfinished) {
    const std::vector<std::wstring> files{File("ok.dat"), File("errors.dat"), File("refuses.dat"), File("warns.dat")};
    Script().files[L"ok.dat"] = FileScript();
    Script().files[L"errors.dat"].messages = {{true, 1, L"Channel 2 is damaged."}};
    Script().files[L"refuses.dat"].begins = false;
    Script().files[L"warns.dat"].messages = {{false, 1, L"Channel 3 was left out."}};
    Run(nullptr, [&](CImportDlg& dialog, HWND d) {
        Add(d, files);
        Press(d, IDC_IMPORT_MODE_FOLDER);
        SetDlgItemTextW(d, IDC_IMPORT_FOLDER, PathOf("out").c_str());
        std::filesystem::create_directories(m_folder / "out");
        Press(d, IDC_IMPORT_START);
        Idle(dialog, d);
        CImportFileListBox& list = dialog.GetFileList();
        const int states[] = {ImportFileItem::kFinished, ImportFileItem::kFailed, ImportFileItem::kFailed,
                              ImportFileItem::kFinishedWithWarnings};
        const UINT texts[] = {0, IDS_IMPORT_ERRORS, IDS_IMPORT_ERRORS, IDS_IMPORT_WARNINGS};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list.GetItem(i)->state, states[i]);
            EXPECT_EQ(list.GetItem(i)->showMessages, i > 0);
            if (texts[i] != 0)
                EXPECT_EQ(list.GetItem(i)->text, LoadText(texts[i]));
        }
        // The failed files' half-written targets are gone; the others stay.
        EXPECT_TRUE(Exists(PathOf("out/ok.ovtrace")));
        EXPECT_FALSE(Exists(PathOf("out/errors.ovtrace")));
        EXPECT_FALSE(Exists(PathOf("out/refuses.ovtrace")));
        EXPECT_TRUE(Exists(PathOf("out/warns.ovtrace")));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"3 file(s) caused errors during import.");
        EXPECT_EQ(boxes[0].caption, std::wstring(AfxGetAppName()));
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        // Again, with the errors gone: the finished file is passed over.
        Script().files[L"errors.dat"].messages.clear();
        Script().files[L"refuses.dat"].begins = true;
        Script().files[L"warns.dat"].messages.clear();
        Script().calls.clear();
        boxes.clear();
        EXPECT_TRUE(Enabled(d, IDC_IMPORT_START));
        Press(d, IDC_IMPORT_START);
        Idle(dialog, d);
        EXPECT_EQ(std::count(Script().calls.begin(), Script().calls.end(), "begin"), 3);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(list.GetItem(i)->state, ImportFileItem::kFinished) << i;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::wstring(LoadText(IDS_IMPORT_SUCCEEDED).GetString()));
        EXPECT_FALSE(Enabled(d, IDC_IMPORT_START));
        EXPECT_TRUE(Exists(PathOf("out/warns (2).ovtrace")));
    });
    // The chosen folder's traces open as documents with what was imported.
    COrvalenDoc* document = Open(PathOf("out/errors.ovtrace"));
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document->GetFlagList().FindByName(L"errors.dat 4"), nullptr);
    Close(document);
}

// Abort in the middle of a file: it stays pending, its half-written target
// goes, no summary, the controls come back.
TEST_F(ImportRun, AbortLeavesTheFilePendingAndDeletesItsTarget) {
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Script().files[L"long.dat"].stallAt = 2;
        Script().files[L"long.dat"].stallSteps = 1'000'000'000;
        const std::wstring file = File("long.dat");
        std::filesystem::create_directories(m_folder / "out");
        const std::wstring target = mode == 1 ? PathOf("long.ovtrace") : PathOf("out/long.ovtrace");
        taskbar.calls.clear();
        Run(nullptr, [&](CImportDlg& dialog, HWND d) {
            Add(d, {file});
            if (mode == 2) {
                Press(d, IDC_IMPORT_MODE_FOLDER);
                SetDlgItemTextW(d, IDC_IMPORT_FOLDER, PathOf("out").c_str());
            }
            Press(d, IDC_IMPORT_START);
            Idle(dialog, d, 3);
            ASSERT_TRUE(dialog.IsImporting());
            EXPECT_TRUE(Exists(target));
            Press(d, IDC_IMPORT_ABORT);
            EXPECT_FALSE(dialog.IsImporting());
            EXPECT_FALSE(Exists(target));
            EXPECT_EQ(dialog.GetFileList().GetItem(0)->state, ImportFileItem::kPending);
            EXPECT_EQ(dialog.GetFileList().GetItem(0)->percent, -1);
            EXPECT_TRUE(Enabled(d, IDC_IMPORT_START));
            EXPECT_FALSE(Enabled(d, IDC_IMPORT_ABORT));
            EXPECT_TRUE(Enabled(d, IDCANCEL));
            EXPECT_FALSE(Shown(d, IDC_IMPORT_PROGRESS_BAR));
        });
        EXPECT_EQ(Script().calls.back(), "end aborted");
        EXPECT_TRUE(boxes.empty());
        ASSERT_FALSE(taskbar.calls.empty());
        EXPECT_EQ(taskbar.calls.back().second, -1);
    }
}

// A run in mode 1 stopped before its first file, by Abort or by the window
// going: the document the dialog was given stays open, its file stays.
TEST_F(ImportRun, StoppingBeforeTheFirstFileLeavesTheGivenDocumentAlone) {
    const std::wstring trace = Generate("given.ovtrace");
    const std::wstring file = File("one.dat");
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        COrvalenDoc* document = Open(trace);
        ASSERT_NE(document, nullptr);
        Run(document, [&](CImportDlg& dialog, HWND d) {
            Add(d, {file});
            Press(d, IDC_IMPORT_MODE_SOURCE_FOLDER);
            Press(d, IDC_IMPORT_START);
            ASSERT_TRUE(dialog.IsImporting());
            if (destroy)
                ::DestroyWindow(d);
            else
                Press(d, IDC_IMPORT_ABORT);
        });
        EXPECT_TRUE(Exists(trace));
        EXPECT_TRUE(document->GetTraceHandle().IsOpen());
        Close(document);
        ASSERT_FALSE(taskbar.calls.empty());
        EXPECT_EQ(taskbar.calls.back().second, -1);
    }
}

// Mode 0: what a failing filter merged before its failure stays in the
// document, as does what the others merged.
TEST_F(ImportRun, MergingKeepsWhatAFailedFilterMerged) {
    // The document belongs to the application's template, as an opened one does.
    auto* docTemplate =
        new CMultiDocTemplate(IDR_ORVALENTYPE, RUNTIME_CLASS(COrvalenDoc), RUNTIME_CLASS(CFrameWnd), nullptr);
    application.AddDocTemplate(docTemplate);
    doc_test::RecordingView view;
    COrvalenDoc* document = Open(Generate("t.ovtrace"), &view);
    ASSERT_NE(document, nullptr);
    docTemplate->AddDocument(document);
    view.hints.clear();
    Script().files[L"good.dat"].steps = 2;
    Script().files[L"bad.dat"].steps = 2;
    Script().files[L"bad.dat"].messages = {{true, 1, L"The end is missing."}};
    const std::vector<std::wstring> files{File("good.dat"), File("bad.dat")};
    Run(document, [&](CImportDlg& dialog, HWND d) {
        Add(d, files);
        EXPECT_EQ(dialog.GetTargetMode(), 0);
        Press(d, IDC_IMPORT_START);
        Idle(dialog, d);
        EXPECT_EQ(dialog.GetFileList().GetItem(0)->state, ImportFileItem::kFinished);
        EXPECT_EQ(dialog.GetFileList().GetItem(1)->state, ImportFileItem::kFailed);
    });
    for (const wchar_t* flag : {L"good.dat 1", L"good.dat 2", L"bad.dat 1", L"bad.dat 2"})
        EXPECT_NE(document->GetFlagList().FindByName(flag), nullptr) << platform::WideToUtf8(flag);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"1 file(s) caused errors during import.");
    // No trace files were made beside the sources.
    EXPECT_FALSE(Exists(PathOf("good.ovtrace")));
    // The views heard of the changed data after each file and at the end.
    EXPECT_GE(std::count(view.hints.begin(), view.hints.end(), 9), 3);
    docTemplate->RemoveDocument(document);
    Close(document);
}

// Merging a file that succeeds updates the document's data and fits its
// range to the flags and signals: a range wider than the data shrinks back,
// which only the range command does, and the flags the filter merged before
// the data's start (or after its end) are taken in.
TEST_F(ImportRun, MergingFitsTheDocumentsRange) {
    doc_test::RecordingView view;
    COrvalenDoc* document = Open(Generate("r.ovtrace"), &view);
    ASSERT_NE(document, nullptr);
    const std::int64_t dataStart = document->GetStartTime();
    const std::int64_t dataEnd = document->GetEndTime();
    ASSERT_LT(dataStart, dataEnd);
    document->SetStartTime(dataStart - 5'000'000'000LL);
    document->SetEndTime(dataEnd + 5'000'000'000LL);
    view.hints.clear();
    // Flags at 1 ms and 2 ms of the trace's clock.
    Script().files[L"range.dat"].steps = 2;
    const std::wstring file = File("range.dat");
    Run(document, [&](CImportDlg& dialog, HWND d) {
        Add(d, {file});
        EXPECT_EQ(dialog.GetTargetMode(), 0);
        Press(d, IDC_IMPORT_START);
        Idle(dialog, d);
        EXPECT_EQ(dialog.GetFileList().GetItem(0)->state, ImportFileItem::kFinished);
    });
    ASSERT_NE(document->GetFlagList().FindByName(L"range.dat 2"), nullptr);
    EXPECT_EQ(document->GetStartTime(), std::min<std::int64_t>(dataStart, 1'000'000));
    EXPECT_EQ(document->GetEndTime(), std::max<std::int64_t>(dataEnd, 2'000'000));
    EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), kHintTimeRange), view.hints.end());
    Close(document);
}

// A module that writes the trace itself gets no document and no steps; the
// file is opened afterwards only when 1162 is ticked.
TEST_F(ImportRun, AModuleThatWritesTheTraceItselfGetsNoSteps) {
    Script().files[L"self.dat"].writesFile = true;
    const std::wstring file = File("self.dat");
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        std::filesystem::remove(std::filesystem::path(PathOf("self.ovtrace")));
        application.opened.clear();
        Script().calls.clear();
        Run(nullptr, [&](CImportDlg& dialog, HWND d) {
            Add(d, {file});
            if (!open)
                Press(d, IDC_IMPORT_OPEN_AFTER);
            Press(d, IDC_IMPORT_START);
            Idle(dialog, d);
            EXPECT_EQ(dialog.GetFileList().GetItem(0)->state, ImportFileItem::kFinished);
        });
        // One filter to recognise the file, the item's filter, which only writes.
        EXPECT_EQ(Script().calls, (std::vector<std::string>{"create", "create", "to file"}));
        EXPECT_EQ(application.opened, open ? std::vector<std::wstring>{PathOf("self.ovtrace")}
                                           : std::vector<std::wstring>{});
        COrvalenDoc* document = Open(PathOf("self.ovtrace"));
        EXPECT_NE(document, nullptr);
        if (document != nullptr)
            Close(document);
    }
}

// Files of 100 and 300 bytes: 25 when the first is done, 62 at half of the
// second. The run held between two slices at that point is saved as
// import-run.png (kept in ORVALEN_PICTURE_DIR when set): the overall bar at
// 62 %, the second row's bar at half, the first row showing its text again.
TEST_F(ImportRun, ProgressWeighsTheFilesBySize) {
    Script().files[L"small.dat"].steps = 4;
    Script().files[L"large.dat"].steps = 2;
    Script().files[L"large.dat"].stallAt = 2;
    Script().files[L"large.dat"].stallSteps = 1'000'000'000;
    const std::vector<std::wstring> files{File("small.dat", 100), File("large.dat", 300)};
    Run(nullptr, [&](CImportDlg& dialog, HWND d) {
        Add(d, files);
        Press(d, IDC_IMPORT_START);
        CImportFileListBox& list = dialog.GetFileList();
        std::vector<int> positions;
        for (int i = 0; i < 4; ++i) {
            SendMessageW(d, WM_KICKIDLE, MSGF_DIALOGBOX, i);
            positions.push_back(BarPosition(d));
        }
        // Start, the first file's steps, the second's start, its first slice.
        EXPECT_EQ(positions, (std::vector<int>{0, 25, 25, 62}));
        // During the run only Abort and the progress work.
        for (const int id : {IDC_IMPORT_REMOVE, IDC_IMPORT_START, IDCANCEL, IDC_IMPORT_ADD, IDC_IMPORT_FILE_LIST,
                             IDC_IMPORT_MODE_FOLDER, IDC_IMPORT_OPEN_AFTER})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_EQ(list.GetItem(0)->state, ImportFileItem::kFinished);
        EXPECT_EQ(list.GetItem(0)->percent, -1);
        EXPECT_EQ(list.GetItem(1)->percent, 50);
        // The picture: the list's rows and the bar at 62 %.
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const HWND listWindow = GetDlgItem(d, IDC_IMPORT_FILE_LIST);
        const int rowHeight = static_cast<int>(SendMessageW(listWindow, LB_GETITEMHEIGHT, 0, 0));
        RECT client{};
        GetClientRect(listWindow, &client);
        auto pixel = [&](HWND w, int x, int y) { return platform::GetWindowPixel(w, x, y); };
        // The second row's bar: its left part filled, its right part not.
        const int barY = rowHeight + rowHeight * 3 / 4;
        EXPECT_NE(pixel(listWindow, 40, barY), pixel(listWindow, client.right - 40, barY));
        // The first row shows its text again: ink on its second line, no bar there.
        int ink = 0;
        for (int y = rowHeight / 2; y < rowHeight; ++y)
            for (int x = 30; x < 200; ++x)
                ink += GetRValue(pixel(listWindow, x, y)) < 110 ? 1 : 0;
        EXPECT_GT(ink, 10);
        EXPECT_EQ(pixel(listWindow, client.right / 2, rowHeight * 3 / 4), pixel(listWindow, client.right - 5, 2));
        // The overall bar: filled up to about 62 % of its width.
        const HWND bar = GetDlgItem(d, IDC_IMPORT_PROGRESS_BAR);
        RECT barRect{};
        GetClientRect(bar, &barRect);
        const int y = barRect.bottom / 2;
        const int at = barRect.right * 62 / 100;
        EXPECT_NE(pixel(bar, at - 6, y), pixel(bar, at + 6, y));
        EXPECT_EQ(pixel(bar, 3, y), pixel(bar, at - 6, y));
        views_test::SaveWindowPicture(*CWnd::FromHandle(d), "import-run.png", true);
        // Let the second file finish.
        Script().files[L"large.dat"].stallSteps = 0;
        Idle(dialog, d);
        EXPECT_EQ(list.GetItem(1)->state, ImportFileItem::kFinished);
    });
    std::vector<int> percents;
    for (const auto& [owner, percent] : taskbar.calls) {
        EXPECT_NE(owner, nullptr);
        percents.push_back(percent);
    }
    ASSERT_GE(percents.size(), 5u);
    EXPECT_NE(std::find(percents.begin(), percents.end(), 25), percents.end());
    EXPECT_NE(std::find(percents.begin(), percents.end(), 62), percents.end());
    EXPECT_EQ(percents[percents.size() - 2], 100);
    EXPECT_EQ(percents.back(), -1);
}

}  // namespace

}  // namespace import_run_test
