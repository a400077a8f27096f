// A report's plot definition turned into a view template: positions, front
// signal, value ranges, enumerations, line and marker styles, members of the
// wrong kind, rows read one after the other, deeply nested JSON, and a text
// parsed in place within its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/CGuiSignal.h"
#include "enumtypes/EnumTypeDefinitionStore.h"
#include "foundation/XmlString.h"
#include "import/CPlotViewReader.h"
#include "platform/win32/utf8.h"
#include "tests/document/SignalTestSupport.h"

namespace plot_view_reader_test {

namespace {

// The document as the reader asks it: the trace's signal mapping, its
// signals by directory-block id and its enumeration types.
class PlotDocument : public IOrvalenDocument {
public:
    // The overrides in this class return fixed neutral values, except the three that serve test
    // data: the signal mapping, the lookup by directory block and the enumeration store.
    std::wstring GetPathNameCopy() override { return {}; }
    void ExternalUpdateAllViews() override {}
    void AddFlag(const std::wstring&, std::int64_t, std::uint32_t, std::uint8_t, bool, const std::wstring&, int,
                 std::int64_t, const std::wstring&, const std::wstring&, bool, bool) override {}
    void MergeFlags(DM::XmlString&) override {}
    std::int64_t GetStartTime() const override { return 0; }
    std::int64_t GetEndTime() const override { return 0; }
    std::pair<std::int64_t, std::int64_t> GetVisibleTimeRange() const override { return {0, 0}; }
    bool HasRelativeTimes() const override { return false; }
    bool IsTimeRangeEmpty() const override { return true; }
    void Reserved() override {}
    void SetVisibleTimeRange(std::int64_t, std::int64_t) override {}
    std::map<std::string, std::int32_t> GetEpisodeToSourceMapping() override { return {}; }
    // Returned by value as the interface asks, so a caller works on its own copy and cannot change
    // the fixture's mapping.
    std::multimap<std::string, std::int32_t> GetSignalMapping() override { return mapping; }
    void ApplySignalConfiguration(const std::set<std::int32_t>&, const std::map<std::uint32_t, const SettingOverrides*>&,
                                  bool, bool) override {}
    void ApplySignalConfigurationRun(const std::set<std::int32_t>&, const SignalConfigurationRun&, bool, bool) override {}
    // An unknown id gives a null pointer. The lookup uses find rather than operator[], which would
    // add a null entry to the map that SetRanges later walks and dereferences.
    CGuiSignal* FindGuiSignalByDirBlockId(std::int32_t id) override {
        const auto found = signals.find(id);
        return found == signals.end() ? nullptr : found->second;
    }
    std::int32_t AllocateCscIndex() override { return 0; }
    EnumTypeDefinitionStore* GetEnumTypeDefinitionStore() override { return &enumTypes; }
    AttachmentList* GetAttachments() override { return nullptr; }

