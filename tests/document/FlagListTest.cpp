// The flag list: cursors and the limit, order, chain lanes, the Flags tool
// box's commands, and flags that move while grouped.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "foundation/TraceTime.h"

namespace flag_list_test {

namespace {

using doc::Flag;
using doc::FlagGroup;
using doc::FlagKind;
using doc::FlagList;

constexpr std::int64_t kSecond = 1'000'000'000;

// Makes a flag on the heap for a list to take over. The tests pass it to Add and do not call
// delete on it themselves, whether Add accepts or refuses it. The fixed colour is read back by the
// merge test.
Flag* NewFlag(const wchar_t* name, std::int64_t time, FlagKind kind = FlagKind::Flag, bool visible = true) {
    return new Flag(name, time, 0x00FF00, kind, visible, L"");
}

// Collects the names in iteration order, so comparing the result checks the list's time order
// along with its content.
std::vector<std::wstring> Names(const FlagList& list) {
    std::vector<std::wstring> names;
    for (const Flag* flag : list)
        names.push_back(flag->GetName());
    return names;
}

// A chain of time measurements from first to last.
FlagGroup* Chain(FlagList& list, std::int64_t first, std::int64_t last, bool visible = true) {
    // The list is not told of the group: it reaches it through the flags that belong to it. Lanes
    // are not numbered here, so a test calls NumberChains once its chains are complete.
    auto* group = new FlagGroup;
    for (std::int64_t time : {first, last}) {
        Flag* flag = NewFlag(L"", time, FlagKind::TimeMeasurement, visible);
        EXPECT_TRUE(list.Add(flag));
        flag->SetGroup(group);
    }
    return group;
}

TEST(FlagList, TenThousandFlagsBesidesTheCursorsAreAccepted) {
    // Both orders are needed: cursors must not use up places meant for flags, and a list already
    // full of flags must still take both cursors.
    for (bool cursorsFirst : {false, true}) {
        SCOPED_TRACE(cursorsFirst ? "cursors first" : "cursors last");
        FlagList list;
        if (cursorsFirst) {
            EXPECT_TRUE(list.Add(NewFlag(L"R", 1)));
            EXPECT_TRUE(list.Add(NewFlag(L"B", 2)));
        }
        for (std::size_t i = 0; i < FlagList::kMaxFlags; ++i)
            ASSERT_TRUE(list.Add(NewFlag(L"F", static_cast<std::int64_t>(i))));
        // The list now holds kMaxFlags ordinary flags, so one more is refused, with or without
        // cursors in it.
        EXPECT_FALSE(list.Add(NewFlag(L"F", 5)));
        if (!cursorsFirst) {
            EXPECT_TRUE(list.Add(NewFlag(L"R", 1)));
            EXPECT_TRUE(list.Add(NewFlag(L"B", 2)));
            // Adding the cursors frees no place for an ordinary flag.
            EXPECT_FALSE(list.Add(NewFlag(L"F", 5)));
        }
        EXPECT_EQ(list.size(), FlagList::kMaxFlags + 2);
        EXPECT_NE(list.m_redCursor, nullptr);
        EXPECT_NE(list.m_blueCursor, nullptr);
    }
}

TEST(FlagList, CursorsAreUniqueAndKeptWhenMoved) {
    FlagList list;
    EXPECT_TRUE(list.Add(NewFlag(L"R", 10)));
    Flag* red = list.m_redCursor;
    // A cursor is told by its name, so a second "R" is refused whatever its time, and the listed
    // one stays as it was.
    EXPECT_FALSE(list.Add(NewFlag(L"R", 20)));
    EXPECT_EQ(list.size(), 1u);
    // Move sorts the same object in again instead of making a new one. Pointers held by callers
    // and the cursor slot therefore stay valid.
    EXPECT_TRUE(list.Move(red, 30));
    EXPECT_EQ(list.m_redCursor, red);
    EXPECT_EQ(list.FindByName(L"R"), red);
    EXPECT_EQ(red->GetTime(), 30);
    EXPECT_EQ(list.FindByName(L"B"), nullptr);
}

TEST(FlagList, PlacingACursorMovesTheListedOneOrMakesIt) {
    FlagList list;
    // Lies between the two places used below, 30 and 10, so each cursor has to pass it when it
    // moves.
    ASSERT_TRUE(list.Add(NewFlag(L"F", 20)));
    const struct {
        doc::Cursor cursor;
        const wchar_t* name;
        COLORREF color;
        const wchar_t* description;
    } cases[] = {
        {doc::Cursor::Red, L"R", RGB(255, 0, 0), L"(red cursor)"},
        {doc::Cursor::Blue, L"B", RGB(0, 0, 255), L"(blue cursor)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No such cursor is listed yet, so this call makes one, with the name, colour and
        // description of its kind.
        Flag* cursor = list.PlaceCursor(c.cursor, 30);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(list.GetCursor(c.cursor), cursor);
        EXPECT_EQ(cursor->GetName(), c.name);
        COLORREF color = 0;
        EXPECT_EQ(cursor->GetColor(color), c.color);
        EXPECT_EQ(cursor->GetKind(), FlagKind::Flag);
        EXPECT_TRUE(cursor->IsVisible());
        EXPECT_EQ(cursor->m_description, c.description);

        // The one cursor moves, shows again and keeps its description.
        cursor->SetVisible(false);
        cursor->SetDescription(L"mine");
        // Returns the same object, moved from behind the flag at 20 to before it. The red cursor
        // reaches 10 in the first round and the blue one in the second, which gives the order R,
        // B, F checked at the end.
        EXPECT_EQ(list.PlaceCursor(c.cursor, 10), cursor);
        EXPECT_EQ(cursor->GetTime(), 10);
        EXPECT_TRUE(cursor->IsVisible());
        EXPECT_EQ(cursor->m_description, L"mine");
    }
    // Listed again in time order: equal times in the order of placing.
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"R", L"B", L"F"}));
}

