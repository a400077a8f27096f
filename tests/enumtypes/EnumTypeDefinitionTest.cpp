/*
 * Checks how a definition turns a raw integer into a text and a scaled value, how its value range
 * is derived, and how definitions travel to XML and back, alone and in a store. The mapping is
 * keyed by each entry's Max, and both the lookup and the handling of duplicates on loading follow
 * from that key. Small helpers build definitions in memory and place a reader or writer inside a
 * Document element, where the store expects to work. The faulty inputs check the returned result,
 * the reader's error count and what remains loaded.
 */
#include "enumtypes/EnumTypeDefinition.h"

#include <gtest/gtest.h>

#include <string>

#include "enumtypes/EnumTypeDefinitionStore.h"
#include "foundation/XmlString.h"

namespace enum_type_definition_test {

namespace {

// A value is A times the raw number plus B, so the defaults 1 and 0 give the raw number unchanged.
EnumTypeMappingEntry Entry(std::int64_t min, std::int64_t max, const wchar_t* text, double a = 1.0, double b = 0.0) {
    return EnumTypeMappingEntry{min, max, text, a, b};
}

// Fills the mapping directly, so the key must be set to the entry's own Max and the range updated
// by hand afterwards. The default entry gets a text but keeps its scale, which passes raw values
// through.
EnumTypeDefinition Definition(std::initializer_list<EnumTypeMappingEntry> entries) {
    EnumTypeDefinition definition;
    definition.Name = L"States";
    for (const EnumTypeMappingEntry& entry : entries)
        definition.Mapping[entry.Max] = entry;
    definition.Default.Text = L"other";
    definition.UpdateValueRange();
    return definition;
}

TEST(EnumTypeDefinitionTest, OnlyTheEntryWithTheNextHigherMaxIsTriedForARawValue) {
    // The lookup takes the smallest Max not below the raw value and then checks only that entry's
    // Min. Raw 3 lands on Max 7, fails against Min 5 and goes to the default; raw 8 lands on Max
    // 10 and gives 8 * 2 = 16. Raw 21 lies above the highest Max, so there is no entry to try.
    const EnumTypeDefinition definition =
        Definition({Entry(0, 10, L"wide", 2.0), Entry(5, 7, L"narrow", 1.0, 100.0), Entry(20, 20, L"single")});
    struct Case {
        std::int64_t raw;
        const wchar_t* text;
        bool usedDefault;
        double value;
    };
    const Case cases[] = {
        {3, L"other", true, 3.0},     // below "narrow", though "wide" covers it
        {6, L"narrow", false, 106.0}, {5, L"narrow", false, 105.0}, {7, L"narrow", false, 107.0},
        {8, L"wide", false, 16.0},    {0, L"other", true, 0.0},     {10, L"wide", false, 20.0},
        {-1, L"other", true, -1.0},   {11, L"other", true, 11.0},   {20, L"single", false, 20.0},
        {19, L"other", true, 19.0},   {21, L"other", true, 21.0},
        {INT64_MIN, L"other", true, -9223372036854775808.0},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so a FindText that left it unset would fail
        // in either direction.
        bool usedDefault = !c.usedDefault;
        EXPECT_EQ(definition.FindText(c.raw, usedDefault), c.text) << c.raw;
        EXPECT_EQ(usedDefault, c.usedDefault) << c.raw;
        EXPECT_EQ(definition.GetValue(c.raw), c.value) << c.raw;
    }
}

TEST(EnumTypeDefinitionTest, DefinitionWithoutEntriesMapsEverythingToTheDefault) {
    EnumTypeDefinition definition;
    definition.Default.A = 3.0;
    for (std::int64_t raw : {std::int64_t{0}, std::int64_t{-5}, INT64_MAX}) {
        bool usedDefault = false;
        EXPECT_EQ(definition.FindText(raw, usedDefault), L"");
        EXPECT_TRUE(usedDefault);
    }
    // The default's scale applies to the value as well: 7 * 3 = 21.
    EXPECT_EQ(definition.GetValue(7), 21.0);
    definition.UpdateValueRange();
    // The default has no text here, so it adds nothing and the range stays at its starting point,
    // zero.
    EXPECT_EQ(definition.ValueMin, 0.0);
    EXPECT_EQ(definition.ValueMax, 0.0);
}

TEST(EnumTypeDefinitionTest, ValueRangeSpansTheScaledEndsOfEveryEntryAndZero) {
    struct Case {
        const char* what;
        EnumTypeDefinition definition;
        double min, max;
    };
    EnumTypeDefinition widenedByDefault = Definition({Entry(0, 4, L"a")});
    // A default widens the range only when it has a text and its A is 0, because its value is then
    // the constant B, here 99. The two copies below each break one of these conditions and fall
    // back to 0 to 4.
    widenedByDefault.Default = Entry(0, 0, L"missing", 0.0, 99.0);
    EnumTypeDefinition defaultWithoutText = widenedByDefault;
    defaultWithoutText.Default.Text.clear();
    EnumTypeDefinition defaultWithScale = widenedByDefault;
    defaultWithScale.Default.A = 1.0;
    // Both ends of an entry are scaled before they are compared, since a negative A swaps them. In
    // the inverted case 1 to 3 becomes -2 to -6 and 4 to 9 becomes 5 to 10, which gives -6 to 10.
    // In the first case the ends are 10 and 12, yet the minimum is 0 because zero belongs to the
    // range.
    const Case cases[] = {
        {"scaled", Definition({Entry(0, 4, L"a", 0.5, 10.0)}), 0.0, 12.0},
        {"negative only", Definition({Entry(-10, -5, L"a")}), -10.0, 0.0},
        {"inverted scale", Definition({Entry(1, 3, L"a", -2.0), Entry(4, 9, L"b", 1.0, 1.0)}), -6.0, 10.0},
        {"default text, A 0", widenedByDefault, 0.0, 99.0},
        {"default without text", defaultWithoutText, 0.0, 4.0},
        {"default with A 1", defaultWithScale, 0.0, 4.0},
    };
    // Taken by value because the update changes the definition. The variants had their default
    // altered after the range was first computed, so it has to be computed again.
    for (Case c : cases) {
        c.definition.UpdateValueRange();
        EXPECT_EQ(c.definition.ValueMin, c.min) << c.what;
        EXPECT_EQ(c.definition.ValueMax, c.max) << c.what;
    }
}

// --- XML ---------------------------------------------------------------------

void ExpectSameDefinition(const EnumTypeDefinition& actual, const EnumTypeDefinition& expected) {
    EXPECT_EQ(actual.Name, expected.Name);
    EXPECT_EQ(actual.RawAsDefault, expected.RawAsDefault);
    EXPECT_EQ(actual.ValueMin, expected.ValueMin);
    EXPECT_EQ(actual.ValueMax, expected.ValueMax);
    // Equal sizes together with the key check in the loop below mean equal sets of keys. A failed
    // ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ(actual.Mapping.size(), expected.Mapping.size());
    auto sameEntry = [](const EnumTypeMappingEntry& a, const EnumTypeMappingEntry& b, bool withMinMax) {
        EXPECT_EQ(a.Text, b.Text);
        EXPECT_EQ(a.A, b.A);
        EXPECT_EQ(a.B, b.B);
        if (withMinMax) {
            EXPECT_EQ(a.Min, b.Min);
            EXPECT_EQ(a.Max, b.Max);
        }
    };
    for (const auto& [max, entry] : expected.Mapping) {
        ASSERT_TRUE(actual.Mapping.count(max)) << max;
        sameEntry(actual.Mapping.at(max), entry, true);
    }
    // The default applies wherever no entry fits, so its Min and Max are left out of the
    // comparison.
    sameEntry(actual.Default, expected.Default, false);
}

// A reader on a document's element, as the document hands it to the store.
DM::XmlString DocumentReader(const std::string& text) {
    DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
    // The element has to be found before it can be entered. The reader is passed to itself as the
    // target, so the one returned stands inside Document.
    reader.FindElement("Document", false, true);
    reader.EnterElement(reader, true);
    return reader;
}

std::string SaveInDocument(const EnumTypeDefinitionStore& store) {
    DM::XmlString writer(true);
    writer.OpenElement("Document", true);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(store.Save(writer));
    writer.CloseElement(true);
    return writer.GetText();
}

TEST(EnumTypeDefinitionTest, SavesOnlyWhatDiffersFromTheDefaultsAndLoadsItBack) {
    // The name set below needs escaping and holds a tab and non-ASCII letters, and one entry has
    // an empty text; all of it must come back exactly.
    EnumTypeDefinition plain = Definition({Entry(5, 5, L"five"), Entry(-3, 0, L"")});
    plain.Name = L"Zustand <ein> & \"aus\"\tGrüße";
    // The smallest 64-bit integer and a third test the number format: the comparison is exact, so
    // too few digits written for A would fail.
    EnumTypeDefinition scaled = Definition({Entry(0, 4, L"a", 0.5, 10.0), Entry(INT64_MIN, -1, L"neg", 1.0 / 3)});
    scaled.Default = Entry(0, 0, L"missing", 0.0, 99.0);
    scaled.RawAsDefault = true;
    // Loading computes the range from the new default too, so the original must be brought up to
    // date or the two would differ, with a maximum of 12 against 99.
    scaled.UpdateValueRange();
    EnumTypeDefinition empty;

    for (const EnumTypeDefinition* original : {&plain, &scaled, &empty}) {
        DM::XmlString writer(true);
        writer.OpenElement("Root", true);
        EXPECT_TRUE(original->Save(writer));
        writer.CloseElement(true);
        const std::string text = writer.GetText();
        if (original == &plain) {
            EXPECT_EQ(text.find("<A>"), std::string::npos) << text;
            EXPECT_EQ(text.find("<B>"), std::string::npos) << text;
            EXPECT_NE(text.find("<Default>\n\t\t\t\t<Text>other</Text>\n\t\t\t</Default>"), std::string::npos)
                << text;
        }
        if (original == &empty) {
            EXPECT_NE(text.find("<Default />"), std::string::npos) << text;
        }

        writer.Reparse();
        writer.FindElement("Root", false, true);
        writer.EnterElement(writer, true);
        writer.FindElement("EnumTypeDefinition", false, true);
        // The entry left in the target must be gone after loading, otherwise the mapping sizes
        // would not match.
        EnumTypeDefinition loaded = Definition({Entry(1, 2, L"stale")});
        EXPECT_TRUE(loaded.Load(writer)) << text;
        ExpectSameDefinition(loaded, *original);
    }
}

constexpr const char* kStoreText = R"(<?xml version="1.0" encoding="utf-8"?>
<Document>
	<Other>1</Other>
	<EnumTypeDefinitionStore>
		<EnumTypeDefinition>
			<Name>Overlapping</Name>
			<Mapping>
				<Entry><Min>0</Min><Max>10</Max><Text>wide</Text><A>0,5</A></Entry>
				<Entry><Min>5</Min><Max>7</Max><Text>first</Text><A>3</A></Entry>
				<Entry><Min>6</Min><Max>7</Max><Text>second</Text><B>-1.25</B></Entry>
				<Default><Min>3</Min><Text>none</Text><A>0</A><B>42</B></Default>
			</Mapping>
			<RawAsDefault>1</RawAsDefault>
		</EnumTypeDefinition>
		<EnumTypeDefinition>
			<Name>Empty</Name>
			<Mapping />
		</EnumTypeDefinition>
	</EnumTypeDefinitionStore>
</Document>)";

TEST(EnumTypeDefinitionStoreTest, LoadsDefinitionsInFileOrderAndSavesThemAgain) {
    EnumTypeDefinitionStore store;
    DM::XmlString reader = DocumentReader(kStoreText);
    ASSERT_TRUE(store.Load(reader));
    const std::vector<EnumTypeDefinition>& definitions = store.GetEnumTypeDefinitions();
    ASSERT_EQ(definitions.size(), 2u);

    const EnumTypeDefinition& overlapping = definitions[0];
    EXPECT_EQ(overlapping.Name, L"Overlapping");
    ASSERT_EQ(overlapping.Mapping.size(), 2u) << "the later entry with Max 7 replaces the earlier";
    EXPECT_EQ(overlapping.Mapping.at(7).Text, L"second");
    EXPECT_EQ(overlapping.Mapping.at(7).B, -1.25);
    // The replacing entry is taken whole: the A of 3 from the earlier entry is not carried over.
    EXPECT_EQ(overlapping.Mapping.at(7).A, 1.0);
    EXPECT_EQ(overlapping.Mapping.at(10).A, 0.5) << "a decimal comma reads as well";
    EXPECT_EQ(overlapping.Default.Text, L"none");
    EXPECT_EQ(overlapping.Default.Min, 3);
    EXPECT_TRUE(overlapping.RawAsDefault);
    EXPECT_EQ(overlapping.ValueMin, 0.0) << "the range is computed on loading";
    // The entries reach only 5.75, from 7 - 1.25; the maximum comes from the default, whose A is 0
    // and B is 42.
    EXPECT_EQ(overlapping.ValueMax, 42.0);

    const EnumTypeDefinition& empty = definitions[1];
    EXPECT_EQ(empty.Name, L"Empty");
    EXPECT_TRUE(empty.Mapping.empty());
    EXPECT_FALSE(empty.RawAsDefault);
    EXPECT_EQ(empty.Default.A, 1.0);

    const std::string saved = SaveInDocument(store);
    EnumTypeDefinitionStore again;
    DM::XmlString savedReader = DocumentReader(saved);
    ASSERT_TRUE(again.Load(savedReader)) << saved;
    ASSERT_EQ(again.GetEnumTypeDefinitions().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        ExpectSameDefinition(again.GetEnumTypeDefinitions()[i], definitions[i]);
    // Saving what was loaded must give the same text, so repeated saving does not alter a
    // document.
    EXPECT_EQ(SaveInDocument(again), saved);
}

TEST(EnumTypeDefinitionStoreTest, EmptyStoreIsWrittenAsAnEmptyElementAndReadBack) {
    EnumTypeDefinitionStore store;
    const std::string saved = SaveInDocument(store);
    EXPECT_NE(saved.find("<EnumTypeDefinitionStore />"), std::string::npos) << saved;
    DM::XmlString reader = DocumentReader(saved);
    EXPECT_TRUE(store.Load(reader));
    EXPECT_TRUE(store.GetEnumTypeDefinitions().empty());
}

std::string StoreWith(const std::string& children) {
    return "<Document><EnumTypeDefinitionStore>" + children + "</EnumTypeDefinitionStore></Document>";
}

const std::string kGood = "<EnumTypeDefinition><Name>Good</Name><Mapping /></EnumTypeDefinition>";

TEST(EnumTypeDefinitionStoreTest, LoadingStopsAtTheFirstForeignOrFaultyChildKeepingThoseBefore) {
    struct Case {
        const char* what;
        std::string text;
        size_t loaded;
    };
    const Case cases[] = {
        {"foreign child", StoreWith(kGood + "<Stranger />" + kGood), 1},
        {"entry without Max",
         StoreWith(kGood + "<EnumTypeDefinition><Name>Bad</Name><Mapping><Entry><Min>1</Min></Entry></Mapping>"
                           "</EnumTypeDefinition>" + kGood),
         1},
        {"definition without Name", StoreWith("<EnumTypeDefinition><Mapping /></EnumTypeDefinition>" + kGood), 0},
        {"definition without Mapping", StoreWith(kGood + "<EnumTypeDefinition><Name>x</Name></EnumTypeDefinition>"),
         1},
        {"store missing", "<Document><Other /></Document>", 0},
    };
    for (const Case& c : cases) {
        EnumTypeDefinitionStore store;
        // The store first holds two other definitions, so each failing load must also drop the old
        // content, even when the store element is not found at all.
        DM::XmlString filled = DocumentReader(kStoreText);
        ASSERT_TRUE(store.Load(filled));
        DM::XmlString reader = DocumentReader(c.text);
        EXPECT_FALSE(store.Load(reader)) << c.what;
        EXPECT_NE(reader.GetErrorCount(), 0u) << c.what;
        ASSERT_EQ(store.GetEnumTypeDefinitions().size(), c.loaded) << c.what;
        for (const EnumTypeDefinition& definition : store.GetEnumTypeDefinitions())
            EXPECT_EQ(definition.Name, L"Good") << c.what;
    }
}

TEST(EnumTypeDefinitionTest, FaultyEntryIsSkippedAndFaultyDefaultResetButTheDefinitionIsFaulty) {
    // A faulty entry does not stop the rest of its definition from being read: the entry after it
    // is kept and RawAsDefault is still taken. The default is reset as a whole, so its valid A of
    // 5 is lost along with the bad text.
    const std::string text =
        "<Root><EnumTypeDefinition><Name>n</Name><Mapping>"
        "<Entry><Max>3</Max></Entry>"
        "<Entry><Min>1</Min><Max>2</Max><Text>kept</Text></Entry>"
        "<Default><Text>\xC3</Text><A>5</A></Default>"  // invalid UTF-8
        "</Mapping><RawAsDefault>7</RawAsDefault></EnumTypeDefinition></Root>";
    DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
    reader.FindElement("Root", false, true);
    reader.EnterElement(reader, true);
    reader.FindElement("EnumTypeDefinition", false, true);
    EnumTypeDefinition definition;
    EXPECT_FALSE(definition.Load(reader));
    EXPECT_NE(reader.GetErrorCount(), 0u) << "the definition's errors count in its parent";
    ASSERT_EQ(definition.Mapping.size(), 1u);
    EXPECT_EQ(definition.Mapping.at(2).Text, L"kept");
    EXPECT_EQ(definition.Default.Text, L"");
    EXPECT_EQ(definition.Default.A, 1.0);
    EXPECT_TRUE(definition.RawAsDefault) << "any non-zero number";
}

}  // namespace

}  // namespace enum_type_definition_test
