// The test-report import: which report item and plot entity a run reads,
// ids that try to be SQL, a report that is missing, how verdicts become
// flags (names, groups, times, alpha, limits, nesting), and reports made to
// hurt: what they cost, what is left of them and what the log says.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/TimeUnits.h"
#include "import/CZrpImportFilter.h"
#include "platform/win32/utf8.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/ReportFixtures.h"

namespace zrp_import_filter_test {

namespace {

using test::AddedFlag;
using test::RecordingReportDocument;
using test::ReportFileWriter;

constexpr std::int64_t kSecond = kNsPerSecond;
// Where the instances of a trace with relative time stamps are counted from.
constexpr std::int64_t kRelativeBase = DM::kRelativeTimeBase;

std::string Range(double from, double to, const std::string& extra = "", const char* verdict = "PASS") {
    return "{\"verdict\":\"" + std::string(verdict) + "\",\"type\":\"rangeInstance\",\"t\":[" + std::to_string(from) +
           "," + std::to_string(to) + "]" + (extra.empty() ? "" : "," + extra) + "}";
}

std::string Spot(double at, const std::string& extra = "") {
    return "{\"verdict\":\"FAIL\",\"type\":\"spotInstance\",\"t\":" + std::to_string(at) +
           (extra.empty() ? "" : "," + extra) + "}";
}

// One result of the given children.
std::string Result(const std::string& name, const std::string& children) {
    return "{\"name\":\"" + name + "\",\"description\":\"about " + name + "\",\"children\":[" + children + "]}";
}

// A plot entity's metadata: verdict colours PASS (green) and FAIL (red), a
// one-signal plot and the results.
std::string Metadata(const std::string& results) {
    return "{\"views\":[{\"tagdata\":{\"PASS\":{\"style\":{\"color\":\"#00FF00\"}},"
           "\"FAIL\":{\"style\":{\"color\":\"#FF0000\"}}},\"signalIds\":[1]}],"
           "\"traces\":[{\"uuid\":\"T\",\"signals\":[{\"id\":1,\"path\":\"p\",\"name\":\"A\"}]}],"
           "\"results\":[" + results + "]}";
}

// Item 1 is the report's root; 10 and 11 are trace analyses, 20 an episode
// below 10, 42 a check below 20 with two source indexes. 30 has no trace
// analysis above it; 50 and 51 are each other's parents. Entities 5 (of 10)
// and 6 (of 11) are plots, 7 (of 10) is not.
void WriteItems(ReportFileWriter& report) {
    report.AddItem(1, std::nullopt, "TEST");
    report.AddItem(10, 1, "TRACE-ANALYSIS", "trace");
    report.AddItem(11, 1, "trace-analysis", "trace");
    report.AddItem(20, 10, "Episode", "ep-A");
    report.AddItem(42, 20, "CHECK", "", "3");
    report.AddItemData(42, "CHECK", "", "7");
    report.AddItem(30, 1, "CHECK");
    report.AddItem(50, 51, "CHECK");
    report.AddItem(51, 50, "CHECK");
    report.AddEntity(5, 10);
    report.AddEntity(6, 11);
    report.AddEntity(7, 10, "table");
}

class ZrpImport : public test::TraceFolder {
protected:
    std::string ReportPath() const { return (m_folder / "report.zrp").string(); }

    // The standard report: entity 5 with a range and a spot, entity 6 with a range.
    void WriteStandardReport() {
        ReportFileWriter report(ReportPath());
        WriteItems(report);
        report.AddPlotEntity(5, Metadata(Result("Speed", Range(1, 2, "\"name\":\"r1\"") + "," + Spot(3))));
        report.AddPlotEntity(6, Metadata(Result("Brake", Range(4, 5))));
    }

    // A report whose entity 5 holds these results.
    void WriteReport(const std::string& results) {
        ReportFileWriter report(ReportPath());
        WriteItems(report);
        report.AddPlotEntity(5, Metadata(results));
    }

