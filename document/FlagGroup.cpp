/*
 * Derives a group's time, colour, kind and visibility from its members whenever they are asked
 * for, so they follow as flags join or leave. The first member in time order decides most answers,
 * and an empty group has fixed ones. Here too is the program-wide count of grouping changes, which
 * a FlagList compares to tell whether its index of group names is stale.
 */
#include "document/FlagGroup.h"

#include <algorithm>
#include <atomic>

#include "document/Flag.h"
#include "document/FlagTexts.h"
#include "foundation/WStringHelpers.h"

namespace doc {

namespace {
constexpr COLORREF kWhite = 0xFFFFFF;

// Flags live on the interface thread; atomic only so that lists in tests
// on other threads count safely.
std::atomic<std::uint64_t> groupingChanges{0};

// The name a group of kind shows while its stored name is empty; null for
// kinds without one.
const std::wstring* DefaultGroupName(FlagKind kind) {
    if (kind == FlagKind::TimeMeasurement)
        return &ChainDimensioningName();
    if (kind == FlagKind::BinaryMeasurement)
        return &SignalDimensioningName();
    return nullptr;
}
}  // namespace

void FlagGroup::SetName(std::wstring name) {
    WStringTrim(name);
    if (name.empty())
        return;
    // The kind comes from the members, so a default name is recognised only once a flag has
    // joined; an empty group stores the text as it is.
    const std::wstring* defaultName = DefaultGroupName(GetKind());
    if (defaultName && name == *defaultName)
        name.clear();
    m_name = std::move(name);
    NoteGroupingChange();
}

void FlagGroup::SetColor(COLORREF color) {
    for (Flag* member : m_members)
        member->SetColor(color);
}

void FlagGroup::SetVisible(bool visible) {
    // Written straight to the field: Flag::SetVisible would pass the call back to this group
    // without end.
    for (Flag* member : m_members)
        member->m_visible = visible;
}

const std::wstring& FlagGroup::GetName() const {
    if (m_name.empty())
        if (const std::wstring* defaultName = DefaultGroupName(GetKind()))
            return *defaultName;
    return m_name;
}

std::int64_t FlagGroup::GetTime() const {
    const Flag* first = GetFirstMember();
    return first ? first->GetTime() : 0;
}

COLORREF FlagGroup::GetColor(COLORREF& color) const {
    const Flag* first = GetFirstMember();
    if (!first || first->IsMeasurement() || HasMixedColors())
        return color = kWhite;
    return first->GetColor(color);
}

int FlagGroup::GetVisibility() const {
    const Flag* first = GetFirstMember();
    if (!first)
        return kHidden;
    const int visibility = first->GetVisibility();
    // Only a group of mixed kinds is asked member by member; otherwise the first answers for all.
    if (GetKind() == FlagKind::Mixed)
        for (const Flag* member : m_members)
            if (member->GetVisibility() != visibility)
                return kMixedVisibility;
    return visibility;
}

FlagKind FlagGroup::GetKind() const {
    const Flag* first = GetFirstMember();
    if (!first)
        return FlagKind::None;
    const FlagKind kind = first->GetKind();
    // A measurement in first place decides the kind whatever follows: a time measurement and then
    // a point flag give TimeMeasurement, a point flag and then a shading give Mixed.
    if (kind == FlagKind::BinaryMeasurement || kind == FlagKind::TimeMeasurement)
        return kind;
    for (const Flag* member : m_members)
        if (member->GetKind() != kind)
            return FlagKind::Mixed;
    return kind;
}

Flag* FlagGroup::GetFirstMember() const { return m_members.empty() ? nullptr : *m_members.begin(); }
Flag* FlagGroup::GetLastMember() const { return m_members.empty() ? nullptr : *m_members.rbegin(); }

bool FlagGroup::HasMixedColors() const {
    const Flag* first = GetFirstMember();
    if (!first)
        return false;
    COLORREF firstColor = 0;
    first->GetColor(firstColor);
    COLORREF color = 0;
    return std::any_of(m_members.begin(), m_members.end(),
                       [&](const Flag* member) { return member->GetColor(color) != firstColor; });
}

void FlagGroup::Ungroup(bool select) {
    NoteGroupingChange();
    // Clears the pointers directly, since LeaveGroup would erase from the set being walked.
    for (Flag* member : m_members) {
        member->m_group = nullptr;
        if (select)
            member->SetSelected(true);
    }
}

// Relaxed order suffices for a plain count that hands no other data between threads.
std::uint64_t GroupingChanges() { return groupingChanges.load(std::memory_order_relaxed); }
void NoteGroupingChange() { groupingChanges.fetch_add(1, std::memory_order_relaxed); }

}  // namespace doc
