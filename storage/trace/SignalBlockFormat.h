// The blocks that hold a signal's samples, little-endian throughout:
//
// - the signal directory (type 3): 24-byte entries, one per block pair, in
//   ascending order of first sample index and first time; its id is the
//   DirBlockId of the signal's key;
// - data blocks (type 4): the u32 DirBlockId of the owning signal, then the
//   samples (fixed-size back to back, or each behind its base-128 length);
// - time blocks, own (type 5) or shared (type 6): a head, then one signed
//   64-bit stamp per sample and one end slot (the time that follows the block);
// - time-block reference lists (type 7): the u32 DataBlockIds of the data
//   blocks that use one shared time block, its first owner first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/TraceTime.h"
#include "storage/common/LittleEndian.h"

namespace DM {

enum SignalBlockType : std::uint32_t {
    kBlockTypeSignalDirectory = 3,
    kBlockTypeSampleData = 4,
    kBlockTypeOwnTime = 5,
    kBlockTypeSharedTime = 6,
    kBlockTypeTimeBlockList = 7,
};

// 8-byte first time (ns) + 8-byte first sample index + 4-byte TimeBlockId +
// 4-byte DataBlockId.
constexpr std::uint32_t kSignalDirectoryEntrySize = 24;

struct SignalDirectoryEntry {
    std::int64_t firstTime = 0;   // ns, gap flag cleared
    std::int64_t firstIndex = 0;  // index of the pair's first sample
    std::uint32_t timeBlockId = 0;
    std::uint32_t dataBlockId = 0;

    static SignalDirectoryEntry Load(const std::uint8_t* bytes);
    void Store(std::uint8_t* bytes) const;
    // Stores the entry as entry k of a directory's contents.
    void StoreAt(std::uint8_t* directory, std::uint32_t k) const {
        Store(directory + static_cast<std::size_t>(k) * kSignalDirectoryEntrySize);
    }
    bool operator==(const SignalDirectoryEntry&) const = default;
};

// The entries of a directory block's contents; a size that is no multiple of
// 24 bytes leaves the rest unread.
class SignalDirectoryView {
public:
    SignalDirectoryView(const std::uint8_t* bytes, std::uint32_t size) : m_bytes(bytes), m_size(size) {}

    std::uint32_t GetEntryCount() const { return m_size / kSignalDirectoryEntrySize; }
    SignalDirectoryEntry operator[](std::uint32_t k) const { return SignalDirectoryEntry::Load(m_bytes + k * kSignalDirectoryEntrySize); }

private:
    const std::uint8_t* m_bytes;
    std::uint32_t m_size;
};

// The u32 DirBlockId in front of the samples of a data block.
constexpr std::uint32_t kDataBlockHeadSize = 4;

// A time block's head: 12 bytes (reference word, first sample index) when its
// first u32 is not 0, else 16 (0, reference word, first sample index). The
// form of a block's head never changes.
constexpr std::uint32_t kShortTimeHeadSize = 12;
constexpr std::uint32_t kLongTimeHeadSize = 16;
constexpr std::uint32_t kStampSize = 8;

// The size of the head of the time block at block, which holds at least 12
// bytes.
inline std::uint32_t TimeHeadSize(const std::uint8_t* block) {
    return LoadLe32(block) == 0 ? kLongTimeHeadSize : kShortTimeHeadSize;
}

struct TimeBlockHead {
    std::uint32_t size = 0;        // 12 or 16 bytes
    std::uint32_t referenceWord = 0;  // own: the data block's id; shared: the reference list's id
    std::int64_t firstIndex = 0;

    // The head of a time block of size bytes, or nothing when the block is too
    // short to hold its head and the end slot, or its stamps are not whole.
    static std::optional<TimeBlockHead> Read(const std::uint8_t* block, std::uint32_t size);
    // Writes the head at the start of a block (size bytes of it).
    void Store(std::uint8_t* block) const;
    // Where the reference word stands in a block with this head.
    std::uint32_t ReferenceWordOffset() const { return size - 12; }
    // The samples of a block of blockSize bytes: all stamps but the end slot.
    std::uint32_t SampleCount(std::uint32_t blockSize) const { return (blockSize - size) / kStampSize - 1; }
};

}  // namespace DM
