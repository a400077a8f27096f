/*
 * Keeps the file header as its raw bytes, with accessors that load or store little-endian fields
 * at fixed offsets. The setters leave the checksum stale, so UpdateChecksum has to follow the last
 * of them before the bytes are stored; HasValidChecksum is the matching test on bytes read back.
 */
#include "storage/container/FileHeader.h"

#include <algorithm>
#include <cstring>

#include "storage/common/LittleEndian.h"
#include "storage/container/ContainerChecksum.h"

namespace DM {

namespace {

constexpr std::uint32_t kVersionOffset = 6;
constexpr std::uint32_t kDirectoryOffsetOffset = 8;
constexpr std::uint32_t kHighestIdOffset = 16;
constexpr std::uint32_t kFreeBytesOffset = 20;
constexpr std::uint32_t kAbandonedBytesOffset = 28;
constexpr std::uint32_t kChecksumOffset = 36;  // the checksum covers everything before it

}  // namespace

void FileHeader::SetMagicAndVersion(const std::string& magic, const std::string& version) {
    // Bytes of magic past the sixth are dropped, so they can't run into the version; a shorter
    // string leaves the remaining bytes as they were.
    std::memcpy(m_bytes.data(), magic.data(), std::min<std::size_t>(magic.size(), kVersionOffset));
    std::memcpy(m_bytes.data() + kVersionOffset, version.data(), std::min<std::size_t>(version.size(), kVersionSize));
}

bool FileHeader::StartsWith(const std::string& magic) const {
    // The prefix may be up to 8 bytes and so reach into the version field; an empty one matches
    // every header.
    return magic.size() <= kDirectoryOffsetOffset && std::memcmp(m_bytes.data(), magic.data(), magic.size()) == 0;
}

bool FileHeader::HasVersionAbove(const std::string& version) const {
    // Zero-filled, so that a short version is compared over the field's full width.
    std::array<std::uint8_t, kVersionSize> wanted{};
    std::memcpy(wanted.data(), version.data(), std::min<std::size_t>(version.size(), kVersionSize));
    // The first differing byte decides, so the order is textual, not numeric: "9" ranks above
    // "10".
    return std::memcmp(m_bytes.data() + kVersionOffset, wanted.data(), kVersionSize) > 0;
}

std::uint64_t FileHeader::GetDirectoryOffset() const { return LoadLe64(m_bytes.data() + kDirectoryOffsetOffset); }
void FileHeader::SetDirectoryOffset(std::uint64_t offset) {
    StoreLe64(m_bytes.data() + kDirectoryOffsetOffset, offset);
}

std::uint32_t FileHeader::GetHighestBlockId() const { return LoadLe32(m_bytes.data() + kHighestIdOffset); }
void FileHeader::SetHighestBlockId(std::uint32_t id) { StoreLe32(m_bytes.data() + kHighestIdOffset, id); }

std::uint64_t FileHeader::GetFreeBytes() const { return LoadLe64(m_bytes.data() + kFreeBytesOffset); }
void FileHeader::SetFreeBytes(std::uint64_t bytes) { StoreLe64(m_bytes.data() + kFreeBytesOffset, bytes); }

std::uint64_t FileHeader::GetAbandonedBytes() const { return LoadLe64(m_bytes.data() + kAbandonedBytesOffset); }
void FileHeader::SetAbandonedBytes(std::uint64_t bytes) {
    StoreLe64(m_bytes.data() + kAbandonedBytesOffset, bytes);
}

bool FileHeader::HasValidChecksum() const {
    return LoadLe32(m_bytes.data() + kChecksumOffset) == ContainerChecksum(m_bytes.data(), kChecksumOffset);
}

void FileHeader::UpdateChecksum() {
    // The sum covers bytes 0 to 35 and is stored at 36, outside its own range, so a repeated call
    // changes nothing.
    StoreLe32(m_bytes.data() + kChecksumOffset, ContainerChecksum(m_bytes.data(), kChecksumOffset));
}

}  // namespace DM