TEST(FlagList, EqualTimesKeepTheOrderOfAdding) {
    FlagList list;
    // Added first but last in time, so the order of adding alone cannot produce the expected
    // names.
    list.Add(NewFlag(L"late", 9));
    for (const wchar_t* name : {L"a", L"b", L"c"})
        list.Add(NewFlag(name, 5));
    list.Add(NewFlag(L"early", 1));
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"early", L"a", L"b", L"c", L"late"}));
    // LowerBound gives the first flag whose time is not less than the one asked for: 5 finds "a",
    // the first of three equals, 6 skips on to "late" at 9, and 10 finds the end.
    EXPECT_EQ((*list.LowerBound(5))->GetName(), L"a");
    EXPECT_EQ((*list.LowerBound(6))->GetName(), L"late");
    EXPECT_EQ(list.LowerBound(10), list.end());
}

TEST(FlagList, SearchesGoInTimeOrder) {
    FlagList list;
    auto* signal = reinterpret_cast<doc::Signal*>(0x10);  // compared only
    Flag* onSignal = NewFlag(L"m", 7, FlagKind::BinaryMeasurement);
    onSignal->SetSignal(signal);
    // Has the same name and signal as the flag at 7 but is added after it. Finding this one shows
    // that searches follow time and not the order of adding.
    Flag* earlier = NewFlag(L"m", 3, FlagKind::BinaryMeasurement);
    earlier->SetSignal(signal);
    list.Add(onSignal);
    list.Add(NewFlag(L"x", 7));
    list.Add(earlier);
    EXPECT_EQ(list.FindByName(L"m"), earlier);
    EXPECT_EQ(list.FindBySignal(signal), earlier);
    // The time must match exactly: 7 finds the flag, while 5, between the two measurements, finds
    // nothing. The flag "x" also stands at 7 but has no signal set.
    EXPECT_EQ(list.FindByTimeAndSignal(7, signal), onSignal);
    EXPECT_EQ(list.FindByTimeAndSignal(5, signal), nullptr);
    Flag* grouped = NewFlag(L"g", 8);
    list.Add(grouped);
    auto* group = new FlagGroup;
    grouped->SetGroup(group);
    group->SetName(L"Mine");
    EXPECT_EQ(list.FindGroupByName(L"Mine"), group);
    // Group names are compared with upper and lower case kept apart.
    EXPECT_EQ(list.FindGroupByName(L"mine"), nullptr);
}

