// AttachmentList is the list of files attached to a trace (reports, videos,
// configurations), which importers and devices add and read through the
// document. The document keeps it in its record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlKeptContent.h"

namespace DM {
class XmlString;
}
class CImportDllInfo;

struct AttachmentEntry {
    std::wstring m_path;           // "Path": the attached file
    std::wstring m_formatDetails;  // "FormatDetails"
    double m_deltaT = 0;           // "DeltaT": time shift of the attachment
    bool m_flag = false;           // kept in memory only
    bool m_doNotSave = false;      // left out when the list is written
    std::int32_t m_source = 0;     // "Source": read; written back only as kept
    // The entry's attributes and other children as its record had them.
    DM::XmlKeptContent m_kept;
    std::wstring m_extraText;      // kept in memory only
    std::int64_t m_extraValue = 0; // kept in memory only
    // Filled by the import dialog, kept in memory only: whether the sibling
    // viewer offers the missing file for download, the name its menu shows,
    // and the import module that reads the file (owned by the import manager).
    bool m_remote = false;
    std::wstring m_displayName;
    CImportDllInfo* m_importModule = nullptr;
};

class AttachmentList {
public:
    static constexpr const char* kElementName = "Attachments";

    // Replaces the entries by the "File" children of the mandatory element
    // listName among the reader's current element's children. A "File"
    // without "Path", or a child of another name, counts an error and is
    // skipped (kept as it stood for Save); the entries around it load. True
    // when the reader has no errors afterwards.
    bool Load(DM::XmlString& reader, const char* listName = kElementName);
    // Writes "Attachments" with every entry that may be saved, then what Load
    // kept; the writer's result of closing it.
    bool Save(DM::XmlString& writer) const;

    std::vector<AttachmentEntry> m_entries;

private:
    DM::XmlKeptContent m_kept;
};
