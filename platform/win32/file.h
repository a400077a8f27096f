// Files: opening with Windows access and share modes, reading, writing,
// positions and lengths, deleting, renaming and attributes. Names are POSIX
// paths as wide text; they reach the system as UTF-8.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/security.h"

#include <optional>
#include <string>

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
constexpr DWORD GENERIC_ALL = 0x10000000u;

constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// The read-only attribute is a file without write permission for its owner.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Flags that CreateFileW accepts: write-through writes synchronously, the access
// hints advise the kernel, no-buffering is accepted as a hint only, and backup
// semantics allow opening a folder.
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000u;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

// Every handle is synchronous. ReadFile takes an OVERLAPPED as a synchronous
// handle does on Windows: it reads at the offset named there; WriteFile
// refuses one.
struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

// Opens or creates a file. A writable open without FILE_SHARE_WRITE is
// exclusive; an open fails with ERROR_SHARING_VIOLATION when it wants an access
// that an open of the same file (in any process) does not share, or does not
// share an access that such an open has. CREATE_ALWAYS and OPEN_ALWAYS of an
// existing file succeed with ERROR_ALREADY_EXISTS as the last error.
// INVALID_HANDLE_VALUE with the last error on failure.
//
// An open that may create or write takes the name in the folder a walk from
// the root finds, one component at a time. In a folder others can write (see
// platform::OthersMayWrite: another user's, everyone's, or one of a group
// that holds more than the user), where any name may be another user's link,
// file or FIFO, a link is followed only when it is the user's or the
// superuser's; there an open that may create uses an existing file only when
// it is the user's own regular file with one name, and one of an existing
// file (OPEN_EXISTING) any regular file, whatever other names it has;
// anything else fails with ERROR_ACCESS_DENIED. A file it makes in a folder
// everyone can write (such as /tmp) only the user may read.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to count bytes at the position, or at the offset that overlapped
// names; fewer only at the end of the file. A read at an offset moves the
// position behind the bytes read and fails with ERROR_HANDLE_EOF when it
// starts at or beyond the end of the file (count 0 excepted).
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD bytesRead, LPOVERLAPPED overlapped);
// Writes count bytes at the position.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD bytesWritten, LPOVERLAPPED overlapped);

// Moves the position; a position before the start fails with ERROR_NEGATIVE_SEEK.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod);
// Sets the end of the file at the position (shortens or lengthens it).
BOOL SetEndOfFile(HANDLE file);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
// Writes the file's data to the disk; needs write access.
BOOL FlushFileBuffers(HANDLE file);

// Deletes a file. A folder, a read-only file or a file open without
// FILE_SHARE_DELETE is not deleted.
BOOL DeleteFileW(LPCWSTR fileName);

// Renames a file or folder. An existing target is replaced only with
// MOVEFILE_REPLACE_EXISTING (ERROR_ALREADY_EXISTS otherwise), and never when it
// is a folder, read-only, a file the user may not write (ERROR_ACCESS_DENIED)
// or open without FILE_SHARE_DELETE. Moves between file
// systems fail with ERROR_NOT_SAME_DEVICE. With MOVEFILE_WRITE_THROUGH the
// folders of both names reach the disk before it returns.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);

// Makes a folder (what the umask leaves of 0777; the security attributes are
// not used). ERROR_ALREADY_EXISTS when anything stands at the name,
// ERROR_PATH_NOT_FOUND when the folder above it is missing.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);

// FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_READONLY for files without
// owner write permission, FILE_ATTRIBUTE_NORMAL for other files;
// INVALID_FILE_ATTRIBUTES with the last error when the name does not exist.
DWORD GetFileAttributesW(LPCWSTR fileName);

// What GetFileInformationByHandle tells of an open file. The volume serial
// number and the file index together name the file (its device and inode);
// the creation time is 0 where the file system keeps none.
struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;  // 0 once every name of the file was removed
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

// Any handle of a file will do, whatever its access (also one opened with
// none, which only asks about the file).
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);

// The kinds of GetFileInformationByHandleEx and SetFileInformationByHandle;
// only FileBasicInfo is answered, and only FileAllocationInfo is set.
enum FILE_INFO_BY_HANDLE_CLASS : int {
    FileBasicInfo = 0,
    FileAllocationInfo = 5,
};

// A file's times in 100-ns ticks from 1601 (0 for a creation time the file
// system keeps none of) and its attributes. The change time is that of the
// last change of the file's contents or of what the system keeps of it (its
// size, names, permissions); no program can set it.
struct FILE_BASIC_INFO {
    LARGE_INTEGER CreationTime;
    LARGE_INTEGER LastAccessTime;
    LARGE_INTEGER LastWriteTime;
    LARGE_INTEGER ChangeTime;
    DWORD FileAttributes;
};

// As GetFileInformationByHandle, for the kind asked: ERROR_INVALID_PARAMETER
// for another kind, ERROR_BAD_LENGTH for a buffer too small.
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD bytes);

