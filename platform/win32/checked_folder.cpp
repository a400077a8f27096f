/*
 * Walks a path from the root one component at a time, holding an O_PATH descriptor for each folder
 * on the way, and ends with the last folder open or with an error number. Links are not left to
 * the kernel: their owner is judged, their target is read and its components go back to the front
 * of the work list. Along the way it keeps track of whether others could swap an entry it passed.
 * A failed walk closes what it holds and goes through Refuse, which leaves the object without a
 * descriptor.
 */
#include "platform/win32/internal/checked_folder.h"

#include "platform/win32/internal/writers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <optional>

namespace platform {

namespace {

// The system's own bound on links followed in one path (MAXSYMLINKS).
constexpr int kMostLinks = 40;

// Empty parts vanish, so "/a//b/" gives a and b; "." and ".." are kept for the walk to handle.
std::deque<std::string> Components(const std::string& path) {
    std::deque<std::string> components;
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

// An empty result means getcwd failed, with its errno still set for the caller.
std::string Absolute(const std::string& folder) {
    if (!folder.empty() && folder.front() == '/')
        return folder;
    char current[PATH_MAX];
    return ::getcwd(current, sizeof current) ? std::string(current) + "/" + folder : std::string();
}

// The target of the link the descriptor (O_PATH | O_NOFOLLOW) is open on;
// empty with errno when it cannot be read.
std::string TargetOf(int link) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(link, "", target.data(), target.size());
        if (length < 0)
            return std::string();
        // A result that fills the buffer may have been cut short, so only a shorter one is
        // accepted; otherwise the buffer doubles from 256 until it has reached PATH_MAX.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            if (target.empty())
                errno = ENOENT;
            return target;
        }
        if (target.size() >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return std::string();
        }
        target.resize(target.size() * 2);
    }
}

// A folder on the way: its descriptor, its status, and whether others may
// write in it (asked once, when first needed).
struct Held {
    // A plain number without ownership: copying a Held or letting it go closes nothing, so the
    // walk closes descriptors itself.
    int descriptor;
    struct stat info;
    std::optional<bool> othersMayWrite;

    bool OthersMayWrite() {
        if (!othersMayWrite)
            othersMayWrite = platform::OthersMayWrite(descriptor, info);
        return *othersMayWrite;
    }
};

// Whether no other user can rename, remove or swap an entry of that owner
// in the folder.
bool StaysInPlace(Held& folder, uid_t entryOwner) {
    // In a sticky folder only the owner of an entry, the owner of the folder or a privileged
    // process can rename or remove it, so write access for others does not matter when both owners
    // pass IsTrustedOwner.
    const bool keptByStickyBit = (folder.info.st_mode & S_ISVTX) != 0 && IsTrustedOwner(entryOwner);
    return IsTrustedOwner(folder.info.st_uid) && (keptByStickyBit || !folder.OthersMayWrite());
}

}  // namespace

CheckedFolder::CheckedFolder(const std::string& folder, Links links) { Walk(folder, links, false); }

CheckedFolder CheckedFolder::HoldingFile(const std::string& path, Links links) {
    CheckedFolder folder;
    folder.Walk(path, links, true);
    return folder;
}

CheckedFolder::CheckedFolder(CheckedFolder&& other) noexcept
    : m_descriptor(other.m_descriptor),
      m_error(other.m_error),
      m_refusedForLink(other.m_refusedForLink),
      m_info(other.m_info),
      m_name(std::move(other.m_name)),
      m_path(std::move(other.m_path)),
      m_missing(std::move(other.m_missing)),
      m_fixedInPlace(other.m_fixedInPlace) {
    other.m_descriptor = -1;
}

