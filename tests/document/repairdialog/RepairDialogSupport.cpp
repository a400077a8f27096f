/*
 * Builds a trace file that will not open, scripts the engine and the file operations a repair
 * uses, and answers the dialog so that a test can run it without a person. The fixture writes the
 * damaged file and installs a task-bar recorder and a message-box answerer; MakeDialog then hands
 * a scripted engine and recording file operations to the dialog and keeps plain pointers to both.
 * Engine and file operations do the real work unless a test sets one of their switches, so Holds
 * judges real files on disk afterwards.
 */
#include "tests/document/repairdialog/RepairDialogSupport.h"

#include <signal.h>

#include <regex>
#include <stdexcept>

#include "document/repairdialog/DialogRepairJob.h"
#include "resources/resource.h"
#include "storage/trace/TraceHandle.h"

namespace repair_test {

// Both the writer of the damaged trace and the check of the repaired one call this, so a change
// here alters the file and the expectation together.
std::vector<test::SampleBlock> TraceBlocks() {
    return {test::Int32Block(0, 1000, 10, 400), test::Int32Block(400, 5000, 10, 400),
            test::Int32Block(800, 9000, 10, 400)};
}

test::Bytes WriteDamagedTrace(const std::wstring& path, const std::wstring& scratchPath) {
    {
        // A complete trace is written and closed first, then only its raw blocks are taken over
        // into the damaged file.
        test::SampleTraceFile file(scratchPath);
        std::size_t signal = file.AddSignal();
        for (const test::SampleBlock& block : TraceBlocks())
            file.Append(signal, block);
        file.Close();
    }
    std::vector<test::Bytes> blocks;
    for (const auto& [id, block] : test::RawBlocksOf(test::ReadBytes(scratchPath)))
        blocks.push_back(block.bytes);
    // The fixture puts the scratch file in the test's own folder, where it would otherwise turn up
    // in Names().
    std::filesystem::remove(std::filesystem::path(scratchPath));
    const test::Bytes damaged = test::Unclosed(blocks);
    test::WriteBytes(path, damaged);
    // Were the file to open, the tests would be repairing something that is not damaged.
    DM::TraceHandle handle;
    EXPECT_NE(handle.Open(path.c_str(), false, true), DM::StorageResult::Ok) << "the damaged trace opens";
    return damaged;
}

bool HoldsRepairedTrace(const std::wstring& path) {
    DM::TraceHandle handle;
    if (handle.Open(path.c_str(), false, true) != DM::StorageResult::Ok)
        return false;
    DM::Source* source = handle->GetSource(0);
    DM::Signal* signal = source != nullptr ? source->GetSignal(0) : nullptr;
    const bool holds = signal != nullptr && test::ReadByIndex(*signal) == test::Expected(TraceBlocks());
    // Close stands before the comparison's result so that it runs even when the samples differ.
    return handle.Close() == DM::StorageResult::Ok && holds;
}

std::uint32_t ScriptedEngine::Start(const wchar_t* sourcePath, const wchar_t* targetPath, HANDLE targetFile) {
    ++starts;
    target = targetPath;
    if (throwAtStart) {
        // The engine underneath has not been given the handle yet, so it is closed here before the
        // throw.
        if (targetFile != INVALID_HANDLE_VALUE)
            CloseHandle(targetFile);
        throw std::runtime_error("start refused");
    }
    std::uint32_t result = CRepairer::Start(sourcePath, targetPath, targetFile);
    // Set whatever the result, because the real start has run even when startResult reports a
    // failure; the caller still has to call Close.
    open = true;
    return startResult != 0 ? startResult : result;
}

std::uint32_t ScriptedEngine::Step(int& percent) {
    // A stalled call returns before the count, so step numbers stay those of steps that were
    // really tried.
    if (stalled)
        return 0;
    // With throwAtStep 3, two steps do their work and the third throws before the engine is
    // reached. The count is at least 1 here, so 0 matches no step, and it runs on over a second
    // start.
    if (++steps == throwAtStep)
        throw std::runtime_error("step refused");
    if (steps == failAtStep)
        return stepFailure;
    std::uint32_t result = CRepairer::Step(percent);
    if (onStep)
        onStep(steps);
    return result;
}

bool ScriptedEngine::HasSourceRested() const {
    return !waitsForRest || CRepairer::HasSourceRested();
}

std::uint32_t ScriptedEngine::Close() {
    ++closes;
    open = false;
    return CRepairer::Close();
}

bool RecordingFileOperations::Do(const std::string& op, LPCWSTR from, LPCWSTR to) {
    // Each operation has its own count: a move, a replacement and a move back are "Move#1",
    // "Replace#1" and "Move#2".
    const std::string call = op + "#" + std::to_string(++m_counts[op]);
    // SIGKILL cannot be caught, so no destructor or handler tidies up and the disk stays as it is
    // at this point.
    if (call == killBefore)
        ::raise(SIGKILL);
    // Recorded before the outcome is known, so failed and throwing calls are listed too.
    m_calls.push_back({op, from, to});
    bool done = false;
    if (failing.count(call) != 0) {
        if (throwInstead)
            throw std::runtime_error(call + " refused");
    } else {
        auto system = MakeSystemFileOperations();
        done = op == "Move" ? system->Move(from, to) : op == "Replace" ? system->Replace(from, to) : system->Delete(from);
    }
    if (call == killAfter)
        ::raise(SIGKILL);
    return done;
}

void RecordingTaskbar::SetTaskbarProgress(CWnd* owner, int percent) {
    calls.emplace_back(owner, percent);
    if (throwing)
        throw std::runtime_error("no task bar");
}

std::ostream& operator<<(std::ostream& out, const Controls& c) {
    return out << "{repair " << c.repair << ", abort " << c.abort << ", cancel " << c.cancel << ", backup " << c.backup
               << ", progress " << c.progressShown << ", label " << c.labelShown << ", close "
               << c.closeInSystemMenu << "}";
}

Controls ReadControls(HWND dialog) {
    auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; };
    auto shown = [&](int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; };
    Controls c;
    c.repair = enabled(IDC_REPAIR_START);
    c.abort = enabled(IDC_REPAIR_ABORT);
    c.cancel = enabled(IDCANCEL);
    c.backup = enabled(IDC_REPAIR_BACKUP);
    c.progressShown = shown(IDC_REPAIR_PROGRESS_BAR) && enabled(IDC_REPAIR_PROGRESS_BAR);
    c.labelShown = shown(IDC_REPAIR_PROGRESS_LABEL) && enabled(IDC_REPAIR_PROGRESS_LABEL);
    // GetMenuState gives -1 for an item that does not exist, which has the grayed bit set, so a
    // missing Close item reads as disabled.
    c.closeInSystemMenu = !(GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    return c;
}

// These entries are found before those of the base class, so each handler must pass on to the
// base's own work itself.
BEGIN_MESSAGE_MAP(DrivenRepairDlg, CRepairDlg)
    ON_MESSAGE(WM_KICKIDLE, OnIdle)
    ON_COMMAND(IDCANCEL, OnLeaving)
END_MESSAGE_MAP()

LRESULT DrivenRepairDlg::OnIdle(WPARAM wParam, LPARAM lParam) {
    if (atIdle)
        atIdle();
    return OnKickIdle(wParam, lParam);
}

void DrivenRepairDlg::OnLeaving() {
    left = true;
    // Read before OnLeave, while the dialog's window still exists.
    leftWith = ReadControls(m_hWnd);
    OnLeave();
}

void RepairDialogTest::SetUp() {
    TraceFolder::SetUp();
    m_source = PathOf("run.ovtrace");
    m_damaged = WriteDamagedTrace(m_source, (m_folder / "scratch" ).wstring());
    m_previousTaskbar = SetTaskbarProgressTarget(&m_taskbar);
    platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
        // Only the request for the modal dialog carries a window; a plain message box has none.
        if (request.dialog != nullptr) {
            m_dialog = request.dialog;
            if (onDialog)
                return onDialog(request.dialog);
            Press(request.dialog, IDC_REPAIR_START);
            return 0;  // the dialog ends itself
        }
        // Recorded before onMessageBox runs, so a handler can take m_boxes.size() as the number of
        // the box it is answering, from 1.
        m_boxes.push_back(request);
        return onMessageBox ? onMessageBox(request) : IDOK;
    });
}

