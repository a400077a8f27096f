// A folder others may write (mode 1777, as /tmp; or 0770, 2775: a group's
// that holds another user, as a team's folder does), for one test, and what
// another user may have put at a name in it before the program comes. The
// other user is uid 65534: the tests run as the superuser, who makes each
// thing and hands it over (lchown). Without the superuser's rights nothing
// can be another user's: a test then skips (CanPlantForAnotherUser); run
// them as root (scripts/test in CI does).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace test {

constexpr uid_t kAnotherUser = 65534;

// The group of the other user's account, which holds them.
inline gid_t AnotherUsersGroup() {
    const passwd* account = ::getpwuid(kAnotherUser);
    return account != nullptr ? account->pw_gid : static_cast<gid_t>(kAnotherUser);
}

// A group that holds the user alone, as useradd -U makes one for each user.
// The superuser takes a spare group id that no group and no account has;
// another user's tests take their own group, so run them as one whose
// group holds only them (Debian's default) where not root.
inline gid_t UsersPrivateGroup() {
    if (::geteuid() != 0)
        return ::getegid();
    for (gid_t group = 64000; group < 65000; ++group) {
        bool taken = ::getgrgid(group) != nullptr;
        ::setpwent();
        for (const passwd* account = ::getpwent(); account != nullptr && !taken; account = ::getpwent())
            taken = account->pw_gid == group;
        ::endpwent();
        if (!taken)
            return group;
    }
    return 0;
}

class SharedFolder {
public:
    // A folder its group may write belongs to the given group, else to the
    // other user's (which only the superuser can hand it).
    explicit SharedFolder(mode_t mode = 01777, std::optional<gid_t> group = std::nullopt) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-shared-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        if (group || (mode & S_IWGRP) != 0)
            static_cast<void>(::chown(pattern.c_str(), static_cast<uid_t>(-1), group.value_or(AnotherUsersGroup())));
        if (::chmod(pattern.c_str(), mode) == 0)
            m_path = pattern;
    }
    ~SharedFolder() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    static bool CanPlantForAnotherUser() { return ::geteuid() == 0; }

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    // What another user may have left at a name; each returns false when it
    // could not be made.
    bool Link(const std::string& name, const std::filesystem::path& target) const {
        return ::symlink(target.c_str(), (m_path / name).c_str()) == 0 && HandOver(name);
    }
    bool File(const std::string& name, const std::string& text, mode_t mode = 0666) const {
        std::ofstream(m_path / name, std::ios::binary) << text;
        return ::chmod((m_path / name).c_str(), mode) == 0 && HandOver(name);
    }
    bool Fifo(const std::string& name) const { return ::mkfifo((m_path / name).c_str(), 0666) == 0 && HandOver(name); }
    bool Folder(const std::string& name) const {
        return ::mkdir((m_path / name).c_str(), 0777) == 0 && HandOver(name);
    }
    // A second name for a file of the user's: the file stays the user's.
    bool HardLink(const std::string& name, const std::filesystem::path& target) const {
        return ::link(target.c_str(), (m_path / name).c_str()) == 0;
    }

private:
    bool HandOver(const std::string& name) const {
        return ::lchown((m_path / name).c_str(), kAnotherUser, kAnotherUser) == 0;
    }

    std::filesystem::path m_path;
};

// The bytes of a file; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace test
