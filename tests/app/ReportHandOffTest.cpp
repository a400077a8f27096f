// The test report named after the trace: which imports run, in which order,
// with which item, instance, flags and views.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ReportHandOff.h"
#include "platform/win32/utf8.h"
#include "tests/storage/TraceFileSupport.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/EnabledLogCategory.h"
#include "tests/support/ReportFixtures.h"

namespace report_hand_off_test {

namespace {

// One import as the filter was set up for it.
struct Import {
    std::wstring item;  // "RIID:<id>" or "entity:<id>"
    std::int32_t instance;  // -1: all instances
    bool flagsVisible;
    bool replaceViews;
    bool targeted = true;  // the filter was given its target before the import
    bool operator==(const Import&) const = default;
};

class RecordingFilter : public IReportImportFilter {
public:
    RecordingFilter(bool knowsFile, std::vector<Import>& imports) : m_knowsFile(knowsFile), m_imports(imports) {}
    bool CanImport() override { return m_knowsFile; }
    void SetTarget(IDeviceManager*, IOrvalenDocument*) override { m_import.targeted = true; }
    void SetReportItemId(const CString& id) override { m_import.item = L"RIID:" + std::wstring(id.GetString()); }
    void SetEntityId(const CString& id) override { m_import.item = L"entity:" + std::wstring(id.GetString()); }
    void SetInstanceIndex(std::int32_t index) override { m_import.instance = index; }
    void SetFlagsVisible(bool visible) override { m_import.flagsVisible = visible; }
    void SetReplaceViews(bool replace) override { m_import.replaceViews = replace; }
    void BeginImport() override { m_imports.push_back(m_import); }

private:
    bool m_knowsFile;
    std::vector<Import>& m_imports;
    Import m_import{L"", -1, false, false, false};
};

std::vector<Import> RunHandOff(const std::vector<CString>& extras, bool knowsFile = true, bool* ran = nullptr) {
    std::vector<Import> imports;
    const bool result = ImportTestReports(nullptr, extras, [&](const CString& file) {
        EXPECT_EQ(file, extras.front());
        return std::make_unique<RecordingFilter>(knowsFile, imports);
    });
    EXPECT_EQ(result, !imports.empty());
    if (ran)
        *ran = result;
    return imports;
}

TEST(ReportHandOff, ImportsEachItemLastFirstWithItsInstance) {
    struct Case {
        std::vector<CString> extras;
        std::vector<Import> imports;
    };
    const Case cases[] = {
        {{}, {}},
        {{L"r.zrp"}, {}},
        {{L"r.zrp", L"RIID:17"}, {{L"RIID:17", -1, true, true}}},
        {{L"r.zrp", L"riid:abc"}, {{L"RIID:abc", -1, true, true}}},
        {{L"r.zrp", L"5", L"2", L"6"}, {{L"entity:6", -1, false, true}, {L"entity:5", 2, true, false}}},
        {{L"r.zrp", L"abc", L"3"}, {}},
        {{L"r.zrp", L" -4x", L"+7 rest"}, {{L"entity: -4x", 7, true, true}}},
        // An instance that is not a number keeps all instances.
        {{L"r.zrp", L"5", L"all"}, {{L"entity:5", -1, true, true}}},
        // A skipped last pair leaves the views to the next import.
        {{L"r.zrp", L"5", L"1", L"x", L"2"}, {{L"entity:5", 1, true, true}}},
        // Port arguments are not items: they do not shift the pairs.
        {{L"r.zrp", L"xmlRpcServerPort:80", L"5", L"2"}, {{L"entity:5", 2, true, true}}},
        {{L"r.zrp", L"5", L"XMLRPCCLIENTPORT:1", L"2", L"6"},
         {{L"entity:6", -1, false, true}, {L"entity:5", 2, true, false}}},
        // Numbers beyond 32 bits skip their pair.
        {{L"r.zrp", L"99999999999", L"1", L"6"}, {{L"entity:6", -1, false, true}}},
        {{L"r.zrp", L"5", L"4294967296"}, {}},
        {{L"r.zrp", L"-2147483648", L"2147483647"}, {{L"entity:-2147483648", 2147483647, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extras.size());
        EXPECT_EQ(RunHandOff(c.extras), c.imports);
    }
}

// An import that the session's end stopped is the last: the items before it
// on the command line are left out, which the log says.
TEST(ReportHandOff, AnImportStoppedByTheSessionsEndIsTheLast) {
    class StoppedFilter : public RecordingFilter {
    public:
        using RecordingFilter::RecordingFilter;
        bool WasStopped() const override { return true; }
    };
    std::vector<Import> imports;
    const test::EnabledLogCategory log(nullptr, std::filesystem::temp_directory_path().string());
    CapturedStandardError debugger;
    EXPECT_TRUE(ImportTestReports(nullptr, {L"r.zrp", L"5", L"2", L"6"}, [&](const CString&) {
        return std::make_unique<StoppedFilter>(true, imports);
    }));
    EXPECT_EQ(imports, (std::vector<Import>{{L"entity:6", -1, false, true}}));
    EXPECT_NE(debugger.Text().find("Test report \"r.zrp\": the items before \"6\" left out: the session ends\n"),
              std::string::npos)
        << debugger.Text();
}

TEST(ReportHandOff, AReportTheFilterDoesNotKnowRunsNothing) {
    bool ran = true;
    EXPECT_TRUE(RunHandOff({L"r.zrp", L"5", L"2"}, false, &ran).empty());
    EXPECT_FALSE(ran);
    // The program's own filters know reports by their extension.
    EXPECT_FALSE(ImportTestReports(nullptr, {L"r.trace", L"RIID:1"}, ProgramReportFilterFactory()));
    EXPECT_TRUE(ImportTestReports(nullptr, {L"missing.ZRP", L"RIID:1"}, ProgramReportFilterFactory()));
}

// The program's filters on a report: item 42 lies below the trace analysis
// 10, whose plot is entity 5; entity 6 belongs to another analysis.
class ProgramReportFilters : public test::TraceFolder {
protected:
    void SetUp() override {
        TraceFolder::SetUp();
        m_report = PathOf("report.zrp").c_str();
        test::ReportFileWriter report((m_folder / "report.zrp").string());
        report.AddItem(10, std::nullopt, "TRACE-ANALYSIS", "trace");
        report.AddItem(11, std::nullopt, "TRACE-ANALYSIS", "trace");
        report.AddItem(42, 10, "CHECK");
        report.AddEntity(5, 10);
        report.AddEntity(6, 11);
        const std::string views = "\"views\":[{\"tagdata\":{\"PASS\":{\"style\":{\"color\":\"#00FF00\"}}}}]";
        const std::string range = "{\"verdict\":\"PASS\",\"type\":\"rangeInstance\",\"t\":[1,2]}";
        report.AddPlotEntity(5, "{" + views + ",\"results\":[{\"name\":\"Speed\",\"children\":[" + range + "]}]}");
        report.AddPlotEntity(6, "{" + views + ",\"results\":[{\"name\":\"Brake\",\"children\":[" + range + "]}]}");
    }

    // The groups of the flags an import with these items added.
    std::vector<std::wstring> Groups(const std::vector<CString>& items) {
        test::RecordingReportDocument document;
        std::vector<CString> extras{m_report};
        extras.insert(extras.end(), items.begin(), items.end());
        EXPECT_TRUE(ImportTestReports(&document, extras, ProgramReportFilterFactory()));
        std::vector<std::wstring> groups;
        for (const test::AddedFlag& flag : document.flags)
            groups.push_back(flag.group);
        return groups;
    }

    CString m_report;
};

TEST_F(ProgramReportFilters, AReportItemInAnyCaseOrNoneChoosesWhatIsImported) {
    EXPECT_EQ(Groups({L"RIID:42"}), std::vector<std::wstring>{L"Speed"});
    EXPECT_EQ(Groups({L"riid:42"}), std::vector<std::wstring>{L"Speed"});
    EXPECT_EQ(Groups({L"6"}), std::vector<std::wstring>{L"Brake"});
    EXPECT_EQ(Groups({L"RIID:"}), (std::vector<std::wstring>{L"5 Speed", L"6 Brake"}));
}

// On this path nothing is shown: the log says what each pair imported, or
// why it imported nothing, with no logging setting switched on.
TEST_F(ProgramReportFilters, TheLogNamesEachReportItemAndWhatCameOfIt) {
    const test::EnabledLogCategory log(nullptr, m_folder.string());
    const std::string report = platform::WideToUtf8(m_report.GetString());
    const std::string missing = (m_folder / "missing.zrp").string();
    const std::string fifo = (m_folder / "fifo.zrp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (m_folder / "folder.zrp").string();
    std::filesystem::create_directory(folder);
    struct Case {
        std::vector<CString> extras;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{m_report, L"RIID:42", L"0"}, {"Test report \"" + report + "\", item RIID:42 instance 0: 1 flags made"}},
        {{m_report, L"6", L"all", L"abc"},
         {"Test report \"" + report + "\", entity 6: 1 flags made",
          "Test report \"" + report + "\", \"abc\": left out: the item is neither \"RIID:<id>\" nor an entity id"}},
        {{m_report, L"5", L"4294967296"},
         {"Test report \"" + report + "\", \"5\": left out: the instance index lies beyond 32 bits"}},
        {{L"notes.txt", L"RIID:1"},
         {"Test report \"notes.txt\", \"RIID:1\": left out: the file is no test report (\".zrp\")"}},
        {{CString(platform::Utf8ToWide(missing).c_str()), L"RIID:1"},
         {"Test report \"" + missing + "\", item RIID:1: error: Failed to open report database, Error 14 "
          "(no such file)",
          "Test report \"" + missing + "\", item RIID:1: 0 flags made"}},
        // Opening a FIFO would wait for a writer for good: refused at once.
        {{CString(platform::Utf8ToWide(fifo).c_str()), L"RIID:1"},
         {"Test report \"" + fifo + "\", item RIID:1: error: Failed to open report database, Error 14 "
          "(a FIFO, not a regular file)"}},
        {{CString(platform::Utf8ToWide(folder).c_str()), L"RIID:1"},
         {"Test report \"" + folder + "\", item RIID:1: error: Failed to open report database, Error 14 "
          "(a folder, not a regular file)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.extras[1].GetString()));
        test::RecordingReportDocument document;
        CapturedStandardError debugger;
        ImportTestReports(&document, c.extras, ProgramReportFilterFactory());
        const std::string text = test::WithoutRefusalTimes(debugger.Text());
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
    }
}

}  // namespace

}  // namespace report_hand_off_test
