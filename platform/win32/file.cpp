#include "platform/win32/file.h"

#include "platform/win32/filesharing.h"
#include "platform/win32/internal/checked_folder.h"
#include "platform/win32/internal/kernelobject.h"
#include "platform/win32/internal/writers.h"
#include "platform/win32/path.h"
#include "platform/win32/utf8.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// An open file: its descriptor, and a second read-only descriptor that holds
// the share markers when the first cannot (a write-only open).
class FileObject : public platform::KernelObject {
public:
    FileObject(int descriptor, int markerDescriptor, bool canRead, bool canWrite)
        : descriptor(descriptor), markerDescriptor(markerDescriptor), canRead(canRead), canWrite(canWrite) {}

    ~FileObject() override { Close(); }

    DWORD Close() override {
        if (markerDescriptor >= 0)
            ::close(markerDescriptor);
        markerDescriptor = -1;
        if (descriptor < 0)
            return ERROR_SUCCESS;
        int result = ::close(descriptor);
        descriptor = -1;
        return result == 0 || errno == EINTR ? ERROR_SUCCESS : platform::Win32ErrorFromErrno(errno);
    }

    // Sets the position that the last read at an offset left, if it is not
    // set yet; false with errno when the system refuses.
    bool SettlePosition() {
        std::int64_t pending = pendingPosition.exchange(kNoPendingPosition, std::memory_order_relaxed);
        return pending == kNoPendingPosition || ::lseek(descriptor, static_cast<off_t>(pending), SEEK_SET) >= 0;
    }

    static constexpr std::int64_t kNoPendingPosition = -1;

    int descriptor;
    int markerDescriptor;
    const bool canRead;
    const bool canWrite;
    // A read at an offset leaves the position behind the bytes read, as the
    // system's own does; it is set only when a call that uses the position
    // comes, so that such a read costs one system call. Reads on several
    // threads at once leave any one reader's.
    std::atomic<std::int64_t> pendingPosition{kNoPendingPosition};
};

std::shared_ptr<FileObject> LookupFile(HANDLE file) { return platform::LookupHandleAs<FileObject>(file); }

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

HANDLE FailOpen(DWORD error, int descriptor = -1, int markerDescriptor = -1) {
    if (markerDescriptor >= 0 && markerDescriptor != descriptor)
        ::close(markerDescriptor);
    if (descriptor >= 0)
        ::close(descriptor);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

bool IsReadOnlyMode(mode_t mode) { return S_ISREG(mode) && (mode & S_IWUSR) == 0; }

// A name in a folder others can write is written only as the user's own
// regular file with no other name: never another user's file, a FIFO, a
// folder, nor (through a hard link) a file of the user's elsewhere.
bool IsUsersOwnFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

// An existing file the user chose to open for writing, in a folder others
// can write: a regular file whoever's it is (a teammate's trace, as its
// permissions allow) and whatever other names it has. Another name does not
// change which file the open writes, and another user can make one (with
// the system's protected hard links) only of a file they may write anyway.
bool IsFileToWriteThere(const struct stat& info) { return S_ISREG(info.st_mode); }

struct OpenedFile {
    int descriptor = -1;
    bool existed = false;
};

// Opens by the disposition without truncating: truncation waits until the
// share check has passed, so a refused open leaves the file as it was. The
// open never waits: a path that names a FIFO by now (whatever it named when
// it was checked) would hold the caller until some writer came.
// The name is taken in the folder (AT_FDCWD: the current one).
bool OpenByDisposition(int folder, const std::string& name, int accessFlags, DWORD disposition, mode_t createMode,
                       OpenedFile& opened) {
    int flags = accessFlags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (disposition) {
        case CREATE_NEW:
            opened.descriptor = ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL, createMode);
            return opened.descriptor >= 0;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            // Tells a created file from an existing one; retries when the file
            // comes or goes between the two calls.
            for (int attempt = 0; attempt < 8; ++attempt) {
                opened.descriptor = ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL, createMode);
                if (opened.descriptor >= 0 || errno != EEXIST)
                    return opened.descriptor >= 0;
                opened.descriptor = ::openat(folder, name.c_str(), flags);
                if (opened.descriptor >= 0 || errno != ENOENT) {
                    opened.existed = opened.descriptor >= 0;
                    return opened.existed;
                }
            }
            return false;
        default:  // OPEN_EXISTING, TRUNCATE_EXISTING
            opened.descriptor = ::openat(folder, name.c_str(), flags);
            opened.existed = opened.descriptor >= 0;
            return opened.existed;
    }
}

