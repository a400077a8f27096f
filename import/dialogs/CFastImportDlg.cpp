/*
 * Converts a source file to a trace file from a modal dialog. OnConvert settles the target,
 * creates the filter and first lets it write the whole file in one call; failing that, it opens
 * the target through the document's trace handle and begins a stepwise import. OnKickIdle then
 * runs the steps in short slices on the dialog's own thread, so that messages such as Abort get
 * their turn. m_busy marks a stepwise import under way: each way out of it ends the filter before
 * the target is closed and deleted or kept.
 */
#include "import/dialogs/CFastImportDlg.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>

#include "document/COrvalenDoc.h"
#include "foundation/LoggedCall.h"
#include "foundation/LongPath.h"
#include "foundation/StringTable.h"
#include "foundation/gui/FileDialogs.h"
#include "import/dialogs/CImportErrorDlg.h"
#include "platform/afxwin/frame.h"
#include "platform/win32/file.h"
#include "resources/resource.h"
#include "services/import/ImportManager.h"
#include "storage/trace/Trace.h"
#include "platform/win32/utf8.h"

namespace {

// Runs call, a call into the import module; an exception from it is logged
// and gives failed instead.
template <class Call, class Result>
Result CallModule(const wchar_t* what, Call&& call, Result failed) {
    // Result is deduced from failed alone, so a null pointer has to be passed with its pointer
    // type, as OnConvert does for the filter.
    return CallLoggingFailures(CAT_IMPORT, L"CFastImportDlg", what, std::forward<Call>(call), failed);
}

// The filter runs this long per idle call before the loop looks at its messages again.
constexpr DWORD kIdleSliceMs = 100;
// The converted trace's cache budget while the filter writes it.
constexpr std::uint64_t kConversionMemoryLimit = 100ull * 1024 * 1024;

// The path with its extension (after the last '.' of the file name)
// replaced by extension; appended when the name has none.
CString WithExtension(const CString& path, const CString& extension) {
    const int nameStart = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\')) + 1;
    // A dot counts only behind the first character of the file name. In "C:/runs/day.1/report" the
    // name starts at 14 and the last dot is at 11, so the extension is appended; a name like
    // ".report" keeps its leading dot for the same reason.
    const int dot = path.ReverseFind(L'.');
    const CString stem = dot > nameStart ? path.Left(dot) : path;
    return stem + L"." + extension;
}

// A directory of that name counts as existing too.
bool FileExists(const CString& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

BEGIN_MESSAGE_MAP(CFastImportDlg, CGuiFontDialog)
    ON_BN_CLICKED(IDC_FAST_IMPORT_DELETE_SOURCE, OnOptionChanged)
    ON_BN_CLICKED(IDC_FAST_IMPORT_NEW_LOCATION, OnOptionChanged)
    ON_EN_CHANGE(IDC_FAST_IMPORT_TARGET, OnOptionChanged)
    ON_BN_CLICKED(IDC_FAST_IMPORT_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_FAST_IMPORT_CONVERT, OnConvert)
    ON_BN_CLICKED(IDC_FAST_IMPORT_ABORT, OnAbort)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFastImportDlg::CFastImportDlg(const wchar_t* sourcePath, COrvalenDoc* document, CImportDllInfo* importer,
                               CWnd* parent)
    : CGuiFontDialog(IDD_FAST_IMPORT, parent),
      m_sourcePath(sourcePath ? sourcePath : L""),
      m_document(document),
      m_importer(importer) {
    m_defaultTargetPath = WithExtension(m_sourcePath, LoadText(IDS_TRACE_FILE_EXTENSION));
    m_targetPath = m_defaultTargetPath;
}

CFastImportDlg::~CFastImportDlg() = default;

FastImportOutcome CFastImportDlg::Run(const wchar_t* sourcePath, COrvalenDoc* document, CImportDllInfo* importer,
                                      CWnd* parent) {
    CFastImportDlg dialog(sourcePath, document, importer, parent);
    dialog.DoModal();
    FastImportOutcome outcome;
    outcome.succeeded = dialog.Succeeded();
    outcome.convertedByFilter = dialog.WasConvertedByFilter();
    // The target path is handed out only for a conversion that succeeded; after any other end the
    // file may have been deleted.
    if (outcome.succeeded)
        outcome.targetPath = dialog.GetTargetPath();
    return outcome;
}

void CFastImportDlg::DoDataExchange(CDataExchange* pDX) {
    CGuiFontDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FAST_IMPORT_CONVERT, m_convertButton);
    DDX_Control(pDX, IDC_FAST_IMPORT_ABORT, m_abortButton);
    DDX_Control(pDX, IDCANCEL, m_cancelButton);
    DDX_Control(pDX, IDC_FAST_IMPORT_BROWSE, m_browseButton);
    DDX_Control(pDX, IDC_FAST_IMPORT_TARGET, m_targetEdit);
    DDX_Control(pDX, IDC_FAST_IMPORT_PROGRESS_LABEL, m_progressLabel);
    DDX_Control(pDX, IDC_FAST_IMPORT_PROGRESS_BAR, m_progressBar);
    // The index counts from the named button through its radio group, so 0 stands for deleting the
    // source.
    DDX_Radio(pDX, IDC_FAST_IMPORT_DELETE_SOURCE, m_mode);
    DDX_Text(pDX, IDC_FAST_IMPORT_TARGET, m_targetPath);
}

BOOL CFastImportDlg::OnInitDialog() {
    const BOOL result = CGuiFontDialog::OnInitDialog();
    // A dialog over a frame that is not in front gets a task-bar button of
    // its own, so that it can be found.
    CFrameWnd* frame = nullptr;
    // Takes the nearest frame among the parents; finding none counts below as a frame that is not
    // in front.
    for (CWnd* up = GetParent(); up != nullptr && frame == nullptr; up = up->GetParent())
        frame = DYNAMIC_DOWNCAST(CFrameWnd, up);
    if (frame == nullptr || frame->GetSafeHwnd() != ::GetForegroundWindow())
        ModifyStyleEx(0, WS_EX_APPWINDOW);
    return result;
}

void CFastImportDlg::OnOptionChanged() {
    // The edit box reports its first text while the dialog is set up.
    if (!m_convertButton.GetSafeHwnd())
        return;
    UpdateData(TRUE);
    UpdateOptionControls();
}

void CFastImportDlg::UpdateOptionControls() {
    // The controls, not m_targetPath: in mode 0 that holds the default target.
    const bool newLocation = ::IsDlgButtonChecked(m_hWnd, IDC_FAST_IMPORT_NEW_LOCATION) == BST_CHECKED;
    // Convert needs a target text only for a new location; otherwise OnConvert takes the default
    // target, whatever the edit box holds.
    m_convertButton.EnableWindow(!newLocation || m_targetEdit.GetWindowTextLength() > 0);
    m_targetEdit.EnableWindow(newLocation);
    m_browseButton.EnableWindow(newLocation);
}

void CFastImportDlg::OnBrowse() {
    // Fetches what was typed and chosen first, since UpdateData(FALSE) below writes all the fields
    // back and would undo it. The file dialog works on a copy, so a cancelled one leaves
    // m_targetPath as it was.
    UpdateData(TRUE);
    CString path = m_targetPath;
    if (ShowSaveFileDialog(FOLDER_TRACES, this, LoadText(IDS_CONVERT_TITLE), LoadText(IDS_TRACE_FILE_FILTER),
                           LoadText(IDS_TRACE_FILE_EXTENSION), path, false, false)) {
        m_targetPath = path;
        UpdateData(FALSE);
    }
}

bool CFastImportDlg::TargetIsSource() const {
    // Comparing the names also works where the file system cannot be asked. The second test finds
    // one file under two names, such as a link; a target that does not exist yet gives an error
    // there and counts as different.
    if (io::NormalizePath(m_targetPath) == io::NormalizePath(m_sourcePath))
        return true;
    std::error_code error;
    return std::filesystem::equivalent(platform::WideToNative(m_targetPath.GetString()),
                                       platform::WideToNative(m_sourcePath.GetString()), error) &&
           !error;
}

void CFastImportDlg::OnConvert() {
    if (m_busy || !UpdateData(TRUE))
        return;
    if (m_mode == kReplaceSource)
        m_targetPath = m_defaultTargetPath;
    // Creating the target would empty the source, and a clean conversion
    // would then delete what is left: nothing is closed or written.
    if (m_targetPath.IsEmpty() || TargetIsSource()) {
        ShowMessage(LoadText(IDS_FILE_CREATE_FAILED), MB_OK | MB_ICONERROR);
        return;
    }
    if (FileExists(m_targetPath)) {
        CString question;
        question.Format(LoadText(IDS_FILE_EXISTS_REPLACE), m_targetPath.GetString());
        if (ShowMessage(question, MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
    }

    // Created before the document's trace is closed, so that a missing importer or a filter that
    // cannot be made leaves that trace open. The reset also drops the filter of an earlier
    // attempt.
    m_filter.reset(CallModule(
        L"creating the filter", [&] { return m_importer ? m_importer->CreateFilter(m_sourcePath) : nullptr; },
        static_cast<CImportFilter*>(nullptr)));
    if (!m_filter) {
        ShowMessage(LoadText(IDS_IMPORT_ERRORS), MB_OK | MB_ICONERROR);
        return;
    }
    m_filter->SetTarget(&m_document->GetDeviceManager(), m_document, nullptr);
    DM::TraceHandle& trace = m_document->GetTraceHandle();
    // The document's own handle serves for the target from here on; the trace it held is closed
    // even if the conversion then fails.
    trace.Close();

    const bool written =
        CallModule(L"converting to the file", [&] { return m_filter->ImportToFile(m_targetPath, true); }, false);
    // A file reported as written that does not open counts as not written, and the stepwise import
    // below is tried instead.
    if (written && trace.Open(m_targetPath, false, false) == DM::StorageResult::Ok) {
        m_succeeded = true;
        m_convertedByFilter = true;
        PostMessage(WM_CLOSE);
        return;
    }
    if (trace.Open(m_targetPath, true, false) != DM::StorageResult::Ok) {
        ShowMessage(LoadText(IDS_FILE_CREATE_FAILED), MB_OK | MB_ICONERROR);
        return;
    }
    trace->SetMemoryLimit(kConversionMemoryLimit);
    // From SetBusy on, OnKickIdle carries the import forward. If the beginning fails, m_busy stays
    // false, and the filter and the target are cleaned up here.
    if (CallModule(L"beginning", [&] { return m_filter->BeginImport(); }, false)) {
        SetBusy(true, 0);
        return;
    }
    EndFilter(false);
    DiscardTarget();
}

LRESULT CFastImportDlg::OnKickIdle(WPARAM, LPARAM) {
    if (!m_busy)
        return FALSE;
    int percent = m_progressBar.GetPos();
    bool more = true;
    // A step that throws ends the conversion as a failed one.
    bool failed = false;
    const DWORD began = ::GetTickCount();
    do {
        // Cleared only after ImportStep has returned. CallModule gives false both for a step that
        // threw and for one that reports the end, and this flag tells the two apart.
        failed = true;
        more = CallModule(L"a step", [&] {
            const bool result = m_filter->ImportStep(percent);
            failed = false;
            return result;
        }, false);
    } while (more && ::GetTickCount() - began < kIdleSliceMs);
    // Leaves the busy state before a message box or the error dialog opens, so that idle calls and
    // Abort arriving meanwhile find m_busy false and do nothing.
    SetBusy(more, percent);
    // TRUE asks the modal loop for another idle call, which is what keeps the steps coming.
    if (more)
        return TRUE;

    EndFilter(failed);
    // Read after EndFilter, so that messages added while ending count as well. The list is the
    // filter's, which must therefore live until the error dialog is done with it.
    const ImportMessageList& messages = m_filter->GetMessages();
    if (failed || messages.HasErrors()) {
        DiscardTarget();
    } else {
        // Warnings may mean data that did not come across: the source stays.
        if (m_mode == kReplaceSource && !messages.HasWarnings())
            ::DeleteFileW(m_sourcePath);
        m_succeeded = true;
        PostMessage(WM_CLOSE);
    }
    if (messages.HasMessages()) {
        CImportErrorDlg errors(this, &messages, LoadText(messages.HasErrors() ? IDS_IMPORT_ERRORS : IDS_IMPORT_WARNINGS));
        errors.DoModal();
    } else if (failed) {
        ShowMessage(LoadText(IDS_IMPORT_ERRORS), MB_OK | MB_ICONERROR);
    }
    return FALSE;
}

void CFastImportDlg::OnAbort() {
    if (!m_busy)
        return;
    // The filter ends first, while the trace it writes to is still open; DiscardTarget then closes
    // and deletes it.
    EndFilter(true);
    SetBusy(false, 0);
    DiscardTarget();
}

void CFastImportDlg::OnDestroy() {
    // A conversion cut short by the window going leaves no half-written target.
    if (m_busy) {
        EndFilter(true);
        // Cleared directly, not through SetBusy, which would enable and show controls of a window
        // that is going away.
        m_busy = false;
        DiscardTarget();
    }
    CGuiFontDialog::OnDestroy();
    m_filter.reset();
}

void CFastImportDlg::SetBusy(bool busy, int percent) {
    // Set before the early return, since between two slices the busy state stays the same and only
    // the bar moves.
    m_progressBar.SetPos(percent);
    if (busy == m_busy)
        return;
    // Switches all the children alike; the lines after it put right those that differ, such as
    // Abort, which is enabled only while busy.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        ::EnableWindow(child, !busy);
    m_convertButton.EnableWindow(!busy);
    m_cancelButton.EnableWindow(!busy);
    m_abortButton.EnableWindow(busy);
    // Closing from the system menu is barred as Cancel is, leaving Abort as the dialog's way to
    // stop a conversion.
    if (CMenu* menu = GetSystemMenu(FALSE))
        menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | (busy ? MF_GRAYED : MF_ENABLED));
    for (CWnd* progress : {static_cast<CWnd*>(&m_progressLabel), static_cast<CWnd*>(&m_progressBar)}) {
        progress->ShowWindow(busy ? SW_SHOW : SW_HIDE);
        progress->EnableWindow(busy);
    }
    m_busy = busy;
    // The edit box and Browse serve only a new location.
    if (!busy)
        UpdateOptionControls();
}

void CFastImportDlg::EndFilter(bool aborted) {
    // An exception from EndImport is logged and goes no further, so that the callers still reach
    // their own cleanup. The true only gives CallModule a result to return.
    CallModule(L"ending", [&] {
        m_filter->EndImport(aborted);
        return true;
    }, false);
}

void CFastImportDlg::DiscardTarget() {
    // Closed before the file is deleted, so that the document is not left holding a trace whose
    // file is gone. Callers end the filter first.
    m_document->GetTraceHandle().Close();
    ::DeleteFileW(m_targetPath);
}

int CFastImportDlg::ShowMessage(const CString& text, UINT type) {
    return MessageBox(text, LoadText(IDS_CONVERT_TITLE), type);
}
