// COrvalenDoc: construction and destruction, path and title, the question
// before closing, and closing.
#include "document/COrvalenDoc.h"

#include "document/CGuiSignal.h"
#include "document/TimeStampedPath.h"
#include "foundation/LongPath.h"
#include "foundation/PathHelpers.h"
#include "foundation/TimeUnits.h"
#include "platform/afxwin/winthread.h"
#include "platform/user/sessionend.h"
#include "platform/win32/file.h"
#include "platform/win32/memorystatus.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ToolBoxAccess.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Trace.h"

IMPLEMENT_DYNCREATE(COrvalenDoc, CDocument)

bool COrvalenDoc::s_silentOpen = false;
bool COrvalenDoc::s_repairRequest = false;
bool COrvalenDoc::s_autoScroll = true;
std::uint64_t COrvalenDoc::s_memoryBudget = 0;

namespace {

// The style of the Properties tool box's default marker, or none without the box.
std::int32_t DefaultMarkerStyle() {
    if (auto* box = dynamic_cast<IPropertyToolBox*>(GetToolBox(kPropertiesToolBox)))
        return box->GetDefaultMarkerStyle();
    return PluginContext::kNoMarkerStyle;
}

std::uint64_t HalfOfPhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return status.ullTotalPhys / 2;
}

}  // namespace

COrvalenDoc::COrvalenDoc() : m_deviceManager(GetTraceHandle(), m_deviceParams, this) {
    ClearDeviceParams(m_deviceParams);
    m_deviceParams.mainWindow = AfxGetMainWnd();
    m_deviceParams.mainWindowHandle = m_deviceParams.mainWindow ? m_deviceParams.mainWindow->GetSafeHwnd() : nullptr;
    m_deviceParams.document = this;
    m_pluginContext.UseViewSettings(app::ProgramSettings::Instance()->GetVisSettings().GetDataTypeViewSettings());
    m_pluginContext.enumTypeProviders.push_back(&m_enumTypes);
    m_pluginContext.defaultMarkerStyle = DefaultMarkerStyle();
    if (s_memoryBudget == 0)
        s_memoryBudget = HalfOfPhysicalMemory();
}

COrvalenDoc::~COrvalenDoc() {
    platform::ForgetUnsavedWork(this);
    DeleteAllGuiSignals();
    if (auto* box = dynamic_cast<ISignalToolBox*>(GetToolBox(kSignalsToolBox)); box && box->GetDocument() == this)
        box->UpdateList(true, true, false);
}

void COrvalenDoc::DeleteGuiSignal(doc::Signal* signal) {
    CGuiSignal* gui = signal->GetGuiSignal();
    if (gui->GetStorageSignal()->GetUserData() == signal)
        gui->GetStorageSignal()->SetUserData(nullptr);
    delete gui;
}

void COrvalenDoc::ReleasePropertyToolBox() {
    if (auto* box = dynamic_cast<IPropertyToolBox*>(GetToolBox(kPropertiesToolBox))) {
        IPropertyToolBox::Selection none;
        box->SetSelection(nullptr, none);
    }
}

void COrvalenDoc::DeleteAllGuiSignals() {
    if (!GetSignals().empty() || !m_removedSignals.empty())
        ReleasePropertyToolBox();
    for (doc::Signal* signal : GetSignals())
        DeleteGuiSignal(signal);
    GetSignals().clear();
    for (doc::Signal* signal : m_removedSignals)
        DeleteGuiSignal(signal);
    m_removedSignals.clear();
}

BOOL COrvalenDoc::OnNewDocument() { return FALSE; }

// --- Path and title

void COrvalenDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
    const wchar_t* chosen = !m_convertedPath.empty() ? m_convertedPath.c_str() : (lpszPathName ? lpszPathName : L"");
    m_strPathName = io::NormalizePath(chosen).c_str();
    SetTitle(FindPathFileName(m_strPathName));
    if (bAddToMRU && !m_deleteOnClose)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