// A readable descriptor of the same file for the share markers, or -1 when none
// can be had (the open then goes unchecked).
int MarkerDescriptorFor(const std::string& path, int descriptor, bool readable, const struct stat& info) {
    if (readable)
        return descriptor;
    int marker = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat markerInfo;
    if (marker >= 0 &&
        (::fstat(marker, &markerInfo) != 0 || markerInfo.st_dev != info.st_dev || markerInfo.st_ino != info.st_ino)) {
        ::close(marker);
        marker = -1;
    }
    return marker;
}

struct Transfer {
    DWORD bytes = 0;  // moved before the end or the error
    int error = 0;    // errno of a failed step, 0 when none failed
};

// Repeats a read or write step until count bytes are moved, a step moves
// nothing, or a step fails; step(done) moves bytes from offset done on.
template <class Step>
Transfer TransferAll(DWORD count, Step step) {
    Transfer transfer;
    while (transfer.bytes < count) {
        ssize_t moved = step(transfer.bytes);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            transfer.error = errno;
        if (moved <= 0)
            break;
        transfer.bytes += static_cast<DWORD>(moved);
    }
    return transfer;
}

// The file of a read or write that needs the given access; null with the last
// error otherwise.
std::shared_ptr<FileObject> FileForTransfer(HANDLE file, const bool FileObject::*access) {
    std::shared_ptr<FileObject> object = LookupFile(file);
    if (object && !((*object).*access)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return object;
}

// A synchronous read at the offset that overlapped names: one positioned read
// instead of a seek and a read. As on Windows, the position then lies behind
// the bytes read (set when a call next uses it), and a read that starts at or
// beyond the end of the file fails with ERROR_HANDLE_EOF.
BOOL ReadAtOffset(FileObject& object, char* bytes, DWORD count, LPDWORD bytesRead, OVERLAPPED& overlapped) {
    constexpr ULONG_PTR kStatusEndOfFile = 0xC0000011;
    std::uint64_t offset = (std::uint64_t{overlapped.OffsetHigh} << 32) | overlapped.Offset;
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - count)
        return Fail(ERROR_NEGATIVE_SEEK);
    Transfer read = TransferAll(count, [&](DWORD done) {
        return ::pread(object.descriptor, bytes + done, count - done, static_cast<off_t>(offset + done));
    });
    if (read.error != 0)
        return Fail(platform::Win32ErrorFromErrno(read.error));
    object.pendingPosition.store(static_cast<std::int64_t>(offset + read.bytes), std::memory_order_relaxed);
    if (bytesRead != nullptr)
        *bytesRead = read.bytes;
    overlapped.InternalHigh = read.bytes;
    bool atEnd = read.bytes == 0 && count != 0;
    overlapped.Internal = atEnd ? kStatusEndOfFile : 0;
    return atEnd ? Fail(ERROR_HANDLE_EOF) : TRUE;
}

void AdviseAccessPattern(int descriptor, DWORD flags) {
    if (flags & FILE_FLAG_SEQUENTIAL_SCAN)
        ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    else if (flags & FILE_FLAG_RANDOM_ACCESS)
        ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_RANDOM);
}

}  // namespace

