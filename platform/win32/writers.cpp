#include "platform/win32/internal/writers.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// An account's or group's entry, with the text it points into.
constexpr std::size_t kEntryBytes = 16 * 1024;
// Groups with thousands of members need more; beyond this nobody is trusted.
constexpr std::size_t kMostEntryBytes = 1024 * 1024;

// Whether the account of a member's name is the user or the superuser; a name
// without an account is someone the group may yet hold.
bool NamesATrustedUser(const char* name) {
    std::vector<char> text(kEntryBytes);
    passwd entry {};
    passwd* found = nullptr;
    int error = 0;
    while ((error = ::getpwnam_r(name, &entry, text.data(), text.size(), &found)) == ERANGE &&
           text.size() < kMostEntryBytes)
        text.resize(text.size() * 2);
    return error == 0 && found != nullptr && IsTrustedOwner(found->pw_uid);
}

bool MembersAreTrusted(gid_t group) {
    std::vector<char> text(kEntryBytes);
    struct group entry {};
    struct group* found = nullptr;
    int error = 0;
    while ((error = ::getgrgid_r(group, &entry, text.data(), text.size(), &found)) == ERANGE &&
           text.size() < kMostEntryBytes)
        text.resize(text.size() * 2);
    if (error != 0)
        return false;
    if (found == nullptr)
        return true;
    for (char** member = found->gr_mem; *member != nullptr; ++member)
        if (!NamesATrustedUser(*member))
            return false;
    return true;
}

// Whether no other account has the group as its primary group. The account
// database is walked through one stream per process, hence the lock.
bool NoOtherAccountHasItFirst(gid_t group) {
    static std::mutex walk;
    std::lock_guard hold(walk);
    std::vector<char> text(kEntryBytes);
    passwd entry {};
    passwd* found = nullptr;
    bool others = false;
    int error = 0;
    ::setpwent();
    while ((error = ::getpwent_r(&entry, text.data(), text.size(), &found)) == 0 && found != nullptr)
        if (found->pw_gid == group && !IsTrustedOwner(found->pw_uid)) {
            others = true;
            break;
        }
    ::endpwent();
    // ENOENT ends the walk; any other error leaves the rest unknown.
    return !others && (error == 0 || error == ENOENT);
}

// The access list as the kernel keeps it in "system.posix_acl_access": a
// 4-byte version (2), then 8-byte entries of a 2-byte tag, 2-byte
// permissions and a 4-byte id, each little-endian.
constexpr std::uint32_t kAccessListVersion = 2;
constexpr std::size_t kHeadBytes = 4;
constexpr std::size_t kEntrySize = 8;
// The kernel's own bound for an extended attribute's value.
constexpr std::size_t kMostListBytes = 64 * 1024;
enum : std::uint16_t {
    kOwningUser = 0x01,
    kNamedUser = 0x02,
    kOwningGroup = 0x04,
    kNamedGroup = 0x08,
    kMask = 0x10,
    kEveryone = 0x20,
};
constexpr std::uint16_t kWrite = 0x02;

std::uint32_t LittleEndian(const unsigned char* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

enum class ListVerdict { kNone, kTrusted, kOthers };

// What the access list, if the object has one, lets others do.
ListVerdict AccessListWriters(int descriptor, gid_t owningGroup) {
    // An O_PATH descriptor takes no attribute calls of its own; its name in
    // /proc is the very object.
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t size = ::getxattr(name.c_str(), "system.posix_acl_access", nullptr, 0);
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP ? ListVerdict::kNone : ListVerdict::kOthers;
    if (static_cast<std::size_t>(size) < kHeadBytes || static_cast<std::size_t>(size) > kMostListBytes)
        return ListVerdict::kOthers;
    std::vector<unsigned char> list(static_cast<std::size_t>(size));
    if (::getxattr(name.c_str(), "system.posix_acl_access", list.data(), list.size()) != size ||
        LittleEndian(list.data(), 4) != kAccessListVersion || (list.size() - kHeadBytes) % kEntrySize != 0)
        return ListVerdict::kOthers;
    std::uint16_t mask = 0x7;
    for (std::size_t at = kHeadBytes; at < list.size(); at += kEntrySize)
        if (LittleEndian(&list[at], 2) == kMask)
            mask = static_cast<std::uint16_t>(LittleEndian(&list[at + 2], 2));
    for (std::size_t at = kHeadBytes; at < list.size(); at += kEntrySize) {
        const auto tag = static_cast<std::uint16_t>(LittleEndian(&list[at], 2));
        const auto permissions = static_cast<std::uint16_t>(LittleEndian(&list[at + 2], 2));
        const auto id = LittleEndian(&list[at + 4], 4);
        // The mask bounds every entry but the owner's and everyone's.
        const bool masked = tag == kNamedUser || tag == kOwningGroup || tag == kNamedGroup;
        if ((permissions & (masked ? mask : 0x7) & kWrite) == 0)
            continue;
        if ((tag == kNamedUser && !IsTrustedOwner(static_cast<uid_t>(id))) ||
            (tag == kOwningGroup && !GroupHoldsOnlyThisUser(owningGroup)) ||
            (tag == kNamedGroup && !GroupHoldsOnlyThisUser(static_cast<gid_t>(id))) || tag == kEveryone)
            return ListVerdict::kOthers;
    }
    return ListVerdict::kTrusted;
}

}  // namespace

bool IsTrustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

bool GroupHoldsOnlyThisUser(gid_t group) { return MembersAreTrusted(group) && NoOtherAccountHasItFirst(group); }

bool OthersMayWrite(int descriptor, const struct stat& info) {
    if (!IsTrustedOwner(info.st_uid) || (info.st_mode & S_IWOTH) != 0)
        return true;
    // With an access list the group's bits are its mask: the list says who
    // of the group's class may write.
    if ((info.st_mode & S_IWGRP) == 0)
        return false;
    switch (AccessListWriters(descriptor, info.st_gid)) {
        case ListVerdict::kTrusted:
            return false;
        case ListVerdict::kOthers:
            return true;
        case ListVerdict::kNone:
            break;
    }
    return !GroupHoldsOnlyThisUser(info.st_gid);
}

}  // namespace platform
