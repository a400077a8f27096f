// Helpers of the repair dialog's tests: a damaged trace and what a file
// holds, an engine and file operations that tests can stop, fail or make
// throw, a recorder of the task-bar progress, and the dialog driven through
// its modal loop with its boxes answered.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/repairdialog/CRepairDlg.h"
#include "foundation/gui/TaskbarProgress.h"
#include "platform/user/messagebox.h"
#include "tests/storage/RepairSupport.h"

namespace repair_test {

// The one signal of the damaged trace: three pairs of 400 samples.
std::vector<test::SampleBlock> TraceBlocks();

// Writes a trace with TraceBlocks, as a recording that was never closed
// leaves it: every block, no directory. It does not open as it is.
test::Bytes WriteDamagedTrace(const std::wstring& path, const std::wstring& scratchPath);

// Whether the file opens through a trace handle and holds every sample of TraceBlocks.
bool HoldsRepairedTrace(const std::wstring& path);

// An engine that counts its calls and whose steps a test can watch, stall
// (they return 0 and do nothing) or make throw.
class ScriptedEngine : public CRepairer {
public:
    using CRepairer::CRepairer;

    using CRepairer::Start;
    std::uint32_t Start(const wchar_t* sourcePath, const wchar_t* targetPath, HANDLE targetFile) override;
    std::uint32_t Step(int& percent) override;
    std::uint32_t Close() override;

    // Whether a complete repair waits for the source to rest, as the
    // program's engine does; else the source counts as rested at once, so
    // that the tests of everything else need not wait for it.
    bool waitsForRest = false;
    bool HasSourceRested() const override;

    std::function<void(int step)> onStep;  // after each step that did work, counted from 1
    int throwAtStep = 0;                   // the step that throws instead; 0: none
    int failAtStep = 0;                    // the step that ends with stepFailure instead; 0: none
    std::uint32_t stepFailure = 0;
    std::uint32_t startResult = 0;         // Start's result instead of the engine's; 0: the engine's
    bool throwAtStart = false;
    bool stalled = false;

    std::wstring target;  // the path of the last start
    int starts = 0;
    int steps = 0;
    int closes = 0;
    bool open = false;  // started and not closed since
};

// One call of the file operations.
struct FileCall {
    std::string op;  // "Move", "Replace" or "Delete"
    std::wstring from;
    std::wstring to;  // empty for Delete
};

// The system's file operations, recorded; a test names the calls that fail,
// throw or kill the process ("Move#1": the first Move).
class RecordingFileOperations : public IRepairFileOperations {
public:
    explicit RecordingFileOperations(std::vector<FileCall>& calls) : m_calls(calls) {}

    bool Move(LPCWSTR from, LPCWSTR to) override { return Do("Move", from, to); }
    bool Replace(LPCWSTR from, LPCWSTR to) override { return Do("Replace", from, to); }
    bool Delete(LPCWSTR path) override { return Do("Delete", path, L""); }

    std::set<std::string> failing;
    bool throwInstead = false;  // the failing calls throw instead of returning false
    std::string killBefore;     // the process is killed before this call ...
    std::string killAfter;      // ... or after it

private:
    bool Do(const std::string& op, LPCWSTR from, LPCWSTR to);

    std::vector<FileCall>& m_calls;
    std::map<std::string, int> m_counts;
};

// The calls of the task-bar progress.
class RecordingTaskbar : public ITaskbarProgress {
public:
    void SetTaskbarProgress(CWnd* owner, int percent) override;
    std::vector<std::pair<CWnd*, int>> calls;
    bool throwing = false;  // each call throws after it is recorded
};

// What the dialog's controls show.
struct Controls {
    bool repair = false;
    bool abort = false;
    bool cancel = false;
    bool backup = false;
    bool progressShown = false;
    bool labelShown = false;
    bool closeInSystemMenu = false;  // the Close item of the system menu is enabled
    bool operator==(const Controls&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Controls& c);
Controls ReadControls(HWND dialog);
// Idle: Repair, Cancel, the box and Close usable, the progress hidden. Running: only Abort.
inline constexpr Controls kIdle{true, false, true, true, false, false, true};
inline constexpr Controls kRunning{false, true, false, false, true, true, false};

// The dialog with test hooks: a call at each idle of its modal loop before
// its own idle work, and the controls as they were when it was left.
class DrivenRepairDlg : public CRepairDlg {
public:
    using CRepairDlg::CRepairDlg;

    std::function<void()> atIdle;
    Controls leftWith;
    bool left = false;

protected:
    LRESULT OnIdle(WPARAM wParam, LPARAM lParam);
    void OnLeaving();
    DECLARE_MESSAGE_MAP()
};

// A damaged trace "run.ovtrace" in a folder of its own, the task-bar
// recorder installed, and the dialog's boxes answered: the dialog itself by
// pressing Repair (unless onDialog answers it), every message box by
// onMessageBox (OK unless set) after it is recorded.
class RepairDialogTest : public test::TraceFolder {
protected:
    void SetUp() override;
    void TearDown() override;

    // A dialog over a ScriptedEngine (on the given files, when set) and
    // RecordingFileOperations; engine and files stay reachable here.
    std::unique_ptr<DrivenRepairDlg> MakeDialog(int mode = CRepairDlg::kRepairBeforeOpening,
                                                std::unique_ptr<io::IFile> source = nullptr,
                                                std::unique_ptr<io::IFile> target = nullptr);
    // The names in the folder.
    std::set<std::string> Names() const;
    // The repair's temporary files in the folder ("run_1a2b3c4d.ovtrace").
    std::vector<std::wstring> TempFiles() const;
    // The temporary file's path the engine was last started with ("" before
    // a start); asked while the dialog lives.
    std::wstring TempPath() const { return m_engine->target; }
    // What the file holds: "damaged" (the damaged bytes), "repaired"
    // (HoldsRepairedTrace), "missing" or "other".
    std::string Holds(const std::wstring& path) const;
    // The text of the message boxes shown, in order.
    std::vector<std::wstring> BoxTexts() const;

    std::wstring m_source;
    test::Bytes m_damaged;  // the damaged file's bytes
    RecordingTaskbar m_taskbar;
    ITaskbarProgress* m_previousTaskbar = nullptr;
    std::vector<platform::MessageBoxRequest> m_boxes;
    std::function<int(const platform::MessageBoxRequest&)> onMessageBox;
    std::function<int(HWND dialog)> onDialog;
    HWND m_dialog = nullptr;
    ScriptedEngine* m_engine = nullptr;
    RecordingFileOperations* m_files = nullptr;
    std::vector<FileCall> m_fileCalls;
};

// Presses a button of the dialog as a click would.
void Press(HWND dialog, int id);

}  // namespace repair_test