// Groups found by name as an import looks them up: each flag is listed,
// then joins the group of its name (made when none has it). What changes
// outside the list between lookups is seen at once: a member taken out, a
// group dissolved, a group renamed, a listed flag joining a group.
TEST(FlagList, GroupsAreFoundByNameAsTheyAreJoinedLeftAndRenamed) {
    FlagList list;
    // Adds the flag first and joins the group second, the order an import uses. Whether the group
    // was found or made is not looked at here; the tests compare the group pointers instead.
    auto addToGroup = [&](std::int64_t time, const wchar_t* name) {
        Flag* flag = NewFlag(L"f", time);
        EXPECT_TRUE(list.Add(flag));
        bool made = false;
        list.JoinGroupNamed(flag, name, made);
        return flag;
    };
    Flag* a1 = addToGroup(10, L"A");
    Flag* a2 = addToGroup(20, L"A");
    Flag* b1 = addToGroup(5, L"B");
    EXPECT_EQ(a2->GetGroup(), a1->GetGroup()) << "the group made by the flag before is found";
    EXPECT_NE(b1->GetGroup(), a1->GetGroup());
    EXPECT_EQ(list.FindGroupByName(L"A"), a1->GetGroup());
    EXPECT_EQ(list.FindGroupByName(L"C"), nullptr);

    // The first member taken out: the group is still found through the other.
    FlagGroup* a = a1->GetGroup();
    // Takes one of two members out. Had the list remembered the group by its first flag, the next
    // lookup would read a deleted flag.
    list.DeleteFlag(a1);
    EXPECT_EQ(list.FindGroupByName(L"A"), a);

    // Dissolved in the Flags box: nothing of it is found (nor read).
    FlagGroup* b = b1->GetGroup();
    // Ungroup releases the members, and the group object is then deleted by the caller and not
    // through the list. A pointer kept from an earlier lookup would dangle here, so each lookup
    // must go by what the listed flags belong to now.
    b->Ungroup(false);
    delete b;
    EXPECT_EQ(list.FindGroupByName(L"B"), nullptr);

    // Renamed by a person right after a lookup.
    a->SetName(L"Renamed");
    EXPECT_EQ(list.FindGroupByName(L"Renamed"), a);
    EXPECT_EQ(list.FindGroupByName(L"A"), nullptr);
    // Joining by the new name must find the renamed group and not make a second one.
    EXPECT_EQ(addToGroup(40, L"Renamed")->GetGroup(), a);

    // A listed flag put into a new group outside the list (as the graph
    // makes a chain) is found by that group's name.
    Flag* loose = NewFlag(L"f", 50);
    list.Add(loose);
    EXPECT_EQ(list.FindGroupByName(L"Chain"), nullptr);
    auto* chain = new FlagGroup;
    // The flag is already listed when it joins, and the list gets no call about it. The lookup
    // just before found nothing, and that answer must not be kept either.
    loose->SetGroup(chain);
    chain->SetName(L"Chain");
    EXPECT_EQ(list.FindGroupByName(L"Chain"), chain);

    // Of two groups of one name, the one whose flag comes first in time.
    Flag* late = addToGroup(30, L"Twice");
    Flag* early = NewFlag(L"f", 1);
    auto* other = new FlagGroup;
    early->SetGroup(other);
    other->SetName(L"Twice");
    // This flag brings its finished group along. At time 1 it comes before the flag at 30, so its
    // group wins although the other group of that name was there earlier.
    list.Add(early);
    EXPECT_EQ(list.FindGroupByName(L"Twice"), other);
    EXPECT_NE(late->GetGroup(), other);
    // Joining follows the same rule as the search: the flag at 60 goes to the group whose flag is
    // at 1.
    EXPECT_EQ(addToGroup(60, L"Twice")->GetGroup(), other);
}

