// Opening a test report's SQLite database for reading, so that the file read
// is the file checked and no other path is ever opened by its name.
//
// SQLite, given a name, opens more than the name: it looks for a hot journal
// "<name>-journal" and opens it blocking (a FIFO there holds the thread in
// the kernel for good), reads a "file:" name as a URI naming another file,
// and in WAL mode opens "<name>-wal" and "<name>-shm". So the report is
// opened here, non-blocking, checked through its descriptor to be a regular
// file, and handed to SQLite through a VFS of its own that reads only that
// descriptor and tells SQLite the file cannot change (no journal, WAL or lock
// of SQLite's is looked at). The file is held in one state for the whole
// read by a shared lock of the kind SQLite's writers honour, taken as
// SQLite's own readers take it. A journal of a write that did not finish,
// a WAL that holds committed pages the report does not (report_wal reads
// the log's frames; a log all of whose writes reached the report, or that is
// no valid log, is passed over) and a WAL another program has open are found
// without SQLite and refused with that reason: reading past them would give
// a state no writer made.
//
// SQLite is given no temporary file either: the reader keeps its temporary
// tables in memory, where its limits hold them (ReaderLimits.h).
#pragma once

#include <string>

struct sqlite3;

namespace report_database {

struct Opened {
    sqlite3* database = nullptr;  // null when the report was refused; the caller closes it
    int code = 0;                 // SQLite's result code: SQLITE_OK, or why not
    std::string reason;           // why not, in words, for the log; empty when SQLite's message says it
};

// The report at path (the system's name for it), read-only.
Opened OpenForReading(const std::string& path);

}  // namespace report_database
