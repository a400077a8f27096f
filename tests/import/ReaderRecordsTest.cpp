// The records between the report's reader and the import: each kind read
// back as it was written, many small ones in one write and a long row in
// place; and a header or payload that does not hold what it says, which the
// import refuses before it allocates anything for it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "import/reader/ReaderRecords.h"

namespace reader_records_test {
namespace {

using namespace reader_records;

// What a writer put on a pipe, read to its end.
std::string WrittenBy(const std::function<void(RecordWriter&)>& write) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    std::string bytes;
    // A pipe holds only a limited amount, and the tests write more than three of the writer's
    // buffers. Without a thread that reads meanwhile, a blocking write to the full pipe would
    // never return.
    std::thread drain([&] {
        char buffer[65536];
        // A read gives 0 once the last writing end is closed and the pipe is empty, which ends the
        // loop.
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(got));
    });
    {
        // The inner block ends the writer's life before its descriptor is closed, so anything it
        // still does as it is destroyed finds the pipe open.
        RecordWriter writer(ends[1]);
        write(writer);
    }
    ::close(ends[1]);
    // The join must follow the close of the writing end, or the thread would wait for more bytes
    // without end. It must also come before bytes is returned, since the thread appends to it.
    drain.join();
    ::close(ends[0]);
    return bytes;
}

// The records in bytes, each as its kind and payload.
std::vector<std::pair<Kind, std::string>> Records(std::string_view bytes) {
    std::vector<std::pair<Kind, std::string>> records;
    // Fewer bytes than a header cannot start a record. Any such rest stays in bytes and fails the
    // check after the loop.
    while (bytes.size() >= kHeaderBytes) {
        Kind kind{};
        std::uint32_t length = 0;
        EXPECT_TRUE(ReadHeader(reinterpret_cast<const unsigned char*>(bytes.data()), kind, length));
        EXPECT_LE(kHeaderBytes + length, bytes.size());
        records.emplace_back(kind, std::string(bytes.substr(kHeaderBytes, length)));
        bytes.remove_prefix(kHeaderBytes + length);
    }
    EXPECT_TRUE(bytes.empty()) << "a record cut short";
    return records;
}

TEST(ReaderRecords, EachKindReadsBackAsWrittenThoughRowsWaitForTheNextRecord) {
    // Three times the writer's buffer, so this row cannot fit in it whole, unlike the small rows
    // written before it.
    const std::string longMetadata(RecordWriter::kBufferBytes * 3, 'x');
    const std::string bytes = WrittenBy([&](RecordWriter& writer) {
        EXPECT_TRUE(writer.Write(StepRecord{Step::kLoadingSchema, "reportitem_data"}));
        EXPECT_TRUE(writer.Write(SelectionRecord{"5", "ep-A", " [#3]"}));
        for (int i = 0; i < 1000; ++i)
            EXPECT_TRUE(writer.Write(RowRecord{std::to_string(i), "{}"}));
        EXPECT_TRUE(writer.Write(RowRecord{"7", longMetadata}));
        // The table text holds quotes and a comma, as when an error names two tables at once, and
        // must come back unchanged.
        EXPECT_TRUE(writer.Write(ErrorRecord{false, 7, "reportitem', 'reportitem_data", "out of memory"}));
        EXPECT_TRUE(writer.Write(EndRecord{0, 4096}));
    });
    const auto records = Records(bytes);
    // One step, one selection, 1000 short rows, the long row, one error and one end make 1005. The
    // indexes below rest on this order, so a record added above shifts them.
    ASSERT_EQ(records.size(), 1005u);

    StepRecord step;
    ASSERT_TRUE(Decode(records[0].second, step));
    EXPECT_EQ(step.step, Step::kLoadingSchema);
    EXPECT_EQ(step.table, "reportitem_data");
    SelectionRecord selection;
    ASSERT_TRUE(Decode(records[1].second, selection));
    EXPECT_EQ(selection.entityId, "5");
    EXPECT_EQ(selection.episodeSource, "ep-A");
    EXPECT_EQ(selection.sourceIndexSuffix, " [#3]");
    // Short row i is record 2 + i, behind the step and the selection, so they fill 2 to 1001 and
    // the long row is 1002.
    for (int i = 0; i < 1000; ++i) {
        RowRecord row;
        // Decode gets the payload alone, without the header, so the kind needs a check of its own.
        ASSERT_EQ(records[2 + i].first, Kind::kRow);
        ASSERT_TRUE(Decode(records[2 + i].second, row));
        EXPECT_EQ(row.entityId, std::to_string(i));
        EXPECT_EQ(row.metadata, "{}");
    }
    RowRecord longRow;
    ASSERT_TRUE(Decode(records[1002].second, longRow));
    EXPECT_EQ(longRow.metadata, longMetadata) << "in its place, after the rows before it";
    ErrorRecord error;
    ASSERT_TRUE(Decode(records[1003].second, error));
    EXPECT_FALSE(error.open);
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(error.table, "reportitem', 'reportitem_data");
    EXPECT_EQ(error.reason, "out of memory");
    EndRecord end;
    ASSERT_TRUE(Decode(records[1004].second, end));
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.peakKibibytes, 4096u);
}