TEST(FlagList, ChainsGetTheLowestFreeLane) {
    FlagList list;
    FlagGroup* a = Chain(list, 0, 9);
    FlagGroup* b = Chain(list, 1, 2);
    FlagGroup* c = Chain(list, 3, 4);
    FlagGroup* hidden = Chain(list, 1, 8, false);
    // Chain a spans 0 to 9 and takes lane 1. Chain b, 1 to 2, overlaps it and takes lane 2. Chain
    // c, 3 to 4, overlaps a too, but b has ended by then, so lane 2 is free again.
    list.NumberChains();
    EXPECT_EQ(a->GetChainNumber(), 1);
    EXPECT_EQ(b->GetChainNumber(), 2);
    EXPECT_EQ(c->GetChainNumber(), 2);
    // A hidden chain has number 0 and takes no lane. It spans 1 to 8, so if it counted, a third
    // lane would be needed.
    EXPECT_EQ(hidden->GetChainNumber(), 0);
    EXPECT_EQ(list.GetChainCount(), 2);
    // Removing the end of a chain numbers again.
    Flag* aEnd = a->GetLastMember();
    EXPECT_TRUE(list.DeleteFlag(aEnd));
    // The group is still alive with one member. After the next deletion the pointer a must not be
    // used any more.
    Flag* aStart = a->GetFirstMember();
    EXPECT_TRUE(list.DeleteFlag(aStart));  // deletes the group too
    EXPECT_EQ(b->GetChainNumber(), 1);
    // With a gone, b moves down to lane 1, and c can share it because it starts at 3, after b's
    // end at 2.
    EXPECT_EQ(list.GetChainCount(), 1);
}

// Selection as the Flags tool box leaves it before its update handlers run.
struct Selection {
    // The first three lists run in parallel, one entry for each flag.
    const char* what;
    std::vector<FlagKind> kinds;     // flags at times 0, 1, ...
    std::vector<bool> selected;
    std::vector<std::int64_t> diffs;  // -1: no length
    int groupFrom;                    // flags from this index are grouped; -1 none
    bool groupSelected;
    bool canGroup;
    bool canChain;
};

TEST(FlagList, UpdateHandlersOfGroupAndChainDimensioning) {
    const FlagKind F = FlagKind::Flag;
    const FlagKind T = FlagKind::TimeMeasurement;
    const FlagKind S = FlagKind::Shading;
    // Two plain flags can be grouped and chained. A time measurement rules out grouping but not a
    // chain, while a flag already in a group rules out the chain but not grouping. A lone shading
    // with a length, or a selected group, is enough for grouping.
    const Selection cases[] = {
        {"nothing selected", {F, F}, {false, false}, {-1, -1}, -1, false, false, false},
        {"two flags", {F, F}, {true, true}, {-1, -1}, -1, false, true, true},
        {"one flag", {F, F}, {true, false}, {-1, -1}, -1, false, false, false},
        {"one shading with a length", {S, F}, {true, false}, {5, -1}, -1, false, true, false},
        {"a time measurement among them", {F, T}, {true, true}, {-1, -1}, -1, false, false, true},
        {"a selected flag is grouped", {F, F, F}, {true, true, false}, {-1, -1, -1}, 1, false, true, false},
        {"a selected group", {F, F, F}, {false, false, false}, {-1, -1, -1}, 1, true, true, false},
    };
    for (const Selection& c : cases) {
        SCOPED_TRACE(c.what);
        FlagList list;
        auto* group = c.groupFrom >= 0 ? new FlagGroup : nullptr;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            Flag* flag = NewFlag(L"f", static_cast<std::int64_t>(i), c.kinds[i]);
            flag->SetSelected(c.selected[i]);
            flag->SetDiff(c.diffs[i]);
            list.Add(flag);
            // With groupFrom 1 and three flags, the flags at index 1 and 2 join the group. Flags
            // are listed before they join.
            if (group && static_cast<int>(i) >= c.groupFrom)
                flag->SetGroup(group);
        }
        if (group)
            group->SetSelected(c.groupSelected);
        EXPECT_EQ(list.CanGroup(), c.canGroup);
        EXPECT_EQ(list.CanChainDimension(), c.canChain);
    }
    // A selected cursor cannot start a chain.
    FlagList list;
    // Two selected flags would pass, as the case "two flags" shows. Here the cursor comes first,
    // since it is added first and both stand at time 1, and that makes the check fail.
    for (const wchar_t* name : {L"R", L"f"}) {
        list.Add(NewFlag(name, 1));
        list.FindByName(name)->SetSelected(true);
    }
    EXPECT_FALSE(list.CanChainDimension());
}

