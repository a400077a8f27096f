#include "platform/win32/filesharing.h"

#include "platform/win32/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace platform {
namespace {

// Marker bytes sit just below the largest offset, where no file has data.
constexpr off_t kMarkerBase = INT64_MAX - 16;

enum Marker { kHasRead, kHasWrite, kHasDelete, kDeniesRead, kDeniesWrite, kDeniesDelete, kMarkerCount };

struct flock MarkerLock(Marker marker, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMarkerBase + marker;
    lock.l_len = 1;
    return lock;
}

void ReleaseMarkers(int descriptor) {
    for (int marker = 0; marker < kMarkerCount; ++marker) {
        struct flock lock = MarkerLock(static_cast<Marker>(marker), F_UNLCK);
        ::fcntl(descriptor, F_OFD_SETLK, &lock);
    }
}

// Whether another open file description holds the marker (false when the
// question cannot be asked).
bool OtherHolds(int descriptor, Marker marker) {
    struct flock lock = MarkerLock(marker, F_WRLCK);
    return ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

enum class Taken { kAll, kUnsupported };

Taken TakeMarkers(int descriptor, std::initializer_list<std::pair<bool, Marker>> markers) {
    for (const auto& [wanted, marker] : markers) {
        if (!wanted)
            continue;
        struct flock lock = MarkerLock(marker, F_RDLCK);
        if (::fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
            ReleaseMarkers(descriptor);
            return Taken::kUnsupported;
        }
    }
    return Taken::kAll;
}

bool AnyOpposed(int descriptor, std::initializer_list<std::pair<bool, Marker>> checks) {
    for (const auto& [wanted, marker] : checks)
        if (wanted && OtherHolds(descriptor, marker))
            return true;
    return false;
}

}  // namespace

DWORD AcquireShareLocks(int descriptor, const ShareRequest& r) {
    // Markers are only ever taken as shared locks, so a failure here means the
    // file system has no such locks (or the descriptor cannot hold them).
    if (TakeMarkers(descriptor, {{r.read, kHasRead},
                                 {r.write, kHasWrite},
                                 {r.remove, kHasDelete},
                                 {!r.shareRead, kDeniesRead},
                                 {!r.shareWrite, kDeniesWrite},
                                 {!r.shareDelete, kDeniesDelete}}) == Taken::kUnsupported)
        return ERROR_SUCCESS;
    if (AnyOpposed(descriptor, {{r.read, kDeniesRead},
                                {r.write, kDeniesWrite},
                                {r.remove, kDeniesDelete},
                                {!r.shareRead, kHasRead},
                                {!r.shareWrite, kHasWrite},
                                {!r.shareDelete, kHasDelete}})) {
        ReleaseMarkers(descriptor);
        return ERROR_SHARING_VIOLATION;
    }
    return ERROR_SUCCESS;
}

DeleteAccess::DeleteAccess(const char* path) {
    struct stat info;
    if (::lstat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return;  // links, folders and missing files hold no markers
    m_descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (m_descriptor < 0)
        return;  // unreadable: nothing to check against
    ShareRequest request;
    request.remove = true;
    request.shareRead = request.shareWrite = request.shareDelete = true;
    m_granted = AcquireShareLocks(m_descriptor, request) == ERROR_SUCCESS;
}

DeleteAccess::~DeleteAccess() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

}  // namespace platform
