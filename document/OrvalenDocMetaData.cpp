// COrvalenDoc: saving the document's record and its signals' display order,
// and reading the mappings other programs leave in the trace.
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/IOrvalenView.h"
#include "document/MetaDataMappings.h"
#include "foundation/XmlString.h"
#include "platform/user/sessionend.h"
#include "storage/common/BlockManagerStatistics.h"
#include "storage/trace/Trace.h"

doc::DocumentRecordParts COrvalenDoc::RecordParts() {
    doc::DocumentRecordParts parts;
    parts.document = this;
    parts.scripts = &m_scripts;
    parts.fileSplit = &m_fileSplit;
    parts.enumTypes = &m_enumTypes;
    parts.attachments = &m_attachments;
    parts.signalList = &m_signalListSettings;
    POSITION pos = GetFirstViewPosition();
    if (pos != nullptr)
        parts.panes = dynamic_cast<IOrvalenView*>(GetNextView(pos));
    return parts;
}

// Nothing is written in viewing mode: the file stays as it was found. The
// record, every signal's settings and the trace's own records make one save,
// which reaches the file whole or not at all.
DM::StorageResult COrvalenDoc::SaveDocumentMetaData() {
    DM::TraceHandle& trace = GetTraceHandle();
    if (!trace.IsOpen() || trace.IsReadOnly())
        return DM::StorageResult::Ok;
    // The commit and the end of the document's naming as unsaved are one
    // step for the session's end.
    platform::NotedWorkSave saving;
    // After a failure the trace keeps everything in memory and works on, so
    // that this save, or a later one, still puts it into the file.
    DM::BlockManagerStatistics statistics;
    trace->GetStatistics(statistics);
    if (statistics.lastResult != DM::StorageResult::Ok)
        trace->SetErrorTolerant();
    trace->BeginSave();
    // A held record that the user has not changed stays as the file has it.
    const doc::DocumentRecordParts parts = RecordParts();
    if (m_record.TakeWrite(parts)) {
        DM::XmlString record = m_record.Write(parts);
        trace->GetMetaData().WriteDocument(doc::DocumentRecord::kMetaDataKey, record);
    }
    // Display positions are renumbered 0, 1, 2 ... at every save.
    std::int32_t position = 0;
    for (doc::Signal* signal : GetSignals())
        signal->GetGuiSignal()->SetViewPos(position++);
    // Each signal's own settings go with its storage signal.
    for (doc::Signal* signal : GetSignals())
        signal->GetGuiSignal()->SaveToStorage();
    const DM::StorageResult saved = trace->Save();
    if (saved == DM::StorageResult::Ok) {
        m_savedChoices = ChoicesFingerprint();
        platform::ForgetUnsavedWork(this);
    }
    m_deviceManager.NotifySaveDocument();
    return saved;
}

// --- Changes a person made that the file lacks

bool COrvalenDoc::IsWritable() { return GetTraceHandle().IsOpen() && !GetTraceHandle().IsReadOnly(); }

std::size_t COrvalenDoc::ChoicesFingerprint() {
    std::string choices = m_record.WithoutPanes(RecordParts());
    for (doc::Signal* signal : GetSignals()) {
        DM::XmlString settings(true);
        signal->GetGuiSignal()->SaveSettings(settings, false);
        choices += settings.GetText();
    }
    return std::hash<std::string>{}(choices);
}

void COrvalenDoc::NoteUserChange() {
    if (IsWritable())
        platform::NoteUnsavedWork(this, m_strPathName.GetString());
}

void COrvalenDoc::CheckUnsavedChanges() {
    if (!IsWritable())
        return;
    if (m_savedChoices && ChoicesFingerprint() == *m_savedChoices)
        platform::ForgetUnsavedWork(this);
    else
        platform::NoteUnsavedWork(this, m_strPathName.GetString());
}

std::map<std::string, std::int32_t> COrvalenDoc::GetEpisodeToSourceMapping() {
    DM::Trace* trace = GetTraceHandle().GetTrace();
    return trace ? doc::ReadEpisodeToSourceMapping(trace->GetMetaData()) : doc::EpisodeToSourceMapping();
}

std::multimap<std::string, std::int32_t> COrvalenDoc::GetSignalMapping() {
    DM::Trace* trace = GetTraceHandle().GetTrace();
    return trace ? doc::ReadSignalMapping(trace->GetMetaData()) : doc::SignalMapping();
}