TEST(FlagList, GroupingMakesTheMembersShareOneVisibility) {
    struct Case {
        const char* what;
        std::vector<FlagKind> kinds;
        std::vector<bool> visible;
        FlagKind kind;
        std::vector<bool> after;
        // Tells the caller that members differed in visibility and were made alike. It stays false
        // for mixed kinds, because there nothing is changed.
        bool mixed;
    };
    const FlagKind F = FlagKind::Flag;
    const FlagKind S = FlagKind::Shading;
    // One visible flag among flags of one kind makes all of them visible, and hidden flags stay
    // hidden. A flag with a shading makes a Mixed group, whose members keep their own state.
    const Case cases[] = {
        {"visible and hidden flags", {F, F}, {true, false}, F, {true, true}, true},
        {"hidden flags", {F, F}, {false, false}, F, {false, false}, false},
        {"mixed kinds keep theirs", {F, S}, {true, false}, FlagKind::Mixed, {true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlagList list;
        std::vector<Flag*> flags;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            flags.push_back(NewFlag(L"f", static_cast<std::int64_t>(i), c.kinds[i], c.visible[i]));
            flags.back()->SetSelected(true);
            list.Add(flags.back());
        }
        // Shares time 0 with the first selected flag, so the member count below shows that
        // selection decides and not the time.
        list.Add(NewFlag(L"unselected", 0));
        FlagList::GroupResult result = list.GroupSelected();
        ASSERT_NE(result.group, nullptr);
        EXPECT_EQ(result.group->GetName(), L"Group of Flags");
        EXPECT_EQ(result.group->GetKind(), c.kind);
        EXPECT_EQ(result.group->GetMembers().size(), flags.size());
        EXPECT_EQ(result.mixedVisibility, c.mixed);
        for (std::size_t i = 0; i < flags.size(); ++i) {
            EXPECT_EQ(flags[i]->IsVisible(), c.after[i]);
            // Grouping clears the selection, so the next command of the tool box does not act on
            // the same flags again.
            EXPECT_FALSE(flags[i]->IsSelected());
        }
    }
}

TEST(FlagList, ChainDimensioningEndsAtTheLastFlagsLength) {
    FlagList list;
    Flag* first = NewFlag(L"a", 2 * kSecond);
    Flag* second = NewFlag(L"b", 4 * kSecond, FlagKind::Shading);
    // Without this length the chain would end at the second flag. With it the end lies at 4 s + 5
    // s = 9 s, which gives a third measurement.
    second->SetDiff(5 * kSecond);
    for (Flag* flag : {first, second}) {
        flag->SetSelected(true);
        list.Add(flag);
    }
    // The chain consists of new measurements at the times of the selected flags. The selected
    // flags stay in the list as they are, so it ends up with 2 + 3 = 5 flags.
    FlagGroup* group = list.CreateChainDimensioning();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), L"Chain Dimensioning");
    EXPECT_EQ(group->GetKind(), FlagKind::TimeMeasurement);
    EXPECT_EQ(group->GetVisibility(), Flag::kVisible);
    std::vector<std::int64_t> times;
    for (const Flag* member : group->GetMembers()) {
        times.push_back(member->GetTime());
        EXPECT_EQ(member->GetName(), L"Dimension");
        EXPECT_FALSE(member->IsSelected());
    }
    EXPECT_EQ(times, (std::vector<std::int64_t>{2 * kSecond, 4 * kSecond, 9 * kSecond}));
    EXPECT_EQ(list.size(), 5u);
    // CreateChainDimensioning numbers the lanes itself; no call of NumberChains is needed after
    // it.
    EXPECT_EQ(group->GetChainNumber(), 1);
    EXPECT_EQ(list.GetChainCount(), 1);
}

