// COrvalenDoc: saving the document's record and its signals' display order,
// and reading the mappings other programs leave in the trace.
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/IOrvalenView.h"
#include "document/MetaDataMappings.h"
#include "foundation/XmlString.h"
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
    m_deviceManager.NotifySaveDocument();
    return saved;
}

std::map<std::string, std::int32_t> COrvalenDoc::GetEpisodeToSourceMapping() {
    DM::Trace* trace = GetTraceHandle().GetTrace();
    return trace ? doc::ReadEpisodeToSourceMapping(trace->GetMetaData()) : doc::EpisodeToSourceMapping();
}

std::multimap<std::string, std::int32_t> COrvalenDoc::GetSignalMapping() {
    DM::Trace* trace = GetTraceHandle().GetTrace();
    return trace ? doc::ReadSignalMapping(trace->GetMetaData()) : doc::SignalMapping();
}
