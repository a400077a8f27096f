/*
 * Reads and writes the grouping settings as one XML element and builds the group path of a signal.
 * Load and Save share the element names above them, and flags travel as the integers 0 and 1.
 * GetGroupPath puts the signal's own group text first and appends the levels that AutomaticPart
 * cuts from its name.
 */
#include "services/toolboxes/SignalListCtrlSettings.h"

#include "foundation/XmlString.h"

namespace {

constexpr const char* kElement = "SignalListCtrlSettings";
constexpr const char* kIncludeSources = "IncludeSources";
constexpr const char* kIncludeGroups = "IncludeGroups";
constexpr const char* kAutoGroup = "AutoGroup";
constexpr const char* kAutoGroupColumn = "AutoGroupColumn";
constexpr const char* kAutoGroupSeparator = "AutoGroupSeparator";

// Reads a required integer child; a missing one keeps value.
void ReadInt(DM::XmlString& element, const char* name, std::int32_t& value) {
    if (element.FindElement(name, false, true))
        element.ReadInt32(value);
}

void ReadFlag(DM::XmlString& element, const char* name, bool& value) {
    // Starting from the current value lets a missing child leave the flag unchanged; any nonzero
    // number reads as true.
    std::int32_t number = value ? 1 : 0;
    ReadInt(element, name, number);
    value = number != 0;
}

// The part of the name in front of its last separator, each separator
// turned into a level break and an automatic marker; empty when the name has
// no separator.
CString AutomaticPart(CString name, const CString& separator) {
    if (separator.IsEmpty())
        return CString();
    CString marked;
    marked += SignalListCtrlSettings::kLevelSeparator;
    marked += SignalListCtrlSettings::kAutomaticMarker;
    // With "/" as separator, "A/B/C" becomes A, tab, \a, B, tab, \a, C. Cutting at the last tab
    // drops C, the signal itself, and the \a put in front marks A, which no replacement reached.
    if (name.Replace(separator, marked) == 0)
        return CString();
    CString part;
    part += SignalListCtrlSettings::kAutomaticMarker;
    part += name.Left(name.ReverseFind(SignalListCtrlSettings::kLevelSeparator));
    return part;
}

}  // namespace

bool SignalListCtrlSettings::Load(DM::XmlString& record) {
    DM::XmlString element(false);
    if (record.FindElement(kElement, false, false) && record.EnterElement(element, true)) {
        ReadFlag(element, kIncludeSources, m_includeSources);
        ReadFlag(element, kIncludeGroups, m_includeGroups);
        ReadFlag(element, kAutoGroup, m_autoGroup);
        ReadInt(element, kAutoGroupColumn, m_autoGroupColumn);
        if (element.FindElement(kAutoGroupSeparator, false, true))
            element.ReadCString(m_autoGroupSeparator);
    }
    return record.GetErrorCount() == 0;
}

bool SignalListCtrlSettings::Save(DM::XmlString& writer) const {
    writer.OpenElement(kElement, true);
    // Load requires all five children, so each is written even when it holds its default.
    writer.WriteInt64Element(kIncludeSources, m_includeSources ? 1 : 0);
    writer.WriteInt64Element(kIncludeGroups, m_includeGroups ? 1 : 0);
    writer.WriteInt64Element(kAutoGroup, m_autoGroup ? 1 : 0);
    writer.WriteInt64Element(kAutoGroupColumn, m_autoGroupColumn);
    writer.WriteWTextElement(kAutoGroupSeparator, m_autoGroupSeparator.GetString());
    return writer.CloseElement(true);
}

CString SignalListCtrlSettings::GetGroupPath(const CString& groupText, const CString& name,
                                             const CString& symbol) const {
    const CString automatic =
        m_autoGroup ? AutomaticPart(m_autoGroupColumn == 0 ? name : symbol, m_autoGroupSeparator) : CString();
    if (groupText.IsEmpty())
        return automatic;
    // Joining only two non-empty parts keeps an empty level out of the path. Group text "G" with
    // name "A/B" gives G, tab, \a, A.
    if (automatic.IsEmpty())
        return groupText;
    CString path = groupText;
    path += kLevelSeparator;
    path += automatic;
    return path;
}
