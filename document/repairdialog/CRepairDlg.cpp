#include "document/repairdialog/CRepairDlg.h"

#include <exception>
#include <utility>

#include "document/repairdialog/DialogRepairJob.h"
#include "document/repairdialog/RepairFileNames.h"
#include "foundation/Log.h"
#include "foundation/LoggedCall.h"
#include "foundation/NameHelpers.h"
#include "foundation/StringTable.h"
#include "foundation/gui/TaskbarProgress.h"
#include "resources/resource.h"
#include "storage/common/StorageResult.h"

namespace {

// The engine runs this long per idle call before the loop looks at its messages again.
constexpr DWORD kIdleSliceMs = 100;
// A complete repair looks at its source this often while it waits for the
// source to rest; a message for the dialog (Abort) ends each wait at once.
constexpr DWORD kRestCheckMs = 50;

// The result that stands for a failure outside the engine's own codes: an
// I/O failure (storage result 1), reported as a failure of writing.
constexpr std::uint32_t kWriteFailed = 1;

// Runs call; an exception from it is logged and gives failed instead.
template <class Call, class Result>
Result Guarded(LPCWSTR what, Call&& call, Result failed) {
    return CallLoggingFailures(CAT_GENERAL, L"Repair", what, std::forward<Call>(call), failed);
}

}  // namespace

BEGIN_MESSAGE_MAP(CRepairDlg, CGuiFontDialog)
    ON_BN_CLICKED(IDC_REPAIR_START, OnStart)
    ON_BN_CLICKED(IDC_REPAIR_ABORT, OnCancel)
    // Ahead of the base's IDCANCEL entry, which would reach OnCancel (Abort).
    ON_COMMAND(IDCANCEL, OnLeave)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_WM_DESTROY()
    ON_WM_ENDSESSION()
END_MESSAGE_MAP()

CRepairDlg::CRepairDlg(int mode, LPCWSTR sourcePath, CDocument* document, CWnd* parent)
    : CRepairDlg(mode, sourcePath, document, MakeDialogRepairJob(), MakeSystemFileOperations(), parent) {}

CRepairDlg::CRepairDlg(int mode, LPCWSTR sourcePath, CDocument* document, std::unique_ptr<IRepairJob> engine,
                       std::unique_ptr<IRepairFileOperations> files, CWnd* parent)
    : CGuiFontDialog(IDD_REPAIR, parent),
      m_engine(std::move(engine)),
      m_files(std::move(files)),
      m_sourcePath(sourcePath),
      m_document(document),
      m_explanation(LoadText(mode == kRepairBeforeOpening ? IDS_REPAIR_NEEDED : IDS_REPAIR_ASKED)) {}

CRepairDlg::~CRepairDlg() = default;

void CRepairDlg::DoDataExchange(CDataExchange* pDX) {
    CGuiFontDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REPAIR_START, m_repairButton);
    DDX_Control(pDX, IDC_REPAIR_ABORT, m_abortButton);
    DDX_Control(pDX, IDCANCEL, m_cancelButton);
    DDX_Control(pDX, IDC_REPAIR_PROGRESS_LABEL, m_progressLabel);
    DDX_Control(pDX, IDC_REPAIR_PROGRESS_BAR, m_progressBar);
    DDX_Text(pDX, IDC_REPAIR_EXPLANATION, m_explanation);
    DDX_Check(pDX, IDC_REPAIR_BACKUP, m_backup);
}

