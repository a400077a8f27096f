#include "document/DocumentRecord.h"

#include <algorithm>
#include <array>

#include "document/AttachmentList.h"
#include "document/CScriptSettings.h"
#include "document/Document.h"
#include "document/FileSplitSettings.h"
#include "enumtypes/EnumTypeDefinitionStore.h"
#include "toolboxes/services/SignalListCtrlSettings.h"

namespace doc {
namespace {

constexpr const char* kStartTime = "StartTime";
constexpr const char* kEndTime = "EndTime";
constexpr const char* kRelZeroAbsTime = "RelZeroAbsTime";

// The children that the record's readers take, whatever the document has.
constexpr std::array<std::string_view, 9> kKnownChildren = {
    kStartTime, kEndTime, kRelZeroAbsTime, "FlagList", CScriptSettings::kElementName,
    FileSplitSettings::kElementName, "EnumTypeDefinitionStore", AttachmentList::kElementName,
    "SignalListCtrlSettings"};
// The children that the first view's panes read and write.
constexpr std::array<std::string_view, 2> kPaneChildren = {"VisGraph", "VisTable"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void ReadTimes(DM::XmlString& element, Document& document) {
    std::int64_t time = 0;
    if (element.FindElement(kStartTime, false, false) && element.ReadInt64(time)) {
        document.SetStartTime(time);
        if (element.FindElement(kEndTime, false, true) && element.ReadInt64(time))
            document.SetEndTime(time);
    }
    if (element.FindElement(kRelZeroAbsTime, false, false) && element.ReadInt64(time)) {
        const bool valid = time >= DocumentRecord::kMinRelZeroTime && time <= DocumentRecord::kMaxRelZeroTime;
        document.SetRelZeroTime(valid ? time : Document::kNoRelZeroTime);
    }
}

void WriteTimes(DM::XmlString& writer, const Document& document) {
    if (!document.IsTimeRangeEmpty()) {
        writer.WriteInt64Element(kStartTime, document.GetStartTime());
        writer.WriteInt64Element(kEndTime, document.GetEndTime());
    }
    if (document.GetRelZeroTime() != Document::kNoRelZeroTime)
        writer.WriteInt64Element(kRelZeroAbsTime, document.GetRelZeroTime());
}

}  // namespace

bool DocumentRecord::Read(DM::XmlString& reader, const DocumentRecordParts& parts,
                          DM::XmlString& documentElement) {
    m_kept.clear();
    if (!reader.FindElement(kElementName, false, true) || !reader.EnterElement(documentElement, true))
        return false;
    // First, so that a reader that throws loses none of them.
    KeepUnreadChildren(documentElement, parts.panes != nullptr);
    ReadTimes(documentElement, *parts.document);
    if (parts.panes)
        parts.panes->LoadPaneSettings(documentElement);
    parts.scripts->Load(documentElement);
    parts.fileSplit->Load(documentElement);
    parts.enumTypes->Load(documentElement);
    parts.attachments->Load(documentElement, AttachmentList::kElementName);
    parts.signalList->Load(documentElement);
    return true;
}

void DocumentRecord::KeepUnreadChildren(DM::XmlString& documentElement, bool withPanes) {
    // A cursor of its own: walking the children must not move the one the
    // caller reads the flags with.
    DM::XmlString walker = documentElement;
    std::string name;
    for (bool found = walker.NextElement(name, false); found; found = walker.NextElement(name, true)) {
        if (Contains(kKnownChildren, name) || (withPanes && Contains(kPaneChildren, name)))
            continue;
        m_kept.push_back({name, walker.GetChildMarkup()});
    }
}

DM::XmlString DocumentRecord::Write(const DocumentRecordParts& parts) const {
    DM::XmlString writer(true);
    writer.OpenElement(kElementName, true);
    WriteTimes(writer, *parts.document);
    if (parts.panes)
        parts.panes->SavePaneSettings(writer);
    parts.document->GetFlagList().Save(writer);
    parts.scripts->Save(writer);
    parts.fileSplit->Save(writer);
    parts.enumTypes->Save(writer);
    parts.attachments->Save(writer);
    parts.signalList->Save(writer);
    for (const KeptElement& kept : m_kept) {
        // Pane settings kept while there was no view give way to the view's.
        if (parts.panes && Contains(kPaneChildren, kept.name))
            continue;
        writer.AppendChildMarkup(kept.markup, true);
    }
    writer.CloseElement(true);
    return writer;
}

std::vector<std::string> DocumentRecord::GetKeptElementNames() const {
    std::vector<std::string> names;
    for (const KeptElement& kept : m_kept)
        names.push_back(kept.name);
    return names;
}

}  // namespace doc
