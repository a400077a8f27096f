// The sending side of other processes' requests: FindWindowW's search among
// the sockets of other processes, and WM_COPYDATA sent to what it found.
#include "platform/shell/window_socket.h"
#include "platform/user/foreign.h"
#include "platform/user/window.h"
#include "platform/win32/utf8.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform::shell {

namespace {

// A window of another process: the socket of its class and its handle there.
struct ForeignWindow {
    std::filesystem::path socket;
    std::uint64_t remote = 0;
};

// Handles of foreign windows come from a range the window core never hands
// out, so they never meet a window of this process.
constexpr std::uintptr_t kFirstForeignHandle = 0x7F000000;

std::mutex g_mutex;  // guards the table below
std::map<HWND, ForeignWindow>& ForeignWindows() {
    static auto* table = new std::map<HWND, ForeignWindow>();  // lives to the end
    return *table;
}

HWND HandleFor(const ForeignWindow& window) {
    std::lock_guard lock(g_mutex);
    auto& table = ForeignWindows();
    for (const auto& [handle, known] : table)
        if (known.socket == window.socket && known.remote == window.remote)
            return handle;
    HWND handle = reinterpret_cast<HWND>(kFirstForeignHandle + 2 * table.size());
    table.emplace(handle, window);
    return handle;
}

std::optional<ForeignWindow> Lookup(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    auto found = ForeignWindows().find(hwnd);
    if (found == ForeignWindows().end())
        return std::nullopt;
    return found->second;
}

// Sends one request and reads its reply (the sender waits as SendMessage does;
// a receiver that goes away ends the wait).
std::optional<Reply> Request(const std::filesystem::path& socket, const RequestHeader& header, const void* payload) {
    int fd = ConnectToWindowSocket(socket);
    if (fd < 0)
        return std::nullopt;
    Reply reply;
    bool ok = WriteExactly(fd, &header, sizeof header) && (header.size == 0 || WriteExactly(fd, payload, header.size)) &&
              ReadExactly(fd, &reply, sizeof reply, std::nullopt) && reply.magic == kReplyMagic;
    close(fd);
    if (!ok)
        return std::nullopt;
    return reply;
}

// The process id in a socket's name, after the class's prefix.
std::optional<pid_t> PidOf(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size())
        return std::nullopt;
    pid_t pid = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || pid > 10'000'000)
            return std::nullopt;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

}  // namespace

HWND FindForeignWindow(LPCWSTR className, LPCWSTR windowName) {
    std::optional<std::filesystem::path> folder = SocketFolder();
    if (!folder)
        return nullptr;
    const std::string prefix = SocketPrefix(className);
    std::vector<std::filesystem::path> sockets;
    if (DIR* dir = opendir(folder->c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::optional<pid_t> pid = PidOf(entry->d_name, prefix);
            if (pid && *pid != getpid())
                sockets.push_back(*folder / entry->d_name);
        }
        closedir(dir);
    }
    std::string title = windowName ? WideToUtf8(windowName) : std::string();
    RequestHeader header;
    header.kind = static_cast<std::uint32_t>(RequestKind::kFind);
    header.size = static_cast<std::uint32_t>(title.size());
    header.flags = windowName ? kHasTitle : 0;
    for (const std::filesystem::path& socket : sockets) {
        std::optional<Reply> reply = Request(socket, header, title.data());
        if (!reply) {
            // A socket nobody listens on whose process is gone is left over from a crash.
            std::optional<pid_t> pid = PidOf(socket.filename().string(), prefix);
            if (pid && kill(*pid, 0) != 0 && errno == ESRCH)
                unlink(socket.c_str());
            continue;
        }
        if (reply->status == 0 && reply->value != 0)
            return HandleFor(ForeignWindow{socket, static_cast<std::uint64_t>(reply->value)});
    }
    return nullptr;
}

bool SendToForeignWindow(HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    std::optional<ForeignWindow> window = Lookup(hwnd);
    if (!window)
        return false;
    *result = 0;
    if (message != WM_COPYDATA) {
        SetLastError(ERROR_ACCESS_DENIED);  // nothing but WM_COPYDATA crosses
        return true;
    }
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (copy == nullptr || (copy->cbData != 0 && copy->lpData == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return true;
    }
    RequestHeader header;
    header.kind = static_cast<std::uint32_t>(RequestKind::kCopyData);
    header.target = window->remote;
    header.dwData = copy->dwData;
    header.size = copy->cbData;
    std::optional<Reply> reply = Request(window->socket, header, copy->lpData);
    if (!reply || reply->status != 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return true;
    }
    *result = static_cast<LRESULT>(reply->value);
    return true;
}

}  // namespace platform::shell
