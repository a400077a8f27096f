// The sending side of other processes' requests: FindWindowW's search among
// the sockets of other processes, and WM_COPYDATA sent to what it found.
#include "platform/shell/window_socket.h"
#include "platform/user/foreign.h"
#include "platform/user/window.h"
#include "platform/win32/utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <functional>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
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

using Clock = std::chrono::steady_clock;

// One request to one process, sent and answered step by step, so that a
// caller waits for several processes at once.
struct Exchange {
    std::filesystem::path socket;
    int fd = -1;
    std::size_t sent = 0;      // bytes of the request
    Reply reply;
    std::size_t received = 0;  // bytes of reply
};

enum class Outcome { kAnswered, kRefused, kTimedOut };

struct Answer {
    Outcome outcome = Outcome::kRefused;
    std::filesystem::path socket;
    Reply reply;
};

// Moves the exchange on when its descriptor is ready: true while it goes on.
bool Step(Exchange& exchange, const std::string& request) {
    const bool sending = exchange.sent < request.size();
    const ssize_t n = sending ? send(exchange.fd, request.data() + exchange.sent, request.size() - exchange.sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT)
                              : recv(exchange.fd, reinterpret_cast<char*>(&exchange.reply) + exchange.received,
                                     sizeof exchange.reply - exchange.received, MSG_DONTWAIT);
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    if (n == 0)
        return false;  // the receiver closed: refused
    (sending ? exchange.sent : exchange.received) += static_cast<std::size_t>(n);
    return exchange.received < sizeof exchange.reply;
}

// Connects the exchanges of the sockets; those whose listen queue is full
// stay in waiting for the next try.
void Connect(std::vector<std::filesystem::path>& waiting, std::vector<Exchange>& open) {
    for (std::size_t i = waiting.size(); i-- > 0;) {
        bool busy = false;
        if (int fd = ConnectToWindowSocket(waiting[i], &busy); fd >= 0)
            open.push_back(Exchange{waiting[i], fd, 0, Reply{}, 0});
        else if (busy)
            continue;
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Sends the request to every socket at once and waits for their answers until
// accept takes one, each answered or refused, or the deadline passed.
Answer AskAll(std::vector<std::filesystem::path> sockets, const RequestHeader& header, const void* payload,
              Clock::time_point deadline, const std::function<bool(const Reply&)>& accept) {
    // A full listen queue is tried again this often.
    constexpr int kConnectRetryMs = 20;
    std::string request(reinterpret_cast<const char*>(&header), sizeof header);
    if (header.size != 0)
        request.append(static_cast<const char*>(payload), header.size);
    std::vector<Exchange> open;
    Answer answer;
    for (;;) {
        Connect(sockets, open);
        if (open.empty() && sockets.empty())
            break;
        int wait = MillisecondsUntil(deadline);
        if (wait == 0) {
            answer.outcome = Outcome::kTimedOut;
            break;
        }
        if (!sockets.empty())
            wait = std::min(wait, kConnectRetryMs);
        std::vector<pollfd> ready;
        for (const Exchange& exchange : open)
            ready.push_back({exchange.fd, static_cast<short>(exchange.sent < request.size() ? POLLOUT : POLLIN), 0});
        if (poll(ready.data(), ready.size(), wait) < 0 && errno != EINTR)
            break;
        for (std::size_t i = open.size(); i-- > 0;) {
            if (ready[i].revents == 0 || Step(open[i], request))
                continue;
            const Exchange& done = open[i];
            if (done.received == sizeof done.reply && done.reply.magic == kReplyMagic && accept(done.reply) &&
                answer.outcome != Outcome::kAnswered)
                answer = Answer{Outcome::kAnswered, done.socket, done.reply};
            close(done.fd);
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (answer.outcome == Outcome::kAnswered)
            break;
    }
    for (const Exchange& exchange : open)
        close(exchange.fd);
    return answer;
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
    std::string title = windowName ? WideToNative(windowName) : std::string();
    RequestHeader header;
    header.kind = static_cast<std::uint32_t>(RequestKind::kFind);
    header.size = static_cast<std::uint32_t>(title.size());
    header.flags = windowName ? kHasTitle : 0;
    // Each process answers from its own windows; the first that has one
    // gives the handle, which reaches that process.
    Answer answer = AskAll(sockets, header, title.data(), Clock::now() + FindTimeout(),
                           [](const Reply& reply) { return reply.status == 0 && reply.value != 0; });
    if (answer.outcome != Outcome::kAnswered)
        return nullptr;
    return HandleFor(ForeignWindow{answer.socket, static_cast<std::uint64_t>(answer.reply.value)});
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
    Answer answer = AskAll({window->socket}, header, copy->lpData, Clock::now() + CopyDataTimeout(),
                           [](const Reply&) { return true; });
    if (answer.outcome == Outcome::kTimedOut) {
        SetLastError(ERROR_TIMEOUT);
        return true;
    }
    if (answer.outcome != Outcome::kAnswered || answer.reply.status != 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return true;
    }
    *result = static_cast<LRESULT>(answer.reply.value);
    return true;
}

}  // namespace platform::shell
