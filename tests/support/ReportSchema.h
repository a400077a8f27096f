// The tables of a test report as a report writer lays them out (no
// indexes), and schemas a hostile writer adds to them, as SQL: for the
// tests' report writer and the fuzz seeds.
#pragma once

#include <string>

namespace test {

inline constexpr char kReportTablesSql[] =
    "CREATE TABLE reportitem (id INTEGER PRIMARY KEY, parent_id INTEGER, name TEXT);"
    "CREATE TABLE reportitem_data (reportitem_id INTEGER, src TEXT, src_type TEXT, src_index TEXT);"
    "CREATE TABLE entity (id INTEGER PRIMARY KEY, reportitem_id INTEGER, type TEXT);"
    "CREATE TABLE plotentity (entity_id INTEGER, kind TEXT, metadata TEXT);";

// A view on a table that does not exist, then count plain tables "t1" ...
// written straight into the schema's rows (sharing one table's pages, so
// that the file stays small): to work out the columns of every view and
// virtual table, SQLite starts over after each, and the view that never
// resolves makes that the square of the schema's objects.
inline std::string ManyTablesBehindABrokenViewSql(int count) {
    return "CREATE VIEW broken AS SELECT * FROM nothere; CREATE TABLE t0 (a);"
           "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema (type, name, tbl_name, rootpage, sql)"
           " WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
           std::to_string(count) +
           ") SELECT 'table', 't' || i, 't' || i, (SELECT rootpage FROM sqlite_schema WHERE name = 't0'),"
           " 'CREATE TABLE t' || i || ' (a)' FROM c; PRAGMA writable_schema = OFF;";
}

// A view whose common table expressions each join two of the one below:
// working out its columns doubles the work, and SQLite's memory, at each of
// the levels.
inline std::string DoublingViewSql(int levels) {
    std::string sql = "CREATE VIEW doubling AS WITH a0 AS (SELECT 1 AS x)";
    for (int level = 1; level <= levels; ++level) {
        const std::string below = "a" + std::to_string(level - 1);
        sql += ", a" + std::to_string(level) + " AS (SELECT p.x FROM " + below + " p, " + below + " q)";
    }
    return sql + " SELECT x FROM a" + std::to_string(levels) + ";";
}

// A table nobody reads whose CHECK constraint lists a value characters long
// ("1,1,..."), written straight into its schema row: SQLite parses it, into
// about fifty bytes of memory per character, as it loads the schema.
inline std::string LongCheckSql(int characters) {
    return "CREATE TABLE checked (a); PRAGMA writable_schema = ON;"
           "UPDATE sqlite_schema SET sql = 'CREATE TABLE checked (a CHECK (a IN (' ||"
           " substr(replace(hex(zeroblob(" + std::to_string(characters / 2 + 1) + ")), '00', '1,'), 1, " +
           std::to_string(characters) + " - 1) || '1)))' WHERE name = 'checked'; PRAGMA writable_schema = OFF;";
}

// The report items' table made again without "parent_id", count items
// (1 ...) stored so, and then "parent_id" given to the table with a DEFAULT
// text characters long ("xx..."), which each of them reads as its parent.
inline std::string ItemsWithALongDefaultParentSql(int count, int characters) {
    return "DROP TABLE reportitem; CREATE TABLE reportitem (id INTEGER PRIMARY KEY, name TEXT);"
           "INSERT INTO reportitem WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
           std::to_string(count) +
           ") SELECT i, 'item' FROM c; PRAGMA writable_schema = ON;"
           "UPDATE sqlite_schema SET sql = 'CREATE TABLE reportitem (id INTEGER PRIMARY KEY, name TEXT, parent_id"
           " INTEGER DEFAULT ''' || replace(substr(hex(zeroblob(" + std::to_string(characters / 2 + 1) + ")), 1, " +
           std::to_string(characters) + "), '0', 'x') || ''')' WHERE name = 'reportitem';"
           "PRAGMA writable_schema = OFF;";
}

}  // namespace test
