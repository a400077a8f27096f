// COrvalenDoc: the road from a path to an open document, with the message of
// every refusal, the repair dialog and the converters of older formats.
#include <cwctype>

#include "document/COrvalenDoc.h"
#include "document/repairdialog/CRepairDlg.h"
#include "foundation/XmlString.h"
#include "platform/afxwin/winthread.h"
#include "resources/resource.h"
#include "services/import/FastImport.h"
#include "services/import/ImportManager.h"
#include "storage/common/BlockManagerStatistics.h"
#include "storage/trace/MetaDataMap.h"
#include "storage/trace/Trace.h"

namespace {

using DM::StorageResult;

bool EndsWithIgnoringCase(const wchar_t* text, const wchar_t* ending) {
    const std::wstring a = text ? text : L"";
    const std::wstring b = ending;
    if (a.size() < b.size())
        return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (std::towlower(a[a.size() - b.size() + i]) != std::towlower(b[i]))
            return false;
    return true;
}

}  // namespace

BOOL COrvalenDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    // Files of the previous generation are only ever viewed.
    const bool previousFormat = EndsWithIgnoringCase(lpszPathName, kPreviousFormatExtension);
    StorageResult result = StorageResult::Corrupt;
    if (!s_repairRequest) {
        result = GetTraceHandle().Open(lpszPathName, false, previousFormat);
        if (result == StorageResult::NewerVersion || result == StorageResult::InUse) {
            // Another program that holds the file is no damage to repair.
            if (!s_silentOpen)
                ShowMessage(result == StorageResult::InUse ? IDS_OPEN_IN_USE : IDS_OPEN_NEWER_VERSION,
                            MB_ICONWARNING);
            return FALSE;
        }
        if (result == StorageResult::Ok) {
            if (GetTraceHandle().IsReadOnly() && !s_silentOpen)
                ShowMessage(ViewingModeText(lpszPathName, previousFormat), MB_ICONWARNING);
            return FinishOpening(lpszPathName, false);
        }
        if (result != StorageResult::Corrupt && !s_silentOpen) {
            switch (ImportOlderFormat(lpszPathName)) {
            case OpenStep::Fail:
                return FALSE;
            case OpenStep::Opened:
                return FinishOpening(lpszPathName, false);
            case OpenStep::Imported:
                UpdateData(true);
                UpdateAllViews(nullptr, kHintOpened);
                SaveDocumentMetaData();
                return TRUE;
            case OpenStep::Repair:
                break;
            }
        }
    }
    bool repaired = false;
    if (RepairOrRefuse(lpszPathName, result, repaired) != OpenStep::Opened)
        return FALSE;
    return FinishOpening(lpszPathName, repaired);
}

// Why the file opened in viewing mode: its format, another program that
// holds it open, or what keeps this user from writing it.
UINT COrvalenDoc::ViewingModeText(LPCTSTR path, bool previousFormat) {
    if (previousFormat)
        return IDS_OPEN_PREVIOUS_FORMAT;
    DM::BlockManagerStatistics statistics;
    GetTraceHandle()->GetStatistics(statistics);
    if (statistics.readOnlyForSharing)
        return IDS_OPEN_IN_USE_READ_ONLY;
    switch (platform::WhyNotWritable(path)) {
        case platform::WriteRefusal::kOthersName:
            return IDS_OPEN_OTHERS_NAME_READ_ONLY;
        case platform::WriteRefusal::kNotPermitted:
            return IDS_OPEN_NOT_PERMITTED_READ_ONLY;
        default:
            return IDS_OPEN_READ_ONLY;
    }
}

// The remembered converters of older trace formats, in their order: the first
// that recognises the file converts it in the fast-import dialog. Without a
// loaded import module none is remembered, so the road goes on to the repair
// step.
COrvalenDoc::OpenStep COrvalenDoc::ImportOlderFormat(LPCTSTR path) {
    CImportManager& imports = GetImportManager();
    for (int i = 0; i < CImportManager::kOlderFormatCount; ++i) {
        CImportDllInfo* importer = imports.GetOlderFormatImporter(i);
        if (importer == nullptr)
            continue;
        std::unique_ptr<CImportFilter> filter(importer->CreateFilter(path));
        if (!filter || !filter->CanImport())
            continue;
        filter.reset();
        const FastImportOutcome outcome = RunFastImport(path, this, importer, AfxGetMainWnd());
        if (!outcome.succeeded)
            return OpenStep::Fail;
        m_convertedPath = outcome.targetPath.GetString();
        return outcome.convertedByFilter ? OpenStep::Opened : OpenStep::Imported;
    }
    return OpenStep::Repair;
}

// A file that did not open: refused with a message, or repaired when it is
// damaged (or the user asked for a repair). A repair cannot help a file that
// is missing, unreadable or needs a codec this program lacks; repairing such a
// file would drop the blocks it cannot read, so those get the open failure.
COrvalenDoc::OpenStep COrvalenDoc::RepairOrRefuse(LPCTSTR path, DM::StorageResult result, bool& repaired) {
    if (s_silentOpen)
        return OpenStep::Fail;
    if (!s_repairRequest && result != StorageResult::Corrupt) {
        ShowMessage(result == StorageResult::NotTraceFile ? IDS_OPEN_NOT_A_TRACE
                                                                                       : IDS_OPEN_FAILED,
                    MB_ICONWARNING);
        return OpenStep::Fail;
    }
    CRepairDlg dialog(s_repairRequest ? CRepairDlg::kRepairAsked : CRepairDlg::kRepairBeforeOpening, path, this,
                      AfxGetMainWnd());
    dialog.DoModal();
    if (!dialog.IsRepaired() || GetTraceHandle().Open(path, false, false) != StorageResult::Ok)
        return OpenStep::Fail;
    repaired = true;
    return OpenStep::Opened;
}

BOOL COrvalenDoc::FinishOpening(LPCTSTR path, bool repaired) {
    SetPathName(path, TRUE);
    m_deviceManager.RestoreDevices();
    // A trace without the record leaves the reader empty; the defaults stay.
    DM::MetaDataMap& metaData = GetTraceHandle()->GetMetaData();
    const bool stored = metaData.Has(doc::DocumentRecord::kMetaDataKey);
    DM::XmlString reader = DM::XmlString::XmlStringFromText("", true);
    if (stored && metaData.ReadDocument(doc::DocumentRecord::kMetaDataKey, reader) != DM::StorageResult::Ok)
        reader.AddError();
    DM::XmlString documentElement = DM::XmlString::XmlStringFromText("", true);
    const bool found = m_record.Read(reader, RecordParts(), documentElement);
    UpdateData(true);
    if (found)
        GetFlagList().Load(this, documentElement);
    ClearLastBackgroundFlag();
    if (reader.GetErrorCount() > 0 || repaired)
        m_deviceManager.NotifyOpenDocument();
    UpdateData(true);
    // A stored record that does not read (cut short, nested too deep, another
    // root, its block unreadable) stays in the file as it is: saving the
    // defaults over it would lose every flag and setting it holds.
    if (stored && !found) {
        m_record.Hold(RecordParts());
        if (!s_silentOpen)
            ShowMessage(IDS_OPEN_RECORD_UNREADABLE, MB_ICONWARNING);
    }
    UpdateAllViews(nullptr, kHintOpened);
    SaveDocumentMetaData();
    return TRUE;
}