    // Runs a filter for the item or entity; its messages stay with m_messages.
    bool Run(const wchar_t* item, const wchar_t* entity, int instance = -1, const std::string& path = "") {
        CZrpImportFilter filter(platform::Utf8ToWide(path.empty() ? ReportPath() : path).c_str());
        filter.SetTarget(nullptr, &m_document, nullptr);
        if (item)
            filter.SetReportItemId(item);
        if (entity)
            filter.SetEntityId(entity);
        filter.SetInstanceIndex(instance);
        bool result = false;
        {
            const test::HeapPeak heap;
            result = filter.BeginImport();
            m_peakBytes = heap.PeakBytes();
        }
        filter.WriteToLog(L"test");
        m_messages.clear();
        for (const auto& [key, message] : filter.GetMessages())
            m_messages.push_back(std::to_wstring(key) + (message.first ? L" error: " : L" warning: ") +
                                 message.second.GetString());
        return result;
    }

    // "group|name" of every flag added.
    std::vector<std::wstring> FlagNames() const {
        std::vector<std::wstring> names;
        for (const AddedFlag& flag : m_document.flags)
            names.push_back(flag.group + L"|" + flag.name);
        return names;
    }

    RecordingReportDocument m_document;
    std::vector<std::wstring> m_messages;
    std::size_t m_peakBytes = 0;  // the heap's growth during the last import
};

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST_F(ZrpImport, TheItemOrEntityChoosesThePlotEntityItsGroupsAndItsTemplate) {
    struct Case {
        const char* name;
        const wchar_t* item;
        const wchar_t* entity;
        std::vector<std::wstring> flags;
        std::vector<std::set<std::int32_t>> templates;  // the sources of each applied
        std::vector<std::wstring> messages;
    };
    const std::wstring noAncestor = L"0 error: Failed to read table 'entity', Error 20";
    const std::vector<std::wstring> everyRow = {L"5 Speed|r1", L"5 Speed|spot", L"6 Brake|range"};
    const Case cases[] = {
        {"a check below an episode", L"42", nullptr, {L"Speed [#3] [#7]|r1", L"Speed [#3] [#7]|spot"}, {{2}}, {}},
        {"no item: every entity's results, no template", L"", nullptr, everyRow, {}, {}},
        {"an entity finds its item; only its row is read", nullptr, L"6", {L"Brake|range"}, {{}}, {}},
        {"an entity with blanks and a sign", nullptr, L" +5 ", {L"Speed|r1", L"Speed|spot"}, {{}}, {}},
        {"no trace analysis above the item", L"30", nullptr, everyRow, {}, {noAncestor}},
        {"items that are each other's parents", L"50", nullptr, everyRow, {}, {noAncestor}},
    };
    WriteStandardReport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_document = RecordingReportDocument();
        m_document.episodes = {{"ep-A", 2}, {"ep-B", 3}};
        EXPECT_TRUE(Run(c.item, c.entity));
        EXPECT_EQ(FlagNames(), c.flags);
        ASSERT_EQ(m_document.templates.size(), c.templates.size());
        for (std::size_t i = 0; i < c.templates.size(); ++i) {
            EXPECT_EQ(m_document.templates[i].sources, c.templates[i]);
            EXPECT_TRUE(m_document.templates[i].renumber);
            EXPECT_TRUE(m_document.templates[i].resetVisibility);
        }
        EXPECT_EQ(m_messages, c.messages);
    }
}

// Ids are bound as integers: text that would change the statement is never
// queried, and the report stays as it was.
TEST_F(ZrpImport, IdsThatAreNoIntegersAreNotQueriedAndTheReportStaysUnchanged) {
    WriteStandardReport();
    const std::string before = FileBytes(ReportPath());
    const struct {
        const wchar_t* item;
        const wchar_t* entity;
        const wchar_t* message;
    } cases[] = {
        {nullptr, L"1; DELETE FROM entity", L"0 error: Failed to read table 'entity', Error 20"},
        {nullptr, L"5 OR 1=1", L"0 error: Failed to read table 'entity', Error 20"},
        {nullptr, L"1' --", L"0 error: Failed to read table 'entity', Error 20"},
        {nullptr, L"99999999999999999999", L"0 error: Failed to read table 'entity', Error 20"},
        {L"42 OR 1=1", nullptr, L"0 error: Failed to read table 'reportitem_data', Error 20"},
        {L"0; DROP TABLE plotentity", nullptr, L"0 error: Failed to read table 'reportitem_data', Error 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.entity ? c.entity : c.item));
        m_document = RecordingReportDocument();
        EXPECT_TRUE(Run(c.item, c.entity));
        EXPECT_EQ(m_messages, std::vector<std::wstring>{c.message});
        EXPECT_TRUE(m_document.templates.empty());
        if (c.entity)
            EXPECT_TRUE(m_document.flags.empty()) << "an unknown entity reads no row";
    }
    EXPECT_EQ(FileBytes(ReportPath()), before);
}

TEST_F(ZrpImport, AMissingReportIsReportedAndNotCreated) {
    const std::string missing = (m_folder / "missing.zrp").string();
    m_document.visibleRange = {7, 9};
    EXPECT_FALSE(Run(L"42", nullptr, -1, missing));
    EXPECT_EQ(m_messages, std::vector<std::wstring>{L"0 error: Failed to open report database, Error 14"});
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(m_document.flags.empty());
    EXPECT_EQ(m_document.visibleRangeSets, 1) << "the visible range is set to what it was";
    EXPECT_EQ(m_document.visibleRange, std::make_pair(std::int64_t{7}, std::int64_t{9}));
}

// Verdicts are report data: one without a colour warns per instance with its
// text as it stands.
TEST_F(ZrpImport, AVerdictWithoutColourWarnsPerInstanceWithItsTextAsItStands) {
    WriteReport(Result("R", Range(1, 2, "", "%n%s") + "," + Range(3, 4, "", "%n%s") + "," + Range(5, 6) +
                                "," + "{\"type\":\"spotInstance\",\"t\":1}"));
    EXPECT_TRUE(Run(L"10", nullptr));
    EXPECT_EQ(m_messages, (std::vector<std::wstring>{L"1 warning: No color for the following verdict: %n%s",
                                                     L"2 warning: No color for the following verdict: %n%s"}));
    EXPECT_EQ(FlagNames(), std::vector<std::wstring>{L"R|range"});
}

TEST_F(ZrpImport, InstancesBecomeShadingsAndPointFlagsWithTheirTimesAndAlpha) {
    WriteReport(Result("R", Range(1.5, 2.5, "\"tags\":[\"a\",\"b\"],\"description\":\"why\"") + "," +
                                Range(3, 4, "\"tags\":1,\"rightOpen\":true") + "," + Range(5, 6, "\"tags\":\"x\"") +
                                "," + Spot(2, "\"tags\":2,\"name\":\"peak\"") + "," + Range(1e300, 2) + "," +
                                Spot(-1e300) + "," + "{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[1]}"));
    EXPECT_TRUE(Run(L"10", nullptr));
    ASSERT_EQ(m_document.flags.size(), 4u) << "times beyond the range and a range without a pair are left out";
    const AddedFlag& first = m_document.flags[0];
    EXPECT_EQ(first.name, L"range");
    EXPECT_EQ(first.time, kRelativeBase + 1500000000) << "a relative trace counts from 1980";
    EXPECT_EQ(first.length, kSecond);
    EXPECT_EQ(first.color, 0x00FF00u);
    EXPECT_EQ(first.kind, static_cast<int>(doc::FlagKind::Shading));
    EXPECT_EQ(first.description, L"why");
    EXPECT_EQ(first.group, L"R");
    EXPECT_EQ(m_document.groupDescriptions, (std::map<std::wstring, std::wstring>{{L"R", L"about R"}}));
    EXPECT_TRUE(first.hiddenFromSave);
    EXPECT_FALSE(first.rightOpen);
    EXPECT_TRUE(first.visible);
    EXPECT_TRUE(m_document.flags[1].rightOpen);
    const std::uint8_t alphas[] = {102, 38, 51, 255};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_document.flags[i].alpha, alphas[i]) << i;
    const AddedFlag& spot = m_document.flags[3];
    EXPECT_EQ(spot.name, L"peak");
    EXPECT_EQ(spot.kind, static_cast<int>(doc::FlagKind::Flag));
    EXPECT_EQ(spot.length, 0);
    EXPECT_EQ(spot.color, 0xFF0000u);
    EXPECT_TRUE(spot.rightOpen);
    // Ranges from 1.5 s to 6 s, widened by a tenth of their span on each side.
    EXPECT_EQ(m_document.visibleRange,
              std::make_pair(kRelativeBase + 1500000000 - 450000000, kRelativeBase + 6 * kSecond + 450000000));

    // A trace with absolute time stamps counts from its start.
    m_document = RecordingReportDocument();
    m_document.startTime = 1700000000 * kSecond;
    EXPECT_TRUE(Run(L"10", nullptr));
    ASSERT_FALSE(m_document.flags.empty());
    EXPECT_EQ(m_document.flags[0].time, m_document.startTime + 1500000000);
}

TEST_F(ZrpImport, NestedInstancesArePrefixedAndTheInstanceIndexChoosesAtTheTopOnly) {
    const std::string nested = "\"children\":[" + Range(1.2, 1.4, "\"rightOpen\":false,\"name\":\"inner\"") + "," +
                               Range(1.5, 1.6, "\"children\":[" + Range(1.5, 1.55) + "]") + "]";
    WriteReport(Result("R", Range(0, 1) + "," + Range(0, 1, "\"name\":\"b\"") + "," +
                                Range(1, 2, "\"rightOpen\":true,\"name\":\"c\"," + nested)));
    EXPECT_TRUE(Run(L"10", nullptr, 2));
    EXPECT_EQ(FlagNames(), (std::vector<std::wstring>{L"R|Parent: c", L"R|    inner", L"R|    range",
                                                      L"R|        range"}));
}

TEST_F(ZrpImport, FlagsStopAtTheLimitAndTheRangeCoversOnlyTheImported) {
    std::string children;
    for (int i = 0; i < 10000; ++i)
        children += (i ? "," : "") + Range(i, i + 0.5);
    WriteReport(Result("R", children));
    EXPECT_TRUE(Run(L"10", nullptr));
    EXPECT_EQ(m_document.flags.size(), static_cast<std::size_t>(CZrpImportFilter::kMaxFlags));
    const std::int64_t span = 9949 * kSecond + kSecond / 2;
    EXPECT_EQ(m_document.visibleRange, std::make_pair(kRelativeBase - span / 10, kRelativeBase + span + span / 10));
}

// Children 100,000 deep: parsed and walked without a deep stack; only the
// first levels become flags.
TEST_F(ZrpImport, DeeplyNestedChildrenAreBoundedAndParseWithoutADeepStack) {
    constexpr int kDepth = 100000;
    std::string open;
    std::string close;
    const std::string level = "{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[1,2],\"children\":[";
    open.reserve(level.size() * kDepth);
    for (int i = 0; i < kDepth; ++i) {
        open += level;
        close += "]}";
    }
    WriteReport("{\"name\":\"R\",\"children\":[" + open + close + "]}");
    EXPECT_TRUE(Run(L"10", nullptr));
    EXPECT_EQ(m_document.flags.size(), static_cast<std::size_t>(CZrpImportFilter::kMaxInstanceDepth));
}

// Reports made to hurt. Each imports within the import's memory bound, keeps
// what is sound of it, and says in the log what it left out and why.
class ZrpHostileImport : public ZrpImport {
protected:
    void SetUp() override {
        ZrpImport::SetUp();
        m_log.emplace(L"LogImportEvents", m_folder.string());
    }
    void TearDown() override {
        m_log.reset();
        ZrpImport::TearDown();
    }