TEST(ReaderRecords, WhatHoldsNoRecordIsRefused) {
    // Builds a header by hand: the kind in one byte, then the length in four, lowest byte first. A
    // length of 0x01020304 becomes 04 03 02 01.
    auto header = [](std::uint8_t kind, std::uint32_t length) {
        return std::array<unsigned char, kHeaderBytes>{kind, static_cast<unsigned char>(length),
                                                       static_cast<unsigned char>(length >> 8),
                                                       static_cast<unsigned char>(length >> 16),
                                                       static_cast<unsigned char>(length >> 24)};
    };
    Kind kind{};
    std::uint32_t length = 0;
    // The largest length still passes and one byte more does not, which pins the limit from both
    // sides.
    EXPECT_TRUE(ReadHeader(header(static_cast<std::uint8_t>(Kind::kRow), kMaxPayloadBytes).data(), kind, length));
    EXPECT_FALSE(ReadHeader(header(static_cast<std::uint8_t>(Kind::kRow), kMaxPayloadBytes + 1).data(), kind, length))
        << "a length beyond any row is refused before it is allocated";
    // With a small length, only the kind can be the reason to refuse: 0 lies before the first
    // kind, and the next check takes the number after kEnd.
    EXPECT_FALSE(ReadHeader(header(0, 4).data(), kind, length));
    EXPECT_FALSE(ReadHeader(header(static_cast<std::uint8_t>(Kind::kEnd) + 1, 4).data(), kind, length));

    // Read lowest byte first, these are 0x7FFFFFFF, or 2147483647, while a single byte of text
    // follows in the case below.
    const std::string bigText("\xFF\xFF\xFF\x7F", 4);  // a text said to be 2 GiB long
    RowRecord row;
    StepRecord step;
    EndRecord end;
    // Each payload breaks one rule. In the second, the length 1 and its "x" use all five bytes,
    // leaving none for the next text's length; in the third, two empty texts use eight bytes and
    // the ninth is left over. The strings are given their sizes because a NUL would otherwise end
    // them early.
    const struct {
        const char* name;
        bool decoded;
    } cases[] = {
        {"a row whose text is longer than its payload", Decode(bigText + "x", row)},
        {"a row without its second text", Decode(std::string("\1\0\0\0x", 5), row)},
        {"a row with bytes left over", Decode(std::string("\0\0\0\0\0\0\0\0!", 9), row)},
        {"a step beyond the last", Decode(std::string("\x09\0\0\0\0", 5), step)},
        {"an end of three bytes", Decode(std::string("\0\0\0", 3), end)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(c.decoded) << c.name;
}

}  // namespace
}  // namespace reader_records_test
