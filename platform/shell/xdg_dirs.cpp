#include "platform/shell/xdg_dirs.h"

#include "platform/win32/path.h"
#include "platform/win32/utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::shell {

namespace {

// An absolute folder from the environment; relative values are invalid and ignored.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::vector<std::filesystem::path> ListFromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    std::string list = value != nullptr && value[0] != '\0' ? value : fallback;
    std::vector<std::filesystem::path> folders;
    std::stringstream stream(list);
    std::string item;
    while (std::getline(stream, item, ':'))
        if (!item.empty() && item[0] == '/')
            folders.emplace_back(item);
    return folders;
}

}  // namespace

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "/";
}

std::filesystem::path DataHome() {
    return AbsoluteFromEnvironment("XDG_DATA_HOME").value_or(HomeFolder() / ".local/share");
}

std::filesystem::path ConfigHome() {
    return AbsoluteFromEnvironment("XDG_CONFIG_HOME").value_or(HomeFolder() / ".config");
}

std::vector<std::filesystem::path> DataDirs() { return ListFromEnvironment("XDG_DATA_DIRS", "/usr/local/share:/usr/share"); }

std::vector<std::filesystem::path> ConfigDirs() { return ListFromEnvironment("XDG_CONFIG_DIRS", "/etc/xdg"); }

std::filesystem::path RuntimeFolder() {
    if (auto runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR"))
        return *runtime;
    return WideToNative(TempFolder());
}

std::optional<std::filesystem::path> FindInPath(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    auto isProgram = [](const std::filesystem::path& p) {
        struct stat info {};
        return stat(p.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(p.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos)
        return isProgram(name) ? std::optional<std::filesystem::path>(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::stringstream stream(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(stream, folder, ':')) {
        if (folder.empty())
            continue;  // an empty entry would mean the current folder: not searched
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (isProgram(candidate))
            return candidate;
    }
    return std::nullopt;
}

namespace {

// The most links a chain may hold, as the kernel's own limit (ELOOP beyond).
constexpr int kMaxLinksFollowed = 40;

// The path a chain of symbolic links leads to (the path itself when it is
// none); nothing, with errno ELOOP, for a chain without end.
std::optional<std::filesystem::path> LinkTarget(std::filesystem::path path) {
    for (int link = 0; link <= kMaxLinksFollowed; ++link) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error))
            return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    errno = ELOOP;
    return std::nullopt;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& named, const std::string& contents) {
    // The rename would put a regular file in a link's place (a list kept
    // elsewhere and linked in): the link's target takes the new contents.
    const std::optional<std::filesystem::path> target = LinkTarget(named);
    if (!target)
        return false;
    const std::filesystem::path& path = *target;
    // A new file gets what the user's umask leaves of 0666, as any file the
    // user makes; one that replaces a file keeps that file's mode.
    struct stat replaced {};
    const bool replaces = stat(path.c_str(), &replaced) == 0;
    std::string temporary;
    int fd = -1;
    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        temporary = path.string() + suffix;
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    auto fail = [&] {
        int error = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = error;
        return false;
    };
    if (replaces && fchmod(fd, replaced.st_mode & 07777) != 0)
        return fail();
    std::size_t written = 0;
    while (written < contents.size()) {
        ssize_t n = write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail();
        written += static_cast<std::size_t>(n);
    }
    // On the disk before it takes the old file's place: a crash leaves the old or the new.
    if (fsync(fd) != 0)
        return fail();
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return contents.str();
}

}  // namespace platform::shell
