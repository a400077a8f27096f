/*
 * Moves directory entries and time-block heads between raw block bytes and structs. Read rejects
 * blocks that are too short or unevenly sized, while Load and Store expect the caller to provide
 * enough bytes.
 */
#include "storage/trace/SignalBlockFormat.h"

namespace DM {

SignalDirectoryEntry SignalDirectoryEntry::Load(const std::uint8_t* bytes) {
    return {static_cast<std::int64_t>(LoadLe64(bytes)), static_cast<std::int64_t>(LoadLe64(bytes + 8)),
            LoadLe32(bytes + 16), LoadLe32(bytes + 20)};
}

void SignalDirectoryEntry::Store(std::uint8_t* bytes) const {
    StoreLe64(bytes, static_cast<std::uint64_t>(firstTime));
    StoreLe64(bytes + 8, static_cast<std::uint64_t>(firstIndex));
    StoreLe32(bytes + 16, timeBlockId);
    StoreLe32(bytes + 20, dataBlockId);
}

std::optional<TimeBlockHead> TimeBlockHead::Read(const std::uint8_t* block, std::uint32_t size) {
    if (size < kShortTimeHeadSize)
        return std::nullopt;
    TimeBlockHead head;
    head.size = TimeHeadSize(block);
    // Testing the length first keeps the unsigned subtraction from wrapping. With a 12-byte head,
    // 20 bytes pass as zero samples plus the end slot, and 24 bytes fail.
    if (size < head.size + kStampSize || (size - head.size) % kStampSize != 0)
        return std::nullopt;
    head.referenceWord = LoadLe32(block + head.ReferenceWordOffset());
    head.firstIndex = static_cast<std::int64_t>(LoadLe64(block + head.size - 8));
    return head;
}

void TimeBlockHead::Store(std::uint8_t* block) const {
    // The leading 0 marks the long form. The short form starts with the reference word itself,
    // which must therefore not be 0.
    if (size == kLongTimeHeadSize)
        StoreLe32(block, 0);
    StoreLe32(block + ReferenceWordOffset(), referenceWord);
    StoreLe64(block + size - 8, static_cast<std::uint64_t>(firstIndex));
}

}  // namespace DM
