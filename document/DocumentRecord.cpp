/*
 * Moves a document's settings between its parts and one XML element. Read first sets aside the
 * children it does not know, then lets each part load its own; Write lets the parts save in a
 * fixed order and appends what was set aside. The same Write also produces the texts used for
 * comparison, with the panes left out or replaced by a wrapper. Hold and TakeWrite compare such
 * texts to decide whether a record that could not be read may be replaced.
 */
#include "document/DocumentRecord.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "document/AttachmentList.h"
#include "document/CScriptSettings.h"
#include "document/Document.h"
#include "document/FileSplitSettings.h"
#include "enumtypes/EnumTypeDefinitionStore.h"
#include "services/toolboxes/SignalListCtrlSettings.h"

namespace doc {
namespace {

constexpr const char* kStartTime = "StartTime";
constexpr const char* kEndTime = "EndTime";
constexpr const char* kRelZeroAbsTime = "RelZeroAbsTime";

// The children that the record's readers take while the document has no
// view, and with the first view's panes.
constexpr std::array<std::string_view, 9> kKnownChildren = {
    kStartTime, kEndTime, kRelZeroAbsTime, "FlagList", CScriptSettings::kElementName,
    FileSplitSettings::kElementName, "EnumTypeDefinitionStore", AttachmentList::kElementName,
    "SignalListCtrlSettings"};
constexpr std::array<std::string_view, 2> kPaneChildren = {"VisGraph", "VisTable"};
// Must name what the readers in Read take: a name missing here would be kept as unknown and then
// written a second time beside the part's own element.
constexpr std::array<std::string_view, 11> kKnownChildrenWithPanes = {
    kStartTime, kEndTime, kRelZeroAbsTime, "FlagList", CScriptSettings::kElementName,
    FileSplitSettings::kElementName, "EnumTypeDefinitionStore", AttachmentList::kElementName,
    "SignalListCtrlSettings", "VisGraph", "VisTable"};

// A time of the document's range: a decimal number within the storage's
// times; none (and an error counted) for anything else.
std::optional<std::int64_t> ReadRangeTime(DM::XmlString& element) {
    constexpr const char* kBlanks = " \t\r\n";
    std::string text;
    element.ReadText(text);
    const std::size_t first = text.find_first_not_of(kBlanks);
    // Stays -1 for a blank text, so that the range check below refuses it together with malformed
    // and negative numbers.
    std::int64_t time = -1;
    if (first != std::string::npos) {
        const char* end = text.data() + text.find_last_not_of(kBlanks) + 1;
        // The whole trimmed text must be the number: " 1500 " gives 1500, while "15 00" stops
        // early and "+15" is no number to from_chars.
        const auto [stop, error] = std::from_chars(text.data() + first, end, time);
        if (error != std::errc() || stop != end)
            time = -1;
    }
    if (time < 0 || time > DM::kMaxTime) {
        element.AddError();
        return std::nullopt;
    }
    return time;
}

// Both times, or neither: a range with an end out of bounds is the data's.
// A start without an end keeps the start.
void ReadTimes(DM::XmlString& element, Document& document) {
    if (element.FindElement(kStartTime, false, false)) {
        const std::optional<std::int64_t> start = ReadRangeTime(element);
        if (start && element.FindElement(kEndTime, false, true)) {
            if (const std::optional<std::int64_t> end = ReadRangeTime(element)) {
                document.SetStartTime(*start);
                document.SetEndTime(*end);
            }
        } else if (start) {
            document.SetStartTime(*start);
        }
    }
    std::int64_t time = 0;
    if (element.FindElement(kRelZeroAbsTime, false, false) && element.ReadInt64(time)) {
        // A time out of bounds clears the relative-zero time, whereas a missing or unreadable one
        // leaves the document's value as it is.
        const bool valid = time >= DocumentRecord::kMinRelZeroTime && time <= DocumentRecord::kMaxRelZeroTime;
        document.SetRelZeroTime(valid ? time : Document::kNoRelZeroTime);
    }
}

void WriteTimes(DM::XmlString& writer, const Document& document) {
    // An empty range is left out, so a later Read finds no start time and does not touch the
    // range.
    if (!document.IsTimeRangeEmpty()) {
        writer.WriteInt64Element(kStartTime, document.GetStartTime());
        writer.WriteInt64Element(kEndTime, document.GetEndTime());
    }
    if (document.GetRelZeroTime() != Document::kNoRelZeroTime)
        writer.WriteInt64Element(kRelZeroAbsTime, document.GetRelZeroTime());
}

// A record's panes whose settings are what a person chose of them.
class PaneChoices final : public IPaneSettings {
public:
    // Borrows the panes, which must outlive this object. Only saving is redirected, so Write can
    // be used unchanged for the comparison text.
    explicit PaneChoices(IPaneSettings& panes) : m_panes(panes) {}
    void LoadPaneSettings(DM::XmlString& reader) override { m_panes.LoadPaneSettings(reader); }
    void SavePaneSettings(DM::XmlString& writer) override { m_panes.SavePaneChoices(writer); }

private:
    IPaneSettings& m_panes;
};

}  // namespace

bool DocumentRecord::Read(DM::XmlString& reader, const DocumentRecordParts& parts,
                          DM::XmlString& documentElement) {
    // Cleared before the search, so that even a failed Read leaves neither children of an earlier
    // record nor a hold. The parts themselves are untouched when it returns false.
    m_kept.Clear();
    m_held = false;
    if (!reader.FindElement(kElementName, false, true) || !reader.EnterElement(documentElement, true))
        return false;
    // First, so that a reader that throws loses none of them.
    if (parts.panes != nullptr)
        m_kept.Keep(reader, kKnownChildrenWithPanes);
    else
        m_kept.Keep(reader, kKnownChildren);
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

DM::XmlString DocumentRecord::Write(const DocumentRecordParts& parts) const {
    DM::XmlString writer(true);
    writer.OpenElement(kElementName, true);
    // Attributes belong to the start tag, so they have to be written before the first child.
    m_kept.WriteAttributes(writer);
    WriteTimes(writer, *parts.document);
    if (parts.panes)
        parts.panes->SavePaneSettings(writer);
    parts.document->GetFlagList().Save(writer);
    parts.scripts->Save(writer);
    parts.fileSplit->Save(writer);
    parts.enumTypes->Save(writer);
    parts.attachments->Save(writer);
    parts.signalList->Save(writer);
    // Pane settings kept while there was no view give way to the view's.
    m_kept.WriteChildren(writer, parts.panes ? DM::XmlKeptContent::Names(kPaneChildren) : DM::XmlKeptContent::Names());
    writer.CloseElement(true);
    return writer;
}

std::vector<std::string> DocumentRecord::GetKeptElementNames() const { return m_kept.GetChildNames(); }

std::string DocumentRecord::WithoutPanes(const DocumentRecordParts& parts) const {
    // Copies only the pointers; the caller's parts keep their panes.
    DocumentRecordParts withoutPanes = parts;
    withoutPanes.panes = nullptr;
    return Write(withoutPanes).GetText();
}

std::string DocumentRecord::WithPaneChoices(const DocumentRecordParts& parts) const {
    if (parts.panes == nullptr)
        return Write(parts).GetText();
    // Lives on the stack, and withChoices points to it; that is enough because the text is
    // complete before this function returns.
    PaneChoices choices(*parts.panes);
    DocumentRecordParts withChoices = parts;
    withChoices.panes = &choices;
    return Write(withChoices).GetText();
}

void DocumentRecord::Hold(const DocumentRecordParts& parts) {
    m_held = true;
    m_heldRecord = WithoutPanes(parts);
}

bool DocumentRecord::TakeWrite(const DocumentRecordParts& parts) {
    if (!m_held)
        return true;
    // Compares whole texts, not single changes: a setting changed and set back before the save
    // still counts as unchanged, and the stored record stays.
    if (WithoutPanes(parts) == m_heldRecord)
        return false;
    // The hold ends here for good and later calls return true at once, so this is no plain query:
    // call it only when a save is about to write.
    m_held = false;
    m_heldRecord.clear();
    return true;
}

}  // namespace doc
