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
    if (saved == DM::StorageResult::Ok && KeepFileAtItsName()) {
        m_savedChoices = ChoicesFingerprint();
        m_choicesCheck.reset();
        platform::ForgetUnsavedWork(this);
    }
    if (saved != DM::StorageResult::Ok)
        TellIfWrittenElsewhere();
    m_deviceManager.NotifySaveDocument();
    return saved;
}

// --- Changes a person made that the file lacks

bool COrvalenDoc::IsWritable() { return GetTraceHandle().IsOpen() && !GetTraceHandle().IsReadOnly(); }

namespace {

std::size_t CombineHash(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

// The record as a save writes it, the panes' settings with it: the graph's
// margins and scroll position and the table's columns are kept in the trace.
std::size_t COrvalenDoc::RecordChoicesHash() {
    return std::hash<std::string>{}(m_record.WithPaneChoices(RecordParts()));
}

std::size_t COrvalenDoc::SignalChoicesHash(doc::Signal& signal) {
    DM::XmlString settings(true);
    signal.GetGuiSignal()->SaveSettings(settings, false);
    return std::hash<std::string>{}(settings.GetText());
}

std::size_t COrvalenDoc::ChoicesFingerprint() {
    std::size_t hash = RecordChoicesHash();
    for (doc::Signal* signal : GetSignals())
        hash = CombineHash(hash, SignalChoicesHash(*signal));
    return hash;
}

void COrvalenDoc::NoteUserChange() {
    if (!IsWritable())
        return;
    platform::NoteUnsavedWork(this, m_strPathName.GetString());
    m_choicesCheck.reset();
}

void COrvalenDoc::NotePersonsAction() {
    if (!IsWritable())
        return;
    platform::NoteUnsavedWork(this, m_strPathName.GetString());
    m_choicesCheck = ChoicesCheck{0, false, 0, GetSignals().size()};
}

bool COrvalenDoc::ContinueChangesCheck(std::chrono::steady_clock::time_point until) {
    if (!m_choicesCheck)
        return false;
    ChoicesCheck& check = *m_choicesCheck;
    const auto& signals = GetSignals();
    // A signal came or went since the check began: what it hashed is stale.
    if (signals.size() != check.signals) {
        check = ChoicesCheck{0, false, 0, signals.size()};
        return true;
    }
    // Each slice gets on by one part at least.
    if (!check.recordDone) {
        check.hash = RecordChoicesHash();
        check.recordDone = true;
    } else {
        check.hash = CombineHash(check.hash, SignalChoicesHash(*signals[check.nextSignal++]));
    }
    while (check.nextSignal < signals.size()) {
        if (std::chrono::steady_clock::now() >= until)
            return true;
        check.hash = CombineHash(check.hash, SignalChoicesHash(*signals[check.nextSignal++]));
    }
    if (m_savedChoices && check.hash == *m_savedChoices)
        platform::ForgetUnsavedWork(this);
    m_choicesCheck.reset();
    return false;
}

std::map<std::string, std::int32_t> COrvalenDoc::GetEpisodeToSourceMapping() {
    DM::Trace* trace = GetTraceHandle().GetTrace();
    return trace ? doc::ReadEpisodeToSourceMapping(trace->GetMetaData()) : doc::EpisodeToSourceMapping();
}

std::multimap<std::string, std::int32_t> COrvalenDoc::GetSignalMapping() {
    DM::Trace* trace = GetTraceHandle().GetTrace();
    return trace ? doc::ReadSignalMapping(trace->GetMetaData()) : doc::SignalMapping();
}