void CRepairDlg::OnStart() {
    if (m_running || !UpdateData(TRUE))
        return;
    while (IsFileReadOnly(m_sourcePath)) {
        if (ShowMessage(LoadText(IDS_REPAIR_READ_ONLY), MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) {
            PostMessage(WM_CLOSE);
            return;
        }
    }
    ClearDeadRepairTargets(m_sourcePath);
    // The target is made here, so that the dialog's every way out deletes it.
    const NewFile target = CreateRepairTarget(m_sourcePath);
    m_tempPath = target.path;
    const std::uint32_t started = m_tempPath.IsEmpty() ? kWriteFailed : StartEngine(target.handle);
    if (started != 0) {
        CloseEngine();
        DeleteTempFile();
        ReportFailure(started);
        return;
    }
    UpdateControls(true, 0);
}

LRESULT CRepairDlg::OnKickIdle(WPARAM, LPARAM) {
    if (!m_running)
        return FALSE;
    if (m_awaitingRest) {
        AwaitSourceRest();
        return m_running;
    }
    int percent = m_progressBar.GetPos();
    std::uint32_t result = 0;
    const DWORD began = ::GetTickCount();
    do {
        result = StepEngine(percent);
    } while (result == 0 && ::GetTickCount() - began < kIdleSliceMs);
    if (result == 0)
        UpdateControls(true, percent);
    else
        FinishRepair(result, percent);
    return m_running;
}

void CRepairDlg::OnCancel() {
    if (m_running)
        EndRepair();
}

void CRepairDlg::OnLeave() {
    if (m_running)
        EndRepair();
    CGuiFontDialog::OnCancel();
}

void CRepairDlg::OnDestroy() {
    StopRepairLeavingControls();
    CGuiFontDialog::OnDestroy();
}

void CRepairDlg::OnEndSession(BOOL ending) {
    if (ending)
        StopRepairLeavingControls();
}

std::uint32_t CRepairDlg::StartEngine(HANDLE target) {
    return Guarded(L"starting", [&] { return m_engine->Start(m_sourcePath, m_tempPath, target); }, kWriteFailed);
}

std::uint32_t CRepairDlg::StepEngine(int& percent) {
    return Guarded(L"a step", [&] { return m_engine->Step(percent); }, kWriteFailed);
}

std::uint32_t CRepairDlg::CloseEngine() {
    return Guarded(L"closing", [&] { return m_engine->Close(); }, kWriteFailed);
}

void CRepairDlg::EndRepair() {
    if (!m_awaitingRest)
        CloseEngine();
    m_awaitingRest = false;
    UpdateControls(false, 0);
    DeleteTempFile();
}

void CRepairDlg::StopRepairLeavingControls() {
    if (!m_running)
        return;
    if (!m_awaitingRest)
        CloseEngine();
    m_awaitingRest = false;
    DeleteTempFile();
    ShowTaskbarProgress(-1);
    m_running = false;
}

void CRepairDlg::FinishRepair(std::uint32_t result, int percent) {
    // The target is whole only once Close has written its directory and header.
    const std::uint32_t closed = CloseEngine();
    if (result == IRepairJob::kRepairComplete && closed != 0)
        result = closed;
    if (result == IRepairJob::kRepairComplete) {
        m_awaitingRest = true;
        UpdateControls(true, percent);
        AwaitSourceRest();
        return;
    }
    UpdateControls(false, percent);
    DeleteTempFile();
    ReportFailure(result);
}

void CRepairDlg::AwaitSourceRest() {
    const SourceState source = CheckSource();
    if (source == SourceState::Resting) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kRestCheckMs, QS_ALLINPUT);
        return;
    }
    m_awaitingRest = false;
    UpdateControls(false, m_progressBar.GetPos());
    if (source == SourceState::Changed) {
        DeleteTempFile();
        ShowMessage(LoadText(IDS_REPAIR_SOURCE_CHANGED), MB_OK | MB_ICONWARNING);
        return;
    }
    PutRepairInPlace();
}

void CRepairDlg::PutRepairInPlace() {
    // A copy still coming in that holds the file open and rests longer than
    // the wait passes for a file at rest where nobody can tell its writers:
    // its name and its bytes stay the copy's.
    if (!CouldTellSourceWriters()) {
        KeepRepairBeside();
        return;
    }
    CString backupPath;
    switch (CommitRepair(backupPath)) {
    case Commit::Replaced:
        m_repaired = true;
        ReportLeftOut();
        PostMessage(WM_CLOSE);
        return;
    case Commit::BothKept: {
        CString kept;
        kept.Format(LoadText(IDS_REPAIR_FILES_KEPT), backupPath.GetString(), m_tempPath.GetString());
        ReportFailure(kWriteFailed, kept);
        return;
    }
    case Commit::SourceKept:
        break;
    }
    DeleteTempFile();
    ReportFailure(kWriteFailed);
}

CRepairDlg::Commit CRepairDlg::CommitRepair(CString& backupPath) {
    if (m_backup == BST_CHECKED && !BackupDamagedFile(backupPath))
        return Commit::SourceKept;
    if (Guarded(L"replacing the source", [&] { return m_files->Replace(m_tempPath, m_sourcePath); }, false))
        return Commit::Replaced;
    if (backupPath.IsEmpty())
        return Commit::SourceKept;
    // The damaged file goes back to its name: no failure may leave the name empty.
    if (Guarded(L"restoring the source", [&] { return m_files->Move(backupPath, m_sourcePath); }, false))
        return Commit::SourceKept;
    return Commit::BothKept;
}

bool CRepairDlg::CouldTellSourceWriters() {
    return Guarded(L"checking the source", [&] { return m_engine->CouldTellSourceWriters(); }, false);
}

