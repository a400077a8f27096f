// The report's reader: the SQLite side of the test-report import, run in a
// process of its own (the program's "orvalen-report-reader", beside it), so
// that the system bounds what a report's schema can make SQLite spend
// (ReaderLimits.h) and the import can end it at any moment. It opens the
// report (report_database), finds the selection (the entity's report item,
// the item's source indexes, the walk up to its trace analysis, the item's
// entity) and hands the import, as records (ReaderRecords.h), the
// selection, the plot-entity rows of it and every error, each error with
// the read-error text's table; the import turns the rows into flags and view
// templates.
//
// What the reader reads of the report is outside input: read-only and
// defensive, in one read transaction; only plain tables (no view, virtual
// table or generated column: a view's query may never end, and one call of
// a function in a computed column may take hours); their kind is read from
// the schema's rows as SQLite checked them while loading it, so that no
// view or virtual table the import does not read is ever looked into; ids
// are bound as integers; values are held to kMaxValueBytes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace report_reader {

// The reader's file, in the program's folder.
constexpr char kProgramFileName[] = "orvalen-report-reader";

// What the import asks of its reader: the reader's command line.
struct Request {
    std::string path;          // the report, as the system names it (bytes)
    std::string entityId;      // as the command line named it; empty: none
    std::string reportItemId;  // likewise
    std::chrono::milliseconds processorTime{0};  // the import's time limit
};

// The arguments after the program's name, and back; false for arguments that
// are no request.
std::vector<std::string> ToArguments(const Request& request);
bool FromArguments(const std::vector<std::string>& arguments, Request& request);

// How the reader ends besides 0 (it wrote its end record).
constexpr int kExitArguments = 2;  // no request
constexpr int kExitOutput = 3;     // its records could not be written
constexpr int kExitNoMemory = 4;   // an allocation of its own failed

// Reads the request's selection of the report and writes the records on
// output; the process's exit code.
int ReadReport(const Request& request, int output);

}  // namespace report_reader