// The room a file takes on the disk. Beyond its end, it is reserved without
// lengthening the file, so that writes up to it do not run out of room
// (where the file system reserves none, the writes take room as they go);
// short of its end, the file is cut there.
struct FILE_ALLOCATION_INFO {
    LARGE_INTEGER AllocationSize;
};

// Sets FileAllocationInfo (a handle open for writing): ERROR_INVALID_PARAMETER
// for another kind, ERROR_BAD_LENGTH for a buffer too small, ERROR_DISK_FULL
// where the room is not there.
BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD bytes);

namespace platform {

// The bytes of a wide path for the system calls (see WideToNative: a name
// that is not UTF-8 comes back as its own bytes). False with the last error
// for a null (ERROR_INVALID_PARAMETER) or empty (ERROR_PATH_NOT_FOUND) name.
bool NativePathFromWide(LPCWSTR path, std::string& native);

// The POSIX descriptor of a file handle, or -1 (the class library's streams sit
// on it).
int FileDescriptorFromHandle(HANDLE file);

// The attributes of a file from its status (shared with the folder search).
DWORD FileAttributesFromMode(unsigned mode);

// Why an existing file does not open for writing, sharing aside (what a
// user is told of a file that opens for viewing only).
enum class WriteRefusal {
    kNone,
    kReadOnlyAttribute,  // its owner may not write it
    kOthersName,         // reached through a link another user may have made (see CreateFileW)
    kNotPermitted,       // the system does not let this user write it, or it is no regular file
};
WriteRefusal WhyNotWritable(LPCWSTR fileName);

// Whether another open of the file, in any program, may be writing it now,
// whether or not it takes part in the sharing (a copy still coming in, as a
// file manager writes it): on Windows an open that denies writing fails
// then. The handle must be open for reading or for nothing. Nothing where
// the system cannot tell: a file of another user's (only its owner may ask),
// a file system without leases.
std::optional<bool> IsFileOpenForWritingElsewhere(HANDLE file);

// Whose folder may hold a file of the program's own.
enum class OwnFileFolder {
    kTrusted,  // the user's or the superuser's: the program's own places (log, crash reports)
    kAny,      // whoever's: beside a file the user chose (a repair's target, an export in the making)
};

// Opens or makes a file the program keeps for itself (its log, crash reports,
// files it writes before they take their final name), as CreateFileW does,
// in any folder as if others could write it: the folder is taken by its real
// path, none of whose components may turn into a link meanwhile; a link on
// the way must be the user's or the superuser's. The name is never followed
// as a link; a new file only the user may read (0600); an existing one only
// when it is the user's own regular file with one name. Anything else fails
// with ERROR_ACCESS_DENIED; an existing one others may read is closed to them
// first. The handle may read underneath: for the share markers, so that the
// name is never opened again.
HANDLE CreateOwnFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition,
                      OwnFileFolder folder = OwnFileFolder::kTrusted);
// Whether CreateOwnFileW may make a file in the folder (what stands at the
// file's name aside): where the program's own files can go.
bool MayHoldOwnFiles(LPCWSTR folder, OwnFileFolder place = OwnFileFolder::kTrusted);

// Where a write of the named file lands: the file a truncating CreateFileW
// opens for writing. Through a link it follows, that is the file the link
// leads to (which need not exist yet); a file made to replace that one
// keeps a link of the user's a link, as editors do.
struct WrittenFile {
    // What stands at the file's name.
    enum class Standing {
        kNothing,       // a file yet to be made
        kUsersOwnFile,  // a regular file of the user's
        kOthersFile,    // a regular file of another user's
        kNoFile,        // a folder, a FIFO, a device or a socket
    };
    // Its path through no link; empty where a write lands nowhere, as
    // error says: ERROR_PATH_NOT_FOUND for a folder on the way that does not
    // exist (missing names it), ERROR_ACCESS_DENIED for a link of another
    // user's that is not followed (othersLink) or a folder the user may not
    // enter, or what else the walk met.
    std::wstring path;
    Standing standing = Standing::kNothing;
    DWORD error = ERROR_SUCCESS;
    bool othersLink = false;
    std::wstring missing;
};
WrittenFile WrittenFileOf(LPCWSTR fileName);

// Makes a new file at the name for the user, as CreateOwnFileW makes one
// (never over anything that stands there, never through a link at the
// name; open for reading and writing, shared with nobody), but as any
// program's new file there: what the umask leaves of 0666, or what the
// folder's default access list gives, of the folder's group where its
// set-group-id bit says so. A file the user asks for is theirs to share.
HANDLE CreateUsersNewFileW(LPCWSTR fileName);

// Gives a file the permissions of the regular file at another name, which
// it is made to replace: its group where the user may take it, its access
// list, its mode (the group's bits only with its group): whoever could read
// or write the old one can do so with the new one, and nobody else. Through
// a link CreateFileW follows, that is the file the link leads to. False,
// with the file as it was made, where that name holds no regular file.
bool TakeModeOf(HANDLE file, LPCWSTR replaced);

}  // namespace platform
