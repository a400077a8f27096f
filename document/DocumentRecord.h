// DocumentRecord reads and writes a document's "Document" record, the XML
// document stored under meta-data key 0 of its trace: the time range, the
// relative-zero time, the first view's pane settings, the flags, the script,
// file-split and attachment settings, the enumeration types and the Signals
// tool box's grouping.
//
// The record is rewritten whole at every save, so the children of "Document"
// that no reader takes (those of a newer program, or the pane settings while
// the document has no view) and its attributes are kept from the last Read and
// written back unchanged after the known ones.
//
// A stored record that cannot be read at all (cut short, nested deeper than
// the reader takes, another root, its block unreadable) is held: the document
// keeps its defaults and leaves the stored record in the file until the user
// changes a setting or a flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TraceTime.h"
#include "foundation/XmlKeptContent.h"
#include "foundation/XmlString.h"

class AttachmentList;
class CScriptSettings;
class EnumTypeDefinitionStore;
class FileSplitSettings;
class SignalListCtrlSettings;

namespace doc {

class Document;

// A document's first view: each of its panes reads and writes its own
// element ("VisGraph", "VisTable") inside "Document".
class IPaneSettings {
public:
    virtual void LoadPaneSettings(DM::XmlString& reader) = 0;
    virtual void SavePaneSettings(DM::XmlString& writer) = 0;
    // What a person chose of SavePaneSettings, for comparing, never stored:
    // a width a pane fits to its texts by itself stands as the built-in one.
    virtual void SavePaneChoices(DM::XmlString& writer) { SavePaneSettings(writer); }

protected:
    ~IPaneSettings() = default;
};

// What the record is made of; none owned. panes is null while the document
// has no view; every other part must be given.
struct DocumentRecordParts {
    Document* document = nullptr;
    CScriptSettings* scripts = nullptr;
    FileSplitSettings* fileSplit = nullptr;
    EnumTypeDefinitionStore* enumTypes = nullptr;
    AttachmentList* attachments = nullptr;
    SignalListCtrlSettings* signalList = nullptr;
    IPaneSettings* panes = nullptr;
};

class DocumentRecord {
public:
    static constexpr std::uint32_t kMetaDataKey = 0;
    static constexpr const char* kElementName = "Document";
    // The relative-zero times taken from a record: 1990-01-01 00:00 at UTC+1
    // up to 2^62 - 1 ns; others read as -1 (none).
    static constexpr std::int64_t kMinRelZeroTime = DM::kFirstAbsoluteTime;
    static constexpr std::int64_t kMaxRelZeroTime = DM::kMaxTime;
    // The document's time range taken from a record lies within the times the
    // storage keeps, 0 .. DM::kMaxTime. A range outside, or a time that is no
    // decimal number, counts an error and leaves the range to the data.
    //
    // Reads the "Document" child of reader's current element (mandatory) into
    // the parts: the times, the relative-zero time, the pane settings, then
    // the scripts, file split, enumeration types, attachments and signal-list
    // grouping. The flags are not read here: they need the signals first.
    // Returns whether "Document" was found; then documentElement stands
    // inside it (for FlagList::Load) and its errors count in reader too.
    // Missing values keep the parts' values and count errors in reader.
    bool Read(DM::XmlString& reader, const DocumentRecordParts& parts, DM::XmlString& documentElement);

    // The whole record in a new writer: "Document" with the times (when the
    // range is not empty), the relative-zero time (when set), the pane
    // settings (with a view), the flags, scripts, file split, enumeration
    // types, attachments and signal-list grouping, then the children kept
    // from the last Read.
    DM::XmlString Write(const DocumentRecordParts& parts) const;

    // Names of the children kept from the last Read, in file order.
    std::vector<std::string> GetKeptElementNames() const;

    // Holds the stored record, which could not be read: remembers the record
    // that the parts make now. The panes' settings take no part: they follow
    // the view (its zoom and scrolling), not a setting the user chose.
    void Hold(const DocumentRecordParts& parts);
    bool IsHeld() const { return m_held; }
    // Whether a save writes the record: always, unless it is held and the
    // parts still make the record that Hold saw. A change ends the hold.
    bool TakeWrite(const DocumentRecordParts& parts);
    // The record the parts make, without the panes' settings.
    std::string WithoutPanes(const DocumentRecordParts& parts) const;
    // The record the parts make, with what a person chose of the panes'
    // settings (IPaneSettings::SavePaneChoices).
    std::string WithPaneChoices(const DocumentRecordParts& parts) const;

private:
    // Implementation details follow.

    DM::XmlKeptContent m_kept;
    bool m_held = false;
    std::string m_heldRecord;  // WithoutPanes when the hold began
};

}  // namespace doc
