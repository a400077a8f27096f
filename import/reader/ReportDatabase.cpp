#include "import/reader/ReportDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "import/reader/ReportWal.h"

namespace report_database {
namespace {

constexpr char kVfsName[] = "orvalen-report";
// The name under which SQLite is handed a descriptor; the rest is its number.
constexpr std::string_view kDescriptorName = "orvalen-report-descriptor:";

// The bytes SQLite's locking protocol uses (its os_unix.c and every writer
// built on it): a reader holds a read lock on the shared range, taken while
// it holds one on the pending byte; a writer about to write the file takes
// the pending byte and then the whole shared range for writing.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;
// Every connection that has the report open in WAL mode holds a read lock
// on this byte of "<report>-shm" (SQLite's dead-man switch, os_unix.c).
constexpr off_t kSharedMemoryInUseByte = 128;
// How long an open waits for a writer to finish its commit: commits take
// milliseconds; a writer that holds the file longer is refused.
constexpr std::chrono::milliseconds kLockWait{1000};
constexpr std::chrono::milliseconds kLockRetry{10};
// The block SQLite assumes a write may tear; read-only, it only informs.
constexpr int kSectorBytes = 4096;

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Opens path for reading without waiting: a FIFO or a device answers at
// once instead of holding the thread until a writer comes.
int OpenNonBlocking(const std::string& path) {
    int descriptor = -1;
    do
        descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

// Why a file of this mode cannot be a report; empty for a regular file.
std::string NotARegularFile(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "a folder, not a regular file";
    if (S_ISFIFO(mode))
        return "a FIFO, not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    if (S_ISBLK(mode) || S_ISCHR(mode))
        return "a device, not a regular file";
    return "not a regular file";
}

// --- The file SQLite reads: the checked descriptor, never written.

struct ReportFile {
    sqlite3_file base;  // first: SQLite knows only this part
    int descriptor;
};

int DescriptorOf(sqlite3_file* file) { return reinterpret_cast<ReportFile*>(file)->descriptor; }

int FileClose(sqlite3_file* file) {
    ::close(DescriptorOf(file));
    return SQLITE_OK;
}

int FileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    auto* bytes = static_cast<char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t got = ::pread(DescriptorOf(file), bytes + done, static_cast<std::size_t>(amount - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SQLITE_IOERR_READ;
        if (got == 0)
            break;
        done += static_cast<int>(got);
    }
    if (done == amount)
        return SQLITE_OK;
    // As SQLite's own files answer a read beyond the end: the rest zeroed.
    std::memset(bytes + done, 0, static_cast<std::size_t>(amount - done));
    return SQLITE_IOERR_SHORT_READ;
}

int FileWrite(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int FileTruncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int FileSync(sqlite3_file*, int) { return SQLITE_OK; }  // nothing was written

int FileSizeOf(sqlite3_file* file, sqlite3_int64* size) {
    struct stat status {};
    if (::fstat(DescriptorOf(file), &status) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = status.st_size;
    return SQLITE_OK;
}

// SQLite takes no lock of its own on an immutable file; the shared lock
// taken before the open holds the file for the whole read.
int FileLock(sqlite3_file*, int) { return SQLITE_OK; }
int FileCheckReservedLock(sqlite3_file*, int* reserved) {
    *reserved = 0;
    return SQLITE_OK;
}
int FileControlNone(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int FileSectorSize(sqlite3_file*) { return kSectorBytes; }
// Immutable: SQLite then looks for no journal, WAL or shared memory, and
// takes no locks.
int FileDeviceCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE; }

constexpr sqlite3_io_methods kReportFileMethods = {
    .iVersion = 1,
    .xClose = FileClose,
    .xRead = FileRead,
    .xWrite = FileWrite,
    .xTruncate = FileTruncate,
    .xSync = FileSync,
    .xFileSize = FileSizeOf,
    .xLock = FileLock,
    .xUnlock = FileLock,
    .xCheckReservedLock = FileCheckReservedLock,
    .xFileControl = FileControlNone,
    .xSectorSize = FileSectorSize,
    .xDeviceCharacteristics = FileDeviceCharacteristics,
    // Version 1: no shared memory, no memory-mapped reads.
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

// --- The VFS: the report by its descriptor, nothing else.

sqlite3_vfs* System(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

bool DescriptorOfName(const char* name, int& descriptor) {
    const std::string_view text = name ? std::string_view(name) : std::string_view();
    if (!text.starts_with(kDescriptorName))
        return false;
    const std::string_view number = text.substr(kDescriptorName.size());
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), descriptor);
    return error == std::errc() && end == number.data() + number.size() && descriptor >= 0;
}

int VfsOpenFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* openedFlags) {
    file->pMethods = nullptr;
    // Temporary tables, sorts and journals stay in memory (the reader sets
    // temp_store): a file for one would be disk that nothing bounds.
    int checked = -1;
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || !DescriptorOfName(name, checked))
        return SQLITE_CANTOPEN;
    // A descriptor of its own on the same open file, so that the lock taken
    // on it lasts until SQLite closes the database.
    const int own = ::fcntl(checked, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return SQLITE_CANTOPEN;
    auto* report = reinterpret_cast<ReportFile*>(file);
    report->descriptor = own;
    report->base.pMethods = &kReportFileMethods;
    if (openedFlags)
        *openedFlags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int VfsDeleteFile(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }

// Nothing exists beside the report for SQLite.
int VfsAccess(sqlite3_vfs*, const char*, int, int* exists) {
    *exists = 0;
    return SQLITE_OK;
}

int VfsFullPathname(sqlite3_vfs*, const char* name, int size, char* full) {
    const std::size_t length = std::strlen(name);
    if (length >= static_cast<std::size_t>(size))
        return SQLITE_CANTOPEN;
    std::memcpy(full, name, length + 1);
    return SQLITE_OK;
}

void* VfsDlOpen(sqlite3_vfs* vfs, const char* name) { return System(vfs)->xDlOpen(System(vfs), name); }
void VfsDlError(sqlite3_vfs* vfs, int size, char* text) { System(vfs)->xDlError(System(vfs), size, text); }
void (*VfsDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return System(vfs)->xDlSym(System(vfs), library, symbol);
}
void VfsDlClose(sqlite3_vfs* vfs, void* library) { System(vfs)->xDlClose(System(vfs), library); }
int VfsRandomness(sqlite3_vfs* vfs, int size, char* bytes) { return System(vfs)->xRandomness(System(vfs), size, bytes); }
int VfsSleep(sqlite3_vfs* vfs, int microseconds) { return System(vfs)->xSleep(System(vfs), microseconds); }
int VfsCurrentTime(sqlite3_vfs* vfs, double* days) { return System(vfs)->xCurrentTime(System(vfs), days); }
int VfsLastError(sqlite3_vfs* vfs, int size, char* text) { return System(vfs)->xGetLastError(System(vfs), size, text); }
int VfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* ms) {
    return System(vfs)->xCurrentTimeInt64(System(vfs), ms);
}

// Registered once, on first use; SQLite keeps it for the process.
bool RegisterVfs() {
    static const bool registered = [] {
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        if (!system || system->iVersion < 2)
            return false;
        static sqlite3_vfs vfs{};
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(ReportFile));
        vfs.mxPathname = system->mxPathname;
        vfs.zName = kVfsName;
        vfs.pAppData = system;
        vfs.xOpen = VfsOpenFile;
        vfs.xDelete = VfsDeleteFile;
        vfs.xAccess = VfsAccess;
        vfs.xFullPathname = VfsFullPathname;
        vfs.xDlOpen = VfsDlOpen;
        vfs.xDlError = VfsDlError;
        vfs.xDlSym = VfsDlSym;
        vfs.xDlClose = VfsDlClose;
        vfs.xRandomness = VfsRandomness;
        vfs.xSleep = VfsSleep;
        vfs.xCurrentTime = VfsCurrentTime;
        vfs.xGetLastError = VfsLastError;
        vfs.xCurrentTimeInt64 = VfsCurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return registered;
}

// --- Checks the open makes before SQLite reads anything.

// A lock on the open file (not the process), so that no other descriptor of
// the file closed in this process lets it go.
int SetLock(int descriptor, short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool IsConflict(int error) { return error == EAGAIN || error == EACCES; }

// Takes the shared lock as SQLite's readers take it, waiting a moment for a
// writer's commit; false when a writer holds the file. A file system that
// has no locks is read without.
bool TakeSharedLock(int descriptor) {
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        int error = SetLock(descriptor, F_RDLCK, kPendingByte, 1);
        if (error == 0) {
            error = SetLock(descriptor, F_RDLCK, kSharedFirst, kSharedSize);
            SetLock(descriptor, F_UNLCK, kPendingByte, 1);
        }
        if (!IsConflict(error))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kLockRetry);
    }
}

// Whether a writer of another open file holds the reserved byte: its
// journal is then the journal of a write at work, which the shared lock
// keeps out of the file.
bool WriterAtWork(int descriptor) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kReservedByte;
    lock.l_len = 1;
    return ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// The regular file at path with at least one byte, or nothing; its kind is
// asked without opening it.
bool IsNonEmptyRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

// Whether a journal beside the report holds a write that did not finish,
// as SQLite decides it (a journal whose first byte is not 0, no writer at
// work): the report's pages may then be half those of that write. A
// journal that cannot be read counts as such, as SQLite counts it.
bool UnfinishedWrite(int report, const std::string& journal) {
    if (!IsNonEmptyRegularFile(journal) || WriterAtWork(report))
        return false;
    const Descriptor file(OpenNonBlocking(journal));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0)
        return true;
    if (!S_ISREG(status.st_mode))
        return false;  // replaced meanwhile by something that is no journal
    char first = 0;
    return ::pread(file.Get(), &first, 1, 0) != 1 || first != 0;
}

// Whether another process has the report open in WAL mode: it may write the
// log and copy it into the report at any moment, without a lock on the
// report that a reader would notice.
bool OpenInWalMode(const std::string& sharedMemory) {
    if (!IsNonEmptyRegularFile(sharedMemory))
        return false;
    const Descriptor file(OpenNonBlocking(sharedMemory));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kSharedMemoryInUseByte;
    lock.l_len = 1;
    return ::fcntl(file.Get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// What the write-ahead log beside the report holds that the report does not:
// a log that is no regular file SQLite would not read either.
report_wal::Pending LogBeside(int report, const std::string& wal) {
    if (!IsNonEmptyRegularFile(wal))
        return report_wal::Pending::kNone;
    const Descriptor file(OpenNonBlocking(wal));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0)
        return report_wal::Pending::kWrites;  // there, but not to be read
    if (!S_ISREG(status.st_mode))
        return report_wal::Pending::kNone;  // replaced meanwhile by something that is no log
    return report_wal::PendingWrites(report, file.Get());
}

// Why the report cannot be read in the state one writer left it; empty when
// it can. path: the report's name for the system, which the reason shows.
std::string StateProblem(int report, const std::string& path, off_t size) {
    if (size == 0)
        return {};
    if (UnfinishedWrite(report, path + "-journal"))
        return "a write to it did not finish: its journal \"" + path +
               "-journal\" lies beside it, and only a program that may change the report rolls it back";
    // A log another program writes may change between its check and the
    // read; one no program has open changes no more.
    if (IsNonEmptyRegularFile(path + "-wal") && OpenInWalMode(path + "-shm"))
        return "a program has it open in WAL mode and may write it meanwhile: its write-ahead log \"" + path +
               "-wal\" is in use";
    // SQLite would lay the log's committed pages over the report's, whatever
    // mode the report's header names.
    switch (LogBeside(report, path + "-wal")) {
    case report_wal::Pending::kNone:
        return {};
    case report_wal::Pending::kWrites:
        return "a program may still be writing it: its write-ahead log \"" + path +
               "-wal\" holds writes that are not yet in the report";
    case report_wal::Pending::kTooLong:
        return "its write-ahead log \"" + path + "-wal\" holds more than " +
               std::to_string(report_wal::kMaxCheckedBytes >> 20) +
               " MiB of writes, more than the import checks against the report";
    }
    return {};
}

}  // namespace

Opened OpenForReading(const std::string& path) {
    Opened opened;
    opened.code = SQLITE_CANTOPEN;
    // Asked first without opening anything: a device is not even opened.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        opened.reason = errno == ENOENT || errno == ENOTDIR ? "no such file" : ErrorText(errno);
        return opened;
    }
    opened.reason = NotARegularFile(status.st_mode);
    if (!opened.reason.empty())
        return opened;
    // Then what was opened is checked again: the path may have been replaced.
    const Descriptor report(OpenNonBlocking(path));
    if (report.Get() < 0) {
        opened.reason = ErrorText(errno);
        return opened;
    }
    if (::fstat(report.Get(), &status) != 0) {
        opened.reason = ErrorText(errno);
        return opened;
    }
    opened.reason = NotARegularFile(status.st_mode);
    if (!opened.reason.empty())
        return opened;
    if (!TakeSharedLock(report.Get())) {
        opened.code = SQLITE_BUSY;
        opened.reason = "another program is writing it";
        return opened;
    }
    opened.reason = StateProblem(report.Get(), path, status.st_size);
    if (!opened.reason.empty())
        return opened;
    if (!RegisterVfs()) {
        opened.code = SQLITE_ERROR;
        opened.reason = "SQLite has no file system to read it through";
        return opened;
    }
    const std::string name = std::string(kDescriptorName) + std::to_string(report.Get());
    opened.code = sqlite3_open_v2(name.c_str(), &opened.database, SQLITE_OPEN_READONLY, kVfsName);
    opened.reason.clear();
    return opened;
}

}  // namespace report_database
