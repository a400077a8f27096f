/*
 * Writes report databases for tests through SQLite and makes logs comparable between runs. The
 * constructor opens the connection and creates the tables, the Add methods insert their rows
 * through Bound, and the destructor closes the connection. SQLite errors become test failures
 * instead of return values, so callers have no result to check.
 */
#include "tests/support/ReportFixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "tests/support/ReportSchema.h"

namespace test {

std::string WithoutRefusalTimes(const std::string& log) {
    // The pattern takes in the closing bracket, which the replacement puts back: "(too large;
    // after 0.02 s)" becomes "(too large)".
    static const std::regex time("; after [0-9]+\\.[0-9]{2} s\\)");
    return std::regex_replace(log, time, ")");
}

ReportFileWriter::ReportFileWriter(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK)
        << path;
    // A test's file need not survive a power cut: no syncs.
    Execute(std::string("PRAGMA synchronous = OFF;") + kReportTablesSql);
}

// sqlite3_close returns SQLITE_BUSY while a prepared statement is still open, so this also checks
// that Bound finalized its statements.
ReportFileWriter::~ReportFileWriter() { EXPECT_EQ(sqlite3_close(m_database), SQLITE_OK); }

void ReportFileWriter::Execute(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(m_database, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
}

void ReportFileWriter::Bound(const char* sql, const std::vector<std::optional<std::string>>& values) {
    sqlite3_stmt* statement = nullptr;
    // A failed ASSERT returns from Bound here, before anything is bound to a null statement.
    ASSERT_EQ(sqlite3_prepare_v2(m_database, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] fills the first question mark.
        const int at = static_cast<int>(i) + 1;
        if (values[i])
            sqlite3_bind_text(statement, at, values[i]->c_str(), static_cast<int>(values[i]->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement, at);
    }
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sql;
    sqlite3_finalize(statement);
}

void ReportFileWriter::AddItem(std::int64_t id, std::optional<std::int64_t> parent, const std::string& sourceType,
                               const std::string& source, std::optional<std::string> sourceIndex) {
    // Integer columns take the texts of numbers as integers.
    Bound("INSERT INTO reportitem (id, parent_id, name) VALUES (?, ?, 'item')",
          {std::to_string(id), parent ? std::optional<std::string>(std::to_string(*parent)) : std::nullopt});
    AddItemData(id, sourceType, source, std::move(sourceIndex));
}

void ReportFileWriter::AddItemData(std::int64_t item, const std::string& sourceType, const std::string& source,
                                   std::optional<std::string> sourceIndex) {
    // The columns take source before sourceType, the reverse of the parameter order; both are
    // text, so SQLite would accept a swap silently.
    Bound("INSERT INTO reportitem_data (reportitem_id, src, src_type, src_index) VALUES (?, ?, ?, ?)",
          {std::to_string(item), source, sourceType, std::move(sourceIndex)});
}

void ReportFileWriter::AddEntity(std::int64_t id, std::int64_t item, const std::string& type) {
    Bound("INSERT INTO entity (id, reportitem_id, type) VALUES (?, ?, ?)", {std::to_string(id), std::to_string(item), type});
}

void ReportFileWriter::AddPlotEntity(std::int64_t entity, const std::string& metadata) {
    Bound("INSERT INTO plotentity (entity_id, kind, metadata) VALUES (?, 'plot', ?)", {std::to_string(entity), metadata});
}

}  // namespace test
