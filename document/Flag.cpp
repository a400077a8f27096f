/*
 * Names, shows and groups a single flag. Membership is recorded on both sides, in the flag's
 * m_group and in the group's time-ordered member set; SetGroup and LeaveGroup change the two
 * together and count the change, so that an index of group names can notice it. A grouped flag
 * passes SetVisible on to its group, which writes the members.
 */
#include "document/Flag.h"

#include <iterator>

#include "document/FlagGroup.h"
#include "document/FlagTexts.h"
#include "foundation/WStringHelpers.h"

namespace doc {

// Flags of equal time are equivalent here, so a lookup yields a range in which pointers must be
// compared.
bool FlagsByTime::operator()(const Flag* a, const Flag* b) const { return a->GetTime() < b->GetTime(); }

Flag::Flag() = default;

Flag::Flag(std::wstring name, std::int64_t time, COLORREF color, FlagKind kind, bool visible, std::wstring description)
    : m_time(time), m_kind(kind), m_color(color), m_visible(visible) {
    WStringTrimRight(name);
    // Not SetName, which would ignore a blank name. StoreName needs m_kind, set above.
    StoreName(std::move(name));
    m_description = std::move(description);
}

void Flag::SetName(std::wstring name) {
    WStringTrimRight(name);
    if (!name.empty())
        StoreName(std::move(name));
}

// Measurements keep their default name empty, so that it follows the language.
void Flag::StoreName(std::wstring name) {
    if (IsMeasurement() && name == DefaultMeasurementName())
        name.clear();
    m_name = std::move(name);
}

void Flag::SetVisible(bool visible) {
    if (m_group)
        m_group->SetVisible(visible);
    else
        m_visible = visible;
}

const std::wstring& Flag::GetName() const {
    if (IsMeasurement() && m_name.empty())
        return DefaultMeasurementName();
    return m_name;
}

bool Flag::IsMeasurement() const {
    return m_kind == FlagKind::TimeMeasurement || m_kind == FlagKind::BinaryMeasurement;
}

bool Flag::IsVisibleMark() const {
    return m_visible && m_kind != FlagKind::BinaryMeasurement && m_kind != FlagKind::Shading;
}

bool Flag::IsCursor() const { return IsCursorName(m_name); }

bool Flag::IsFirstInGroup() const { return m_group && m_group->GetFirstMember() == this; }
bool Flag::IsLastInGroup() const { return m_group && m_group->GetLastMember() == this; }

void Flag::SetGroup(FlagGroup* group) {
    // The present group wins. A null group does nothing, which FlagList::ShiftSignalFlags relies
    // on for ungrouped flags.
    if (m_group || !group)
        return;
    group->m_members.insert(this);
    m_group = group;
    NoteGroupingChange();
}

void Flag::LeaveGroup(bool deleteEmptyGroup) {
    if (!m_group)
        return;
    // The set compares times, so m_time must still be what it was on joining.
    auto [it, end] = m_group->m_members.equal_range(this);
    while (it != end && *it != this)
        ++it;
    if (it == end)
        return;
    m_group->m_members.erase(it);
    NoteGroupingChange();
    if (deleteEmptyGroup && m_group->IsEmpty())
        delete m_group;
    m_group = nullptr;
}

void Flag::SetVisibleInGroup(bool visible, bool onlyThis) {
    if (!m_group || (onlyThis && m_group->GetKind() == FlagKind::Mixed))
        m_visible = visible;
    else
        m_group->SetVisible(visible);
}

}  // namespace doc
