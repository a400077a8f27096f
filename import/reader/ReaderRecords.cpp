/*
 * Turns records into bytes for a descriptor and back. A record is a kind byte, the payload's
 * length and the payload; numbers take four bytes, little-endian, and a text follows its own
 * length. The writer gathers small records in m_buffer and sends large ones without copying them,
 * while the receiving side checks the header with ReadHeader and passes the payload to the Decode
 * for its kind. Fields carry no tags, so each Write and its Decode must keep the same field order.
 */
#include "import/reader/ReaderRecords.h"

#include <sys/uio.h>

#include <array>
#include <initializer_list>
#include <cerrno>
#include <vector>

#include "storage/common/LittleEndian.h"

namespace reader_records {
namespace {

using NumberBytes = std::array<char, 4>;

NumberBytes Encoded(std::uint32_t value) {
    NumberBytes bytes{};
    DM::StoreLe32(reinterpret_cast<std::uint8_t*>(bytes.data()), value);
    return bytes;
}

// The view points into the array, so callers keep the array in a named local until WritePieces has
// returned; a temporary would leave it dangling.
std::string_view View(const NumberBytes& bytes) { return {bytes.data(), bytes.size()}; }

// Reads a payload front to back; every read fails once one has.
class Cursor {
public:
    explicit Cursor(std::string_view payload) : m_rest(payload) {}

