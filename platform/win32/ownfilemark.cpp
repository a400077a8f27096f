/*
 * Puts a mark on an open file in an extended attribute and later tells whether the file at a path
 * carries its own. Both sides build the text with MarkFor, so an attribute copied along to another
 * file names the wrong inode and does not match.
 */
#include "platform/win32/ownfilemark.h"

#include "platform/win32/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

namespace platform {
namespace {

constexpr const char* kMarkAttribute = "user.orvalen.own";
// A mark is the purpose and the file's identity; longer values are none.
constexpr std::size_t kMostMarkBytes = 256;

// Purpose "repair" on device 2049, inode 131 gives "repair 2049:131".
std::string MarkFor(const char* purpose, const struct stat& info) {
    return std::string(purpose) + " " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace

bool MarkOwnFile(HANDLE file, const char* purpose) {
    const int descriptor = FileDescriptorFromHandle(file);
    struct stat info;
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0)
        return false;
    const std::string mark = MarkFor(purpose, info);
    return ::fsetxattr(descriptor, kMarkAttribute, mark.data(), mark.size(), 0) == 0;
}

bool IsMarkedOwnFile(LPCWSTR path, const char* purpose) {
    std::string native;
    if (!NativePathFromWide(path, native))
        return false;
    // Neither a link followed nor a FIFO waited for.
    const int descriptor = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return false;
    struct stat info;
    char value[kMostMarkBytes];
    bool marked = false;
    // Judged on the open descriptor, so that the attribute read next belongs to the very file
    // checked here, even if the name changes hands.
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_nlink == 1) {
        // A value longer than the buffer makes the call return -1, which counts as unmarked.
        const ssize_t length = ::fgetxattr(descriptor, kMarkAttribute, value, sizeof(value));
        marked = length > 0 && std::string(value, static_cast<std::size_t>(length)) == MarkFor(purpose, info);
    }
    ::close(descriptor);
    return marked;
}

}  // namespace platform
