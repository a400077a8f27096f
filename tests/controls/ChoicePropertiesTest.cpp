/*
 * Checks three properties that store a choice as an index: into a shared list of texts, into a
 * list of images held by address, or into the definitions of enum providers. The tests fill a
 * property, change its selection and compare the index, the text and what a listener recorded.
 * Order matters, because a constructor takes its selection before the entries are known, so
 * clamping shows only in a later SetSelection or SetEnumTypes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "NamedEnumProvider.h"
#include "controls/CEnumTypeProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "controls/CTextChoiceProperty.h"

namespace choice_properties_test {

namespace {

// Records every change as (old index, new index).
struct IndexJournal : IPropertyChangeListener {
    std::vector<std::pair<int, int>> changes;
    // Must be set before the first change arrives, because the callback calls it directly. It
    // keeps the journal independent of the property type.
    int (*current)(CProperty*) = nullptr;
    void OnPropertyChanged(CProperty* property, const void* oldValue) override {
        // Only the old index is passed in. The new one is read back from the property, so a
        // property has to store its selection before it notifies.
        changes.emplace_back(*static_cast<const int*>(oldValue), current(property));
    }
};

// These casts are unchecked, so each reader must be paired with a property of its own type.
int TextSelection(CProperty* p) { return static_cast<CTextChoiceProperty*>(p)->GetSelection(); }
int EnumSelection(CProperty* p) { return static_cast<CEnumTypeProperty*>(p)->GetSelection(); }
int ImageSelection(CProperty* p) { return static_cast<CImageChoiceProperty*>(p)->GetSelection(); }

using Provider = NamedEnumProvider;

CTextChoiceProperty::Texts Texts(std::initializer_list<CString> texts) {
    return std::make_shared<std::vector<CString>>(texts);
}

TEST(TextChoicePropertyTest, TextOutsideTheListIsEmptyInsteadOfReadPastItsEnd) {
    struct Case {
        const char* what;
        int selection;
        bool withList;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"no list", 0, false, L""},
        {"selection past the end, kept unclamped by the constructor", 5, true, L""},
        {"negative selection", -1, true, L""},
        {"inside", 1, true, L"float"},
    };
    for (const Case& c : cases) {
        // The selection goes in before the list and SetItems leaves it alone: 5 stays 5 against
        // two texts, so reading the text has to check the range itself.
        CTextChoiceProperty choice(L"Data Type", L"", c.selection, false);
        if (c.withList)
            choice.SetItems(Texts({L"int", L"float"}));
        EXPECT_EQ(choice.GetText(), CString(c.text)) << c.what;
        EXPECT_EQ(choice.GetEntryText(c.selection), CString(c.text)) << c.what;
        // A copy shares the list and the selection, and is just as safe.
        std::unique_ptr<CProperty> copy(choice.CreateCopy());
        EXPECT_EQ(copy->GetText(), CString(c.text)) << c.what;
    }
}

TEST(ChoiceSelectionTest, SelectionIsClampedOnceTheCountIsKnownAndAlwaysNotifies) {
    struct Case {
        const char* what;
        bool withList;
        int start, requested, stored;
    };
    // Three entries make 0 to 2 the valid range, so -4 becomes 0 and 9 becomes 2. Without entries
    // there is no upper bound to clamp to, and 9 stays 9.
    const Case cases[] = {
        {"below the list", true, 1, -4, 0},
        {"past the list", true, 0, 9, 2},
        {"unchanged still notifies", true, 2, 2, 2},
        {"no list: stored as given", false, 0, 9, 9},
    };
    const CImageChoiceProperty::Images images(3, nullptr);  // only the count matters here
    for (const Case& c : cases) {
        CTextChoiceProperty choice(L"Data Type", L"", c.start, false);
        CImageChoiceProperty imageChoice(L"Line Style", L"", c.start, false);
        if (c.withList) {
            choice.SetItems(Texts({L"a", L"b", L"c"}));
            imageChoice.SetImages(&images);
        }
        IndexJournal journal;
        journal.current = TextSelection;
        choice.AddChangeListener(&journal);
        static_cast<IChoiceProperty&>(choice).SetSelection(c.requested);
        EXPECT_EQ(choice.GetSelection(), c.stored) << c.what;
        // Exactly one change is expected, even for 2 to 2, which is recorded as {2, 2}.
        EXPECT_EQ(journal.changes, (std::vector<std::pair<int, int>>{{c.start, c.stored}})) << c.what;

        IndexJournal imageJournal;
        imageJournal.current = ImageSelection;
        imageChoice.AddChangeListener(&imageJournal);
        imageChoice.SetSelection(c.requested);
        EXPECT_EQ(imageChoice.GetSelection(), c.stored) << "image, " << c.what;
        EXPECT_EQ(imageJournal.changes, (std::vector<std::pair<int, int>>{{c.start, c.stored}})) << c.what;
    }
}

TEST(ImageChoicePropertyTest, ACopyKeepsTheImagesTheHiddenEntriesAndTheSelection) {
    const CImageChoiceProperty::Images images(12, nullptr);
    CImageChoiceProperty original(L"Marker Style", L"", 4, true);
    original.SetImages(&images);
    std::set<int> hidden{6, 9, 11};
    original.SetHiddenEntries(hidden);
    hidden.insert(1);  // the property keeps its own copy
    std::unique_ptr<CProperty> copy(original.CreateCopy());
    const auto& imageCopy = static_cast<const CImageChoiceProperty&>(*copy);
    // The copy points at the same vector, so that vector has to outlive both properties.
    EXPECT_EQ(imageCopy.GetImages(), &images);
    EXPECT_EQ(imageCopy.GetHiddenEntries(), (std::set<int>{6, 9, 11}));
    EXPECT_EQ(imageCopy.GetSelection(), 4);
    EXPECT_FALSE(imageCopy.IsReadOnly());
    EXPECT_TRUE(original.IsValueEqual(*copy));
    EXPECT_EQ(original.GetText(), CString(GetNoTextMarker()));  // nothing to copy as text
}

TEST(EnumTypePropertyTest, EntriesFollowTheProvidersAndNoDefinitionMeansReadOnly) {
    Provider first({L"Gear", L"Mode"});
    Provider second({L"State"});
    Provider empty({});
    CEnumTypeProperty enumeration(L"Enumeration", L"", false);
    IndexJournal journal;
    journal.current = EnumSelection;
    enumeration.AddChangeListener(&journal);

    enumeration.SetEnumTypes({&empty});
    // "(none)" is an entry of its own at index 0, so the count is one more than the number of
    // definitions. Alone, it leaves nothing to choose.
    EXPECT_EQ(enumeration.GetCount(), 1);
    EXPECT_EQ(enumeration.GetText(), CString(L"(none)"));
    EXPECT_TRUE(enumeration.IsReadOnly());

    enumeration.SetEnumTypes({&first, &empty, &second});
    EXPECT_FALSE(enumeration.IsReadOnly());
    // Definitions follow in provider order: Gear 1, Mode 2, State 3. The empty provider takes up
    // no index.
    ASSERT_EQ(enumeration.GetCount(), 4);
    enumeration.SetSelection(3);
    EXPECT_EQ(enumeration.GetSelectedEntry(), &second.definitions[0]);
    EXPECT_EQ(enumeration.GetText(), CString(L"State"));

    // Losing the last provider clamps the selection, and the listeners hear
    // of every rebuild, changed or not.
    journal.changes.clear();
    // Dropping the empty provider leaves State at 3, hence {3, 3}. Dropping the second leaves 2 as
    // the highest index, hence {3, 2}.
    enumeration.SetEnumTypes({&first, &second});
    enumeration.SetEnumTypes({&first});
    EXPECT_EQ(journal.changes, (std::vector<std::pair<int, int>>{{3, 3}, {3, 2}}));
    EXPECT_EQ(enumeration.GetText(), CString(L"Mode"));
    enumeration.SetSelection(0);
    EXPECT_EQ(enumeration.GetSelectedEntry(), nullptr);
}

TEST(EnumTypePropertyTest, SelectByTextPrefersTheExactNameThenIgnoresCaseThenFallsToNone) {
    // With "(none)" at 0, these take the indexes 1 to 4.
    Provider provider({L"mode", L"Gear", L"MODE", L"Mode"});
    struct Case {
        const wchar_t* text;
        int selected;
    };
    const Case cases[] = {
        {L"Mode", 4},    // exact, although an earlier entry matches without case
        {L"gear", 2},    // only without case
        {L"(none)", 0},
        {L"Speed", 0},   // no match
        {L"", 0},
    };
    for (const Case& c : cases) {
        CEnumTypeProperty enumeration(L"Enumeration", L"", false);
        enumeration.SetEnumTypes({&provider});
        // No case expects 3, so a result of 0 shows that SelectByText moved the selection and did
        // not just leave it alone.
        enumeration.SetSelection(3);
        enumeration.SelectByText(c.text);
        EXPECT_EQ(enumeration.GetSelection(), c.selected) << CStringA(c.text).GetString();
    }
}

}  // namespace

}  // namespace choice_properties_test