// Under the sanitizers these three end in a use of freed memory when a
// grouped flag is left behind.
TEST(FlagList, ShiftedMeasurementStaysFindableInItsGroup) {
    FlagList list;
    auto* signal = reinterpret_cast<doc::Signal*>(0x10);  // compared only
    Flag* measurement = NewFlag(L"m", 10 * kSecond, FlagKind::BinaryMeasurement);
    measurement->SetSignal(signal);
    Flag* point = NewFlag(L"p", 12 * kSecond);
    list.Add(measurement);
    list.Add(point);
    for (Flag* flag : {measurement, point})
        flag->SetSelected(true);
    FlagGroup* group = list.GroupSelected().group;
    // Shifts just the flags of this signal: the measurement goes from 10 s to 15 s and passes the
    // point at 12 s, which has no signal set. The order changes in the list and in the group, and
    // both have to be sorted again.
    list.ShiftSignalFlags(signal, 5 * kSecond);
    EXPECT_EQ(measurement->GetTime(), 15 * kSecond);
    EXPECT_EQ(point->GetTime(), 12 * kSecond);
    EXPECT_EQ(group->GetFirstMember(), point);
    EXPECT_EQ(group->GetLastMember(), measurement);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"p", L"m"}));
    // The group must find its member under the new time to let go of it. If it looked in the old
    // place, it would keep a pointer to a deleted flag.
    EXPECT_TRUE(list.DeleteFlag(measurement));
    EXPECT_EQ(group->GetMembers().size(), 1u);
    EXPECT_TRUE(list.DeleteFlag(point));  // the group goes with it
    EXPECT_TRUE(list.empty());
}

// The test build stops at an overflowing sum: a shift by any difference
// keeps the measurements within the flags' times.
TEST(FlagList, AShiftStaysWithinTheFlagsTimes) {
    struct Case {
        std::int64_t time;
        std::int64_t difference;
        std::int64_t shifted;
    };
    constexpr std::int64_t kMax = DM::kMaxTime;
    constexpr std::int64_t kLargest = INT64_MAX;
    // A sum beyond the range ends at its limit: kMax - 5 plus 10 gives kMax. In the third and
    // fourth rows a plain 64-bit sum would overflow, so it is not enough to add first and clamp
    // the result afterwards.
    const Case cases[] = {
        {kMax - 5, 3, kMax - 2},
        {kMax - 5, 10, kMax},
        {kMax, kLargest, kMax},
        {-kMax, INT64_MIN, -kMax},
        {kMax, INT64_MIN, -kMax},
        {-kMax, kLargest, kMax},
    };
    auto* signal = reinterpret_cast<doc::Signal*>(0x10);  // compared only
    for (const Case& c : cases) {
        FlagList list;
        Flag* measurement = NewFlag(L"m", c.time, FlagKind::BinaryMeasurement);
        measurement->SetSignal(signal);
        list.Add(measurement);
        list.ShiftSignalFlags(signal, c.difference);
        EXPECT_EQ(measurement->GetTime(), c.shifted) << c.time << " + " << c.difference;
    }
}