std::wstring COrvalenDoc::GetPathNameCopy() { return m_strPathName.GetString(); }

// --- Closing

BOOL COrvalenDoc::SaveModified() {
    if (m_externalUse != 0) {
        ShowMessage(IDS_DOCUMENT_IN_USE, MB_ICONWARNING);
        return FALSE;
    }
    return ConfirmReleaseDataSources();
}

bool COrvalenDoc::ConfirmReleaseDataSources() {
    CString lines;
    bool canDisconnect = false;
    m_deviceManager.GetStatusText(lines, canDisconnect);
    if (lines.IsEmpty())
        return true;
    CString format, question, text;
    format.LoadString(IDS_DATA_SOURCES_IN_USE);
    question.LoadString(canDisconnect ? IDS_DISCONNECT_AND_CLOSE : IDS_DISCONNECT_FIRST);
    text.Format(format.GetString(), GetTitle().GetString(), lines.GetString(), question.GetString());
    const int answer = AfxMessageBox(text, MB_ICONWARNING | (canDisconnect ? MB_YESNO : MB_OK));
    // The main frame's pending device commands would run here; no device of
    // this program is ever active, so nothing is pending.
    return canDisconnect && answer == IDYES;
}

void COrvalenDoc::OnCloseDocument() {
    // The record takes the views' settings: it is saved before they close.
    m_closing = true;
    DM::StorageResult saved = SaveDocumentMetaData();
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    CDocument::OnCloseDocument();
    DM::TraceHandle& trace = GetTraceHandle();
    if (trace.IsOpen() && !m_strPathName.IsEmpty()) {
        CWaitCursor wait;
        // Each call deletes some blocks of detached signals.
        for (std::uint32_t remaining = 1; remaining > 0;)
            if (trace->PurgeDetachedSignals(remaining) != DM::StorageResult::Ok)
                break;
        const std::wstring cause = saved != DM::StorageResult::Ok ? StorageFailureText() : std::wstring();
        // The removed ones too: their storage signals go with the trace.
        DeleteAllGuiSignals();
        SetCurrentIndex(-1);
        SetAnchorIndex(-1);
        // The trace's close saves once more: the newest records, the purge,
        // and what the trace changed on its own (its time merge). After a
        // failed save, what it reports is what the file holds in the end.
        // After one that succeeded the settings and flags are in the file
        // whatever it reports: it saves none of them that the save did not,
        // and a failed close keeps the last save.
        const DM::StorageResult closed = trace.Close();
        if (saved != DM::StorageResult::Ok && closed != DM::StorageResult::BlockLocked)
            saved = closed;
        // What the last save could not put into the file is lost with the
        // document: the user learns it now, with the cause, not at the next
        // open. The file keeps the last save that succeeded, unless another
        // program wrote it, which the user learnt as such.
        if (saved != DM::StorageResult::Ok && !m_deleteOnClose && !m_writtenElsewhereTold)
            ShowStorageFailure(IDS_CLOSE_SAVE_FAILED, cause, saved);
        if (m_deleteOnClose) {
            DeleteFileW(m_strPathName);  // a failure is not reported
        } else if (m_renameOnClose) {
            const std::wstring target =
                MakeTimeStampedPath(m_strPathName.GetString(), GetStartTime() / kNsPerSecond);
            if (MoveFileW(m_strPathName, target.c_str()))
                if (CWinApp* app = AfxGetApp())
                    app->AddToRecentFileList(target.c_str());
        }
    }
    if (autoDelete)
        delete this;
}

int COrvalenDoc::ShowMessage(UINT textId, UINT type) {
    CString text;
    text.LoadString(textId);
    return AfxMessageBox(text, type);
}

std::uint64_t COrvalenDoc::MemoryShare(std::uint64_t budget, int openDocuments, bool active) {
    const std::uint64_t share = budget / static_cast<std::uint64_t>(std::max(openDocuments, 0) + 1);
    return active ? share * 2 : share;
}
