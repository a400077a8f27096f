/*
 * Exercises the property model without a grid: trees hold groups, groups hold properties, and
 * properties report changes to listeners. Intersecting trees clones what they have in common and
 * marks differing values undefined; an edited clone is then assigned back to the owners, whose
 * listeners hear of it. Listener tests compare a journal of pairs, the listener's number and the
 * old value, which fixes both order and content. Ownership tests compare the shared counter
 * g_liveProperties with its value at the start, since the auto-delete flag decides whether a
 * container destroys an element.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "controls/CProperty.h"
#include "controls/CPropertyGroup.h"
#include "controls/CPropertyTree.h"
#include "tests/controls/TestProperties.h"

namespace property_model_test {

namespace {

using namespace testing_properties;
using Journal = std::vector<std::pair<int, int>>;

// One owner's display settings, as a data-type plug-in would expose them.
struct OwnerValues {
    int height;
    int lineWidth;
    const wchar_t* label;
    bool formatCollapsed;
    // Switches the kind of "Mode" while keeping its name, so two owners can disagree on the type
    // of a property and not just on its value.
    bool modeIsText;
};

// Builds the three groups for one owner. The groups and properties are allocated with new and
// handed over, so they are destroyed together with the returned tree.
std::unique_ptr<CPropertyTree> MakeOwnerTree(const OwnerValues& v) {
    auto tree = std::make_unique<CPropertyTree>();
    auto* display = new CPropertyGroup(L"Display");
    display->AddProperty(new TestIntProperty(L"Height", v.height));
    display->AddProperty(new TestIntProperty(L"Line Width", v.lineWidth));
    display->AddProperty(new TestTextProperty(L"Label", v.label));
    tree->AddGroup(display);
    auto* format = new CPropertyGroup(L"Format");
    format->AddProperty(new TestIntProperty(L"Digits", 3));
    if (v.formatCollapsed)
        format->Collapse();
    tree->AddGroup(format);
    auto* extra = new CPropertyGroup(L"Extra");
    if (v.modeIsText)
        extra->AddProperty(new TestTextProperty(L"Mode", L"1"));
    else
        extra->AddProperty(new TestIntProperty(L"Mode", 1));
    tree->AddGroup(extra);
    return tree;
}

// Gives null when the group or the property is missing and also when the property is of another
// kind, because the cast fails. The tests mostly dereference the result at once, so they must ask
// for integer properties that exist.
TestIntProperty* Find(const CPropertyTree& tree, const wchar_t* group, const wchar_t* name) {
    CPropertyGroup* found = tree.FindGroup(group);
    return found ? dynamic_cast<TestIntProperty*>(found->FindProperty(name)) : nullptr;
}

std::vector<CString> GroupNames(const CPropertyTree& tree) {
    std::vector<CString> names;
    // GetNextGroup returns the current group and moves the position on, which becomes null after
    // the last one. An empty tree yields an empty list.
    for (POSITION pos = tree.GetHeadPosition(); pos;)
        names.push_back(tree.GetNextGroup(pos)->GetName());
    return names;
}

// Folds three owners pairwise, a with b and the result with c. This works for any number of owners
// only if a disagreement found early is not lost in a later step, which the line width checks.
TEST(PropertyTreeTest, IntersectionOfSeveralOwnersMarksMixedValuesUndefined) {
    auto a = MakeOwnerTree({32, 1, L"a", false, false});
    auto b = MakeOwnerTree({32, 2, L"a", true, false});
    auto c = MakeOwnerTree({32, 1, L"b", false, true});
    std::unique_ptr<CPropertyTree> ab(a->Intersect(*b));
    std::unique_ptr<CPropertyTree> abc(ab->Intersect(*c));

    // "Extra" holds "Mode" as an int in a and b but as text in c: nothing is common.
    EXPECT_EQ(GroupNames(*abc), (std::vector<CString>{L"Display", L"Format"}));
    EXPECT_FALSE(abc->FindGroup(L"Format")->IsCollapsed()) << "collapsed only in b";

    CPropertyGroup* display = abc->FindGroup(L"Display");
    ASSERT_EQ(display->GetPropertyCount(), 3);
    EXPECT_TRUE(display->FindProperty(L"Height")->IsValueDefined());
    // c agrees with a on the line width, but a and b did not: it stays mixed,
    // carrying the left operand's value.
    TestIntProperty* width = Find(*abc, L"Display", L"Line Width");
    EXPECT_FALSE(width->IsValueDefined());
    EXPECT_EQ(width->GetValue(), 1);
    // The label is still defined after the first step, since a and b both say "a"; it becomes
    // undefined in the second, when c brings "b".
    EXPECT_FALSE(display->FindProperty(L"Label")->IsValueDefined());
    EXPECT_TRUE(abc->FindGroup(L"Format")->FindProperty(L"Digits")->IsValueDefined());
    EXPECT_NE(display->FindProperty(L"Height"), a->FindGroup(L"Display")->FindProperty(L"Height"))
        << "the intersection holds clones";
}

// Walks the whole editing cycle: intersect the owners, change the clone, then assign it to the
// property of the same name in each owner. Nothing links a clone to its originals, so the way back
// goes through the group and property names.
TEST(PropertyTreeTest, EditOfAnIntersectionIsAssignedBackToEveryOwnerByName) {
    std::vector<std::unique_ptr<CPropertyTree>> owners;
    owners.push_back(MakeOwnerTree({32, 1, L"a", false, false}));
    owners.push_back(MakeOwnerTree({32, 2, L"a", false, false}));
    Journal journal;
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    for (auto& owner : owners) {
        // The listener's number is the list size before it is added, so the owners get 0 and 1.
        // Holding the listeners by pointer keeps their addresses valid when the vector grows, as
        // the properties remember those addresses.
        listeners.push_back(std::make_unique<RecordingListener>(&journal, static_cast<int>(listeners.size())));
        Find(*owner, L"Display", L"Line Width")->AddChangeListener(listeners.back().get());
    }
    std::unique_ptr<CPropertyTree> shown(owners[0]->Intersect(*owners[1]));
    TestIntProperty* clone = Find(*shown, L"Display", L"Line Width");

    auto assignBack = [&] {
        for (auto& owner : owners)
            Find(*owner, L"Display", L"Line Width")->AssignValue(*clone);
    };
    // Assigning an undefined value does nothing, so the owners keep their widths of 1 and 2 and no
    // listener is called.
    assignBack();  // the user left the mixed value alone
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Find(*owners[1], L"Display", L"Line Width")->GetValue(), 2);

    // Setting a value also defines the clone, and that is what lets the second assignment through.
    clone->SetValue(4);
    assignBack();
    // Each owner reports its own old value, 1 for the first and 2 for the second, although both
    // receive the same new one.
    EXPECT_EQ(journal, (Journal{{0, 1}, {1, 2}}));
    for (auto& owner : owners)
        EXPECT_EQ(Find(*owner, L"Display", L"Line Width")->GetValue(), 4);
}

// Intersecting a tree with itself acts as a deep copy, except that a group without properties
// disappears. Collapsed state, order, text and the read-only flag must come through.
TEST(PropertyTreeTest, IntersectionWithItselfClonesEveryGroupThatHasProperties) {
    CPropertyTree tree;
    auto* first = new CPropertyGroup(L"First");
    first->AddProperty(new TestIntProperty(L"x", 1));
    first->Collapse();
    auto* empty = new CPropertyGroup(L"Empty");
    auto* second = new CPropertyGroup(L"Second");
    second->AddProperty(new TestTextProperty(L"y", L"text"));
    second->AddProperty(new TestIntProperty(L"z", 2, true));
    tree.AddGroup(first);
    tree.AddGroup(empty);
    tree.AddGroup(second);

    std::unique_ptr<CPropertyTree> self(tree.Intersect(tree));
    EXPECT_EQ(GroupNames(*self), (std::vector<CString>{L"First", L"Second"}));
    EXPECT_TRUE(self->FindGroup(L"First")->IsCollapsed());
    EXPECT_FALSE(self->FindGroup(L"Second")->IsCollapsed());
    CPropertyGroup* copy = self->FindGroup(L"Second");
    POSITION pos = copy->GetHeadPosition();
    CProperty* y = copy->GetNextProperty(pos);
    CProperty* z = copy->GetNextProperty(pos);
    // A null position after two steps shows that the copied group has exactly two entries.
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(y->GetName(), L"y");
    EXPECT_EQ(y->GetText(), L"text");
    EXPECT_TRUE(y->IsValueDefined());
    EXPECT_TRUE(z->IsReadOnly());

    // An undefined value stays undefined, against itself as against an equal value.
    std::unique_ptr<CPropertyTree> other(tree.Intersect(tree));
    // Changing one of two independent copies to 9 while the other still holds 2 produces a mixed
    // "z" in the next intersection.
    Find(*other, L"Second", L"z")->SetValue(9);
    std::unique_ptr<CPropertyTree> mixed(self->Intersect(*other));
    ASSERT_FALSE(Find(*mixed, L"Second", L"z")->IsValueDefined());
    // Tries the undefined value against itself and against a defined one, on either side. If
    // undefinedness were taken from just one operand, one of these orders would turn the value
    // back into a defined one.
    for (const CPropertyTree* partner : {mixed.get(), self.get()}) {
        std::unique_ptr<CPropertyTree> left(mixed->Intersect(*partner));
        std::unique_ptr<CPropertyTree> right(partner->Intersect(*mixed));
        EXPECT_FALSE(Find(*left, L"Second", L"z")->IsValueDefined());
        EXPECT_FALSE(Find(*right, L"Second", L"z")->IsValueDefined());
        EXPECT_EQ(Find(*left, L"Second", L"z")->GetValue(), 2);
    }
}

// Names may occur twice in a group, and the first match in the other group decides alone. "kind
// first" meets a text property and is dropped, although an equal integer follows. "value first"
// meets 5 instead of 2 and becomes undefined, although a 2 follows.
TEST(PropertyGroupTest, IntersectionComparesOnlyTheFirstNamesake) {
    CPropertyGroup mine(L"G");
    mine.AddProperty(new TestIntProperty(L"kind first", 1));
    mine.AddProperty(new TestIntProperty(L"value first", 2));
    mine.AddProperty(new TestIntProperty(L"only here", 3));
    CPropertyGroup other(L"G");
    other.AddProperty(new TestTextProperty(L"kind first", L"1"));
    other.AddProperty(new TestIntProperty(L"kind first", 1));
    other.AddProperty(new TestIntProperty(L"value first", 5));
    other.AddProperty(new TestIntProperty(L"value first", 2));

    std::unique_ptr<CPropertyGroup> common(mine.Intersect(other));
    EXPECT_EQ(common->GetName(), L"G");
    // One of the three properties is left: "only here" has no partner and "kind first" has one of
    // the wrong kind.
    ASSERT_EQ(common->GetPropertyCount(), 1);
    CProperty* value = common->FindProperty(L"value first");
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->IsValueDefined());
}

// A property whose Clone returns null cannot be put into the result and is skipped without an
// error. The group intersection still returns a group, just an empty one; dropping empty groups is
// left to the tree.
TEST(PropertyGroupTest, PropertiesWithoutCopiesAreLeftOutOfIntersections) {
    CPropertyGroup group(L"G");
    group.AddProperty(new UncopyableProperty(L"u", 1));
    std::unique_ptr<CPropertyGroup> common(group.Intersect(group));
    EXPECT_EQ(common->GetPropertyCount(), 0);
}

TEST(PropertyTest, ListenersHearEveryChangeOnceInRegistrationOrderWithTheOldValue) {
    Journal journal;
    RecordingListener first(&journal, 1), second(&journal, 2), third(&journal, 3);
    TestIntProperty property(L"p", 3);
    property.AddChangeListener(&second);
    property.AddChangeListener(&first);
    // A second registration of the same listener is ignored: it is called once per change and
    // keeps its first place in the order.
    property.AddChangeListener(&second);
    property.AddChangeListener(&third);

    property.SetValue(7);
    property.SetValue(7);  // setters notify even without a change
    // The second round reports 7 as the old value, since setting 7 over 7 still counts as a change
    // to tell.
    EXPECT_EQ(journal, (Journal{{2, 3}, {1, 3}, {3, 3}, {2, 7}, {1, 7}, {3, 7}}));
    EXPECT_EQ(first.last, &property);
}

// Registers further listeners from inside its notification, as an owner does
// that wires up its dependants on the first change it hears of.
class RegisteringListener : public IPropertyChangeListener {
public:
    // Borrows the list, so it has to outlive this listener; the listeners in it are registered but
    // not owned.
    explicit RegisteringListener(std::vector<std::unique_ptr<RecordingListener>>* late) : m_late(late) {}
    void OnPropertyChanged(CProperty* property, const void*) override {
        if (m_registered)
            return;
        // Set before the registrations, so the work is done for the first notification and later
        // ones pass straight through.
        m_registered = true;
        for (auto& listener : *m_late)
            property->AddChangeListener(listener.get());
    }

private:
    std::vector<std::unique_ptr<RecordingListener>>* m_late;
    bool m_registered = false;
};

// Guards the walk over the listeners while the list grows underneath it. The new ones must not
// hear the change in progress, yet the listener registered before it began must still be reached.
TEST(PropertyTest, ListenersRegisteredDuringANotificationHearOnlyLaterChanges) {
    Journal journal;
    std::vector<std::unique_ptr<RecordingListener>> late;
    // The numbers 10 to 73 make 64 extra listeners.
    for (int id = 10; id < 74; ++id)  // enough to move the listener list elsewhere
        late.push_back(std::make_unique<RecordingListener>(&journal, id));
    RegisteringListener registering(&late);
    RecordingListener early(&journal, 1);
    TestIntProperty property(L"p", 3);
    property.AddChangeListener(&registering);
    property.AddChangeListener(&early);

    property.SetValue(4);
    // The early listener comes after the registering one, so its entry shows that the walk
    // continued correctly once the list had grown.
    EXPECT_EQ(journal, (Journal{{1, 3}}));

    journal.clear();
    property.SetValue(5);
    // One entry from the early listener and 64 from the late ones; the registering listener writes
    // nothing to the journal. The checks on the first and last entry confirm that newcomers are
    // called after the older listener.
    ASSERT_EQ(journal.size(), 1 + late.size());
    EXPECT_EQ(journal.front(), (std::pair<int, int>{1, 4}));
    EXPECT_EQ(journal.back(), (std::pair<int, int>{73, 4}));
}

// Throws out of its first notification only.
class ThrowingListener : public IPropertyChangeListener {
public:
    void OnPropertyChanged(CProperty*, const void*) override {
        // The count goes up before the throw, so the next call finds 1 and returns normally.
        if (m_calls++ == 0)
            throw std::runtime_error("listener failed");
    }

private:
    int m_calls = 0;
};

// An exception is neither swallowed nor rolled back: the caller sees it, and the property keeps
// the new value. The next change must find the notification machinery in working order, with the
// thrower still registered.
TEST(PropertyTest, AnExceptionFromAListenerReachesTheSetterAndLaterChangesReachEveryone) {
    Journal journal;
    RecordingListener before(&journal, 1), after(&journal, 2);
    ThrowingListener throwing;
    TestIntProperty property(L"p", 3);
    property.AddChangeListener(&before);
    property.AddChangeListener(&throwing);
    property.AddChangeListener(&after);

    EXPECT_THROW(property.SetValue(4), std::runtime_error);
    EXPECT_EQ(property.GetValue(), 4) << "the value changed before the listeners were told";
    EXPECT_EQ(journal, (Journal{{1, 3}})) << "listeners after the thrower miss that change";
    property.SetValue(5);
    // The last listener's first entry carries the old value 4, because the change from 3 never
    // reached it.
    EXPECT_EQ(journal, (Journal{{1, 3}, {1, 4}, {2, 4}}));
}

// Each case but the first breaks one condition for an assignment. A refused assignment must leave
// the target's stored value, undefined state and listener untouched.
TEST(PropertyTest, AssignValueTakesOnlyDefinedValuesOfTheSameKindIntoWritableProperties) {
    struct Case {
        const char* what;
        bool targetReadOnly;
        bool sourceDefined;
        bool sourceOtherKind;
        bool assigned;
    };
    const Case cases[] = {
        {"plain", false, true, false, true},
        {"read-only target", true, true, false, false},
        {"undefined source", false, false, false, false},
        {"source of a derived kind", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        RecordingListener listener(&journal, 1);
        // The target starts undefined, as a clone of a mixed value does.
        CPropertyGroup left(L"G"), right(L"G");
        left.AddProperty(new TestIntProperty(L"p", 1, c.targetReadOnly));
        right.AddProperty(new TestIntProperty(L"p", 2));
        // Intersecting 1 with 2 gives an undefined clone that carries 1 and the read-only flag of
        // the left property. That 1 is what a refused assignment leaves behind and what a
        // successful one reports as the old value.
        std::unique_ptr<CPropertyGroup> mixed(left.Intersect(right));
        auto* target = static_cast<TestIntProperty*>(mixed->FindProperty(L"p"));
        target->AddChangeListener(&listener);

        std::unique_ptr<TestIntProperty> source;
        if (c.sourceOtherKind)
            source = std::make_unique<UncopyableProperty>(L"p", 5);
        else
            source = std::make_unique<TestIntProperty>(L"p", 5);
        // Declared outside the block because the source pointer refers to a property in this group
        // and must stay valid until AssignValue. The temporary group inside the block may go
        // earlier, since the intersection holds clones.
        std::unique_ptr<CPropertyGroup> undefinedSource;
        const CProperty* from = source.get();
        if (!c.sourceDefined) {
            CPropertyGroup other(L"G");
            other.AddProperty(new TestIntProperty(L"p", 6));
            undefinedSource.reset(left.Intersect(other));
            from = undefinedSource->FindProperty(L"p");
        }
        target->AssignValue(*from);

        EXPECT_EQ(target->GetValue(), c.assigned ? 5 : 1);
        EXPECT_EQ(target->IsValueDefined(), c.assigned);
        EXPECT_EQ(journal, c.assigned ? (Journal{{1, 1}}) : Journal{});
    }
}

// Names play no part in the comparison, but the exact type does. A derived property with the same
// number differs from its base kind, and it is checked from both sides so that the answer does not
// depend on which property is asked.
TEST(PropertyTest, HasSameValueNeedsDefinedValuesOfTheSameMostDerivedKind) {
    TestIntProperty five(L"a", 5), otherFive(L"b", 5), six(L"c", 6);
    UncopyableProperty derivedFive(L"d", 5);
    TestTextProperty text(L"e", L"5");
    EXPECT_TRUE(five.HasSameValue(otherFive));
    EXPECT_FALSE(five.HasSameValue(six));
    EXPECT_FALSE(five.HasSameValue(derivedFive));
    EXPECT_FALSE(derivedFive.HasSameValue(five));
    EXPECT_FALSE(five.HasSameValue(text));
}

// Clones an undefined, read-only property. Name, description, read-only flag, stored value and
// undefined state are copied, while listeners and the cleared auto-delete flag are not.
TEST(PropertyTest, CloneCopiesNameAndFlagsButNoListenersAndIsAlwaysAutoDeleted) {
    Journal journal;
    RecordingListener listener(&journal, 1);
    CPropertyGroup left(L"G"), right(L"G");
    auto* original = new TestIntProperty(L"name", 1, true);
    original->SetDescription(L"description");
    left.AddProperty(original);
    right.AddProperty(new TestIntProperty(L"name", 2));
    std::unique_ptr<CPropertyGroup> mixed(left.Intersect(right));
    CProperty* undefined = mixed->FindProperty(L"name");
    // Cleared so that the clone's own flag can be told from a copied one. It also means that the
    // group will no longer delete this property, so the test does so at its end.
    undefined->SetAutoDelete(false);
    undefined->AddChangeListener(&listener);

    std::unique_ptr<TestIntProperty> clone(static_cast<TestIntProperty*>(undefined->Clone()));
    EXPECT_EQ(clone->GetName(), L"name");
    EXPECT_EQ(clone->GetDescription(), L"description");
    EXPECT_TRUE(clone->IsReadOnly());
    EXPECT_FALSE(clone->IsValueDefined());
    EXPECT_TRUE(clone->IsAutoDelete());
    EXPECT_EQ(clone->GetValue(), 1);
    // Being read-only does not stop the setter; the flag held back AssignValue in the test above,
    // but SetValue still stores 3. The journal stays empty because the listener remained with the
    // original.
    clone->SetValue(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(clone->IsValueDefined()) << "a setter defines the value";

    UncopyableProperty uncopyable(L"u", 1);
    EXPECT_EQ(uncopyable.Clone(), nullptr);
    // Unlinked before it is deleted, so the group is not left holding a property that no longer
    // exists.
    mixed->RemoveProperty(undefined);
    delete undefined;
}

TEST(PropertyGroupTest, RemovingUnlinksWithoutDeletingAndDestructionDeletesOnlyAutoDeleteProperties) {
    const int before = g_liveProperties;
    TestIntProperty kept(L"kept", 1);
    // Required for an object on the stack: with the flag set, the group's destructor would try to
    // delete it.
    kept.SetAutoDelete(false);
    {
        CPropertyGroup group(L"G");
        auto* owned = new TestIntProperty(L"owned", 2);
        group.AddProperty(&kept);
        group.AddProperty(owned);
        // The same property may be linked twice. Removing it takes out one entry, the first, which
        // leaves the owned property in front and the second link behind it.
        group.AddProperty(&kept);

        {
            TestIntProperty stranger(L"stranger", 3);
            // Removing a property that was never added returns false and changes nothing.
            EXPECT_FALSE(group.RemoveProperty(&stranger));
        }
        EXPECT_TRUE(group.RemoveProperty(&kept));
        EXPECT_EQ(group.GetPropertyCount(), 2);
        POSITION pos = group.GetHeadPosition();
        EXPECT_EQ(group.GetNextProperty(pos), owned) << "the first entry was unlinked";
        EXPECT_EQ(group.GetNextProperty(pos), &kept);
        EXPECT_TRUE(group.RemoveProperty(owned));
        // The two are the kept property and the owned one; the stranger has already gone out of
        // scope.
        EXPECT_EQ(g_liveProperties, before + 2) << "removing does not delete";
        // Linked again so that the group destroys it. Without this the unlinked property would
        // leak and the count after the block would be one too high.
        group.AddProperty(owned);
    }
    EXPECT_EQ(g_liveProperties, before + 1);
    EXPECT_EQ(kept.GetValue(), 1);
}

// The match covers the whole name and is case-sensitive: neither "name" nor the prefix "Nam" finds
// "Name". Of two equal names the first one added wins.
TEST(PropertyGroupTest, FindsTheFirstPropertyOfAnExactName) {
    CPropertyGroup group(L"G");
    auto* first = new TestIntProperty(L"Name", 1);
    group.AddProperty(first);
    group.AddProperty(new TestIntProperty(L"Name", 2));
    EXPECT_EQ(group.FindProperty(L"Name"), first);
    EXPECT_EQ(group.FindProperty(L"name"), nullptr);
    EXPECT_EQ(group.FindProperty(L"Nam"), nullptr);
    EXPECT_FALSE(group.IsCollapsed());
    EXPECT_FALSE(group.HasSeparator());
}

// Applies the ownership rule to groups: the tree destroys the groups it owns along with their
// properties, but leaves a group without auto-delete intact, contents included.
TEST(PropertyTreeTest, KeepsGroupsInOrderAndDeletesOnlyAutoDeleteGroups) {
    const int before = g_liveProperties;
    CPropertyGroup kept(L"kept");
    kept.SetAutoDelete(false);
    kept.AddProperty(new TestIntProperty(L"k", 1));
    {
        CPropertyTree tree;
        EXPECT_EQ(tree.GetFirstGroup(), nullptr);
        auto* second = new CPropertyGroup(L"same");
        second->AddProperty(new TestIntProperty(L"s", 2));
        tree.AddGroup(second);
        // Group names need not be unique; both stay in the tree in order, and a search returns the
        // earlier one.
        tree.AddGroup(new CPropertyGroup(L"same"));
        tree.AddGroupFirst(&kept);
        EXPECT_EQ(tree.GetFirstGroup(), &kept);
        EXPECT_EQ(tree.FindGroup(L"same"), second);
        EXPECT_EQ(tree.FindGroup(L"Same"), nullptr);
        EXPECT_EQ(GroupNames(tree), (std::vector<CString>{L"kept", L"same", L"same"}));
        EXPECT_EQ(g_liveProperties, before + 2);
    }
    // The property in the owned group went with the tree, while the one in the kept group lives as
    // long as that group.
    EXPECT_EQ(g_liveProperties, before + 1);
    EXPECT_EQ(kept.GetPropertyCount(), 1);
}

// A signal links its own group into every plug-in's tree, and its own axis
// property into the plug-in's value-range group, all without auto-delete; the
// signal may destroy them before the plug-in.
TEST(PropertyTreeTest, ElementsLinkedWithoutAutoDeleteMayBeDestroyedBeforeTheTree) {
    const int before = g_liveProperties;
    auto tree = std::make_unique<CPropertyTree>();
    auto* range = new CPropertyGroup(L"Value Range");
    range->AddProperty(new TestIntProperty(L"Min", 0));
    tree->AddGroup(range);
    {
        CPropertyGroup common(L"Common");
        common.SetAutoDelete(false);
        // Declared after the common group and so destroyed before it, both while they are still
        // linked: the axis in the range group, the common group in the tree.
        TestIntProperty axis(L"Axis", 1);
        axis.SetAutoDelete(false);
        common.AddProperty(new TestIntProperty(L"Name", 2));
        tree->AddGroupFirst(&common);
        range->AddProperty(&axis);
        EXPECT_EQ(GroupNames(*tree), (std::vector<CString>{L"Common", L"Value Range"}));
    }
    // The remaining property is "Min". "Axis" left with its scope, and "Name" was deleted by its
    // group, which still owns its contents although the tree does not own the group.
    EXPECT_EQ(g_liveProperties, before + 1) << "the common group deleted its own property";
    // The tree is destroyed last, after two of its linked elements are already gone, so its
    // destruction must not reach for them. It still has to delete "Min" to bring the count back to
    // the start.
    tree.reset();
    EXPECT_EQ(g_liveProperties, before);
}

TEST(PropertyGroupTest, ClearingAutoDeleteAfterLinkingHandsThePropertyBack) {
    const int before = g_liveProperties;
    auto* property = new TestIntProperty(L"p", 1);
    {
        CPropertyGroup group(L"G");
        group.AddProperty(property);
        group.AddProperty(new TestIntProperty(L"owned", 2));
        // The flag is read when the group is destroyed and not when the property is linked, so
        // clearing it this late still keeps the property alive. From here on the test owns it and
        // has to delete it.
        property->SetAutoDelete(false);
    }
    EXPECT_EQ(g_liveProperties, before + 1);
    delete property;
}

// The accepted codes are scattered and not a range: 21, 23 and 25 around the accepted 22 and 24
// must be refused. Code 8 is backspace, a key that leaves a boolean property unchanged in the
// grid.
TEST(PropertyTest, EditControlCharactersAndTheNoTextMarker) {
    const std::pair<UINT, bool> cases[] = {{0, true},   {8, true},   {17, true},  {18, false}, {21, false},
                                           {22, true},  {23, false}, {24, true},  {25, false}, {32, false},
                                           {'a', false}};
    for (const auto& [ch, expected] : cases)
        EXPECT_EQ(IsEditControlChar(ch), expected) << ch;
    TestIntProperty property(L"p", 1);
    // A kind that offers no text returns a marker instead of an empty string, so callers can tell
    // it apart from a property whose text is empty.
    EXPECT_EQ(property.GetText(), L"\t\r\r\n");
    EXPECT_EQ(property.GetText(), GetNoTextMarker());
}

}  // namespace

}  // namespace property_model_test