TEST(FlagList, OnlyTheCursorItselfEmptiesItsSlot) {
    FlagList list;
    list.Add(NewFlag(L"R", 1));
    Flag* red = list.m_redCursor;
    Flag* renamed = NewFlag(L"other", 2);
    list.Add(renamed);
    // Renaming a listed flag does not go through the list's check of cursor names. The name has a
    // trailing space, so it is not the cursor's, and deleting the flag must leave the slot alone.
    renamed->SetName(L"R ");
    EXPECT_TRUE(list.DeleteFlag(renamed));
    EXPECT_EQ(list.m_redCursor, red);
    EXPECT_EQ(list.FindByName(L"R"), red);
    // The slot still counts as taken, so a second cursor is refused as before.
    EXPECT_FALSE(list.Add(NewFlag(L"R", 3)));
    // Moving a flag renamed to an occupied cursor's name refuses it, and the
    // group it leaves goes with it.
    Flag* moved = NewFlag(L"moved", 4);
    list.Add(moved);
    auto* group = new FlagGroup;
    moved->SetGroup(group);
    moved->SetName(L"R");
    // Moving lists the flag anew under its present name, where the check for an occupied cursor
    // applies. Since it is refused, neither moved nor group may be used after this line.
    EXPECT_FALSE(list.Move(moved, 6));
    EXPECT_EQ(list.m_redCursor, red);
    // An unlisted flag of that name changes nothing either.
    Flag stranger(L"R", 1, 0, FlagKind::Flag, true, L"");
    // Remove looks for the object itself and not for its name. The flag lives on the stack and was
    // not listed, so nothing is handed back and the real cursor keeps its slot.
    EXPECT_EQ(list.Remove(&stranger), nullptr);
    EXPECT_EQ(list.m_redCursor, red);
    EXPECT_EQ(list.size(), 1u);
}

TEST(FlagList, MergingLeavesRefusedCursorsOutOfTheirGroups) {
    FlagList list;
    list.Add(NewFlag(L"R", 1));
    list.Add(NewFlag(L"mine", 2));
    FlagList other;
    Flag* foreignRed = NewFlag(L"R", 5);
    Flag* partner = NewFlag(L"partner", 6);
    other.Add(foreignRed);
    other.Add(partner);
    other.Add(NewFlag(L"B", 7));
    auto* group = new FlagGroup;
    // Puts the cursor that will be refused into one group with a flag that will be accepted, so
    // the merge has to split the pair.
    foreignRed->SetGroup(group);
    partner->SetGroup(group);
    // The list has a red cursor already, so the foreign one is refused and must leave its group
    // first. It has no blue one, so that cursor is taken over and fills the slot.
    list.Merge(other);
    EXPECT_TRUE(other.empty());
    // The emptied list must clear its slots as well, or they would point to flags that now belong
    // elsewhere or are gone.
    EXPECT_EQ(other.m_redCursor, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"R", L"mine", L"partner", L"B"}));
    EXPECT_EQ(list.m_blueCursor->GetTime(), 7);
    ASSERT_EQ(group->GetMembers().size(), 1u);
    EXPECT_EQ(group->GetFirstMember(), partner);
    COLORREF color = 0;
    EXPECT_EQ(group->GetColor(color), 0x00FF00u);  // reads every member
}

TEST(FlagList, RemovingHandsOutTheGroupOnRequest) {
    FlagList list;
    Flag* only = NewFlag(L"only", 1);
    list.Add(only);
    auto* group = new FlagGroup;
    only->SetGroup(group);
    FlagGroup* handed = nullptr;
    // With the second argument the group that lost its last member is handed out instead of being
    // deleted with it. The caller then owns the flag and the empty group.
    EXPECT_EQ(list.Remove(only, &handed), only);
    EXPECT_EQ(handed, group);
    EXPECT_TRUE(group->IsEmpty());
    EXPECT_FALSE(only->IsGrouped());
    // The flag is no longer listed, so nothing is returned and handed is reset to null. The group
    // is still reachable through the variable group, which the delete below needs.
    EXPECT_EQ(list.Remove(only, &handed), nullptr);
    EXPECT_EQ(handed, nullptr);
    delete group;
    EXPECT_FALSE(list.DeleteFlag(only));
}

}  // namespace

}  // namespace flag_list_test
