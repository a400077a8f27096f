// FileHeader is the 40-byte image of the header at offset 0 of a trace file:
//
//   0  6  magic, ASCII without terminator ("ovtrc_")
//   6  2  version, two ASCII digits ("05")
//   8  8  u64 file offset of the directory block of the last commit; 0 before the first
//  16  4  u32 highest block id issued so far
//  20  8  u64 free bytes
//  28  8  u64 abandoned bytes
//  36  4  u32 checksum of bytes 0 to 35
//
// All integers little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace DM {

class FileHeader {
public:
    static constexpr std::uint32_t kSize = 40;
    static constexpr std::uint32_t kVersionSize = 2;

    FileHeader() { Clear(); }

    void Clear() { m_bytes.fill(0); }
    std::uint8_t* GetBytes() { return m_bytes.data(); }
    const std::uint8_t* GetBytes() const { return m_bytes.data(); }

    // Puts a 6-character magic and the 2-character version at the start.
    void SetMagicAndVersion(const std::string& magic, const std::string& version);
    // Whether the header starts with magic (6 or 8 characters, the latter
    // covering the version too).
    bool StartsWith(const std::string& magic) const;
    // Whether the header's version compares byte-wise greater than version.
    bool HasVersionAbove(const std::string& version) const;

    std::uint64_t GetDirectoryOffset() const;
    void SetDirectoryOffset(std::uint64_t offset);
    std::uint32_t GetHighestBlockId() const;
    void SetHighestBlockId(std::uint32_t id);
    std::uint64_t GetFreeBytes() const;
    void SetFreeBytes(std::uint64_t bytes);
    std::uint64_t GetAbandonedBytes() const;
    void SetAbandonedBytes(std::uint64_t bytes);

    bool HasValidChecksum() const;
    void UpdateChecksum();

private:
    std::array<std::uint8_t, kSize> m_bytes;
};

}  // namespace DM
