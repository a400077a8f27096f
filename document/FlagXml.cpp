// A flag's XML element: one child element per field, colours as 0xRRGGBB.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagTexts.h"
#include "document/ISignalContainer.h"
#include "document/RedBlueSwap.h"
#include "document/Signal.h"
#include "foundation/TraceTime.h"
#include "foundation/XmlString.h"

namespace doc {

namespace {
void WriteBool(DM::XmlString& writer, const char* name, bool value) { writer.WriteInt64Element(name, value ? 1 : 0); }

// The children each kind reads; the group's are written afresh at every save.
constexpr std::array<std::string_view, 10> kPointChildren = {
    "Name", "Description", "Color", "Alpha", "Time", "Visible", "GroupName", "GroupDescription", "GroupId",
    "GroupMembership"};
// These lists have to match what Load reads for the kind. A field that is read and saved but not
// listed would also be kept as foreign content and written a second time.
constexpr std::array<std::string_view, 13> kBinaryChildren = {
    "Name", "Description", "Color", "Alpha", "Time", "Visible", "GroupName", "GroupDescription", "GroupId",
    "GroupMembership", "Diff", "SignalId", "BkColored"};
constexpr std::array<std::string_view, 12> kShadingChildren = {
    "Name", "Description", "Color", "Alpha", "Time", "Visible", "GroupName", "GroupDescription", "GroupId",
    "GroupMembership", "Diff", "RightOpen"};

// Time measurements share the default list with plain flags. A Diff or SignalId found under either
// kind is therefore kept as foreign content and written back, not read.
DM::XmlKeptContent::Names ChildrenOf(FlagKind kind) {
    switch (kind) {
    case FlagKind::BinaryMeasurement:
        return kBinaryChildren;
    case FlagKind::Shading:
        return kShadingChildren;
    default:
        return kPointChildren;
    }
}

// Reads the current child as a time within [low, DM::kMaxTime]; a value
// outside is clamped and counts an error.
bool ReadBoundedTime(DM::XmlString& reader, std::int64_t low, std::int64_t& value) {
    if (!reader.ReadInt64(value))
        return false;
    // With low = -1, as for Diff, a stored -5 becomes -1 and counts an error, while -1 and 0 pass
    // unchanged.
    if (value < low || value > DM::kMaxTime) {
        value = std::clamp(value, low, DM::kMaxTime);
        reader.AddError();
    }
    // True means that a number was read, also when it had to be clamped; the error count alone
    // tells the difference.
    return true;
}
}  // namespace

const char* FlagElementName(FlagKind kind) {
    switch (kind) {
    case FlagKind::TimeMeasurement:
        return "TimeMeasurement";
    case FlagKind::BinaryMeasurement:
        return "BinaryMeasurement";
    case FlagKind::Shading:
        return "Shading";
    default:
        return "Flag";
    }
}

// The inverse of FlagElementName. Other names fall back to a plain flag, but FlagList::Load skips
// such elements before it gets here.
FlagKind FlagKindOfElement(const std::string& name) {
    if (name == "TimeMeasurement")
        return FlagKind::TimeMeasurement;
    if (name == "BinaryMeasurement")
        return FlagKind::BinaryMeasurement;
    if (name == "Shading")
        return FlagKind::Shading;
    return FlagKind::Flag;
}

// Fills the flag from the list's current element and reports its group in link. The first member
// of a group creates the FlagGroup here; a later member only returns the id, which FlagList::Load
// looks up among the groups met so far.
void Flag::Load(const std::string& elementName, ISignalContainer* signals, DM::XmlString& list, GroupLink& link) {
    link = GroupLink{};
    m_kind = FlagKindOfElement(elementName);
    // Needs the kind, which selects the known child names, and runs while list still stands on the
    // flag's own element.
    m_kept.Keep(list, ChildrenOf(m_kind));
    DM::XmlString reader(false);
    list.EnterElement(reader, true);
    // The && makes each read depend on the find before it, so a missing child leaves the member as
    // it was.
    reader.FindElement("Name", false, true) && reader.ReadWString(m_name);
    reader.FindElement("Description", false, true) && reader.ReadWString(m_description);
    std::int64_t color = 0;
    // The file has red in the high byte, COLORREF in the low one: 0xFF8000 in the file becomes
    // 0x000080FF in m_color.
    if (reader.FindElement("Color", false, true) && reader.ReadInt64(color))
        m_color = SwapRedAndBlue(static_cast<std::uint32_t>(color));
    if (reader.FindElement("Alpha", false, false))
        reader.ReadUInt8(m_alpha);
    reader.FindElement("Time", false, true) && ReadBoundedTime(reader, -DM::kMaxTime, m_time);
    reader.FindElement("Visible", false, true) && reader.ReadBool(m_visible);
    if (m_kind == FlagKind::BinaryMeasurement || m_kind == FlagKind::Shading)
        reader.FindElement("Diff", false, true) && ReadBoundedTime(reader, -1, m_diff);
    if (m_kind == FlagKind::BinaryMeasurement) {
        std::string key;
        if (reader.FindElement("SignalId", false, true) && reader.ReadText(key)) {
            // Either the signal or its key text is held, not both. The text of a signal that was
            // not found stays so that Save can write the link back unchanged.
            m_signal = signals != nullptr ? signals->FindSignalByKey(key) : nullptr;
            m_signalKey = m_signal != nullptr ? std::string() : key;
        }
        reader.FindElement("BkColored", false, true) && reader.ReadBool(m_bkColored);
    }
    if (m_kind == FlagKind::Shading && reader.FindElement("RightOpen", false, false))
        reader.ReadBool(m_rightOpen);

    if (reader.FindElement("GroupId", false, false)) {
        reader.ReadInt64(link.groupId);
        // Must come before the two texts, which are stored through m_group.
        SetGroup(new FlagGroup);
        std::wstring groupName;
        if (reader.FindElement("GroupName", false, true) && reader.ReadWString(groupName))
            m_group->SetName(groupName);
        if (reader.FindElement("GroupDescription", false, true))
            reader.ReadWString(m_group->m_description);
    } else if (reader.FindElement("GroupMembership", false, false)) {
        reader.ReadInt64(link.membership);
    }

    // A measurement that carries the default text counts as unnamed. Its stored name becomes
    // empty, and GetName supplies the default again; a plain flag keeps the text as its own name.
    if (m_kind != FlagKind::Flag && m_name == DefaultMeasurementName())
        m_name.clear();
}

// The caller numbers the groups from 1 in the order their first members are written; 0 means no
// group. For two flags of one group the first writes GroupId 1 with the group's texts, the second
// just GroupMembership 1. Load depends on that order, because it resolves an id only against
// earlier elements.
void Flag::Save(DM::XmlString& writer, std::int64_t groupId, bool firstOfGroup) const {
    writer.OpenElement(FlagElementName(m_kind), true);
    m_kept.WriteAttributes(writer);
    writer.WriteWTextElement("Name", m_name.c_str());
    writer.WriteWTextElement("Description", m_description.c_str());
    writer.WriteInt64Element("Color", SwapRedAndBlue(m_color));
    // 255 is left out of the file, and Load does not touch m_alpha when the element is missing.
    if (m_alpha != 255)
        writer.WriteInt64Element("Alpha", m_alpha);
    writer.WriteInt64Element("Time", m_time);
    WriteBool(writer, "Visible", m_visible);
    if (m_kind == FlagKind::BinaryMeasurement || m_kind == FlagKind::Shading)
        writer.WriteInt64Element("Diff", m_diff);
    if (m_kind == FlagKind::BinaryMeasurement) {
        // The linked signal's current key goes first, then the text kept for a signal not found at
        // loading. With neither, no SignalId is written.
        if (m_signal)
            writer.WriteWTextElement("SignalId", m_signal->GetKey().c_str());
        else if (!m_signalKey.empty())
            writer.WriteTextElement("SignalId", m_signalKey.c_str());
        WriteBool(writer, "BkColored", m_bkColored);
    }
    if (m_kind == FlagKind::Shading)
        WriteBool(writer, "RightOpen", m_rightOpen);
    if (m_group && groupId != 0) {
        if (firstOfGroup) {
            // The stored name: empty while the group shows its default name.
            writer.WriteWTextElement("GroupName", m_group->m_name.c_str());
            writer.WriteWTextElement("GroupDescription", m_group->m_description.c_str());
            writer.WriteInt64Element("GroupId", groupId);
        } else {
            writer.WriteInt64Element("GroupMembership", groupId);
        }
    }
    // Foreign children follow the flag's own fields, wherever they stood in the file that was
    // read.
    m_kept.WriteChildren(writer);
    writer.CloseElement(true);
}

}  // namespace doc
