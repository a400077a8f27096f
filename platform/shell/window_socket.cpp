#include "platform/shell/window_socket.h"

#include "platform/shell/xdg_dirs.h"
#include "platform/win32/path.h"
#include "platform/win32/program_log.h"
#include "platform/win32/utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <set>
#include <vector>

namespace platform::shell {

namespace {

constexpr std::chrono::milliseconds kDefaultRequestTimeout{2000};
// A search's answers come from the other processes' request threads at once;
// a process that has not answered within this is stopped or hanging.
constexpr std::chrono::milliseconds kDefaultFindTimeout{2000};
// WM_COPYDATA waits for the receiver's window thread, which may be opening a
// large file for the request.
constexpr std::chrono::milliseconds kDefaultCopyDataTimeout{30000};

std::atomic<std::optional<uid_t> (*)(int)> g_peerUidReader{nullptr};
std::atomic<long long> g_requestTimeoutMs{kDefaultRequestTimeout.count()};
std::atomic<long long> g_findTimeoutMs{kDefaultFindTimeout.count()};
std::atomic<long long> g_copyDataTimeoutMs{kDefaultCopyDataTimeout.count()};

// FNV-1a, 64 bits: a short, stable file name for any class name.
std::uint64_t HashOf(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Whether the socket file is still the one found before (not one that a new
// process of the same id made since).
bool SameFile(const std::filesystem::path& path, const struct stat& before) {
    struct stat now {};
    return lstat(path.c_str(), &now) == 0 && now.st_dev == before.st_dev && now.st_ino == before.st_ino;
}

// The longest socket name below the folder: '/', the class's 16 hexadecimal
// digits, '.', a process id of up to 10 digits and ".new".
constexpr std::size_t kLongestSocketName = 1 + 16 + 1 + 10 + 4;

// Whether every socket of the folder has a name the system takes (sun_path
// holds 108 bytes with the terminating zero).
bool HoldsSocketNames(const std::filesystem::path& folder) {
    return folder.string().size() + kLongestSocketName < sizeof(sockaddr_un::sun_path);
}

// Writes to the program's log, once per folder and process, that the folder
// of the sockets could not be used, and where they go instead.
void ReportPassedOver(const std::filesystem::path& folder, PrivateFolder found, const std::filesystem::path* next) {
    static std::mutex mutex;
    static std::set<std::filesystem::path> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.insert(folder).second)
            return;
    }
    std::wstring text = L"The folder " + NativeToWide(folder.string()) + L" for other programs' requests ";
    text += HoldsSocketNames(folder) ? L"is passed over (" + PassedOverText(found) + L")"
                                     : std::wstring(L"is too deep for the names of sockets");
    text += next ? L"; they come through " + NativeToWide(next->string()) + L" instead"
                 : std::wstring(L"; no other program can reach this process's windows");
    WriteProgramLog(text);
}

}  // namespace

int MillisecondsUntil(std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!deadline)
        return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), INT_MAX)) : 0;
}

std::optional<std::filesystem::path> SocketFolder() {
    const std::string name = "orvalen-windows-" + std::to_string(geteuid());
    std::vector<std::filesystem::path> candidates{(RuntimeFolder() / name).lexically_normal()};
    if (const std::wstring own = PrivateTempFolder(); !own.empty()) {
        std::filesystem::path second = (std::filesystem::path(WideToNative(own)) / name).lexically_normal();
        if (second != candidates.front())
            candidates.push_back(second);
    }
    // Someone else's folder (or a link to one) would let them see and fake our
    // sockets; one another user made first is passed over, and said so.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const PrivateFolder found =
            HoldsSocketNames(candidates[i]) ? MakePrivateFolder(candidates[i]) : PrivateFolder::kUnavailable;
        if (found == PrivateFolder::kOwn)
            return candidates[i];
        ReportPassedOver(candidates[i], found, i + 1 < candidates.size() ? &candidates[i + 1] : nullptr);
    }
    return std::nullopt;
}

std::string SocketPrefix(const std::wstring& className) {
    std::wstring lower(className);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(HashOf(WideToUtf8(lower))));
    return std::string(hex) + ".";
}

std::string SocketName(const std::wstring& className, pid_t pid) { return SocketPrefix(className) + std::to_string(pid); }

std::string UnreadySocketName(const std::wstring& className, pid_t pid) { return SocketName(className, pid) + ".new"; }

std::optional<uid_t> PeerUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

void SetPeerUidReaderForTesting(std::optional<uid_t> (*reader)(int fd)) { g_peerUidReader = reader; }

bool PeerIsSameUser(int fd) {
    auto reader = g_peerUidReader.load();
    std::optional<uid_t> uid = reader ? reader(fd) : PeerUid(fd);
    return uid && *uid == geteuid();
}

std::chrono::milliseconds RequestTimeout() { return std::chrono::milliseconds(g_requestTimeoutMs.load()); }

void SetRequestTimeoutForTesting(std::chrono::milliseconds timeout) { g_requestTimeoutMs = timeout.count(); }

std::chrono::milliseconds FindTimeout() { return std::chrono::milliseconds(g_findTimeoutMs.load()); }

std::chrono::milliseconds CopyDataTimeout() { return std::chrono::milliseconds(g_copyDataTimeoutMs.load()); }

void SetSendTimeoutsForTesting(std::optional<std::chrono::milliseconds> find,
                               std::optional<std::chrono::milliseconds> copyData) {
    g_findTimeoutMs = find.value_or(kDefaultFindTimeout).count();
    g_copyDataTimeoutMs = copyData.value_or(kDefaultCopyDataTimeout).count();
}

namespace {

// Moves exactly size bytes in one direction, waiting for the socket until the
// deadline (none: without end).
bool TransferExactly(int fd, char* bytes, std::size_t size,
                     std::optional<std::chrono::steady_clock::time_point> deadline, bool sending) {
    std::size_t done = 0;
    while (done < size) {
        pollfd waiting{fd, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
        int ready = poll(&waiting, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;  // failed or timed out
        ssize_t n = sending ? send(fd, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                            : recv(fd, bytes + done, size - done, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool ReadExactly(int fd, void* buffer, std::size_t size,
                 std::optional<std::chrono::steady_clock::time_point> deadline) {
    return TransferExactly(fd, static_cast<char*>(buffer), size, deadline, false);
}

bool WriteExactly(int fd, const void* buffer, std::size_t size,
                  std::optional<std::chrono::steady_clock::time_point> deadline) {
    // send only reads the bytes.
    return TransferExactly(fd, const_cast<char*>(static_cast<const char*>(buffer)), size, deadline, true);
}

int ConnectToWindowSocket(const std::filesystem::path& path, bool* busy) {
    *busy = false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path)
        return -1;
    std::strcpy(address.sun_path, path.c_str());
    struct stat found {};
    if (lstat(path.c_str(), &found) != 0 || !S_ISSOCK(found.st_mode))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A Unix-domain connection is made or refused at once; a full queue
    // answers EAGAIN.
    int connected = 0;
    do
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        *busy = errno == EAGAIN;
        if (errno == ECONNREFUSED && SameFile(path, found))
            unlink(path.c_str());  // nobody listens: left over from a process that ended
        close(fd);
        return -1;
    }
    if (!PeerIsSameUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace platform::shell