    // Key is "<trace uuid>/<signal name>" or "<trace uuid>/<signal path>", value is the
    // directory-block id that FindGuiSignalByDirBlockId takes.
    std::multimap<std::string, std::int32_t> mapping;
    // Plain pointers that this class does not delete; SetUp fills them with the addresses of the
    // signals from Make.
    std::map<std::int32_t, CGuiSignal*> signals;
    EnumTypeDefinitionStore enumTypes;
};

// The trace's signals: names A to F (directory blocks 100 to 105), Gear (106)
// and H (107), mapped as "T/<name>"; H only under its path "T/p/H". Trace
// "U" has A as 101.
constexpr const char* kNames[] = {"A", "B", "C", "D", "E", "F", "Gear", "H"};
// Must equal the number of entries in kNames, because SetUp indexes the array up to this count. A
// signal's index plus 100 is its directory-block id, so inserting a name in the middle shifts the
// ids that the case tables use.
constexpr int kSignalCount = 8;

// A trace signal object of trace "T": path "p/<name>", with extra members.
std::string Sig(int id, const std::string& name, const std::string& extra = "") {
    // The texts are pasted in without escaping, and extra is raw member text without its leading
    // comma. Sig(1, "A") gives {"id":1,"path":"p/A","name":"A"}.
    return "{\"id\":" + std::to_string(id) + ",\"path\":\"p/" + name + "\",\"name\":\"" + name + "\"" +
           (extra.empty() ? "" : "," + extra) + "}";
}

// A metadata object with one view and one trace "T".
std::string Plot(const std::string& signalIds, const std::string& signals, const std::string& subPlots = "[]") {
    // All arguments are raw JSON. signalIds and subPlots bring their own brackets, whereas signals
    // is a bare comma-separated list that is wrapped here.
    return "{\"views\":[{\"signalIds\":" + signalIds + ",\"subPlots\":" + subPlots +
           "}],\"traces\":[{\"uuid\":\"T\",\"signals\":[" + signals + "]}]}";
}

// One subplot with these axes.
std::string SubPlot(const std::string& axes) { return "[{\"axes\":[" + axes + "]}]"; }

// A data range that SetRanges puts into the signal's cache, as if its samples spanned min to max.
struct Range {
    int dirBlock;
    double min, max;
};

// What the template holds for a directory block under a key; kAbsent for a
// key it lacks, kNoList for a block it lacks.
constexpr const wchar_t* kAbsent = L"<absent>";
constexpr const wchar_t* kNoList = L"<no list>";

// One expected template entry. A null key means that the block must have no list at all, and value
// is then not looked at.
struct Expect {
    int dirBlock;
    const wchar_t* key;
    const wchar_t* value;
};

// Fixture that feeds metadata text through the reader and compares the resulting template. A case
// sets the ranges first, then calls Build, then ExpectAll, since the expected limits depend on the
// ranges cached at the time of the build.
class PlotViewReaderTest : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        // Writes a trace with one source and one double signal for each name. The loop index is
        // the signal's number in the file and the index that Make is given below, so both loops
        // have to run over the same order.
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"MDF4");
            for (int i = 0; i < kSignalCount; ++i)
                writer.AddSignal(0, static_cast<std::uint16_t>(i), platform::Utf8ToWide(kNames[i]), test::kDoubleType, 8);
        });
        for (int i = 0; i < kSignalCount; ++i) {
            // Keeps the address of the signal that Make returns, so the signal has to stay alive
            // as long as m_document is used.
            m_document.signals[100 + i] = &Make(0, static_cast<std::uint32_t>(i));
            // H gets no "T/H" entry here, so that it can be reached only through the path key
            // added after the loop.
            if (std::string(kNames[i]) != "H")
                m_document.mapping.emplace(std::string("T/") + kNames[i], 100 + i);
        }
        // Sig writes the path "p/H", so trace uuid and path joined by a slash give this key.
        m_document.mapping.emplace("T/p/H", 107);
        // Name A in trace "U" leads to the block that is B in trace "T". The first case relies on
        // this to have two traces with a signal of the same name but different blocks.
        m_document.mapping.emplace("U/A", 101);
        // GearLever begins with the name of the signal Gear, so a match by prefix alone could
        // choose it. The second type lists two signal names in one text, and the case for text
        // axes expects that whole text as the value.
        DM::XmlString reader = DM::XmlString::XmlStringFromText(
            "<Document><EnumTypeDefinitionStore>"
            "<EnumTypeDefinition><Name>GearLever</Name><Mapping /></EnumTypeDefinition>"
            "<EnumTypeDefinition><Name>Gear, GearTarget</Name><Mapping /></EnumTypeDefinition>"
            "</EnumTypeDefinitionStore></Document>",
            true);
        // The reader has to stand inside the Document element before Load is called, hence the
        // find and enter steps first.
        reader.FindElement("Document", false, true);
        reader.EnterElement(reader, true);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs against a
        // store that did not load.
        ASSERT_TRUE(m_document.enumTypes.Load(reader));
    }

    // Every signal without data, then the given ranges.
    void SetRanges(const std::vector<Range>& ranges) {
        // The signals live on through all cases of a test. Without this reset, the ranges of one
        // case would still be there in the next.
        for (auto& [id, signal] : m_document.signals)
            signal->GetMinMaxCache(signal->GetTypeId()) = CGuiSignal::MinMaxEntry();
        for (const Range& range : ranges) {
            // With at(), a mistyped block number in a table throws instead of yielding a null
            // pointer that the next line would dereference.
            CGuiSignal* signal = m_document.signals.at(range.dirBlock);
            CGuiSignal::MinMaxEntry& entry = signal->GetMinMaxCache(signal->GetTypeId());
            entry = {1, range.min, range.max};
        }
    }

    // Reads one row's metadata as the report filter does, the reader reset first.
    const ViewTemplate& Build(const std::string& json) {
        // Comes before the old document is replaced and its text overwritten, so the reader lets
        // go of the previous row first. In the rows test the document is already freed at this
        // point, which means Reset itself must not look into it.
        m_reader.Reset();
        m_json = std::make_unique<rapidjson::Document>();
        // Parsing changes the characters in place, so it needs a writable copy. It is a member
        // because a local string would be gone on return while m_json still pointed into it.
        m_text = json;  // the document's strings point into it
        // The result is not checked here: a text that fails to parse leaves a null document, which
        // the next check reports together with the text.
        CPlotViewReader::ParseJson(*m_json, m_text);
        // An EXPECT and not an ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(m_json->IsObject()) << json;
        m_reader.Read(m_document, *m_json);
        // The caller gets a reference. Whoever needs the template beyond another Build has to copy
        // it, as the rows test does.
        return m_reader.BuildTemplate(m_document);
    }

    // Looks up without inserting, and returns different marker texts for a missing block and a
    // missing key, so a failed comparison shows which of the two it was.
    static std::wstring ValueOf(const ViewTemplate& view, int dirBlock, const wchar_t* key) {
        const auto list = view.find(static_cast<std::uint32_t>(dirBlock));
        if (list == view.end())
            return kNoList;
        const auto value = list->second->find(key);
        return value == list->second->end() ? kAbsent : value->second;
    }

    // Uses non-fatal checks throughout, so one run reports all wrong entries of a case, each with
    // its block number and key.
    static void ExpectAll(const ViewTemplate& view, const std::vector<Expect>& expects) {
        for (const Expect& e : expects) {
            // The null key is handled first, because the other branch passes the key to find and
            // to the UTF-8 conversion.
            if (e.key == nullptr)
                EXPECT_EQ(view.count(static_cast<std::uint32_t>(e.dirBlock)), 0u) << e.dirBlock;
            else
                EXPECT_EQ(ValueOf(view, e.dirBlock, e.key), e.value) << e.dirBlock << " " << platform::WideToUtf8(e.key);
        }
    }

    PlotDocument m_document;
    CPlotViewReader m_reader;
    std::string m_text;  // the last document's text, parsed where it stands
    // Declared after m_text and therefore destroyed before it, so the document does not outlive
    // the characters its strings point to.
    std::unique_ptr<rapidjson::Document> m_json;
};

