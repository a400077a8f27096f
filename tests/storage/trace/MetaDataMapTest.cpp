// The meta-data map as its owner's XML carries it.
#include <gtest/gtest.h>

#include <string>

#include "foundation/XmlString.h"
#include "storage/trace/MetaDataMap.h"
#include "storage/trace/Trace.h"

namespace meta_data_map_test {

namespace {

// Loads the map from an owner element with the given children and writes it
// back into an owner element of its own.
std::string LoadAndSave(DM::MetaDataMap& map, const std::string& children) {
    std::string text = "<Owner>" + children + "</Owner>";
    DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
    // Load is called with the reader already inside the owner element, so finding and entering it
    // must come first; the map then meets the entries as children at the reader's current level.
    reader.FindElement("Owner", false, true);
    reader.EnterElement(reader, true);
    map.Load(reader);
    // Checked after the load, so an entry the map drops, such as key -1 or a key beyond 32 bits,
    // must not count as a reader error either. A failure here is recorded without stopping, and
    // the caller still gets the text to compare.
    EXPECT_EQ(reader.GetErrorCount(), 0u);
    DM::XmlString writer(false);
    writer.OpenElement("Owner", false);
    map.Save(writer);
    writer.CloseElement(true);
    return writer.GetText();
}

// Key and block id are text, so the expected output is spelled digit for digit. The leading line
// break and tab belong to the entry, which lets entries be joined with a plain +.
std::string Entry(const char* key, const char* blockId) {
    return std::string("\n\t<MetaDataBlockId key=\"") + key + "\">" + blockId + "</MetaDataBlockId>";
}

struct MapCase {
    const char* what;
    std::string children;
    std::string saved;  // the entries as written back, between the owner's tags
};

// GoogleTest finds this overload through the argument's namespace and shows the case's description
// in place of the raw bytes of the struct.
void PrintTo(const MapCase& c, std::ostream* out) { *out << c.what; }

class MetaDataMapXml : public testing::TestWithParam<MapCase> {};

TEST_P(MetaDataMapXml, ReadsEveryFormAndWritesOneElementPerKeyInKeyOrder) {
    const MapCase& c = GetParam();
    DM::Trace trace;
    DM::MetaDataMap map(&trace);
    // An owner without entries is written as one self-closing tag. Otherwise each entry brings its
    // own leading line break, so only the one before the closing tag is added here.
    std::string expected = c.saved.empty() ? "<Owner />" : "<Owner>" + c.saved + "\n</Owner>";
    EXPECT_EQ(LoadAndSave(map, c.children), expected) << c.what;
}

// Tests are named by position because the descriptions hold spaces and punctuation, which
// GoogleTest does not accept in names; inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Elements, MetaDataMapXml,
    testing::Values(
        MapCase{"keyed", R"(<MetaDataBlockId key="7">12</MetaDataBlockId>)", Entry("7", "12")},
        MapCase{"without a key attribute: key 0", "<MetaDataBlockId>5</MetaDataBlockId>", Entry("0", "5")},
        MapCase{"key -1 is ignored", R"(<MetaDataBlockId key="-1">5</MetaDataBlockId>)", ""},
        MapCase{"the older forms of keys 1 and 2",
                "<MetaDataBlockId_2>9</MetaDataBlockId_2><MetaDataBlockId_1>8</MetaDataBlockId_1>",
                Entry("1", "8") + Entry("2", "9")},
        MapCase{"a later element with the same key wins",
                R"(<MetaDataBlockId key="3">4</MetaDataBlockId><MetaDataBlockId key="3">6</MetaDataBlockId>)",
                Entry("3", "6")},
        MapCase{"ascending key order",
                R"(<MetaDataBlockId key="101">3</MetaDataBlockId><MetaDataBlockId>4</MetaDataBlockId>)"
                R"(<MetaDataBlockId key="100">5</MetaDataBlockId>)",
                Entry("0", "4") + Entry("100", "5") + Entry("101", "3")},
        MapCase{"other elements are skipped",
                R"(<Name>x</Name><MetaDataBlockId key="100">7</MetaDataBlockId><Signal index="1" />)",
                Entry("100", "7")},
        MapCase{"the largest key and block id",
                R"(<MetaDataBlockId key="4294967295">4294967295</MetaDataBlockId>)",
                Entry("4294967295", "4294967295")},
        MapCase{"a key beyond 32 bits is no key, not key 0",
                R"(<MetaDataBlockId key="4294967296">5</MetaDataBlockId>)", ""},
        MapCase{"a block id beyond 32 bits is no block",
                R"(<MetaDataBlockId key="1">4294967297</MetaDataBlockId>)", ""},
        MapCase{"block ids written as signed 32-bit numbers keep their low 32 bits",
                R"(<MetaDataBlockId key="1">-1</MetaDataBlockId><MetaDataBlockId key="2">-2147483648</MetaDataBlockId>)"
                R"(<MetaDataBlockId key="3">-2147483649</MetaDataBlockId>)",
                Entry("1", "4294967295") + Entry("2", "2147483648")},
        MapCase{"block 0 or no block id names no document",
                R"(<MetaDataBlockId key="1">0</MetaDataBlockId><MetaDataBlockId key="2" />)", ""},
        MapCase{"no entries", "<Name>x</Name>", ""}),
    [](const testing::TestParamInfo<MapCase>& info) { return "Case" + std::to_string(info.index); });

// Both loads go into the same map: key 1 from the first must be gone after the second, from the
// saved text as well as from the lookups.
TEST(MetaDataMap, LoadingReplacesWhatTheMapHeld) {
    DM::Trace trace;
    DM::MetaDataMap map(&trace);
    LoadAndSave(map, R"(<MetaDataBlockId key="1">4</MetaDataBlockId>)");
    EXPECT_TRUE(map.Has(1));
    EXPECT_EQ(LoadAndSave(map, R"(<MetaDataBlockId key="2">5</MetaDataBlockId>)"), "<Owner>" + Entry("2", "5") + "\n</Owner>");
    EXPECT_FALSE(map.Has(1));
    EXPECT_EQ(map.GetBlockIds(), std::vector<std::uint32_t>{5});
}

TEST(MetaDataMap, ReadingAnAbsentKeyIsAnInvalidCall) {
    DM::Trace trace;
    // The trace is declared first so that it outlives the map that points to it. It is never
    // opened.
    DM::MetaDataMap map(&trace);
    DM::XmlString doc(true);
    // Key 0 is a valid key, the one an element without a key attribute gets, so the call is
    // refused because the map is empty and not because of the number.
    EXPECT_EQ(map.ReadDocument(0, doc), DM::StorageResult::InvalidCall);
}

}  // namespace

}  // namespace meta_data_map_test
