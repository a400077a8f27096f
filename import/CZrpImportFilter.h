// CZrpImportFilter brings one item of a test report (a ".zrp" file: an SQLite
// database with JSON in some columns) into the open trace document: the
// verdicts of the item's results become flags, grouped per result, and the
// item's plot definition becomes a view template. The whole import runs in
// BeginImport, on the user-interface thread.
//
// The report, its ids and its JSON are outside input: the database is opened
// read-only and defensive, ids are bound as integers (never put into SQL
// text), and nothing the report says is used as a format.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "import/CPlotViewReader.h"
#include "import/services/ImportManager.h"

struct sqlite3;
struct sqlite3_stmt;

class CZrpImportFilter : public CImportFilter {
public:
    // At most this many flags per import: the document keeps 10,000 besides
    // its two cursors.
    static constexpr std::int32_t kMaxFlags = 9950;
    // Instances nested deeper than this below a result are left out.
    static constexpr int kMaxInstanceDepth = 100;
    // The largest time stamp, in ns.
    static constexpr std::int64_t kMaxTime = 0x3FFFFFFFFFFFFFFF;

    explicit CZrpImportFilter(const wchar_t* path);

    // Ids as the command line names them (narrowed to the ANSI code page).
    void SetEntityId(const wchar_t* id);
    void SetReportItemId(const wchar_t* id);
    // At depth 0 only the child at this position is imported; -1 imports all.
    void SetInstanceIndex(std::int32_t index) { m_instanceIndex = index; }
    void SetFlagsVisible(bool visible) { m_flagsVisible = visible; }
    // Whether the view template hides the signals it does not list.
    void SetReplaceViews(bool replace) { m_replaceViews = replace; }

    // The path ends in ".zrp" (any case).
    bool CanImport() override;
    CString& GetFilterString(CString& filter) override;
    // The whole import; true when the plot entities were read without an
    // SQL error. Needs a target document.
    bool BeginImport() override;

    std::int32_t GetFlagCount() const { return m_flagCount; }

private:
    // Takes one row of a query; false ends the query as aborted.
    using RowHandler = std::function<bool(sqlite3_stmt* statement)>;

    int Open();
    // Runs sql, with key bound to its one parameter when given, as the one
    // statement open. SQLite's result code; SQLITE_ABORT when a row has not
    // the given number of columns (-1: any) or its handler refused it.
    int Query(const char* sql, const std::int64_t* key, int columns, const RowHandler& onRow);
    // An id as the statements take it; false (and text 551 naming the table)
    // for anything but a decimal integer.
    bool IdForQuery(const std::string& id, const char* table, std::int64_t& key);
    void AddReadError(const char* table, int code);

    std::string QueryEntityColumn(const char* column, const char* keyColumn, const std::string& value);
    void ReadSourceIndexSuffix();
    // The "TRACE-ANALYSIS" ancestor of the item (or the item itself), empty
    // when the walk runs out of parents or meets an item again; sets the
    // episode source.
    std::string FindTraceAnalysisItem(std::string itemId);
    int ReadPlotEntities();
    void OnPlotEntityRow(const std::string& metadata);
    void ApplyViewTemplate(const rapidjson::Value& root);
    void ReadVerdictColors(const rapidjson::Value& root);
    void AddResultFlags(const rapidjson::Value& results);
    void AddInstanceFlags(const std::wstring& group, const std::wstring& groupDescription, const std::wstring& prefix,
                          const rapidjson::Value& element, int depth);
    // base + seconds as ns; false when that is not finite or leaves 0 .. kMaxTime.
    static bool ToTime(std::int64_t base, const rapidjson::Value& seconds, std::int64_t& time);
    void SetVisibleRange();

    std::map<std::string, std::uint32_t> m_verdictColors;  // tag -> 0x00RRGGBB
    CPlotViewReader m_reader;
    std::int32_t m_warningKey = 1;
    std::string m_entityId;
    std::string m_rowEntityId;
    std::string m_reportItemId;
    std::int64_t m_earliestStart = kMaxTime;  // of the imported ranges, ns
    std::int64_t m_latestEnd = 0;
    std::string m_episodeSource;
    std::string m_sourceIndexSuffix;  // " [#<index>]" per "src_index" row of the item
    std::int32_t m_instanceIndex = -1;
    std::int32_t m_flagCount = 0;
    bool m_flagsVisible = true;
    bool m_replaceViews = true;

    sqlite3* m_database = nullptr;  // open only inside BeginImport
};
