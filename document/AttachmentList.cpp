#include "document/AttachmentList.h"

#include <array>
#include <string_view>

#include "foundation/XmlString.h"

namespace {

constexpr const char* kFile = "File";
constexpr std::array<std::string_view, 1> kListChildren = {kFile};
// "Source" is read but never written: it goes back as it stood, kept.
constexpr std::array<std::string_view, 3> kEntryChildren = {"Path", "DeltaT", "FormatDetails"};

// Reads the current "File" of list; false when it has no "Path" (counted as
// an error).
bool LoadEntry(DM::XmlString& list, AttachmentEntry& entry) {
    DM::XmlString file = list.GetElement(true);
    if (!file.FindElement("Path", false, true))
        return false;
    entry.m_kept.Keep(list, kEntryChildren);
    file.ReadFileName(entry.m_path);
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
    m_kept.WriteAttributes(writer);
    for (const AttachmentEntry& entry : m_entries) {
        if (entry.m_doNotSave)
            continue;
        writer.OpenElement(kFile, true);
        entry.m_kept.WriteAttributes(writer);
        writer.WriteFileName("Path", entry.m_path.c_str());
        if (entry.m_deltaT != 0)  // a NaN is written too
            writer.WriteDoubleElement("DeltaT", entry.m_deltaT);
        if (!entry.m_formatDetails.empty())
            writer.WriteWTextElement("FormatDetails", entry.m_formatDetails.c_str());
        entry.m_kept.WriteChildren(writer);
        writer.CloseElement(true);
    }
    m_kept.WriteChildren(writer);
    return writer.CloseElement(true);
}

// Each entry is judged by the errors it added itself, so an error earlier in
// the record, or a foreign element in the list, loses no attachment: the
// next save would otherwise drop every entry that was not read.
bool AttachmentList::Load(DM::XmlString& reader, const char* listName) {
    m_entries.clear();
    m_kept.Clear();
    DM::XmlString list(false);
    if (reader.FindElement(listName, false, true) && reader.EnterElement(list, true)) {
        m_kept.Keep(reader, kListChildren);
        std::string name;
        for (bool found = list.NextElement(name, false); found; found = list.NextElement(name, true)) {
            if (name != kFile) {
                list.AddError();
                continue;
            }
            AttachmentEntry entry;
            if (LoadEntry(list, entry))
                m_entries.push_back(std::move(entry));
            else
                m_kept.KeepChild(list, kFile);
        }
    }
    return reader.GetErrorCount() == 0;
}
