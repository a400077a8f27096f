// Access lists set and read as setfacl and getfacl do, without them: the
// kernel's form of "system.posix_acl_access" (and of a folder's
// "system.posix_acl_default"), a version and 8-byte entries (tag,
// permissions, id), little-endian on the machines we build for, in the
// order of their tags and ids.
#pragma once

#include <sys/xattr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace test {

constexpr char kAccessList[] = "system.posix_acl_access";
constexpr char kDefaultAccessList[] = "system.posix_acl_default";

struct AclEntry {
    enum Tag : std::uint16_t {
        kOwner = 0x01,
        kUser = 0x02,
        kOwningGroup = 0x04,
        kGroup = 0x08,
        kMask = 0x10,
        kOthers = 0x20,
    };
    static constexpr std::uint32_t kNoId = 0xFFFFFFFF;

    std::uint16_t tag;
    std::uint16_t permissions;  // 4 read, 2 write, 1 execute
    std::uint32_t id = kNoId;   // of a named user or group

    bool operator==(const AclEntry&) const = default;
};

// Gives the file or folder the list (attribute: which of its two); false
// where the system refuses (a file system without access lists).
inline bool SetAccessList(const std::filesystem::path& path, std::vector<AclEntry> entries,
                          const char* attribute = kAccessList) {
    std::sort(entries.begin(), entries.end(),
              [](const AclEntry& a, const AclEntry& b) { return std::tie(a.tag, a.id) < std::tie(b.tag, b.id); });
    std::string list(4, '\0');
    list[0] = 2;
    for (const AclEntry& entry : entries)
        list.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return ::setxattr(path.c_str(), attribute, list.data(), list.size(), 0) == 0;
}

// The list the file has; empty where it has none (its mode says all).
inline std::vector<AclEntry> AccessListOf(const std::filesystem::path& path, const char* attribute = kAccessList) {
    std::string list(64 * 1024, '\0');
    const ssize_t size = ::lgetxattr(path.c_str(), attribute, list.data(), list.size());
    std::vector<AclEntry> entries;
    for (ssize_t at = 4; size > 0 && at + 8 <= size; at += 8) {
        AclEntry entry{};
        std::memcpy(&entry, list.data() + at, sizeof entry);
        entries.push_back(entry);
    }
    return entries;
}

// Gives a folder a default access list that lets the group write the files
// made in it, as setfacl -d -m g:group:rw does.
inline bool LetGroupWriteNewFiles(const std::filesystem::path& folder, std::uint32_t group) {
    return SetAccessList(folder,
                         {{AclEntry::kOwner, 7},
                          {AclEntry::kOwningGroup, 7},
                          {AclEntry::kGroup, 6, group},
                          {AclEntry::kMask, 7},
                          {AclEntry::kOthers, 0}},
                         kDefaultAccessList);
}

}  // namespace test
