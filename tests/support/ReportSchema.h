// The tables of a test report as a report writer lays them out (no
// indexes), as SQL: for the tests' report writer and the fuzz seeds.
#pragma once

namespace test {

inline constexpr char kReportTablesSql[] =
    "CREATE TABLE reportitem (id INTEGER PRIMARY KEY, parent_id INTEGER, name TEXT);"
    "CREATE TABLE reportitem_data (reportitem_id INTEGER, src TEXT, src_type TEXT, src_index TEXT);"
    "CREATE TABLE entity (id INTEGER PRIMARY KEY, reportitem_id INTEGER, type TEXT);"
    "CREATE TABLE plotentity (entity_id INTEGER, kind TEXT, metadata TEXT);";

}  // namespace test
