// What the report's reader may take of the machine. The reader is a process
// of its own (ReportReader), so that the system holds it to these however
// SQLite spends them, also where SQLite asks no interrupt (loading a schema,
// preparing a statement), and the import ends it at its time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace report_reader {

// The longest text or blob SQLite hands out, in bytes; a row with a longer
// value ends its query with SQLITE_TOOBIG. 64 MiB: a plot entity with
// hundreds of thousands of instances takes a few.
constexpr int kMaxValueBytes = 64 * 1024 * 1024;

// SQLite's heap in the reader, its temporary tables included: beyond it
// SQLite answers SQLITE_NOMEM. 256 MiB: a row of kMaxValueBytes, the page
// cache and the walk's copies of the item tables take a third of it.
constexpr std::int64_t kHeapBytes = std::int64_t{256} << 20;

// The reader's address space: SQLite's heap, the program's code and a
// stack. Not under the address sanitizer, whose shadow memory reserves
// terabytes of it; there SQLite's heap limit holds the reader.
constexpr std::uint64_t kAddressSpaceBytes = std::uint64_t{512} << 20;

// What the reader may write to a file: nothing. Its temporary tables stay in
// memory; a write to a file beyond this ends it (SIGXFSZ).
constexpr std::uint64_t kFileBytes = 0;

// How much longer than the import's time limit the system lets the reader
// run on its own processor time, should the import not end it first.
constexpr std::chrono::seconds kProcessorGrace{1};

// A process's peak resident memory (VmHWM) as its status file ("/proc/self/status",
// "/proc/<pid>/status") tells it, in bytes; 0 when it tells none (a process
// that has ended).
std::uint64_t PeakResidentBytes(const char* statusFile);

// Holds the calling process to the limits above and to processorTime of
// processor time (whole seconds, rounded up, with kProcessorGrace), and ends
// it when its parent ends. The reader calls it first thing.
void LimitThisProcess(std::chrono::milliseconds processorTime);

}  // namespace report_reader
