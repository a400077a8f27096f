// The records in which the report's reader tells the import what it read,
// on its standard output (a pipe), one after another: the step it is at
// (for the import's log, should it have to end the reader there), an error,
// the selection the walk up the report items found, each plot-entity row of
// the selection, and its end.
//
// A record is its kind (1 byte), its payload's length in bytes (4 bytes,
// little-endian) and the payload; a payload holds numbers (4 bytes,
// little-endian, signed) and texts (their length as a number, then their
// bytes). A length beyond kMaxPayloadBytes, or a payload that does not hold
// what its kind says, makes the stream unreadable: the reader writes none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "import/reader/ReaderLimits.h"

namespace reader_records {

enum class Kind : std::uint8_t { kStep = 1, kError, kSelection, kRow, kEnd };

// Where the reader is, in the order it gets there.
enum class Step : std::uint8_t {
    kStarting = 0,   // not yet said (the process is starting)
    kOpening,        // opening the report and checking its state
    kLoadingSchema,  // SQLite loading the report's schema
    kChecking,       // checking what kind of table a name is, and its columns
    kReading,        // reading a table
    kCopyingItems,   // copying the item tables for the walk
    kWalkingItems,   // walking up the report items
    kLast = kWalkingItems
};

constexpr std::size_t kHeaderBytes = 5;
// A row's two texts, each a value of SQLite's (at most kMaxValueBytes), with
// their lengths.
constexpr std::uint32_t kMaxPayloadBytes = 2 * report_reader::kMaxValueBytes + 8;

struct StepRecord {
    Step step = Step::kStarting;
    std::string_view table;  // as the read-error text names it; may be empty
};

struct ErrorRecord {
    bool open = false;  // the report did not open; else a read of table failed
    std::int32_t code = 0;  // SQLite's result code
    std::string_view table;
    std::string_view reason;  // UTF-8; empty where SQLite's text for the code says it
};

struct SelectionRecord {
    std::string_view entityId;           // the plot entity read, or empty for all
    std::string_view episodeSource;      // the episode met on the walk, or empty
    std::string_view sourceIndexSuffix;  // " [#<index>]" per "src_index" row of the item
};

struct RowRecord {
    std::string_view entityId;  // the row's "entity_id"
    std::string_view metadata;  // its JSON text
};

struct EndRecord {
    std::int32_t code = 0;  // SQLite's result code of the plot-entity read
    std::uint32_t peakKibibytes = 0;  // the reader's peak resident memory
};

// The kind and payload length a record's first kHeaderBytes give; false for
// an unknown kind or a length beyond kMaxPayloadBytes.
bool ReadHeader(const unsigned char* header, Kind& kind, std::uint32_t& length);

// A payload read back into its record, whose texts point into it; false
// when it does not hold exactly that record.
bool Decode(std::string_view payload, StepRecord& record);
bool Decode(std::string_view payload, ErrorRecord& record);
bool Decode(std::string_view payload, SelectionRecord& record);
bool Decode(std::string_view payload, RowRecord& record);
bool Decode(std::string_view payload, EndRecord& record);

// Writes records on a descriptor (blocking); false once a write failed.
// Rows wait in a buffer of kBufferBytes, so that many small ones go out in
// one write; every other record goes out at once with those before it.
class RecordWriter {
public:
    explicit RecordWriter(int descriptor) : m_descriptor(descriptor) {}

    bool Write(const StepRecord& record);
    bool Write(const ErrorRecord& record);
    bool Write(const SelectionRecord& record);
    // A long row's texts go out from where they are, uncopied.
    bool Write(const RowRecord& record);
    bool Write(const EndRecord& record);

    static constexpr std::size_t kBufferBytes = 64 * 1024;  // a pipe's worth

private:
    // The record of kind whose payload is the pieces one after another;
    // flush: out now, with the buffer.
    bool WritePieces(Kind kind, std::initializer_list<std::string_view> pieces, bool flush = true);

    int m_descriptor;
    std::string m_buffer;  // records not yet written
    bool m_failed = false;
};

}  // namespace reader_records
