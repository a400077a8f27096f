#include "platform/win32/internal/checked_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform {

namespace {

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string Absolute(const std::string& folder) {
    if (!folder.empty() && folder.front() == '/')
        return folder;
    char current[PATH_MAX];
    return ::getcwd(current, sizeof current) ? std::string(current) + "/" + folder : std::string();
}

// Whether every link on the way, as the path is written, is the user's or the
// superuser's: another user's link there chooses where the name leads.
bool LinksOnTheWayAreTrusted(const std::string& absolute) {
    std::string prefix;
    for (const std::string& component : Components(absolute)) {
        prefix += "/" + component;
        struct stat info {};
        if (::lstat(prefix.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && !IsTrustedOwner(info.st_uid))
            return false;
    }
    return true;
}

}  // namespace

bool IsTrustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

bool OthersMayWrite(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

CheckedFolder::CheckedFolder(const std::string& folder) {
    const std::string absolute = Absolute(folder.empty() ? "." : folder);
    if (absolute.empty() || !LinksOnTheWayAreTrusted(absolute)) {
        Refuse(absolute.empty() ? errno : EACCES);
        return;
    }
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(absolute.c_str(), nullptr), &std::free);
    if (!real) {
        Refuse(errno);
        return;
    }
    m_realPath = real.get();
    m_descriptor = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_descriptor < 0 || ::fstat(m_descriptor, &m_info) != 0) {
        Refuse(errno);
        return;
    }
    m_fixedInPlace = true;
    for (const std::string& component : Components(m_realPath)) {
        const int next = ::openat(m_descriptor, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        if (next < 0 || ::fstat(next, &info) != 0) {
            // A link or something else where the real path had a folder: swapped meanwhile.
            const int error = errno == ELOOP || errno == ENOTDIR ? EACCES : errno;
            if (next >= 0)
                ::close(next);
            Refuse(error);
            return;
        }
        const bool keptByStickyBit = (m_info.st_mode & S_ISVTX) != 0 && IsTrustedOwner(info.st_uid);
        if (!IsTrustedOwner(m_info.st_uid) || (OthersMayWrite(m_info.st_mode) && !keptByStickyBit))
            m_fixedInPlace = false;
        ::close(m_descriptor);
        m_descriptor = next;
        m_info = info;
    }
}

CheckedFolder::~CheckedFolder() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool CheckedFolder::Refuse(int error) {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_error = error != 0 ? error : EACCES;
    m_fixedInPlace = false;
    return false;
}

}  // namespace platform
