#include "import/reader/ReportWal.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace report_wal {
namespace {

// The log's header: magic (its last bit: checksums of big-endian words),
// format version, page size, checkpoint number, two salts, two checksums.
constexpr std::size_t kLogHeaderBytes = 32;
constexpr std::uint32_t kMagicMask = 0xFFFFFFFE;
constexpr std::uint32_t kMagic = 0x377F0682;
constexpr std::uint32_t kFormatVersion = 3007000;
constexpr std::size_t kPageSizeAt = 8;
constexpr std::size_t kSaltsAt = 16;
constexpr std::size_t kHeaderChecksumAt = 24;
// A frame's header: page number, database size after a commit (0 on other
// frames), the log's salts, two checksums.
constexpr std::size_t kFrameHeaderBytes = 24;
constexpr std::size_t kCommitSizeAt = 4;
constexpr std::size_t kFrameSaltsAt = 8;
constexpr std::size_t kFrameChecksumAt = 16;
constexpr std::size_t kSaltBytes = 8;
// The bytes of a frame's header its checksum covers.
constexpr std::size_t kFrameChecksummedBytes = 8;
// Page sizes SQLite writes: powers of two from 512 to 65,536 bytes; the
// database header keeps its size at byte 16 (big-endian, 1 for 65,536).
constexpr std::uint32_t kSmallestPage = 512;
constexpr std::uint32_t kLargestPage = 65536;
constexpr std::size_t kDatabasePageSizeAt = 16;

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[3]} << 24) | (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[1]} << 8) |
           bytes[0];
}

bool IsPageSize(std::uint32_t size) {
    return size >= kSmallestPage && size <= kLargestPage && (size & (size - 1)) == 0;
}

// The log's running checksum: over pairs of 32-bit words, each sum taking
// the other in (a Fibonacci-weighted sum, as SQLite computes it).
struct Checksum {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    bool bigEndianWords = false;

    // size: a multiple of 8 bytes.
    void Add(const unsigned char* bytes, std::size_t size) {
        for (std::size_t at = 0; at + 8 <= size; at += 8) {
            const std::uint32_t a = bigEndianWords ? BigEndian32(bytes + at) : LittleEndian32(bytes + at);
            const std::uint32_t b = bigEndianWords ? BigEndian32(bytes + at + 4) : LittleEndian32(bytes + at + 4);
            first += a + second;
            second += b + first;
        }
    }
    bool Matches(const unsigned char* stored) const {
        return BigEndian32(stored) == first && BigEndian32(stored + 4) == second;
    }
};

bool ReadExactly(int descriptor, unsigned char* bytes, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(descriptor, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The report's page size; 0 when its header names none (SQLite then finds
// no database in it, whatever the log holds).
std::uint32_t ReportPageSize(int report) {
    std::array<unsigned char, 2> size{};
    if (!ReadExactly(report, size.data(), size.size(), kDatabasePageSizeAt))
        return 0;
    const std::uint32_t value = (std::uint32_t{size[0]} << 8) | size[1];
    const std::uint32_t pageSize = value == 1 ? kLargestPage : value;
    return IsPageSize(pageSize) ? pageSize : 0;
}

// The log's header when it is one SQLite reads: its checksum seeds the frames'.
struct LogHeader {
    std::uint32_t pageSize = 0;
    std::array<unsigned char, kSaltBytes> salts{};
    Checksum checksum;
};

bool ReadLogHeader(int wal, LogHeader& header) {
    std::array<unsigned char, kLogHeaderBytes> bytes{};
    if (!ReadExactly(wal, bytes.data(), bytes.size(), 0))
        return false;
    const std::uint32_t magic = BigEndian32(bytes.data());
    if ((magic & kMagicMask) != kMagic || BigEndian32(bytes.data() + 4) != kFormatVersion)
        return false;
    header.pageSize = BigEndian32(bytes.data() + kPageSizeAt);
    if (!IsPageSize(header.pageSize))
        return false;
    header.checksum.bigEndianWords = (magic & 1) != 0;
    header.checksum.Add(bytes.data(), kHeaderChecksumAt);
    std::memcpy(header.salts.data(), bytes.data() + kSaltsAt, kSaltBytes);
    return header.checksum.Matches(bytes.data() + kHeaderChecksumAt);
}

}  // namespace

Pending PendingWrites(int report, int wal) {
    LogHeader header;
    if (!ReadLogHeader(wal, header))
        return Pending::kNone;
    const std::uint32_t reportPageSize = ReportPageSize(report);
    if (reportPageSize == 0)
        return Pending::kNone;
    struct stat status {};
    if (::fstat(report, &status) != 0)
        return Pending::kWrites;
    const off_t reportBytes = status.st_size;

    // Whether the latest copy of each page in the committed frames equals
    // the report's page; the frames after the last commit count only once
    // a commit ends them.
    std::unordered_map<std::uint32_t, bool> committed;
    std::vector<std::pair<std::uint32_t, bool>> uncommitted;
    std::int64_t committedPages = 0;  // the database's size after the last commit
    const std::size_t frameBytes = kFrameHeaderBytes + header.pageSize;
    std::vector<unsigned char> frame(frameBytes);
    std::vector<unsigned char> page(header.pageSize);
    Checksum checksum = header.checksum;
    for (off_t offset = kLogHeaderBytes; ReadExactly(wal, frame.data(), frameBytes, offset);
         offset += static_cast<off_t>(frameBytes)) {
        const std::uint32_t pageNumber = BigEndian32(frame.data());
        if (pageNumber == 0 || std::memcmp(frame.data() + kFrameSaltsAt, header.salts.data(), kSaltBytes) != 0)
            break;
        checksum.Add(frame.data(), kFrameChecksummedBytes);
        checksum.Add(frame.data() + kFrameHeaderBytes, header.pageSize);
        if (!checksum.Matches(frame.data() + kFrameChecksumAt))
            break;
        if (offset + static_cast<off_t>(frameBytes) > kMaxCheckedBytes)
            return Pending::kTooLong;
        const off_t pageAt = static_cast<off_t>(pageNumber - 1) * header.pageSize;
        const bool same = header.pageSize == reportPageSize &&
                          ReadExactly(report, page.data(), page.size(), pageAt) &&
                          std::memcmp(page.data(), frame.data() + kFrameHeaderBytes, page.size()) == 0;
        uncommitted.emplace_back(pageNumber, same);
        if (const std::uint32_t size = BigEndian32(frame.data() + kCommitSizeAt); size != 0) {
            for (const auto& [number, equal] : uncommitted)
                committed[number] = equal;
            uncommitted.clear();
            committedPages = size;
        }
    }
    if (committed.empty())
        return Pending::kNone;
    if (committedPages * header.pageSize > reportBytes)
        return Pending::kWrites;
    for (const auto& [number, equal] : committed)
        if (!equal)
            return Pending::kWrites;
    return Pending::kNone;
}

}  // namespace report_wal
