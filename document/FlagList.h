// FlagList holds and owns all flags of one document, ordered by time (flags of
// equal time in the order they were added), with the red and blue measurement
// cursors in two extra slots. Groups reached from listed flags are owned
// through their members: one goes when its last member leaves.
//
// Besides the cursors the list holds at most kMaxFlags flags. It numbers the
// lanes of chain dimensionings (groups of time measurements), offers the
// searches and commands of the views and the Flags tool box, and reads and
// writes the "FlagList" element of the document's meta data.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "document/Cursors.h"
#include "document/Flag.h"
#include "document/FlagsByTime.h"
#include "foundation/XmlKeptContent.h"

namespace DM {
class XmlString;
}

namespace doc {

class FlagGroup;
class ISignalContainer;
class Signal;

class FlagList : public std::multiset<const Flag*, FlagsByTime> {
public:
    static constexpr std::size_t kMaxFlags = 10000;  // besides the cursors

    FlagList() = default;
    FlagList(const FlagList&) = delete;
    FlagList& operator=(const FlagList&) = delete;
    // Deletes every listed flag and every group they belong to.
    virtual ~FlagList();

    // Takes ownership in every case: a second cursor of a colour, or a flag
    // beyond the limit, leaves its group and is deleted (false).
    bool Add(Flag* flag);
    // Takes a listed flag out and returns it, or null when it is not listed.
    // The flag leaves its group; with group, the group is handed out and kept
    // even when emptied, else an emptied group is deleted.
    Flag* Remove(Flag* flag, FlagGroup** group = nullptr);
    // Removes and deletes the flag; whether it was listed.
    bool DeleteFlag(Flag* flag);
    // Gives a listed flag a new time, keeping its cursor slot and group.
    // False when the list refused the flag again (it is then deleted).
    bool Move(Flag* flag, std::int64_t time);
    // Takes over every flag of other but second cursors (which are deleted);
    // other is left empty.
    void Merge(FlagList& other);
    // Moves the binary measurements on signal by difference ns (the signal's
    // time offset changed).
    void ShiftSignalFlags(const Signal* signal, std::int64_t difference);

    // "R" and "B" give the cursors; else the first flag of that name.
    Flag* FindByName(const std::wstring& name) const;
    // The cursor, or null while the list has none of that colour.
    Flag* GetCursor(Cursor cursor) const { return cursor == Cursor::Red ? m_redCursor : m_blueCursor; }
    // Places the cursor at time and shows it: a listed cursor is taken out
    // (leaving its group), moved and listed again, so the list stays ordered;
    // a missing one is made with its name, colour and description. Returns it.
    Flag* PlaceCursor(Cursor cursor, std::int64_t time);
    Flag* FindBySignal(const Signal* signal) const;
    Flag* FindByTimeAndSignal(std::int64_t time, const Signal* signal) const;
    // The first flag whose time is not before time.
    const_iterator LowerBound(std::int64_t time) const;
    // The group of the first grouped flag (in time order) whose group has
    // that name (exactly), or null. Answered from an index of the groups'
    // names, so that a burst of lookups (an import's flags, each looking for
    // its group) costs no scan of the list per flag.
    FlagGroup* FindGroupByName(const std::wstring& name) const;
    // Joins a listed flag without a group to the group FindGroupByName
    // finds, or to a new group of that name (made is then set); keeps the
    // index current, so that the next lookup needs no new index.
    FlagGroup* JoinGroupNamed(Flag* flag, const std::wstring& name, bool& made);

    // Update handlers and commands of the Flags tool box.
    bool CanGroup() const;
    bool CanChainDimension() const;
    struct GroupResult {
        FlagGroup* group = nullptr;  // empty (and the caller's) when no flag joined
        bool mixedVisibility = false;
    };
    // Joins the selected flags into a new group "Group of Flags".
    GroupResult GroupSelected();
    // A new chain of time measurements at the selected flags' times; empty
    // (and the caller's) when nothing was selected.
    FlagGroup* CreateChainDimensioning();

    // Gives every chain dimensioning the lowest free lane.
    void NumberChains();
    std::int32_t GetChainCount() const { return m_chainCount; }

    // Reads the "FlagList" child of reader's current element; false when it
    // is missing or incomplete (the flags read so far stay). Its attributes
    // and the children that are no flag element are kept for Save.
    bool Load(ISignalContainer* signals, DM::XmlString& reader);
    // Writes the "FlagList" element, what Load kept last. Flags hidden from
    // save are left out unless Ctrl, Shift, Alt and F are all held down.
    void Save(DM::XmlString& writer) const;

    // Read directly by the views and tool boxes; both are listed too.
    Flag* m_redCursor = nullptr;   // the flag named "R"
    Flag* m_blueCursor = nullptr;  // the flag named "B"

private:
    // Implementation details follow.
    // The slot a flag named name would take, or null for other names.
    Flag** CursorSlot(const std::wstring& name);
    // Takes flag out of the ordered set only; false when it is not there.
    bool Unlist(const Flag* flag);
    std::size_t CursorCount() const;
    static void DeleteRefused(Flag* flag);

    // The groups by name, made from the listed flags and made again once
    // GroupingChanges() has moved on (a group named, joined, left or
    // dissolved anywhere). A null group: several groups share the name.
    struct GroupIndex {
        std::unordered_map<std::wstring, FlagGroup*> groups;
        std::uint64_t changes = 0;  // GroupingChanges() when last current
        bool built = false;
    };
    void RebuildGroupIndex() const;
    void IndexGroup(FlagGroup* group) const;
    // The plain walk through the flags in time order.
    FlagGroup* ScanForGroup(const std::wstring& name) const;

    std::int32_t m_chainCount = 0;  // the highest lane in use
    DM::XmlKeptContent m_kept;
    mutable GroupIndex m_groupIndex;
};

}  // namespace doc
