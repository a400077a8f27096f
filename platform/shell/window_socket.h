// The Unix-domain sockets through which other processes of the same user reach
// a program's top-level windows: one socket per window class and process, in
// a folder only the user can enter (SocketFolder).
//
// A connection carries one request and its reply:
//   request: RequestHeader, then size bytes (the title for kFind, the data for
//            kCopyData);
//   reply:   Reply.
// The receiver reads the request whole, within the request time-out and up to
// kMaxPayloadBytes, on a thread of its own, and answers only peers of its
// own user (SO_PEERCRED); the sender checks the receiver the same way.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform::shell {

constexpr std::uint32_t kRequestMagic = 0x4F52574D;  // "ORWM"
constexpr std::uint32_t kReplyMagic = 0x4F525752;    // "ORWR"
// The largest title or WM_COPYDATA payload a window takes: 1 MiB, far above
// the paths and item lists programs hand over.
constexpr std::uint32_t kMaxPayloadBytes = 1u << 20;

enum class RequestKind : std::uint32_t { kFind = 1, kCopyData = 2 };

struct RequestHeader {
    std::uint32_t magic = kRequestMagic;
    std::uint32_t kind = 0;
    std::uint64_t target = 0;  // kCopyData: the receiver's window handle
    std::uint64_t dwData = 0;  // kCopyData: COPYDATASTRUCT::dwData
    std::uint32_t size = 0;    // bytes that follow
    std::uint32_t flags = 0;   // kFind: kHasTitle when a title must match
};
constexpr std::uint32_t kHasTitle = 1;

struct Reply {
    std::uint32_t magic = kReplyMagic;
    std::uint32_t status = 0;  // 0: answered; else refused
    std::int64_t value = 0;    // kFind: the window handle (0: none); kCopyData: the handler's result
};

// The folder of the sockets, made (mode 0700) when missing:
// orvalen-windows-<uid> in the runtime folder, else (when another user made
// that one first, it is not the user's own private folder for any other
// reason, or it lies too deep for the system's socket names) in the user's
// own temporary folder, as the program's log then says once. Every process
// of the user comes to the same folder. Nothing when neither can be used.
std::optional<std::filesystem::path> SocketFolder();
// The file name of a class's socket in a process: a hash of the lower-cased
// class name, a dot and the process id.
std::string SocketName(const std::wstring& className, pid_t pid);
// The name under which a receiver makes its socket before it listens: never
// taken for a socket of a process.
std::string UnreadySocketName(const std::wstring& className, pid_t pid);
// The name's prefix shared by every process's socket of a class.
std::string SocketPrefix(const std::wstring& className);

// The user id of the peer of a connected socket (SO_PEERCRED).
std::optional<uid_t> PeerUid(int fd);
// Tests put another user behind every peer with this; null restores the real one.
void SetPeerUidReaderForTesting(std::optional<uid_t> (*reader)(int fd));
// Whether the peer is the same user as this process (through the reader above).
bool PeerIsSameUser(int fd);

// How long a receiver waits for a request to arrive whole (2 s; tests shorten it).
std::chrono::milliseconds RequestTimeout();
void SetRequestTimeoutForTesting(std::chrono::milliseconds timeout);

// How long a sender waits for the other processes, as SendMessageTimeout
// does, so that a stopped or hanging process holds no caller up:
// FindWindowW asks all of them at once and waits up to FindTimeout (2 s) for
// their answers; SendMessageW waits up to CopyDataTimeout (30 s) for a
// WM_COPYDATA to be handled, then fails with ERROR_TIMEOUT.
std::chrono::milliseconds FindTimeout();
std::chrono::milliseconds CopyDataTimeout();
// Tests shorten them; nothing (std::nullopt) restores the default.
void SetSendTimeoutsForTesting(std::optional<std::chrono::milliseconds> find,
                               std::optional<std::chrono::milliseconds> copyData);

// The milliseconds left until the deadline for poll: 0 once it passed, -1
// without deadline.
int MillisecondsUntil(std::optional<std::chrono::steady_clock::time_point> deadline);

// Reads or writes exactly size bytes, giving up at the deadline (none: waits).
bool ReadExactly(int fd, void* buffer, std::size_t size,
                 std::optional<std::chrono::steady_clock::time_point> deadline);
bool WriteExactly(int fd, const void* buffer, std::size_t size,
                  std::optional<std::chrono::steady_clock::time_point> deadline);

// Connects to a socket and checks that the same user listens there: the
// connected descriptor, non-blocking, or -1; busy tells whether the listen
// queue was full (worth another try). A socket that nobody listens on is left
// over from a process that ended without closing it (killed, or crashed): it
// is removed. A receiver makes its socket under another name and renames it
// once it listens, so that no socket is found before it listens.
int ConnectToWindowSocket(const std::filesystem::path& path, bool* busy);

}  // namespace platform::shell