// One table row: the metadata text, the data ranges to set before the build, and the entries to
// check. Signals not listed in ranges have no data.
struct Case {
    const char* name;
    std::string json;
    std::vector<Range> ranges;
    std::vector<Expect> expects;
};

// A position is the index of the signal's id in signalIds: with [7,9,11,3], id 3 has position 3.
// Id 21 is not listed, but its name A is that of id 3, so block 101 also gets 3; C has neither and
// gets -1. In a subplot, the signal of highest position gets Background 0 and the others 1: of ids
// 0, 4 and 2, E at position 4 is in front, and id 99, which no signal has, changes nothing.
TEST_F(PlotViewReaderTest, APlotDefinitionGivesTheTemplateOfItsPositionsAxesAndStyles) {
    // Axis texts.
    const std::string one = "{\"signals\":[1]}";
    const std::string two = "{\"signals\":[1,2]}";
    // Left without its closing brace, so that a case can either close it or append
    // valueLimitsOptional. Both numbers are written as floating point, since integer limits are
    // not taken as a range.
    const std::string floats = "{\"signals\":[1],\"valueLimits\":[0.0,1e1]";
    // A has id 1 and block 100, B has id 2 and block 101.
    const std::string ab = Sig(1, "A") + "," + Sig(2, "B");
    // Signals on one axis share the union of their data: 1 to 4 and -2 to 3 give -2 to 4. Optional
    // limits give the overlap of limits and data: for 0 to 10, data from 2 to 5 stays as it is,
    // while -3 to 12 becomes 0 to 10. Number kinds matter elsewhere too: a line width of 2.5 is
    // used, while the integer 2 gives the default of 1. An enumeration key is absent for a signal
    // on no axis, but empty on an axis that does not show texts.
    const Case cases[] = {
        {"positions by id, by name key of another trace, else -1",
         "{\"views\":[{\"signalIds\":[7,9,11,3]}],\"traces\":[{\"uuid\":\"T\",\"signals\":[" + Sig(3, "A") + "," +
             Sig(20, "C") + "]},{\"uuid\":\"U\",\"signals\":[" + Sig(21, "A") + "]}]}",
         {},
         {{100, L"ViewPos", L"3"}, {101, L"ViewPos", L"3"}, {102, L"ViewPos", L"-1"}, {100, L"Background", L"0"}, {100, L"1/AutoRange", L"1"},
          {100, L"1/Enum", kAbsent}, {100, L"1/Min", kAbsent}}},
        {"the front signal is the one of the highest position in its subplot",
         Plot("[0,1,2,3,4]", Sig(0, "A") + "," + Sig(4, "E") + "," + Sig(2, "C"),
              SubPlot("{\"signals\":[0,4]},{\"signals\":[2,99]}")),
         {},
         {{104, L"Background", L"0"}, {100, L"Background", L"1"}, {102, L"Background", L"1"}}},
        {"one signal without limits ranges automatically",
         Plot("[1]", Sig(1, "A"), SubPlot(one)),
         {{100, 2, 5}},
         {{100, L"1/AutoRange", L"1"}, {100, L"1/Min", L"2.000000"}, {100, L"1/Max", L"5.000000"}}},
        {"two signals without limits span both ranges",
         Plot("[1,2]", ab, SubPlot(two)),
         {{100, 1, 4}, {101, -2, 3}},
         {{100, L"1/AutoRange", L"0"}, {100, L"1/Min", L"-2.000000"}, {101, L"1/Max", L"4.000000"}}},
        {"limits as floats set the range",
         Plot("[1]", Sig(1, "A"), SubPlot(floats + "}")),
         {{100, 2, 5}},
         {{100, L"1/AutoRange", L"0"}, {100, L"1/Min", L"0.000000"}, {100, L"1/Max", L"10.000000"}}},
        {"optional limits leave a narrower data range",
         Plot("[1]", Sig(1, "A"), SubPlot(floats + ",\"valueLimitsOptional\":true}")),
         {{100, 2, 5}},
         {{100, L"1/Min", L"2.000000"}, {100, L"1/Max", L"5.000000"}}},
        {"optional limits narrow a wider data range",
         Plot("[1]", Sig(1, "A"), SubPlot(floats + ",\"valueLimitsOptional\":true}")),
         {{100, -3, 12}},
         {{100, L"1/Min", L"0.000000"}, {100, L"1/Max", L"10.000000"}}},
        {"limits as integers leave the data range",
         Plot("[1]", Sig(1, "A"), SubPlot("{\"signals\":[1],\"valueLimits\":[0,10]}")),
         {{100, 2, 5}},
         {{100, L"1/AutoRange", L"0"}, {100, L"1/Min", L"2.000000"}, {100, L"1/Max", L"5.000000"}}},
        {"an axis whose signals have no data",
         Plot("[1,2]", ab, SubPlot(two)),
         {},
         {{100, L"1/Min", L"nan"}, {101, L"1/Max", L"nan"}, {100, L"1/AutoRange", L"0"}}},
        {"defaults without attributes",
         Plot("[1]", Sig(1, "A")),
         {},
         {{100, L"1/AutoFormat", L"0"}, {100, L"1/LineStyle", L"1"}, {100, L"1/LineColor", L"0"},
          {100, L"1/Width", L"1"}, {100, L"1/Fill", L"0"}, {100, L"1/MarkerStyle", L"0"},
          {100, L"1/Interpolate", kAbsent}, {100, L"1/MarkerColor", kAbsent}}},
        {"colours of pure red and blue, line widths 2.5 and 2",
         Plot("[1,2]",
              Sig(1, "A", "\"attributes\":{\"color\":\"#FF0000\",\"linewidth\":2.5}") + "," +
                  Sig(2, "B", "\"attributes\":{\"color\":\"#0000FF\",\"linewidth\":2}")),
         {},
         {{100, L"1/LineColor", L"255"}, {101, L"1/LineColor", L"16711680"}, {100, L"1/Width", L"2.500000"},
          {101, L"1/Width", L"1"}}},
        {"line and draw styles",
         Plot("[1,2,3,4,5]",
              Sig(1, "A", "\"attributes\":{\"linestyle\":\"--\",\"drawstyle\":\"default\"}") + "," +
                  Sig(2, "B", "\"attributes\":{\"linestyle\":\"-.\",\"drawstyle\":\"steps\"}") + "," +
                  Sig(3, "C", "\"attributes\":{\"linestyle\":\":\"}") + "," +
                  Sig(4, "D", "\"attributes\":{\"linestyle\":\" \"}") + "," +
                  Sig(5, "E", "\"attributes\":{\"linestyle\":\"-\",\"markersize\":3.5}")),
         {},
         {{100, L"1/LineStyle", L"2"}, {101, L"1/LineStyle", L"4"}, {102, L"1/LineStyle", L"3"},
          {103, L"1/LineStyle", L"0"}, {104, L"1/LineStyle", L"1"}, {100, L"1/Interpolate", L"1"},
          {101, L"1/Interpolate", L"0"}, {104, L"1/MarkerSize", L"3.500000"}}},
        {"markers: the line's colour for +, . and x, black for * and o, none else",
         Plot("[1,2,3,4,5,6]",
              Sig(1, "A", "\"attributes\":{\"color\":\"#FF0000\",\"markerstyle\":\"+\"}") + "," +
                  Sig(2, "B", "\"attributes\":{\"color\":\"#00FF00\",\"markerstyle\":\".\"}") + "," +
                  Sig(3, "C", "\"attributes\":{\"markerstyle\":\"x\"}") + "," +
                  Sig(4, "D", "\"attributes\":{\"color\":\"#FF0000\",\"markerstyle\":\"*\"}") + "," +
                  Sig(5, "E", "\"attributes\":{\"markerstyle\":\"o\"}") + "," +
                  Sig(6, "F", "\"attributes\":{\"color\":\"#FF0000\",\"markerstyle\":\"s\"}")),
         {},
         {{100, L"1/MarkerStyle", L"3"}, {100, L"1/MarkerColor", L"255"}, {100, L"Color", kAbsent},
          {101, L"1/MarkerStyle", L"7"}, {101, L"1/MarkerColor", L"65280"}, {101, L"Color", kAbsent},
          {102, L"1/MarkerStyle", L"1"}, {102, L"1/MarkerColor", L"0"}, {103, L"1/MarkerStyle", L"2"},
          {103, L"1/MarkerColor", L"0"}, {104, L"1/MarkerStyle", L"6"}, {104, L"1/MarkerColor", L"0"},
          {105, L"1/MarkerStyle", L"0"}, {105, L"1/MarkerColor", kAbsent}}},
        {"an enumeration named for several signals, only on a text axis",
         Plot("[1,2]", Sig(1, "Gear") + "," + Sig(2, "A"),
              "[{\"axes\":[{\"signals\":[1],\"depictTextValues\":true}]},"
              "{\"axes\":[{\"signals\":[2],\"depictTextValues\":false}]}]"),
         {},
         {{106, L"1/Enum", L"Gear, GearTarget"}, {100, L"1/Enum", L""}}},
        {"a signal found under uuid and path",
         Plot("[1]", Sig(1, "H")),
         {},
         {{107, L"ViewPos", L"0"}}},
        {"two signals without attributes keep their own positions",
         Plot("[0,0,0,3,0,5]", Sig(3, "A") + "," + Sig(5, "B"), SubPlot(one + "," + "{\"signals\":[3,5]}")),
         {{100, 1, 2}, {101, 7, 9}},
         {{100, L"ViewPos", L"3"}, {101, L"ViewPos", L"5"}, {100, L"Background", L"1"}, {101, L"Background", L"0"},
          {100, L"1/Min", L"1.000000"}, {101, L"1/Max", L"9.000000"}}},
        {"a computed signal's key is name and path; true is no number",
         Plot("[1,2]",
              Sig(1, "A", "\"isExpression\":1") + "," + Sig(2, "B", "\"isExpression\":true")),
         {},
         {{100, nullptr, nullptr}, {101, L"ViewPos", L"1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to precede Build, which reads the cached ranges when it works out the limits.
        SetRanges(c.ranges);
        ExpectAll(Build(c.json), c.expects);
    }
}

// Members of the wrong JSON kind count as absent; nothing else changes.
TEST_F(PlotViewReaderTest, MembersOfTheWrongKindCountAsAbsent) {
    // How far the damage reaches depends on the member. A trace without a text uuid loses its
    // signals, and a signal with a bad id, path or name is dropped alone. A bad attribute only
    // falls back to its default. Entries of the wrong kind in signalIds still take up a position:
    // in ["1",-1,1.0,1], id 1 is found at index 3. A limits array that cannot be used still turns
    // the automatic range off, but the data's 2 to 5 remains.
    const Case cases[] = {
        {"views an object", "{\"views\":{\"signalIds\":[1]},\"traces\":[{\"uuid\":\"T\",\"signals\":[" +
                                Sig(1, "A") + "]}]}",
         {}, {{100, nullptr, nullptr}}},
        {"the first view no object", "{\"views\":[[1]],\"traces\":[]}", {}, {{100, nullptr, nullptr}}},
        {"traces an object", "{\"views\":[{}],\"traces\":{\"uuid\":\"T\"}}", {}, {{100, nullptr, nullptr}}},
        {"signalIds an object, ids no integers",
         "{\"views\":[{\"signalIds\":{\"a\":1}}],\"traces\":[{\"uuid\":\"T\",\"signals\":[" + Sig(1, "A") + "]}]}",
         {}, {{100, L"ViewPos", L"-1"}}},
        {"a signal id of text, a negative or a fraction",
         Plot("[\"1\",-1,1.0,1]", Sig(1, "A")), {}, {{100, L"ViewPos", L"3"}}},
        {"uuid, id, path and name of the wrong kind",
         "{\"views\":[{\"signalIds\":[1,2,3,4]}],\"traces\":[{\"uuid\":5,\"signals\":[" + Sig(1, "A") +
             "]},{\"uuid\":\"T\",\"signals\":[{\"id\":\"2\",\"path\":\"p/B\",\"name\":\"B\"},"
             "{\"id\":3,\"path\":3,\"name\":\"C\"},{\"id\":4,\"path\":\"p/D\",\"name\":[\"D\"]},7]}]}",
         {}, {{100, nullptr, nullptr}, {101, nullptr, nullptr}, {102, nullptr, nullptr}, {103, nullptr, nullptr}}},
        {"attributes an array", Plot("[1]", Sig(1, "A", "\"attributes\":[\"color\",\"#FF0000\"]")), {},
         {{100, L"1/LineColor", L"0"}}},
        {"attribute values of the wrong kind, a negative marker size",
         Plot("[1]", Sig(1, "A",
                         "\"attributes\":{\"color\":255,\"linestyle\":2,\"linewidth\":\"2.5\",\"drawstyle\":true,"
                         "\"markerstyle\":43,\"markersize\":-1.5}")),
         {},
         {{100, L"1/LineColor", L"0"}, {100, L"1/LineStyle", L"1"}, {100, L"1/Width", L"1"},
          {100, L"1/Interpolate", kAbsent}, {100, L"1/MarkerStyle", L"0"}, {100, L"1/MarkerSize", kAbsent}}},
        {"a colour without '#'", Plot("[1]", Sig(1, "A", "\"attributes\":{\"color\":\"FF0000\"}")), {},
         {{100, L"1/LineColor", L"0"}}},
        {"subPlots, axes and axis members of the wrong kind",
         Plot("[1]", Sig(1, "A"),
              "[{\"axes\":{\"signals\":[1]}},{\"axes\":[{\"signals\":1,\"valueLimits\":{\"0\":1.5},"
              "\"valueLimitsOptional\":1,\"depictTextValues\":1}]}]"),
         {{100, 2, 5}},
         {{100, L"Background", L"0"}, {100, L"1/AutoRange", L"1"}, {100, L"1/Min", kAbsent}}},
        {"limits of a wrong count or kind",
         Plot("[1]", Sig(1, "A"), SubPlot("{\"signals\":[1],\"valueLimits\":[0.5,1.5,2.5]},{\"signals\":[1],"
                                          "\"valueLimits\":[\"0.5\",null],\"depictTextValues\":\"yes\"}")),
         {{100, 2, 5}},
         {{100, L"1/AutoRange", L"0"}, {100, L"1/Min", L"2.000000"}, {100, L"1/Max", L"5.000000"},
          {100, L"1/Enum", L""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases set data from 2 to 5 although they expect no minimum: a signal that no valid
        // axis lists gets no limits even when its range is known.
        SetRanges(c.ranges);
        ExpectAll(Build(c.json), c.expects);
    }
}

// The filter frees each row's JSON before the next row: nothing of the first
// row is read in the second's build (AddressSanitizer watches), and the
// second row's template is its own.
TEST_F(PlotViewReaderTest, RowsReadOneAfterTheOtherLeaveNothingOfAFreedDocument) {
    // The rows share no signal: the first fills blocks 100 and 101, the second 102 and 103. Only
    // the first has a subplot, so leftover signals and leftover axes would both show up in the
    // second result.
    const std::vector<std::string> rows = {
        Plot("[1,2]", Sig(1, "A", "\"attributes\":{\"color\":\"#FF0000\"}") + "," + Sig(2, "B"), SubPlot("{\"signals\":[1,2]}")),
        Plot("[5,6]", Sig(5, "C", "\"attributes\":{\"color\":\"#0000FF\"}") + "," + Sig(6, "D")),
    };
    std::vector<std::map<std::uint32_t, SettingOverrides>> copies;
    for (const std::string& row : rows) {
        const ViewTemplate& view = Build(row);
        // The template holds pointers to its lists, so copying the outer map alone would keep
        // pointers into the reader. Each list is copied by value to survive the next Build.
        std::map<std::uint32_t, SettingOverrides> copy;
        for (const auto& [id, list] : view)
            copy[id] = *list;
        copies.push_back(copy);
        // Freed before the reader is reset, which happens only at the start of the next Build. A
        // reset or build that still followed pointers into the old document would touch freed
        // memory here.
        m_json.reset();  // the row's document is gone before the next row
    }
    // Fatal, because the lines below index both copies.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].size(), 2u);
    EXPECT_EQ(copies[0].at(100).at(L"1/LineColor"), L"255");
    // A is at position 0 and B at position 1 of the same subplot, so B is in front and A is not.
    EXPECT_EQ(copies[0].at(100).at(L"Background"), L"1");
    ASSERT_EQ(copies[1].size(), 2u) << "only the second row's signals";
    EXPECT_EQ(copies[1].at(102).at(L"1/LineColor"), L"16711680");
    EXPECT_EQ(copies[1].at(102).at(L"ViewPos"), L"0");
    EXPECT_EQ(copies[1].at(103).at(L"ViewPos"), L"1");
    // D comes after C in signalIds, but without subplots there is no front signal to choose, and
    // the value stays 0.
    EXPECT_EQ(copies[1].at(103).at(L"Background"), L"0");
    // The second row defines no axes, so a group found here would have been left by the first.
    EXPECT_EQ(m_reader.GetAxisGroups().size(), 0u);

    // A build after a reset refers to nothing that was read before.
    m_reader.Reset();
    EXPECT_TRUE(m_reader.BuildTemplate(m_document).empty());
}

// 100,000 nested arrays: parsed on the heap, read without recursion, freed.
// The recursive parser would need far more than the thread's stack.
TEST_F(PlotViewReaderTest, DeeplyNestedJsonParsesWithoutADeepStack) {
    constexpr int kDepth = 100000;
    // Opening brackets followed by as many closing ones: a valid array whose innermost level is
    // empty, 200,000 characters long.
    const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
    // The nested array stands in three places. For signalIds and the axis signals an array is the
    // right kind but holds no integer id, and for attributes it is the wrong kind. The signal
    // itself is intact, so it still gets a list, with position -1 and the automatic range.
    const std::string json =
        "{\"views\":[{\"signalIds\":" + nested + ",\"subPlots\":[{\"axes\":[{\"signals\":" + nested +
        "}]}]}],\"traces\":[{\"uuid\":\"T\",\"signals\":[" + Sig(1, "A", "\"attributes\":" + nested) + "]}]}";
    SetRanges({});
    const ViewTemplate& view = Build(json);
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(ValueOf(view, 100, L"ViewPos"), L"-1");
    EXPECT_EQ(ValueOf(view, 100, L"1/AutoRange"), L"1");

    // Only opening brackets, so the parser fails at the end of the text with all levels still
    // open, and has to give up that state without recursion as well.
    rapidjson::Document broken;
    std::string brokenText(kDepth, '[');
    CPlotViewReader::ParseJson(broken, brokenText);
    EXPECT_TRUE(broken.IsNull()) << "text that does not parse counts as an empty document";
}

// A text is parsed where it stands, and only within its bounds: what follows
// it in memory is never read, and its strings come out unescaped.
TEST(ReportJson, ATextParsesInPlaceWithinItsBoundsAsTheParserReadsIt) {
    using Parse = CPlotViewReader::JsonParse;
    // The lengths are counted by hand: {"a":"bc"} is 10 characters, so the second object starts
    // right after the bound, and a length of 8 cuts {"a":"bcdef"} after the c. Texts with a NUL
    // inside are built with an explicit size, because the plain string constructor would stop at
    // it.
    const struct {
        const char* name;
        std::string memory;  // the text and, after it, what it must not read
        std::size_t length;  // the text's length within memory (npos: all of it)
        Parse parse;
        std::string a;            // member "a", where it parses
        const char* reason = "";  // why it does not, where it does not
        // Counted from the start of the text: the NUL in {"a":"b stands at 7, and a string cut by
        // the bound is reported at the bound itself, 8.
        std::size_t offset = 0;
    } cases[] = {
        {"escapes, after a byte order mark", "\xEF\xBB\xBF{\"a\":\"x\\ny\\u00e9\\\"\"}", std::string::npos,
         Parse::kParsed, "x\ny\xC3\xA9\""},
        {"an escaped NUL", "{\"a\":\"A\\u0000B\"}", std::string::npos, Parse::kParsed, std::string("A\0B", 3)},
        {"an end before the next text in memory", "{\"a\":\"bc\"}{\"b\":1}", 10, Parse::kParsed, "bc"},
        {"a string cut by the text's end", "{\"a\":\"bcdef\"}", 8, Parse::kNotJson, "",
         "Missing a closing quotation mark in string.", 8},
        {"a NUL after the value ends the text", std::string("{\"a\":\"b\"}\0garbage", 17), 17, Parse::kParsed, "b"},
        {"a NUL within a string", std::string("{\"a\":\"b\0c\"}", 11), 11, Parse::kNotJson, "",
         "Missing a closing quotation mark in string.", 7},
        {"a member without a name", "{\"a\":1,}", 8, Parse::kNotJson, "", "Missing a name for object member.", 7},
        {"nothing", "x", 0, Parse::kNotJson, "", "The document is empty.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh writable copy, because the table is const and the parser writes unescaped
        // strings over the text.
        std::string memory = c.memory;
        // Turns npos into the full size, so the span below does not reach beyond the string's
        // memory.
        const std::size_t length = std::min(c.length, memory.size());
        // Taken before parsing, to be compared with the same bytes afterwards.
        const std::string after = memory.substr(length);
        rapidjson::Document json;
        CPlotViewReader::JsonError error;
        // The span ends at length although memory may go on. The check is fatal because the
        // branches below read the document or the error according to the expected outcome.
        ASSERT_EQ(CPlotViewReader::ParseJson(json, std::span<char>(memory.data(), length), &error), c.parse);
        EXPECT_EQ(memory.substr(length), after) << "nothing after the text is changed";
        if (c.parse == Parse::kParsed) {
            // Guards the next line, since RapidJSON's accessors require the member to exist and to
            // be a string.
            ASSERT_TRUE(json.IsObject() && json.HasMember("a") && json["a"].IsString());
            // Built from pointer and length, because an unescaped NUL may be part of the value:
            // "A\0B" would otherwise be compared as just "A".
            EXPECT_EQ(std::string(json["a"].GetString(), json["a"].GetStringLength()), c.a);
        } else {
            // A failed parse must leave no partial document, even where a member had already been
            // read, as in {"a":1,}.
            EXPECT_TRUE(json.IsNull());
            EXPECT_STREQ(error.reason, c.reason);
            EXPECT_EQ(error.offset, c.offset);
        }
    }
}

// The result has red in the high byte, so #FF0000 is 0xFF0000. The template's line colour has red
// in the low byte instead, which is why the case table expects 255 for the same text and 16711680
// for #0000FF.
TEST(ReportColor, HexadecimalAfterTheHashGivesRedGreenBlue) {
    // Fewer than six digits are not padded: #FF is the plain number 0xFF, which is blue. Of more
    // digits the last six count, so #123456789 gives 0x456789. A missing hash, no digits or no
    // hexadecimal digits give 0, the same value as black.
    const struct {
        const char* text;
        std::uint32_t color;
    } cases[] = {{"#FF0000", 0xFF0000}, {"#0000ff", 0x0000FF}, {"#12ab3C", 0x12AB3C}, {"#", 0},
                 {"FF0000", 0},         {"#zz", 0},            {"#FF", 0xFF},         {"#123456789", 0x456789}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseReportColor(c.text), c.color) << c.text;
}

}  // namespace

}  // namespace plot_view_reader_test
