// CRepairDlg is the modal dialog that repairs a damaged trace file. It runs
// the repair engine in the idle time of its own modal loop, so the window
// stays responsive, shows the progress in a progress bar and on the main
// window's task-bar button, and in the end puts the repaired file in place of
// the damaged one (after moving the damaged one to a backup name, when the
// user keeps the box ticked) or says why it could not.
//
//   idle --Repair--> running --Abort or Cancel--> idle (or closed)
//                            --engine ended--> idle with a message, or closed repaired
//
// The engine's files are closed on every way out of running, the end of the
// session too, and the temporary target is deleted on every way but success,
// where it has become the source file; targets that repairs of the file left
// when their process was killed go when the next one starts. A complete
// repair waits, still running, until the source has rested for a while
// (IRepairJob::HasSourceRested): a source that changed while the repair ran
// or waited (another program still writing it, perhaps a chunk at a time)
// is never replaced, nor one that another program holds open to write when
// the repair would start. Every failure leaves a file under the source's name,
// holding the damaged or the repaired trace; only where the damaged file was
// moved to its backup name and can be moved neither back nor over do both
// files stay under their own names, which the message names.
#pragma once

#include <memory>

#include "controls/CGuiFontDialog.h"
#include "document/repairdialog/RepairFileOperations.h"
#include "platform/afxwin/commonctrls.h"
#include "platform/afxwin/controls.h"
#include "storage/repair/RepairJob.h"

class CDocument;

class CRepairDlg : public CGuiFontDialog {
public:
    // Why the dialog is shown, which picks its explanation.
    enum Mode {
        kRepairBeforeOpening = 0,  // the file did not open: text 401
        kRepairAsked = 1,          // the user asked for a repair: text 402
    };

    // Repairs with the job of MakeDialogRepairJob and the file system's operations.
    CRepairDlg(int mode, LPCWSTR sourcePath, CDocument* document, CWnd* parent = nullptr);
    // Repairs with this engine and these file operations.
    CRepairDlg(int mode, LPCWSTR sourcePath, CDocument* document, std::unique_ptr<IRepairJob> engine,
               std::unique_ptr<IRepairFileOperations> files, CWnd* parent = nullptr);
    ~CRepairDlg() override;

    // Whether the file was repaired and now holds the repaired trace.
    bool IsRepaired() const { return m_repaired; }
    CDocument* GetDocument() const { return m_document; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The Abort button: ends the repair; the dialog stays open.
    void OnCancel() override;

    // The Repair button.
    afx_msg void OnStart();
    // Cancel, Escape and closing the window: a running repair ends as Abort
    // ends it, then the dialog closes.
    afx_msg void OnLeave();
    // Runs the engine for about 100 ms; nonzero while the repair runs.
    afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    // However the dialog goes, a running repair ends first.
    afx_msg void OnDestroy();
    // The session ends: the process ends without destroying the window, so
    // a running repair ends now.
    afx_msg void OnEndSession(BOOL ending);

    DECLARE_MESSAGE_MAP()

    // Implementation details follow.
private:
    // Where the repaired file went.
    enum class Commit {
        Replaced,    // the source holds the repaired trace
        SourceKept,  // the source holds the damaged trace
        BothKept,    // the damaged trace under the backup name, the repaired one under the temporary name
    };

    // The engine's calls; an exception from the engine is a failure of writing.
    // Hands the target's handle to the engine.
    std::uint32_t StartEngine(HANDLE target);
    std::uint32_t StepEngine(int& percent);
    std::uint32_t CloseEngine();

    // Closes the engine's files, deletes the temporary file and shows the
    // controls of an idle dialog.
    void EndRepair();
    // The same for a window that is going: only the files and the task bar.
    void StopRepairLeavingControls();
    void FinishRepair(std::uint32_t result, int percent);
    // A complete repair: put in place once the source has rested, discarded
    // once it changes; else it waits a moment for the dialog's messages.
    void AwaitSourceRest();
    void PutRepairInPlace();
    Commit CommitRepair(CString& backupPath);
    // Whether the engine could tell whether another program may be writing
    // the source (an engine that throws says no).
    bool CouldTellSourceWriters();
    // Where it could not: the source stays as it is and the repaired file
    // goes beside it (ChooseRepairedPath), and the user is told where each
    // is; or, when that move fails, the repair is discarded as a failure.
    void KeepRepairBeside();
    // Whether the source is still the file the repair read, as it was then
    // (an engine that throws says no), and whether it has rested so since.
    enum class SourceState { Changed, Resting, Rested };
    SourceState CheckSource();
    // Tells what the repair had to leave out, if anything.
    void ReportLeftOut();
    // Moves the damaged file to its backup name (set in backupPath).
    bool BackupDamagedFile(CString& backupPath);
    // Deletes the temporary file; failures are ignored.
    void DeleteTempFile();
    // SetTaskbarProgress for this dialog; an exception from it is logged.
    void ShowTaskbarProgress(int percent);
    void UpdateControls(bool running, int position);
    // The text for what failed, by the result, with detail (or the cause the
    // engine knows) below it.
    void ReportFailure(std::uint32_t result, const CString& detail = CString());
    int ShowMessage(const CString& text, UINT type);

    std::unique_ptr<IRepairJob> m_engine;
    std::unique_ptr<IRepairFileOperations> m_files;
    CString m_sourcePath;
    CString m_tempPath;  // chosen at each start
    CDocument* m_document;  // the document that asked for the repair; not used here

    CButton m_abortButton;
    CButton m_cancelButton;
    CButton m_repairButton;
    CStatic m_progressLabel;
    CProgressCtrl m_progressBar;
    CString m_explanation;
    int m_backup = BST_CHECKED;  // the check box: keep the damaged file under a backup name
    bool m_running = false;
    bool m_awaitingRest = false;  // running, the repair complete and its engine closed
    bool m_repaired = false;
};