void RepairDialogTest::TearDown() {
    // The answerer holds a pointer to this fixture, so it must not outlive the test.
    platform::SetMessageBoxAnswerer(nullptr);
    SetTaskbarProgressTarget(m_previousTaskbar);
    TraceFolder::TearDown();
}

std::unique_ptr<DrivenRepairDlg> RepairDialogTest::MakeDialog(int mode, std::unique_ptr<io::IFile> source,
                                                              std::unique_ptr<io::IFile> target) {
    // A target given without a source is ignored.
    std::unique_ptr<ScriptedEngine> engine =
        source ? std::make_unique<ScriptedEngine>(LargestSampleSize(), std::move(source), std::move(target))
               : std::make_unique<ScriptedEngine>(LargestSampleSize());
    auto files = std::make_unique<RecordingFileOperations>(m_fileCalls);
    // Taken before ownership moves to the dialog; both pointers are valid only as long as that
    // dialog lives.
    m_engine = engine.get();
    m_files = files.get();
    return std::make_unique<DrivenRepairDlg>(mode, m_source.c_str(), nullptr, std::move(engine), std::move(files));
}

std::set<std::string> RepairDialogTest::Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::wstring> RepairDialogTest::TempFiles() const {
    std::vector<std::wstring> found;
    for (const std::string& name : Names())
        if (std::regex_match(name, std::regex("run_[0-9a-f]{8}\\.ovtrace")))
            found.push_back(PathOf(name));
    return found;
}

std::vector<std::wstring> RepairDialogTest::BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const platform::MessageBoxRequest& box : m_boxes)
        texts.push_back(box.text);
    return texts;
}

std::string RepairDialogTest::Holds(const std::wstring& path) const {
    if (!std::filesystem::exists(std::filesystem::path(path)))
        return "missing";
    if (test::ReadBytes(path) == m_damaged)
        return "damaged";
    return HoldsRepairedTrace(path) ? "repaired" : "other";
}

// SendMessageW returns only once the click has been handled, so whatever the button starts has run
// by then.
void Press(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

}  // namespace repair_test
