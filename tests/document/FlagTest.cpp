// Flags and flag groups: stored and shown names, and what a group gathers
// from its members.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/Flag.h"
#include "document/FlagGroup.h"

namespace flag_test {

namespace {

using doc::Flag;
using doc::FlagGroup;
using doc::FlagKind;

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;

// Flags with a group that the test deletes after them.
class Grouped : public ::testing::Test {
protected:
    // Each flag must leave the group while it is still alive, so this runs before m_flags is
    // destroyed. The true argument lets the last one to leave delete the group, after which
    // m_group must not be used. Flags that a test has already ungrouped go through the same call.
    ~Grouped() override {
        for (auto& flag : m_flags)
            flag->LeaveGroup(true);
    }
    // The first call creates the group and later calls add to it, so a test that never calls this
    // has no group. The returned pointer belongs to m_flags and stays valid as the vector grows,
    // because only the unique_ptrs move.
    Flag* Member(FlagKind kind, std::int64_t time, COLORREF color = kRed, bool visible = true) {
        if (!m_group)
            m_group = new FlagGroup;
        m_flags.push_back(std::make_unique<Flag>(L"F", time, color, kind, visible, L""));
        m_flags.back()->SetGroup(m_group);
        return m_flags.back().get();
    }
    FlagGroup* m_group = nullptr;  // deleted with its last member
    std::vector<std::unique_ptr<Flag>> m_flags;
};

// Trailing blanks are cut, leading ones are kept. For the two measurement kinds a name that is
// then exactly "Dimension" is stored empty and shown as the default, so " Dimension" with its
// leading blank counts as a name of its own.
TEST(Flag, MeasurementsStoreTheirDefaultNameEmpty) {
    struct Case {
        FlagKind kind;
        const wchar_t* given;
        const wchar_t* stored;  // what a save writes
        const wchar_t* shown;
    };
    const Case cases[] = {
        {FlagKind::TimeMeasurement, L"Dimension ", L"", L"Dimension"},
        {FlagKind::BinaryMeasurement, L"Dimension", L"", L"Dimension"},
        {FlagKind::TimeMeasurement, L"", L"", L"Dimension"},
        {FlagKind::TimeMeasurement, L" Dimension", L" Dimension", L" Dimension"},
        {FlagKind::Flag, L"Dimension ", L"Dimension", L"Dimension"},
        {FlagKind::Shading, L"Dimension", L"Dimension", L"Dimension"},
        {FlagKind::Flag, L"R\t\n", L"R", L"R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " '" << c.given << "'");
        Flag made(c.given, 5, kRed, c.kind, true, L"");
        EXPECT_EQ(made.GetName(), c.shown);
        Flag renamed(L"Other", 5, kRed, c.kind, true, L"");
        renamed.SetName(c.given);
        // An empty name means different things to the two ways in: the constructor accepts it, and
        // a time measurement then shows "Dimension", while SetName ignores it and "Other" stays.
        EXPECT_EQ(renamed.GetName(), *c.given ? c.shown : L"Other");
        // A flag is a cursor when its trimmed name is exactly "R". Only the row given "R\t\n"
        // therefore expects true here.
        EXPECT_EQ(made.IsCursor(), std::wstring(c.stored) == L"R");
    }
}

TEST(Flag, BlankNamesLeaveTheOldName) {
    Flag flag(L"Start", 0, kRed, FlagKind::Flag, true, L"");
    // Trimming leaves nothing of this text, so it is treated like an empty name and the old one
    // stays. The group follows the same rule below.
    flag.SetName(L"  \t ");
    EXPECT_EQ(flag.GetName(), L"Start");
    FlagGroup group;
    group.SetName(L"Kept");
    group.SetName(L"   ");
    EXPECT_EQ(group.GetName(), L"Kept");
}

TEST(Flag, DefaultsOfBothConstructors) {
    Flag loaded;
    EXPECT_EQ(loaded.GetKind(), FlagKind::Flag);
    // A default-constructed flag starts hidden, while the full constructor takes its visibility
    // from the caller.
    EXPECT_EQ(loaded.GetVisibility(), Flag::kHidden);
    EXPECT_EQ(loaded.GetDiff(), -1);
    EXPECT_FALSE(loaded.HasLength());
    EXPECT_TRUE(loaded.IsRightOpen());
    EXPECT_EQ(loaded.GetAlpha(), 255);
    Flag made(L"A", 7, kBlue, FlagKind::Shading, true, L"text");
    EXPECT_EQ(made.GetTime(), 7);
    EXPECT_EQ(made.m_description, L"text");
    EXPECT_EQ(made.GetAlpha(), 255);
    EXPECT_TRUE(made.IsRightOpen());
    EXPECT_FALSE(made.IsHiddenFromSave() || made.IsBkColored() || made.IsGrouped() || made.IsSelected());
    EXPECT_EQ(made.GetSignal(), nullptr);
    EXPECT_FALSE(made.IsVisibleMark());  // shadings are no marks
}

// A flag with a shading gives the kind Mixed, but a measurement as first member decides the kind
// alone. White stands for members of different colours and is also the answer for every group led
// by a measurement. Mixed visibility is expected only for mixed kinds: with two time measurements
// the visible first member speaks for the group, although the second is hidden.
TEST_F(Grouped, KindColourAndVisibilityAreGatheredFromTheMembers) {
    struct Case {
        const char* what;
        std::vector<std::pair<FlagKind, COLORREF>> members;  // by time
        bool hideSecond;  // hidden when it joins, as read from a file
        FlagKind kind;
        COLORREF color;
        int visibility;
    };
    const Case cases[] = {
        {"flag and shading", {{FlagKind::Flag, kRed}, {FlagKind::Shading, kRed}}, false, FlagKind::Mixed, kRed,
         Flag::kVisible},
        {"mixed kinds, one hidden", {{FlagKind::Flag, kRed}, {FlagKind::Shading, kRed}}, true, FlagKind::Mixed, kRed,
         Flag::kMixedVisibility},
        {"two time measurements, the second hidden",
         {{FlagKind::TimeMeasurement, kRed}, {FlagKind::TimeMeasurement, kRed}}, true, FlagKind::TimeMeasurement,
         kWhite, Flag::kVisible},
        {"red and blue flags", {{FlagKind::Flag, kRed}, {FlagKind::Flag, kBlue}}, false, FlagKind::Flag, kWhite,
         Flag::kVisible},
        {"time measurement first, flag second", {{FlagKind::TimeMeasurement, kRed}, {FlagKind::Flag, kRed}}, false,
         FlagKind::TimeMeasurement, kWhite, Flag::kVisible},
        {"binary measurement first", {{FlagKind::BinaryMeasurement, kBlue}, {FlagKind::Shading, kBlue}}, false,
         FlagKind::BinaryMeasurement, kWhite, Flag::kVisible},
        {"two blue shadings", {{FlagKind::Shading, kBlue}, {FlagKind::Shading, kBlue}}, false, FlagKind::Shading,
         kBlue, Flag::kVisible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The times 10 and 11 fix the order, so the first entry of a row is the group's first
        // member and gives the group its time.
        Member(c.members[0].first, 10, c.members[0].second);
        Member(c.members[1].first, 11, c.members[1].second, !c.hideSecond);
        EXPECT_EQ(m_group->GetKind(), c.kind);
        // No row expects the colour 1, so the check below shows that GetColor writes its argument
        // as well as returning the colour.
        COLORREF color = 1;
        EXPECT_EQ(m_group->GetColor(color), c.color);
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(m_group->GetVisibility(), c.visibility);
        EXPECT_EQ(m_group->GetTime(), 10);
        for (auto& flag : m_flags)
            flag->LeaveGroup(true);
        m_flags.clear();
        // The group went with its last member in the loop above. Resetting the pointer makes
        // Member create a new group for the next row instead of using the deleted one.
        m_group = nullptr;
    }
}

TEST_F(Grouped, VisibilityOfOneKindGoesToTheWholeGroup) {
    Flag* first = Member(FlagKind::Flag, 1);
    Flag* second = Member(FlagKind::Flag, 2);
    // Both members are plain flags here, so hiding the second hides the first too.
    second->SetVisibleInGroup(false, true);
    EXPECT_FALSE(first->IsVisible());
    // In a group of mixed kinds one member changes alone.
    Flag* shading = Member(FlagKind::Shading, 3);
    // With a shading present the kinds differ, so this call reaches the shading alone. The two
    // flags stay hidden beside it, which gives the group its mixed visibility.
    shading->SetVisibleInGroup(true, true);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(m_group->GetVisibility(), Flag::kMixedVisibility);
    // SetVisible on a member reaches the other members even in a mixed group, unlike
    // SetVisibleInGroup above.
    first->SetVisible(true);
    EXPECT_TRUE(second->IsVisible());
    m_group->SetColor(kBlue);
    COLORREF color = 0;
    EXPECT_EQ(second->GetColor(color), kBlue);
}

// A default name is stored empty only if it fits the group's kind: "Chain Dimensioning" for time
// and "Signal Dimensioning" for binary measurements. While the member is in, both forms look
// alike; once it leaves, the group has no kind and shows what was really stored. Group names lose
// their leading blanks as well.
TEST(FlagGroup, DefaultGroupNamesFollowTheKind) {
    struct Case {
        FlagKind kind;
        const wchar_t* given;
        const wchar_t* shown;
        const wchar_t* shownWhenEmpty;  // kind 0: the stored name
    };
    const Case cases[] = {
        {FlagKind::TimeMeasurement, L" Chain Dimensioning ", L"Chain Dimensioning", L""},
        {FlagKind::BinaryMeasurement, L"Signal Dimensioning", L"Signal Dimensioning", L""},
        {FlagKind::TimeMeasurement, L"Signal Dimensioning", L"Signal Dimensioning", L"Signal Dimensioning"},
        {FlagKind::Flag, L"Chain Dimensioning", L"Chain Dimensioning", L"Chain Dimensioning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " '" << c.given << "'");
        FlagGroup group;
        Flag member(L"M", 1, kRed, c.kind, true, L"");
        member.SetGroup(&group);
        group.SetName(c.given);
        EXPECT_EQ(group.GetName(), c.shown);
        // The group lives on the stack, so the member must leave with false, which keeps the
        // emptied group from being deleted. It also has to leave before either object goes out of
        // scope.
        member.LeaveGroup(false);
        EXPECT_EQ(group.GetName(), c.shownWhenEmpty);
    }
    // Without members any text is stored.
    FlagGroup empty;
    // No member means no kind, so the text cannot be taken for a default name and is stored as
    // given. It therefore survives when a flag joins.
    empty.SetName(L"Chain Dimensioning");
    Flag member(L"M", 1, kRed, FlagKind::Flag, true, L"");
    member.SetGroup(&empty);
    EXPECT_EQ(empty.GetName(), L"Chain Dimensioning");
    member.LeaveGroup(false);
}

TEST_F(Grouped, JoiningAndLeaving) {
    Flag* a = Member(FlagKind::Flag, 5);
    Flag* b = Member(FlagKind::Flag, 5);  // equal time: after a
    EXPECT_EQ(m_group->GetFirstMember(), a);
    EXPECT_EQ(m_group->GetLastMember(), b);
    EXPECT_TRUE(a->IsFirstInGroup() && b->IsLastInGroup());
    // A grouped flag stays in its old group.
    FlagGroup other;
    // SetGroup on a flag that already has a group changes nothing: it neither moves the flag nor
    // adds it to the second group.
    a->SetGroup(&other);
    EXPECT_EQ(a->GetGroup(), m_group);
    EXPECT_TRUE(other.IsEmpty());
    // Ungroup leaves the member set to the caller.
    m_group->Ungroup(true);
    EXPECT_FALSE(a->IsGrouped() || b->IsGrouped());
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());
    // The flags no longer point to the group, but its set still lists both. The group is therefore
    // not deleted by a last member leaving, and the test has to do it.
    EXPECT_EQ(m_group->GetMembers().size(), 2u);
    delete m_group;
}

}  // namespace

}  // namespace flag_test