void CRepairDlg::KeepRepairBeside() {
    const CString keptPath = ChooseRepairedPath(m_sourcePath);
    if (!Guarded(L"keeping the repair beside the source", [&] { return m_files->Move(m_tempPath, keptPath); },
                 false)) {
        DeleteTempFile();
        ReportFailure(kWriteFailed);
        return;
    }
    m_tempPath.Empty();  // the name of no file of the repair's any more
    CString kept;
    kept.Format(LoadText(IDS_REPAIR_KEPT_BESIDE), m_sourcePath.GetString(), keptPath.GetString());
    ShowMessage(kept, MB_OK | MB_ICONINFORMATION);
    ReportLeftOut();
    PostMessage(WM_CLOSE);
}

CRepairDlg::SourceState CRepairDlg::CheckSource() {
    return Guarded(
        L"checking the source",
        [&] {
            if (!m_engine->IsSourceUnchanged())
                return SourceState::Changed;
            return m_engine->HasSourceRested() ? SourceState::Rested : SourceState::Resting;
        },
        SourceState::Changed);
}

void CRepairDlg::ReportLeftOut() {
    const IRepairJob::Unplaced left = m_engine->GetUnplaced();
    if (left.dataBlocks == 0)
        return;
    CString text;
    text.Format(LoadText(IDS_REPAIR_LEFT_OUT), static_cast<unsigned>(left.dataBlocks),
                static_cast<unsigned long long>(left.samples));
    ShowMessage(text, MB_OK | MB_ICONWARNING);
}

bool CRepairDlg::BackupDamagedFile(CString& backupPath) {
    backupPath = ChooseBackupPath(m_sourcePath);
    if (Guarded(L"the backup", [&] { return m_files->Move(m_sourcePath, backupPath); }, false))
        return true;
    backupPath.Empty();
    return false;
}

void CRepairDlg::DeleteTempFile() {
    if (!m_tempPath.IsEmpty())
        Guarded(L"deleting the temporary file", [&] { return m_files->Delete(m_tempPath); }, false);
}

void CRepairDlg::ShowTaskbarProgress(int percent) {
    // The progress display is a courtesy: its failure must not stop a repair.
    Guarded(
        L"the task-bar progress",
        [&] {
            SetTaskbarProgress(this, percent);
            return true;
        },
        false);
}

void CRepairDlg::UpdateControls(bool running, int position) {
    ShowTaskbarProgress(running ? position : -1);
    m_progressBar.SetPos(position);
    if (running == m_running)
        return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        ::EnableWindow(child, !running);
    m_abortButton.EnableWindow(running);
    m_repairButton.EnableWindow(!running);
    m_cancelButton.EnableWindow(!running);
    if (CMenu* menu = GetSystemMenu(FALSE))
        menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | (running ? MF_GRAYED : MF_ENABLED));
    for (CWnd* progress : {static_cast<CWnd*>(&m_progressLabel), static_cast<CWnd*>(&m_progressBar)}) {
        progress->ShowWindow(running ? SW_SHOW : SW_HIDE);
        progress->EnableWindow(running);
    }
    m_running = running;
    // The focus stays on a control that can take it.
    GotoDlgCtrl(running ? &m_abortButton : &m_repairButton);
}

// Says what failed: reading the damaged file (17), another program writing
// it (19), finding anything to repair in it (2), writing the repaired one or
// putting it in place (1, with the system's reason where the engine has
// one), or else the engine's code.
void CRepairDlg::ReportFailure(std::uint32_t result, const CString& detail) {
    UINT textId = IDS_REPAIR_FAILED;
    CString reason = detail;
    if (result == IRepairJob::kSourceReadFailed) {
        textId = IDS_REPAIR_READ_FAILED;
    } else if (result == IRepairJob::kSourceBeingWritten) {
        textId = IDS_REPAIR_SOURCE_BUSY;
    } else if (result == static_cast<std::uint32_t>(DM::StorageResult::NotTraceFile)) {
        textId = IDS_REPAIR_NO_TRACE;
    } else if (result == kWriteFailed) {
        textId = IDS_REPAIR_WRITE_FAILED;
        if (reason.IsEmpty())
            reason = m_engine->GetTargetErrorText().c_str();
    } else if (reason.IsEmpty()) {
        reason.Format(L"%s%u", LoadText(IDS_ERROR_CODE).GetString(), result);
    }
    CString text = LoadText(textId);
    if (!reason.IsEmpty())
        text += L"\n\n" + reason;
    ShowMessage(text, MB_OK | MB_ICONERROR);
}

int CRepairDlg::ShowMessage(const CString& text, UINT type) {
    return MessageBox(text, LoadText(IDS_REPAIR_CAPTION), type);
}
