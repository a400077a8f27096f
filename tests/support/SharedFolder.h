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
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace test {

constexpr uid_t kAnotherUser = 65534;

// The group of the other user's account, which holds them.
inline gid_t AnotherUsersGroup() {
    const passwd* account = ::getpwuid(kAnotherUser);
    return account != nullptr ? account->pw_gid : static_cast<gid_t>(kAnotherUser);
}

// A group id that no group and no account has, from first on.
inline gid_t SpareGroup(gid_t first) {
    for (gid_t group = first; group < 65000; ++group) {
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

// A group that holds the user alone, as useradd -U makes one for each user.
// The superuser takes a spare group id that no group and no account has;
// another user's tests take their own group, so run them as one whose
// group holds only them (Debian's default) where not root.
inline gid_t UsersPrivateGroup() {
    return ::geteuid() != 0 ? ::getegid() : SpareGroup(64000);
}

// A user id that no account has: a user who is neither the superuser nor
// the other user, to act as in AsUser.
inline uid_t SpareUser() {
    for (uid_t user = 64000; user < 65000; ++user)
        if (::getpwuid(user) == nullptr)
            return user;
    return 0;
}

// Runs what in a child process as a user who is not the superuser (user,
// of group, in the further groups given: a team's), and gives what it
// returns (0 to 254), or -1 when the child could not become that user or
// did not end by itself. The system then lets it write, make, rename and
// remove only what that user may, as it lets any user; it may still look
// into every folder (CAP_DAC_READ_SEARCH), since the tests' scratch
// folders lie in one only the superuser may enter.
inline int AsUser(uid_t user, gid_t group, const std::vector<gid_t>& groups, const std::function<int()>& what) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct kept[_LINUX_CAPABILITY_U32S_3] = {};
        kept[CAP_TO_INDEX(CAP_DAC_READ_SEARCH)].permitted = CAP_TO_MASK(CAP_DAC_READ_SEARCH);
        kept[CAP_TO_INDEX(CAP_DAC_READ_SEARCH)].effective = CAP_TO_MASK(CAP_DAC_READ_SEARCH);
        const bool became = ::prctl(PR_SET_KEEPCAPS, 1L, 0L, 0L, 0L) == 0 &&
                            ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(group, group, group) == 0 &&
                            ::setresuid(user, user, user) == 0 && ::syscall(SYS_capset, &head, kept) == 0;
        ::_exit(became ? what() : 255);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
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
