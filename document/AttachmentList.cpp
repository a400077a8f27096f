#include "document/AttachmentList.h"

#include "foundation/XmlString.h"

namespace {

constexpr const char* kFile = "File";

// Reads one "File"; false when it has no "Path" (counted as an error).
bool LoadEntry(DM::XmlString& file, AttachmentEntry& entry) {
    if (!file.FindElement("Path", false, true))
        return false;
    file.ReadWString(entry.m_path);
    if (file.FindElement("DeltaT", false, false))
        file.ReadDouble(entry.m_deltaT);
    if (file.FindElement("FormatDetails", false, false))
        file.ReadWString(entry.m_formatDetails);
    if (file.FindElement("Source", false, false))
        file.ReadInt32(entry.m_source);
    return true;
}

}  // namespace

bool AttachmentList::Save(DM::XmlString& writer) const {
    writer.OpenElement(kElementName, true);
    for (const AttachmentEntry& entry : m_entries) {
        if (entry.m_doNotSave)
            continue;
        writer.OpenElement(kFile, true);
        writer.WriteWTextElement("Path", entry.m_path.c_str());
        if (entry.m_deltaT != 0)  // a NaN is written too
            writer.WriteDoubleElement("DeltaT", entry.m_deltaT);
        if (!entry.m_formatDetails.empty())
            writer.WriteWTextElement("FormatDetails", entry.m_formatDetails.c_str());
        writer.CloseElement(true);
    }
    return writer.CloseElement(true);
}

// Each entry is judged by the errors it added itself, so an error earlier in
// the record, or a foreign element in the list, loses no attachment: the
// next save would otherwise drop every entry that was not read.
bool AttachmentList::Load(DM::XmlString& reader, const char* listName) {
    m_entries.clear();
    DM::XmlString list(false);
    if (reader.FindElement(listName, false, true) && reader.EnterElement(list, true)) {
        std::string name;
        for (bool found = list.NextElement(name, false); found; found = list.NextElement(name, true)) {
            if (name != kFile) {
                list.AddError();
                continue;
            }
            DM::XmlString file = list.GetElement(true);
            AttachmentEntry entry;
            if (LoadEntry(file, entry))
                m_entries.push_back(std::move(entry));
        }
    }
    return reader.GetErrorCount() == 0;
}