namespace platform {

bool NativePathFromWide(LPCWSTR path, std::string& native) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (*path == L'\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    native = WideToNative(path);
    return true;
}

int FileDescriptorFromHandle(HANDLE file) {
    std::shared_ptr<FileObject> object = LookupFile(file);
    if (!object)
        return -1;
    object->SettlePosition();  // whoever reads through the descriptor finds the handle's position
    return object->descriptor;
}

DWORD FileAttributesFromMode(unsigned mode) {
    if (S_ISDIR(mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return IsReadOnlyMode(mode) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace platform

namespace {

// What an open asks for, from CreateFileW's arguments.
struct OpenRequest {
    bool canRead = false;
    bool canWrite = false;
    bool truncates = false;
    DWORD shareMode = 0;
    DWORD disposition = 0;
    DWORD flags = 0;
    int accessFlags = O_RDONLY;

    // False for arguments the system does not take.
    bool Read(DWORD desiredAccess, DWORD share, DWORD creationDisposition, DWORD flagsAndAttributes) {
        canRead = (desiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
        canWrite = (desiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
        truncates = creationDisposition == TRUNCATE_EXISTING || creationDisposition == CREATE_ALWAYS;
        shareMode = share;
        disposition = creationDisposition;
        flags = flagsAndAttributes;
        accessFlags = canRead && canWrite ? O_RDWR : canWrite ? O_WRONLY : O_RDONLY;
        if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
            accessFlags |= O_DSYNC;
        return creationDisposition >= CREATE_NEW && creationDisposition <= TRUNCATE_EXISTING &&
               !(creationDisposition == TRUNCATE_EXISTING && !canWrite);
    }
};

// The handle of a file the disposition opened: the checks that need what was
// opened, the share markers, then the truncation. The open fails unless
// isAcceptable(info) holds for a file that existed.
template <class Acceptable>
HANDLE HandleOfOpenedFile(const OpenRequest& request, const OpenedFile& opened, const std::string& path,
                          Acceptable isAcceptable) {
    struct stat info;
    if (::fstat(opened.descriptor, &info) != 0)
        return FailOpen(platform::Win32ErrorFromErrno(errno), opened.descriptor);
    if (opened.existed && !isAcceptable(info))
        return FailOpen(ERROR_ACCESS_DENIED, opened.descriptor);
    // What was opened decides: a FIFO or socket stays non-blocking, so that no
    // read or write of it waits either; anything else behaves as usual.
    if (!S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode) &&
        ::fcntl(opened.descriptor, F_SETFL, ::fcntl(opened.descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        return FailOpen(platform::Win32ErrorFromErrno(errno), opened.descriptor);
    // Folders open only with backup semantics. The read-only attribute holds for
    // every user, also for one whom the system would let write.
    if (S_ISDIR(info.st_mode) && !(request.flags & FILE_FLAG_BACKUP_SEMANTICS))
        return FailOpen(ERROR_ACCESS_DENIED, opened.descriptor);
    if (opened.existed && (request.canWrite || request.truncates) && IsReadOnlyMode(info.st_mode))
        return FailOpen(ERROR_ACCESS_DENIED, opened.descriptor);

    const bool readable = (::fcntl(opened.descriptor, F_GETFL) & O_ACCMODE) != O_WRONLY;
    int markerDescriptor = MarkerDescriptorFor(path, opened.descriptor, readable, info);
    if (markerDescriptor >= 0) {
        platform::ShareRequest share;
        share.read = request.canRead;
        share.write = request.canWrite;
        share.shareRead = (request.shareMode & FILE_SHARE_READ) != 0;
        share.shareWrite = (request.shareMode & FILE_SHARE_WRITE) != 0;
        share.shareDelete = (request.shareMode & FILE_SHARE_DELETE) != 0;
        DWORD error = platform::AcquireShareLocks(markerDescriptor, share);
        if (error != ERROR_SUCCESS)
            return FailOpen(error, opened.descriptor, markerDescriptor);
    }
    if (opened.existed && request.truncates && info.st_size != 0 && ::ftruncate(opened.descriptor, 0) != 0)
        return FailOpen(platform::Win32ErrorFromErrno(errno), opened.descriptor, markerDescriptor);
    AdviseAccessPattern(opened.descriptor, request.flags);

    HANDLE handle = platform::InsertHandle(std::make_shared<FileObject>(
        opened.descriptor, markerDescriptor == opened.descriptor ? -1 : markerDescriptor, request.canRead,
        request.canWrite));
    bool reportsExisting =
        opened.existed && (request.disposition == CREATE_ALWAYS || request.disposition == OPEN_ALWAYS);
    SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// The last component of a path, which names the file in its folder; empty
// for a path that names a folder.
std::string NameIn(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name == "." || name == ".." ? std::string() : name;
}

// The error of a walk to a file's folder that did not get there.
DWORD WalkError(const platform::CheckedFolder& folder) {
    if (folder.RefusedForLink())
        return ERROR_ACCESS_DENIED;
    return folder.Error() == ENOENT ? ERROR_PATH_NOT_FOUND : platform::Win32ErrorFromErrno(folder.Error());
}

// An open that may create or write: the name is taken in the folder a walk
// from the root finds, through no link that another user may have put in a
// folder others can write, and is itself never followed once the walk has
// judged it (a link put there meanwhile fails the open).
HANDLE OpenToChange(const OpenRequest& request, const std::string& path, mode_t createMode) {
    const auto folder =
        platform::CheckedFolder::HoldingFile(path, platform::CheckedFolder::Links::kTrustedWhereShared);
    if (!folder.IsOpen())
        return FailOpen(WalkError(folder));
    if (folder.Name().empty())
        return FailOpen(ERROR_ACCESS_DENIED);  // a folder
    // Where any name may be another user's file or FIFO, only the right
    // kind of file is used; what is made in every user's scratch folder
    // (such as /tmp) only the user may read.
    const bool shared = folder.OthersMayWriteHere();
    if (folder.Info().st_mode & S_IWOTH)
        createMode &= 0700;
    OpenedFile opened;
    if (!OpenByDisposition(folder.Descriptor(), folder.Name(), request.accessFlags | O_NOFOLLOW, request.disposition,
                           createMode, opened)) {
        if (errno == EEXIST)
            return FailOpen(ERROR_FILE_EXISTS);
        return FailOpen(errno == ELOOP ? ERROR_ACCESS_DENIED : platform::Win32ErrorFromErrno(errno));
    }
    return HandleOfOpenedFile(request, opened, path, [&](const struct stat& info) {
        return !shared || (request.disposition == OPEN_EXISTING ? IsFileToWriteThere(info) : IsUsersOwnFile(info));
    });
}

}  // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
    std::string path;
    if (!platform::NativePathFromWide(fileName, path))
        return INVALID_HANDLE_VALUE;
    OpenRequest request;
    if (!request.Read(desiredAccess, shareMode, creationDisposition, flagsAndAttributes))
        return FailOpen(ERROR_INVALID_PARAMETER);

    const mode_t createMode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // A name ending in '/' names a folder, which no open writes.
    if ((request.canWrite || creationDisposition != OPEN_EXISTING) && path.back() != '/' && !NameIn(path).empty())
        return OpenToChange(request, path, createMode);
    OpenedFile opened;
    if (!OpenByDisposition(AT_FDCWD, path, request.accessFlags, creationDisposition, createMode, opened))
        return FailOpen(errno == EEXIST ? ERROR_FILE_EXISTS
                                        : platform::Win32ErrorFromErrnoForPath(errno, path.c_str()));
    return HandleOfOpenedFile(request, opened, path, [](const struct stat&) { return true; });
}

namespace platform {

namespace {

// Why the folder, opened for a file of the program's own at path, may hold
// none; ERROR_SUCCESS when it may.
DWORD WhyNoOwnFileIn(const CheckedFolder& folder, OwnFileFolder place, const std::string& path) {
    if (!folder.IsOpen())
        return folder.Error() == EACCES ? ERROR_ACCESS_DENIED
                                        : Win32ErrorFromErrnoForPath(folder.Error(), path.c_str());
    // Another user's folder is theirs to empty, fill or open to all.
    if (place == OwnFileFolder::kTrusted && !IsTrustedOwner(folder.Info().st_uid))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

}  // namespace

bool MayHoldOwnFiles(LPCWSTR folderName, OwnFileFolder place) {
    std::string folder;
    return NativePathFromWide(folderName, folder) &&
           WhyNoOwnFileIn(CheckedFolder(folder), place, folder) == ERROR_SUCCESS;
}

namespace {

// CreateOwnFileW, whose new file the system makes from createMode.
HANDLE OpenOwnFile(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition,
                   OwnFileFolder place, mode_t createMode) {
    std::string path;
    if (!NativePathFromWide(fileName, path))
        return INVALID_HANDLE_VALUE;
    OpenRequest request;
    const std::string name = NameIn(path);
    if (!request.Read(desiredAccess, shareMode, creationDisposition, FILE_ATTRIBUTE_NORMAL) || name.empty())
        return FailOpen(ERROR_INVALID_PARAMETER);
    const CheckedFolder folder(FolderOf(path));
    if (const DWORD refused = WhyNoOwnFileIn(folder, place, path); refused != ERROR_SUCCESS)
        return FailOpen(refused);
    // Readable underneath, so that the share markers sit on this descriptor
    // and the name is never opened again.
    const int accessFlags = (request.accessFlags & ~O_ACCMODE) | O_RDWR | O_NOFOLLOW;
    OpenedFile opened;
    if (!OpenByDisposition(folder.Descriptor(), name, accessFlags, creationDisposition, createMode, opened)) {
        if (errno == EEXIST)
            return FailOpen(ERROR_FILE_EXISTS);
        // A link, a folder, a FIFO without a reader: nothing of the user's.
        return FailOpen(errno == ELOOP || errno == EISDIR || errno == ENXIO ? ERROR_ACCESS_DENIED
                                                                            : Win32ErrorFromErrno(errno));
    }
    // One of the user's own that others may read (left by an earlier
    // version, or made by hand) is closed to them before anything is written.
    return HandleOfOpenedFile(request, opened, path, [&](const struct stat& info) {
        return IsUsersOwnFile(info) &&
               ((info.st_mode & 077) == 0 || ::fchmod(opened.descriptor, info.st_mode & 0700) == 0);
    });
}

}  // namespace

HANDLE CreateOwnFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition,
                      OwnFileFolder place) {
    return OpenOwnFile(fileName, desiredAccess, shareMode, creationDisposition, place, 0600);
}

HANDLE CreateUsersNewFileW(LPCWSTR fileName) {
    // The system applies the umask or the folder's default access list to
    // 0666, and the folder's group, as to any program's new file there.
    return OpenOwnFile(fileName, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, OwnFileFolder::kAny, 0666);
}

WriteRefusal WhyNotWritable(LPCWSTR fileName) {
    std::string path;
    if (!NativePathFromWide(fileName, path))
        return WriteRefusal::kNotPermitted;
    const auto folder = CheckedFolder::HoldingFile(path, CheckedFolder::Links::kTrustedWhereShared);
    if (folder.RefusedForLink())
        return WriteRefusal::kOthersName;
    struct stat info {};
    if (!folder.IsOpen() || folder.Name().empty() ||
        ::fstatat(folder.Descriptor(), folder.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return WriteRefusal::kNotPermitted;
    if (folder.OthersMayWriteHere() && !IsFileToWriteThere(info))
        return WriteRefusal::kNotPermitted;
    if (IsReadOnlyMode(info.st_mode))
        return WriteRefusal::kReadOnlyAttribute;
    return ::faccessat(folder.Descriptor(), folder.Name().c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0
               ? WriteRefusal::kNone
               : WriteRefusal::kNotPermitted;
}

WrittenFile WrittenFileOf(LPCWSTR fileName) {
    WrittenFile written;
    std::string path;
    if (!NativePathFromWide(fileName, path)) {
        written.error = ::GetLastError();
        return written;
    }
    const auto folder = CheckedFolder::HoldingFile(path, CheckedFolder::Links::kTrustedWhereShared);
    if (!folder.IsOpen()) {
        written.error = WalkError(folder);
        written.othersLink = folder.RefusedForLink();
        written.missing = NativeToWide(folder.Missing());
        return written;
    }
    if (folder.Name().empty()) {  // the path names a folder
        written.path = NativeToWide(folder.Path());
        written.standing = WrittenFile::Standing::kNoFile;
        return written;
    }
    written.path = NativeToWide((folder.Path() == "/" ? "" : folder.Path()) + "/" + folder.Name());
    struct stat info {};
    if (::fstatat(folder.Descriptor(), folder.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            written.error = Win32ErrorFromErrno(errno);
            written.path.clear();
        }
        return written;
    }
    written.standing = !S_ISREG(info.st_mode)        ? WrittenFile::Standing::kNoFile
                       : info.st_uid == ::geteuid() ? WrittenFile::Standing::kUsersOwnFile
                                                    : WrittenFile::Standing::kOthersFile;
    return written;
}

namespace {

constexpr char kAccessListName[] = "system.posix_acl_access";

// The access list of the file at name in the folder, as the kernel keeps
// it; empty where it has none (its mode says all) or it cannot be read.
std::vector<char> AccessListOf(const CheckedFolder& folder) {
    // An O_PATH descriptor takes no attribute calls of its own; its name in
    // /proc is the very folder.
    const std::string path = "/proc/self/fd/" + std::to_string(folder.Descriptor()) + "/" + folder.Name();
    std::vector<char> list;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::lgetxattr(path.c_str(), kAccessListName, nullptr, 0);
        if (size <= 0)
            return {};
        list.resize(static_cast<std::size_t>(size));
        const ssize_t read = ::lgetxattr(path.c_str(), kAccessListName, list.data(), list.size());
        if (read >= 0) {
            list.resize(static_cast<std::size_t>(read));
            return list;
        }
        if (errno != ERANGE)  // grown meanwhile: asked again
            return {};
    }
    return {};
}

}  // namespace

bool TakeModeOf(HANDLE file, LPCWSTR replaced) {
    std::string path;
    const std::shared_ptr<FileObject> object = LookupFile(file);
    struct stat made {};
    if (!object || !NativePathFromWide(replaced, path) || ::fstat(object->descriptor, &made) != 0)
        return false;
    // The file a write of the name lands on, through the links such a write
    // follows: a link of the user's gives the mode of the file it leads to.
    const auto folder = CheckedFolder::HoldingFile(path, CheckedFolder::Links::kTrustedWhereShared);
    struct stat old {};
    if (!folder.IsOpen() || folder.Name().empty() ||
        ::fstatat(folder.Descriptor(), folder.Name().c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(old.st_mode))
        return false;
    // The group first: a change of group may clear bits the mode sets. What
    // the old group could do is no other group's to do.
    mode_t mode = old.st_mode & 0777;
    if (old.st_gid != made.st_gid && ::fchown(object->descriptor, static_cast<uid_t>(-1), old.st_gid) != 0)
        mode &= ~static_cast<mode_t>(070);
    // Then the access list (the one the folder's default gave the new file
    // goes where the old had none), whose mask the mode then sets as the old
    // one's was.
    const std::vector<char> list = AccessListOf(folder);
    if (!list.empty() && (mode & 070) == (old.st_mode & 070))
        ::fsetxattr(object->descriptor, kAccessListName, list.data(), list.size(), 0);
    else
        ::fremovexattr(object->descriptor, kAccessListName);
    ::fchmod(object->descriptor, mode);
    return true;
}

}  // namespace platform

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
    if (bytesRead != nullptr)
        *bytesRead = 0;
    std::shared_ptr<FileObject> object = FileForTransfer(file, &FileObject::canRead);
    if (!object)
        return FALSE;
    auto* bytes = static_cast<char*>(buffer);
    if (overlapped != nullptr)
        return ReadAtOffset(*object, bytes, count, bytesRead, *overlapped);
    if (!object->SettlePosition())
        return Fail(platform::Win32ErrorFromErrno(errno));
    Transfer read = TransferAll(count, [&](DWORD done) { return ::read(object->descriptor, bytes + done, count - done); });
    if (bytesRead != nullptr)
        *bytesRead = read.bytes;
    // Reading nothing more is the end of the file, not an error.
    return read.error == 0 ? TRUE : Fail(platform::Win32ErrorFromErrno(read.error));
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    std::shared_ptr<FileObject> object = FileForTransfer(file, &FileObject::canWrite);
    if (!object)
        return FALSE;
    if (overlapped != nullptr)
        return Fail(ERROR_INVALID_PARAMETER);  // positioned writes do not exist here
    if (!object->SettlePosition())
        return Fail(platform::Win32ErrorFromErrno(errno));
    const auto* bytes = static_cast<const char*>(buffer);
    Transfer written =
        TransferAll(count, [&](DWORD done) { return ::write(object->descriptor, bytes + done, count - done); });
    if (bytesWritten != nullptr)
        *bytesWritten = written.bytes;
    if (written.error != 0)
        return Fail(platform::Win32ErrorFromErrno(written.error));
    return written.bytes == count ? TRUE : Fail(ERROR_DISK_FULL);  // the system took no more
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod) {
    std::shared_ptr<FileObject> object = LookupFile(file);
    if (!object)
        return FALSE;
    int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    if (moveMethod > FILE_END)
        return Fail(ERROR_INVALID_PARAMETER);
    if (moveMethod == FILE_BEGIN && distance.QuadPart < 0)
        return Fail(ERROR_NEGATIVE_SEEK);
    // A move from the beginning or the end makes a pending position moot.
    if (moveMethod != FILE_CURRENT)
        object->pendingPosition.store(FileObject::kNoPendingPosition, std::memory_order_relaxed);
    else if (!object->SettlePosition())
        return Fail(platform::Win32ErrorFromErrno(errno));
    off_t position = ::lseek(object->descriptor, distance.QuadPart, whence);
    if (position < 0)
        return Fail(errno == EINVAL ? ERROR_NEGATIVE_SEEK : platform::Win32ErrorFromErrno(errno));
    if (newPosition != nullptr)
        newPosition->QuadPart = position;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
    std::shared_ptr<FileObject> object = LookupFile(file);
    if (!object)
        return FALSE;
    if (!object->canWrite)
        return Fail(ERROR_ACCESS_DENIED);
    if (!object->SettlePosition())
        return Fail(platform::Win32ErrorFromErrno(errno));
    off_t position = ::lseek(object->descriptor, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(object->descriptor, position) != 0)
        return Fail(platform::Win32ErrorFromErrno(errno));
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
    std::shared_ptr<FileObject> object = LookupFile(file);
    if (!object)
        return FALSE;
    struct stat info;
    if (::fstat(object->descriptor, &info) != 0)
        return Fail(platform::Win32ErrorFromErrno(errno));
    size->QuadPart = info.st_size;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    std::shared_ptr<FileObject> object = LookupFile(file);
    if (!object)
        return FALSE;
    if (!object->canWrite)
        return Fail(ERROR_ACCESS_DENIED);
    if (::fsync(object->descriptor) != 0)
        return Fail(platform::Win32ErrorFromErrno(errno));
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
    std::string path;
    if (!platform::NativePathFromWide(fileName, path))
        return FALSE;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return Fail(platform::Win32ErrorFromErrnoForPath(errno, path.c_str()));
    if (S_ISDIR(info.st_mode) || IsReadOnlyMode(info.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    platform::DeleteAccess access(path.c_str());
    if (!access.IsGranted())
        return Fail(ERROR_SHARING_VIOLATION);
    if (::unlink(path.c_str()) != 0)
        return Fail(platform::Win32ErrorFromErrnoForPath(errno, path.c_str()));
    return TRUE;
}

namespace {

// Puts a folder's entries on the disk; false when that fails.
bool SyncFolderOf(const std::string& path) {
    int descriptor = ::open(platform::FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

}  // namespace

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
    std::string from;
    std::string to;
    if (!platform::NativePathFromWide(existingFileName, from) || !platform::NativePathFromWide(newFileName, to))
        return FALSE;
    if (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail(ERROR_INVALID_PARAMETER);
    struct stat info;
    if (::lstat(from.c_str(), &info) != 0)
        return Fail(platform::Win32ErrorFromErrnoForPath(errno, from.c_str()));
    platform::DeleteAccess source(from.c_str());
    if (!source.IsGranted())
        return Fail(ERROR_SHARING_VIOLATION);

    bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    struct stat targetInfo;
    bool targetExists = ::lstat(to.c_str(), &targetInfo) == 0;
    if (targetExists && replace && (S_ISDIR(targetInfo.st_mode) || IsReadOnlyMode(targetInfo.st_mode)))
        return Fail(ERROR_ACCESS_DENIED);
    // A file the user may not write is not theirs to replace, whatever the
    // folder lets them rename: the system says, by the file's own
    // permissions and access list.
    if (targetExists && replace && S_ISREG(targetInfo.st_mode) &&
        ::faccessat(AT_FDCWD, to.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        return Fail(ERROR_ACCESS_DENIED);
    platform::DeleteAccess target(targetExists && replace ? to.c_str() : "");
    if (!target.IsGranted())
        return Fail(ERROR_ACCESS_DENIED);

    int result = replace ? ::rename(from.c_str(), to.c_str())
                         : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && !replace && errno == EINVAL) {
        // A file system without no-replace renames: check, then rename.
        if (::lstat(to.c_str(), &targetInfo) == 0)
            return Fail(ERROR_ALREADY_EXISTS);
        result = ::rename(from.c_str(), to.c_str());
    }
    if (result != 0)
        return Fail(errno == EEXIST || errno == ENOTEMPTY ? ERROR_ALREADY_EXISTS
                                                          : platform::Win32ErrorFromErrnoForPath(errno, to.c_str()));
    // The move is made; a folder that cannot be synced leaves it to the file
    // system to write it later, as without the flag.
    if (flags & MOVEFILE_WRITE_THROUGH) {
        SyncFolderOf(to);
        SyncFolderOf(from);
    }
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
    return MoveFileExW(existingFileName, newFileName, 0);
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
    std::string path;
    if (!platform::NativePathFromWide(pathName, path))
        return FALSE;
    if (::mkdir(path.c_str(), 0777) != 0)
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : platform::Win32ErrorFromErrnoForPath(errno, path.c_str()));
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
    std::string path;
    if (!platform::NativePathFromWide(fileName, path))
        return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        platform::SetLastErrorFromErrnoForPath(path.c_str());
        return INVALID_FILE_ATTRIBUTES;
    }
    return platform::FileAttributesFromMode(info.st_mode);
}
