/*
 * Keeps a document's flags in time order and carries out the edits on them. Add and Remove look
 * after the cursor slots, the flag limit, group membership and the count of grouping changes. This
 * set and each group's member set both sort by a flag's live time, so a flag must leave both
 * before its time changes, and is listed again before it rejoins its group. Groups are found by
 * name through an index that is rebuilt once the count has moved, and chains get their lanes from
 * one sweep over the flags.
 */
#include "document/FlagList.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "document/FlagGroup.h"
#include "document/FlagTexts.h"
#include "foundation/TraceTime.h"

namespace doc {

namespace {
// The flags are const in the ordered set only so that their keys stay put;
// the list owns them.
Flag* Owned(const Flag* flag) { return const_cast<Flag*>(flag); }

bool IsTimeMeasurement(const Flag* flag) { return flag->GetKind() == FlagKind::TimeMeasurement; }

bool IsSelectedOrGroupSelected(const Flag* flag) {
    return flag->IsSelected() || (flag->GetGroup() && flag->GetGroup()->IsSelected());
}
}  // namespace

FlagList::~FlagList() {
    std::unordered_set<FlagGroup*> groups;
    for (const Flag* flag : *this) {
        // Gathered before the flag goes, as the list reaches a group only through its flags; the
        // set holds each group once, so it is deleted once.
        if (flag->GetGroup())
            groups.insert(flag->GetGroup());
        delete flag;
    }
    for (FlagGroup* group : groups)
        delete group;
}

Flag** FlagList::CursorSlot(const std::wstring& name) {
    if (name == kRedCursorName)
        return &m_redCursor;
    if (name == kBlueCursorName)
        return &m_blueCursor;
    return nullptr;
}

std::size_t FlagList::CursorCount() const { return (m_redCursor ? 1 : 0) + (m_blueCursor ? 1 : 0); }

// A refused flag must not stay a member of a group that other flags reach.
void FlagList::DeleteRefused(Flag* flag) {
    flag->LeaveGroup(true);
    delete flag;
}

bool FlagList::Add(Flag* flag) {
    Flag** slot = CursorSlot(flag->GetName());
    if (slot && *slot) {
        DeleteRefused(flag);
        return false;
    }
    insert(flag);
    // The index covers the groups of listed flags, so listing a grouped flag can bring in a group
    // that itself did not change.
    if (flag->IsGrouped())
        NoteGroupingChange();
    if (slot) {
        *slot = flag;
        return true;
    }
    // Checked with the flag already inserted: with both cursors listed, 10002 entries pass, and an
    // ordinary flag that makes 10003 is taken out again.
    if (size() <= kMaxFlags + CursorCount())
        return true;
    Remove(flag);
    DeleteRefused(flag);
    return false;
}

bool FlagList::Unlist(const Flag* flag) {
    auto [it, end] = equal_range(flag);
    while (it != end && *it != flag)
        ++it;
    if (it == end)
        return false;
    erase(it);
    if (flag->IsGrouped())
        NoteGroupingChange();
    return true;
}

Flag* FlagList::Remove(Flag* flag, FlagGroup** group) {
    if (group)
        *group = nullptr;
    if (!Unlist(flag))
        return nullptr;
    // Only the cursor itself empties its slot: another flag may carry the
    // same name (renamed, or refused earlier).
    if (flag == m_redCursor)
        m_redCursor = nullptr;
    if (flag == m_blueCursor)
        m_blueCursor = nullptr;
    if (!flag->IsGrouped())
        return flag;
    // Asked before the flag leaves, as afterwards it has no group to be first or last in.
    const bool endOfChain = IsTimeMeasurement(flag) && (flag->IsFirstInGroup() || flag->IsLastInGroup());
    if (group) {
        *group = flag->GetGroup();
        flag->LeaveGroup(false);
    } else {
        flag->LeaveGroup(true);
    }
    if (endOfChain)
        NumberChains();
    return flag;
}

bool FlagList::DeleteFlag(Flag* flag) {
    const bool listed = Remove(flag) != nullptr;
    delete flag;
    return listed;
}

bool FlagList::Move(Flag* flag, std::int64_t time) {
    FlagGroup* group = nullptr;
    Remove(flag, &group);
    flag->SetTime(time);
    // Add has deleted the flag by now. Remove kept the group even if emptied, so a group without
    // members must go here.
    if (!Add(flag)) {
        if (group && group->IsEmpty())
            delete group;
        return false;
    }
    if (group) {
        // SetGroup sorts the flag in by its new time, which may make it an end of the chain, so
        // the lanes are numbered again.
        flag->SetGroup(group);
        if (IsTimeMeasurement(flag) && (flag->IsFirstInGroup() || flag->IsLastInGroup()))
            NumberChains();
    }
    return true;
}

Flag* FlagList::PlaceCursor(Cursor cursor, std::int64_t time) {
    Flag* flag = GetCursor(cursor);
    if (flag != nullptr) {
        // Once out of its group, the flag can take a new time without upsetting a sorted set, and
        // SetVisible reaches it alone.
        Remove(flag);
        flag->SetTime(time);
        flag->SetVisible(true);
    } else {
        flag = new Flag(CursorName(cursor), time, CursorColor(cursor), FlagKind::Flag, true,
                        CursorDescription(cursor));
    }
    // The cursor's slot is free now: the list takes it.
    Add(flag);
    return flag;
}

void FlagList::Merge(FlagList& other) {
    // A refused flag is deleted while other still lists it. Walking and clearing a multiset
    // compare no keys, so such a pointer is not followed again.
    for (const Flag* entry : other) {
        Flag* flag = Owned(entry);
        Flag** slot = CursorSlot(flag->GetName());
        if (slot && *slot)
            DeleteRefused(flag);
        else
            Add(flag);
    }
    other.clear();
    other.m_redCursor = nullptr;
    other.m_blueCursor = nullptr;
}

// Each moved flag leaves its group while its time changes, since the group's
// members are ordered by time too, and all are inserted again after the walk.
namespace {
// time + difference within the flags' times, whatever the two hold.
std::int64_t ShiftedTime(std::int64_t time, std::int64_t difference) {
    std::int64_t shifted = 0;
    // Overflow needs both operands of one sign, so the sign of difference tells which limit was
    // passed.
    if (__builtin_add_overflow(time, difference, &shifted))
        return difference > 0 ? DM::kMaxTime : -DM::kMaxTime;
    return std::clamp(shifted, -DM::kMaxTime, DM::kMaxTime);
}
}  // namespace

void FlagList::ShiftSignalFlags(const Signal* signal, std::int64_t difference) {
    struct Shifted {
        Flag* flag;
        FlagGroup* group;
    };
    // Inserting during the walk could meet a flag twice: one moved by 10 from 5 to 15 would lie
    // ahead and go on to 25.
    std::vector<Shifted> shifted;
    for (auto it = begin(); it != end();) {
        Flag* flag = Owned(*it);
        if (flag->GetKind() != FlagKind::BinaryMeasurement || flag->GetSignal() != signal) {
            ++it;
            continue;
        }
        it = erase(it);
        FlagGroup* group = flag->GetGroup();
        // An emptied group is kept alive here, for its flags rejoin it below.
        flag->LeaveGroup(false);
        flag->SetTime(ShiftedTime(flag->GetTime(), difference));
        shifted.push_back({flag, group});
    }
    bool regrouped = false;
    for (const Shifted& entry : shifted) {
        // Not Add: these flags were listed before, so the limit and the cursor slots stand as they
        // were.
        insert(entry.flag);
        entry.flag->SetGroup(entry.group);
        regrouped = regrouped || entry.group;
    }
    if (regrouped)
        NumberChains();
}

Flag* FlagList::FindByName(const std::wstring& name) const {
    if (name == kRedCursorName)
        return m_redCursor;
    if (name == kBlueCursorName)
        return m_blueCursor;
    auto it = std::find_if(begin(), end(), [&](const Flag* flag) { return flag->GetName() == name; });
    return it == end() ? nullptr : Owned(*it);
}

Flag* FlagList::FindBySignal(const Signal* signal) const {
    auto it = std::find_if(begin(), end(), [&](const Flag* flag) { return flag->GetSignal() == signal; });
    return it == end() ? nullptr : Owned(*it);
}

Flag* FlagList::FindByTimeAndSignal(std::int64_t time, const Signal* signal) const {
    for (auto it = LowerBound(time); it != end() && (*it)->GetTime() == time; ++it)
        if ((*it)->GetSignal() == signal)
            return Owned(*it);
    return nullptr;
}

FlagList::const_iterator FlagList::LowerBound(std::int64_t time) const {
    // Searches by a plain time, where the set's own lower_bound would need a Flag as key.
    return std::partition_point(begin(), end(), [&](const Flag* flag) { return flag->GetTime() < time; });
}

FlagGroup* FlagList::ScanForGroup(const std::wstring& name) const {
    for (const Flag* flag : *this)
        if (flag->GetGroup() && flag->GetGroup()->GetName() == name)
            return flag->GetGroup();
    return nullptr;
}

void FlagList::IndexGroup(FlagGroup* group) const {
    const auto [it, added] = m_groupIndex.groups.try_emplace(group->GetName(), group);
    // A second group of the same name turns the entry null until the next rebuild; a group met
    // again through another member changes nothing.
    if (!added && it->second != group)
        it->second = nullptr;
}

void FlagList::RebuildGroupIndex() const {
    m_groupIndex.groups.clear();
    for (const Flag* flag : *this)
        if (FlagGroup* group = flag->GetGroup())
            IndexGroup(group);
    m_groupIndex.changes = GroupingChanges();
    m_groupIndex.built = true;
}

FlagGroup* FlagList::FindGroupByName(const std::wstring& name) const {
    // A change in another list moves the count too and costs a rebuild, but many changes between
    // two lookups cost only one.
    if (!m_groupIndex.built || m_groupIndex.changes != GroupingChanges())
        RebuildGroupIndex();
    const auto found = m_groupIndex.groups.find(name);
    if (found == m_groupIndex.groups.end())
        return nullptr;
    // Of several groups of one name the first in time order counts.
    return found->second ? found->second : ScanForGroup(name);
}

FlagGroup* FlagList::JoinGroupNamed(Flag* flag, const std::wstring& name, bool& made) {
    made = false;
    if (FlagGroup* own = flag->GetGroup())
        return own;
    FlagGroup* group = FindGroupByName(name);
    made = group == nullptr;
    if (made)
        group = new FlagGroup;
    // Joins before the naming, because SetName needs the group's kind to recognise a default name.
    flag->SetGroup(group);
    if (made)
        group->SetName(name);
    // The index was current before the join and the naming, the only
    // changes since: note them rather than index every flag again.
    if (made)
        IndexGroup(group);
    m_groupIndex.changes = GroupingChanges();
    return group;
}

bool FlagList::CanGroup() const {
    int counted = 0;
    bool hasLength = false;
    for (const Flag* flag : *this) {
        if (!IsSelectedOrGroupSelected(flag))
            continue;
        if (IsTimeMeasurement(flag))
            return false;
        ++counted;
        // Overwritten by each counted flag but used only when exactly one was counted: a single
        // flag may form a group if it has a length.
        hasLength = flag->HasLength();
    }
    return counted > 1 || (counted == 1 && hasLength);
}

bool FlagList::CanChainDimension() const {
    int counted = 0;
    for (const Flag* flag : *this) {
        if (flag->GetGroup() && flag->GetGroup()->IsSelected())
            return false;
        if (!flag->IsSelected())
            continue;
        if (flag->IsCursor() || flag->IsGrouped())
            return false;
        ++counted;
    }
    return counted > 1;
}

FlagList::GroupResult FlagList::GroupSelected() {
    GroupResult result;
    result.group = new FlagGroup;
    bool metVisible = false;
    bool metHidden = false;
    for (const Flag* entry : *this) {
        Flag* flag = Owned(entry);
        if (!flag->IsSelected())
            continue;
        // SetGroup leaves a flag that is already grouped where it is, yet the flag is deselected
        // and its visibility counted all the same.
        flag->SetGroup(result.group);
        flag->SetSelected(false);
        (flag->IsVisible() ? metVisible : metHidden) = true;
    }
    result.group->SetName(FlagGroupName());
    result.group->SetDescription(std::wstring());
    // Without mixed kinds, one visible flag among those selected makes all members visible; mixed
    // kinds keep their own state.
    if (result.group->GetKind() != FlagKind::Mixed) {
        result.group->SetVisible(metVisible);
        result.mixedVisibility = metVisible && metHidden;
    }
    return result;
}

FlagGroup* FlagList::CreateChainDimensioning() {
    auto* group = new FlagGroup;
    group->SetName(ChainDimensioningName());
    std::vector<const Flag*> sources;
    // Collected first, because addDimension inserts into the list being walked.
    for (const Flag* flag : *this)
        if (IsSelectedOrGroupSelected(flag))
            sources.push_back(flag);
    auto addDimension = [&](std::int64_t time) {
        auto* dimension =
            new Flag(DefaultMeasurementName(), time, 0, FlagKind::TimeMeasurement, true, std::wstring());
        dimension->SetSelected(false);
        // Joins only once listed: a refused flag would take the new group
        // with it.
        if (Add(dimension)) {
            dimension->SetGroup(group);
            group->SetVisible(true);
        }
    };
    for (const Flag* source : sources)
        addDimension(source->GetTime());
    // The last source also gets a mark at its end: sources at 10, 20 and 50, the last 5 long, give
    // dimensions at 10, 20, 50 and 55.
    if (!sources.empty() && sources.back()->HasLength())
        addDimension(sources.back()->GetTime() + sources.back()->GetDiff());
    NumberChains();
    group->SetDescription(std::wstring());
    group->SetVisible(true);
    return group;
}

// Sweeps the flags in time order, opening a lane at a chain's first member and freeing it at the
// last. Chains from 0 to 10, 5 to 15 and 12 to 20 get lanes 1, 2 and 1 again, and the count is 2.
void FlagList::NumberChains() {
    m_chainCount = 0;
    std::int32_t open = 0;
    std::set<std::int32_t> free;
    // A group closes only a lane it opened (its first member may be of
    // another kind).
    std::unordered_set<const FlagGroup*> opened;
    for (const Flag* flag : *this) {
        if (!IsTimeMeasurement(flag) || !flag->IsVisible() || !flag->IsGrouped())
            continue;
        FlagGroup* group = flag->GetGroup();
        if (flag->IsFirstInGroup()) {
            opened.insert(group);
            ++open;
            // With no lane free, lanes 1 to open - 1 are all taken, so open is the next new one.
            if (free.empty()) {
                group->SetChainNumber(open);
            } else {
                group->SetChainNumber(*free.begin());
                free.erase(free.begin());
            }
        }
        // Taken before the closing below, so that a chain of one member counts. A new lane is made
        // only when none is free, so the most chains open at once is also the highest lane.
        m_chainCount = std::max(m_chainCount, open);
        if (flag->IsLastInGroup() && opened.erase(group) != 0) {
            free.insert(group->GetChainNumber());
            --open;
        }
    }
}

}  // namespace doc
