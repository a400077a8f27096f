// ReportWal tells whether a report's write-ahead log ("<report>-wal") holds
// writes that are not in the report itself. The import reads the report
// alone, as an immutable file; a log whose writes SQLite would lay over it
// makes the report read as a state no writer left, while a log that is no
// valid log of SQLite's, or whose every committed page the report holds
// already (a writer that checkpointed and died), changes nothing.
//
// It reads the log as SQLite's file format lays it out: a 32-byte header
// (magic, format version, page size, salts, a checksum of the header), then
// frames of a 24-byte header (page number, the database's size in pages on
// a commit frame, the salts, a checksum that runs on from the frame before)
// and one page. The valid frames are those from the first on whose salts
// and checksums match; only those up to the last commit among them count.
#pragma once

#include <cstdint>

namespace report_wal {

enum class Pending {
    kNone,      // no valid log, or its committed pages all as the report holds them
    kWrites,    // committed pages the report does not hold
    kTooLong,   // more valid frames than the check reads (kMaxCheckedBytes)
};

// The most of a log the check reads: a writer checkpoints every 1,000 pages
// by default, a few MiB; a log this long is read in a fraction of a second.
constexpr std::int64_t kMaxCheckedBytes = std::int64_t{256} << 20;

// report and wal: descriptors of the report and of its log (regular files),
// read with pread only.
Pending PendingWrites(int report, int wal);

}  // namespace report_wal