    // A report at path whose entity 5 (of trace analysis 10) holds metadata.
    static void WriteMetadata(const std::string& path, const std::string& metadata) {
        ReportFileWriter report(path);
        WriteItems(report);
        report.AddPlotEntity(5, metadata);
    }

    std::optional<test::EnabledLogCategory> m_log;
};

// count ranges with whole-second times, as compact as a report writer makes them.
std::string ManyRanges(int count) {
    std::string ranges;
    for (int i = 0; i < count; ++i)
        ranges += (i ? ",{" : "{") + std::string("\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[") +
                  std::to_string(i) + "," + std::to_string(i + 1) + "]}";
    return ranges;
}

TEST_F(ZrpHostileImport, HostileReportsImportWithinTheBoundAndTheLogSaysWhatWasLeftOut) {
    // The import's bound as the architecture page states it: the largest row
    // (64 MiB), the parse's stack and document of 4 Mi values, and one text
    // of that row copied by the reader and into the document.
    constexpr std::size_t kBound = std::size_t{384} << 20;
    const std::string huge(40000000, 'x');
    std::string deep;
    for (int i = 0; i < 150; ++i)
        deep += "{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[1,2],\"children\":[";
    for (int i = 0; i < 150; ++i)
        deep += "]}";
    std::string uncoloured;
    for (int i = 0; i < 30; ++i)
        uncoloured += (i ? "," : "") + Range(1, 2, "", "UNKNOWN");
    std::string manyValues = "{\"results\":[{\"children\":[0";
    for (std::size_t i = 0; i < CPlotViewReader::kMaxJsonValues; ++i)
        manyValues += ",0";
    manyValues += "]}]}";
    const std::string gap(ReportTextBudget::kMaxTextBytes, ' ');

    struct Case {
        const char* name;
        std::function<void(const std::string& path)> write;
        std::size_t flags;
        std::vector<std::string> lines;  // each as the log has it after "Test report "<path>", test: "
    };
    const Case cases[] = {
        {"a result description of 40 million characters over 300,000 instances",
         [&](const std::string& path) {
             WriteMetadata(path, Metadata("{\"name\":\"R\",\"description\":\"" + huge + "\",\"children\":[" +
                                          ManyRanges(300000) + "]}"));
         },
         9950,
         {"left out 290050 instances beyond the limit of 9950 flags",
          "9950 flags made, 1 texts cut to 65536 bytes of UTF-8 or less"}},
        {"an instance name and description of 30 million characters each",
         [&](const std::string& path) {
             const std::string text = huge.substr(0, 30000000);
             WriteMetadata(path, Metadata(Result("R", Range(1, 2, "\"name\":\"" + text + "\",\"description\":\"" +
                                                                      text + "\""))));
         },
         1,
         {"1 flags made, 2 texts cut to 65536 bytes of UTF-8 or less"}},
        {"a range that ends before it starts",
         [&](const std::string& path) { WriteMetadata(path, Metadata(Result("R", Range(40, 35) + "," + Range(1, 2)))); },
         1,
         {"left out 1 ranges that end before they start", "1 flags made"}},
        {"children 150 levels deep",
         [&](const std::string& path) { WriteMetadata(path, Metadata("{\"name\":\"R\",\"children\":[" + deep + "]}")); },
         100,
         {"left out 1 lists of children nested deeper than 100 levels", "100 flags made"}},
        {"30 verdicts without a colour",
         [&](const std::string& path) { WriteMetadata(path, Metadata(Result("R", uncoloured))); },
         0,
         {"warning: No color for the following verdict: UNKNOWN",
          "left out 30 instances whose verdict has no colour", "0 flags made"}},
        {"metadata that is no JSON",
         [&](const std::string& path) { WriteMetadata(path, "{\"results\":[" + huge.substr(0, 1000)); },
         0,
         {"left out 1 plot entities whose metadata is no JSON", "0 flags made"}},
        {"metadata of more JSON values than the parse takes",
         [&](const std::string& path) { WriteMetadata(path, manyValues); },
         0,
         {"left out 1 plot entities whose metadata holds more than 4194304 JSON values", "0 flags made"}},
        {"the largest row: as many JSON values as the parse takes and a text that fills the rest",
         [&](const std::string& path) {
             std::string values = "{\"results\":[{\"children\":[0";
             for (std::size_t i = 9; i < CPlotViewReader::kMaxJsonValues; ++i)
                 values += ",0";
             values += "],\"description\":\"";
             WriteMetadata(path, values + std::string(CZrpImportFilter::kMaxValueBytes - values.size() - 5, 'x') +
                                     "\"}]}");
         },
         0,
         {"0 flags made"}},
        {"a value beyond what the database hands out",
         [&](const std::string& path) {
             WriteMetadata(path, std::string(CZrpImportFilter::kMaxValueBytes + 1, ' ') + "{}");
         },
         0,
         {"error: Failed to read table 'plotentity', Error 18 (string or blob too big)", "0 flags made"}},
        {"a report that is missing", [](const std::string&) {}, 0,
         {"error: Failed to open report database, Error 14 (unable to open database file)", "0 flags made"}},
        {"a report that is garbage",
         [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(5000, '\x7F'); },
         0,
         {"error: Failed to read table 'reportitem_data', Error 26 (file is not a database)", "0 flags made"}},
        {"a report cut short",
         [&](const std::string& path) {
             WriteMetadata(path, Metadata(Result("R", Range(1, 2))) + gap);
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         },
         0,
         {"error: Failed to read table 'reportitem_data', Error 11 (database disk image is malformed)",
          "0 flags made"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (m_folder / ("hostile-" + std::to_string(++number) + ".zrp")).string();
        c.write(path);
        m_document = RecordingReportDocument();
        CapturedStandardError log;
        Run(L"10", nullptr, -1, path);
        const std::string text = log.Text();
        EXPECT_EQ(m_document.flags.size(), c.flags);
        const std::string lead = "Test report \"" + path + "\", test: ";
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(lead + line + "\n"), std::string::npos) << line << "\n" << text.substr(0, 2000);
        if (test::HeapPeak::Available())
            EXPECT_LE(m_peakBytes, kBound) << "the import's heap grew by " << (m_peakBytes >> 20) << " MiB";
        std::filesystem::remove(path);
    }
}

// What the huge texts left: cut with an ellipsis; a range that ends before
// it starts widens nothing.
TEST_F(ZrpHostileImport, CutTextsEndInAnEllipsisAndAReversedRangeWidensNothing) {
    const std::string huge(ReportTextBudget::kMaxTextBytes * 2, 'x');
    WriteReport("{\"name\":\"R\",\"description\":\"" + huge + "\",\"children\":[" +
                Range(40, 35) + "," + Range(1, 2, "\"description\":\"" + huge + "\"") + "]}");
    EXPECT_TRUE(Run(L"10", nullptr));
    ASSERT_EQ(m_document.flags.size(), 1u);
    const AddedFlag& flag = m_document.flags[0];
    const std::wstring& groupDescription = m_document.groupDescriptions[L"R"];
    for (const std::wstring* text : {&flag.description, &groupDescription}) {
        EXPECT_EQ(text->size(), ReportTextBudget::kMaxTextBytes - 2) << "x, then three bytes of ellipsis";
        EXPECT_EQ(text->back(), L'\u2026');
    }
    EXPECT_EQ(m_document.visibleRange, std::make_pair(kRelativeBase + kSecond - kSecond / 10,
                                                      kRelativeBase + 2 * kSecond + kSecond / 10));
}

TEST(ZrpImportFilterFile, ReportsAreKnownByTheirExtensionInAnyCase) {
    const struct {
        const wchar_t* path;
        bool known;
    } cases[] = {{L"/r/report.zrp", true}, {L"\"/r/REPORT.ZRP\"", true}, {L"a.Zrp", true},
                 {L"report.zrpx", false},  {L"zrp", false},               {L"/r/report.trace", false}};
    for (const auto& c : cases) {
        CZrpImportFilter filter(c.path);
        EXPECT_EQ(filter.CanImport(), c.known) << platform::WideToUtf8(c.path);
        CString text = L"x";
        EXPECT_TRUE(filter.GetFilterString(text).IsEmpty());
    }
}

}  // namespace

}  // namespace zrp_import_filter_test