    bool Byte(std::uint8_t& value) {
        // The assignment is also the answer: it records the failure for all later reads and
        // returns false.
        if (!m_ok || m_rest.empty())
            return m_ok = false;
        value = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return true;
    }
    bool Number(std::uint32_t& value) {
        if (!m_ok || m_rest.size() < 4)
            return m_ok = false;
        value = DM::LoadLe32(reinterpret_cast<const std::uint8_t*>(m_rest.data()));
        m_rest.remove_prefix(4);
        return true;
    }
    // The text is not copied: it is valid only as long as the payload's bytes are. The length is
    // compared with what remains after its own four bytes, so a length of 3 followed by two bytes
    // fails.
    bool Text(std::string_view& text) {
        std::uint32_t length = 0;
        if (!Number(length) || length > m_rest.size())
            return m_ok = false;
        text = m_rest.substr(0, length);
        m_rest.remove_prefix(length);
        return true;
    }
    // Whether everything read and nothing is left over.
    bool Done() const { return m_ok && m_rest.empty(); }

private:
    std::string_view m_rest;
    bool m_ok = true;
};

// Writes all of parts, however the pipe takes them.
bool WriteAll(int descriptor, std::vector<iovec> parts) {
    // Index of the first part not yet written completely.
    std::size_t first = 0;
    while (first < parts.size()) {
        // One call takes at most nine parts, the buffer, kind and length plus up to six pieces,
        // well within the system's limit for writev.
        const ssize_t wrote = ::writev(descriptor, parts.data() + first, static_cast<int>(parts.size() - first));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return false;
        auto left = static_cast<std::size_t>(wrote);
        // If parts of 10, 5 and 20 bytes meet a write of 12, the first is passed over and the
        // second continues 2 bytes in with 3 left. Empty parts are passed over too, as 0 >= 0, so
        // an empty buffer in front does not stall the loop.
        while (first < parts.size() && left >= parts[first].iov_len)
            left -= parts[first++].iov_len;
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}

}  // namespace

// Needs five readable bytes. The kind is checked before the cast, so no value outside the
// enumeration's range gets through. Both outputs are already set when an excessive length is
// refused, so they count only after true.
bool ReadHeader(const unsigned char* header, Kind& kind, std::uint32_t& length) {
    if (header[0] < static_cast<std::uint8_t>(Kind::kStep) || header[0] > static_cast<std::uint8_t>(Kind::kEnd))
        return false;
    kind = static_cast<Kind>(header[0]);
    length = DM::LoadLe32(header + 1);
    return length <= kMaxPayloadBytes;
}

// Fails on an unknown step, a truncated text or leftover bytes. The table may already be set by
// then, so the record is usable only after true.
bool Decode(std::string_view payload, StepRecord& record) {
    Cursor cursor(payload);
    std::uint8_t step = 0;
    if (!cursor.Byte(step) || step > static_cast<std::uint8_t>(Step::kLast) || !cursor.Text(record.table))
        return false;
    record.step = static_cast<Step>(step);
    return cursor.Done();
}

bool Decode(std::string_view payload, ErrorRecord& record) {
    Cursor cursor(payload);
    std::uint8_t open = 0;
    std::uint32_t code = 0;
    if (!cursor.Byte(open) || !cursor.Number(code) || !cursor.Text(record.table) || !cursor.Text(record.reason))
        return false;
    record.open = open != 0;
    // The code travels as unsigned and regains its sign here: -1 is sent as four bytes of 0xFF.
    record.code = static_cast<std::int32_t>(code);
    return cursor.Done();
}

bool Decode(std::string_view payload, SelectionRecord& record) {
    Cursor cursor(payload);
    // The single results can be ignored: after one failed read the others fail as well, and Done
    // reports it.
    cursor.Text(record.entityId);
    cursor.Text(record.episodeSource);
    cursor.Text(record.sourceIndexSuffix);
    return cursor.Done();
}

bool Decode(std::string_view payload, RowRecord& record) {
    Cursor cursor(payload);
    cursor.Text(record.entityId);
    cursor.Text(record.metadata);
    return cursor.Done();
}

bool Decode(std::string_view payload, EndRecord& record) {
    Cursor cursor(payload);
    std::uint32_t code = 0;
    cursor.Number(code);
    cursor.Number(record.peakKibibytes);
    // Assigned even when a read failed; then the code is 0 or incomplete information, and Done
    // returns false.
    record.code = static_cast<std::int32_t>(code);
    return cursor.Done();
}

bool RecordWriter::Write(const StepRecord& record) {
    const char step = static_cast<char>(record.step);
    const NumberBytes length = Encoded(static_cast<std::uint32_t>(record.table.size()));
    // The step is sent from the local's address, which stays valid during the call. A table "ab"
    // makes a payload of 1 + 4 + 2 = 7 bytes.
    return WritePieces(Kind::kStep, {std::string_view(&step, 1), View(length), record.table});
}

bool RecordWriter::Write(const ErrorRecord& record) {
    const char open = record.open ? 1 : 0;
    const NumberBytes code = Encoded(static_cast<std::uint32_t>(record.code));
    const NumberBytes table = Encoded(static_cast<std::uint32_t>(record.table.size()));
    const NumberBytes reason = Encoded(static_cast<std::uint32_t>(record.reason.size()));
    return WritePieces(Kind::kError, {std::string_view(&open, 1), View(code), View(table), record.table, View(reason),
                                      record.reason});
}

bool RecordWriter::Write(const SelectionRecord& record) {
    const NumberBytes entity = Encoded(static_cast<std::uint32_t>(record.entityId.size()));
    const NumberBytes episode = Encoded(static_cast<std::uint32_t>(record.episodeSource.size()));
    const NumberBytes suffix = Encoded(static_cast<std::uint32_t>(record.sourceIndexSuffix.size()));
    return WritePieces(Kind::kSelection, {View(entity), record.entityId, View(episode), record.episodeSource,
                                          View(suffix), record.sourceIndexSuffix});
}

bool RecordWriter::Write(const RowRecord& record) {
    const NumberBytes entity = Encoded(static_cast<std::uint32_t>(record.entityId.size()));
    const NumberBytes metadata = Encoded(static_cast<std::uint32_t>(record.metadata.size()));
    // Rows pass false for flush, so many small ones share one write. They wait in the buffer until
    // it is full or a later record takes them along, in order.
    return WritePieces(Kind::kRow, {View(entity), record.entityId, View(metadata), record.metadata}, false);
}

bool RecordWriter::Write(const EndRecord& record) {
    const NumberBytes code = Encoded(static_cast<std::uint32_t>(record.code));
    const NumberBytes peak = Encoded(record.peakKibibytes);
    return WritePieces(Kind::kEnd, {View(code), View(peak)});
}

// True means accepted, not necessarily written: a buffered record's write error shows only in a
// later call. After one failure every call is refused, because the stream may have ended inside a
// record and anything appended would be misread.
bool RecordWriter::WritePieces(Kind kind, std::initializer_list<std::string_view> pieces, bool flush) {
    std::size_t length = 0;
    for (const std::string_view piece : pieces)
        length += piece.size();
    // The reader's values are held to kMaxValueBytes, so this never happens;
    // the import would refuse such a record.
    if (m_failed || length > kMaxPayloadBytes)
        return false;
    const NumberBytes lengthBytes = Encoded(static_cast<std::uint32_t>(length));
    const char kindByte = static_cast<char>(kind);
    // A record that exactly fills the buffer still goes this way.
    if (kHeaderBytes + length + m_buffer.size() <= kBufferBytes) {
        m_buffer += kindByte;
        m_buffer += View(lengthBytes);
        for (const std::string_view piece : pieces)
            m_buffer += piece;
        // The size cannot exceed kBufferBytes here, so without flush only an exactly full buffer
        // is written.
        if (!flush && m_buffer.size() < kBufferBytes)
            return true;
        m_failed = !WriteAll(m_descriptor, {{m_buffer.data(), m_buffer.size()}});
        m_buffer.clear();
        return !m_failed;
    }
    // The buffered records go first to keep the order. The parts merely point at the buffer, the
    // locals and the caller's pieces, so the buffer is cleared only after WriteAll. The
    // const_casts are there because iovec has no const pointer; writev only reads.
    std::vector<iovec> parts{{m_buffer.data(), m_buffer.size()},
                             {const_cast<char*>(&kindByte), 1},
                             {const_cast<char*>(lengthBytes.data()), lengthBytes.size()}};
    for (const std::string_view piece : pieces)
        if (!piece.empty())
            parts.push_back({const_cast<char*>(piece.data()), piece.size()});
    m_failed = !WriteAll(m_descriptor, std::move(parts));
    m_buffer.clear();
    return !m_failed;
}

}  // namespace reader_records