CheckedFolder::~CheckedFolder() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// From the root down, each component opened in the folder before it without
// following it; a link is read through its own descriptor, so the link
// judged is the link followed.
void CheckedFolder::Walk(const std::string& path, Links links, bool holdingFile) {
    const std::string absolute = Absolute(path.empty() ? "." : path);
    if (absolute.empty())
        return Refuse(errno);
    std::vector<Held> way;
    std::vector<std::string> names;  // of the folders on the way after the root
    // Keeps way and names in step: names has one entry fewer, as the root has none.
    const auto closeWay = [&](std::size_t keep) {
        while (way.size() > keep) {
            ::close(way.back().descriptor);
            way.pop_back();
        }
        names.resize(way.empty() ? 0 : way.size() - 1);
    };
    const auto fail = [&](int error) {
        closeWay(0);
        Refuse(error);
    };
    Held root{::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), {}, std::nullopt};
    if (root.descriptor < 0 || ::fstat(root.descriptor, &root.info) != 0) {
        const int error = errno;
        if (root.descriptor >= 0)
            ::close(root.descriptor);
        return Refuse(error);
    }
    way.push_back(root);
    bool fixed = true;
    int linksFollowed = 0;
    std::deque<std::string> pending = Components(absolute);
    while (!pending.empty()) {
        const std::string component = std::move(pending.front());
        pending.pop_front();
        if (component == ".")
            continue;
        if (component == "..") {
            // The parent is the folder already held, not a fresh lookup of "..", and at the root
            // it stays at the root.
            closeWay(std::max<std::size_t>(way.size() - 1, 1));
            continue;
        }
        const bool last = pending.empty();
        Held& at = way.back();
        const int next = ::openat(at.descriptor, component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && holdingFile && last && errno == ENOENT) {
            m_name = component;  // a file yet to be made
            break;
        }
        struct stat info {};
        if (next < 0 || ::fstat(next, &info) != 0) {
            const int error = errno;
            if (next >= 0)
                ::close(next);
            std::string missing;
            if (next < 0 && error == ENOENT) {
                // Must be put together before fail runs, since that empties names.
                for (const std::string& name : names)
                    missing += "/" + name;
                missing += "/" + component;
            }
            fail(error);
            m_missing = std::move(missing);
            return;
        }
        if (S_ISLNK(info.st_mode)) {
            // The link's owner decides; under kTrustedWhereShared a link of another owner passes
            // too in a folder others cannot write in.
            const bool mayFollow =
                IsTrustedOwner(info.st_uid) || (links == Links::kTrustedWhereShared && !at.OthersMayWrite());
            fixed = fixed && StaysInPlace(at, info.st_uid);
            const std::string target = mayFollow && ++linksFollowed <= kMostLinks ? TargetOf(next) : std::string();
            // The errno from TargetOf has to be saved before close can change it.
            const int error = !mayFollow ? EACCES : linksFollowed > kMostLinks ? ELOOP : errno;
            ::close(next);
            if (target.empty()) {
                m_refusedForLink = !mayFollow;
                return fail(error);
            }
            std::deque<std::string> leads = Components(target);
            // With b still pending, a link to x/y leaves x, y, b to walk, starting in the link's
            // own folder; a target of /x/y first drops back to the root.
            pending.insert(pending.begin(), leads.begin(), leads.end());
            if (target.front() == '/')
                closeWay(1);
            continue;
        }
        if (holdingFile && last) {
            ::close(next);
            m_name = component;
            break;
        }
        if (!S_ISDIR(info.st_mode)) {
            ::close(next);
            return fail(ENOTDIR);
        }
        // Must come before push_back, which may move the vector's elements and leave at dangling.
        fixed = fixed && StaysInPlace(at, info.st_uid);
        way.push_back(Held{next, info, std::nullopt});
        names.push_back(component);
    }
    for (const std::string& name : names)
        m_path += "/" + name;
    if (m_path.empty())
        m_path = "/";
    m_descriptor = way.back().descriptor;
    m_info = way.back().info;
    m_fixedInPlace = fixed;
    // Taken off the list so that closeWay does not close the descriptor the object now owns.
    way.pop_back();
    closeWay(0);
}

bool CheckedFolder::OthersMayWriteHere() const { return IsOpen() && OthersMayWrite(m_descriptor, m_info); }

bool CheckedFolder::KeepsTheUsersEntries() const {
    Held here{m_descriptor, m_info, std::nullopt};
    return IsOpen() && m_fixedInPlace && StaysInPlace(here, ::geteuid());
}

void CheckedFolder::Refuse(int error) {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    // A refusal always carries a nonzero error, even if the errno passed in was 0.
    m_error = error != 0 ? error : EACCES;
    m_fixedInPlace = false;
    m_name.clear();
    m_path.clear();
}

}  // namespace platform
