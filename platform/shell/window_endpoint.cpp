#include "platform/shell/window_endpoint.h"

#include "platform/shell/window_socket.h"
#include "platform/user/foreign.h"
#include "platform/user/window.h"
#include "platform/win32/utf8.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::shell {

// Declared in foreign_window.cpp: the sending side's hooks.
HWND FindForeignWindow(LPCWSTR className, LPCWSTR windowName);
bool SendToForeignWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

namespace {

// Requests answered at once; more connections wait in the listen queue
// until a request ends (their senders give up at their deadlines).
constexpr int kMaxConcurrentRequests = 8;
// The byte that tells the listening thread to stop; any other tells it that
// a request ended.
constexpr char kStopListening = 1;
constexpr char kRequestEnded = 0;

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// One class's socket. The listening thread and the request threads share it;
// the last of them closes the descriptors. Close() asks the listening thread
// to stop.
struct Endpoint {
    ~Endpoint() {
        for (int fd : {listener, wake[0], wake[1]})
            if (fd >= 0)
                close(fd);
    }

    std::wstring className;
    std::filesystem::path path;
    int listener = -1;
    int wake[2] = {-1, -1};  // the listening thread reads; Close and the request threads write
    std::atomic<int> activeRequests{0};
    std::set<HWND> windows;  // guarded by g_mutex
};

std::mutex g_mutex;  // guards g_endpoints
std::map<std::wstring, std::shared_ptr<Endpoint>>& Endpoints() {
    static auto* endpoints = new std::map<std::wstring, std::shared_ptr<Endpoint>>();  // lives to the end
    return *endpoints;
}
bool IsLiveWindowOfClass(HWND hwnd, const std::wstring& className) {
    wchar_t name[256] = {};
    return IsWindow(hwnd) && GetClassNameW(hwnd, name, 256) > 0 && Lower(name) == Lower(className) &&
           GetParent(hwnd) == nullptr;
}

Reply Answer(const Endpoint& endpoint, const RequestHeader& header, std::vector<BYTE>& payload) {
    Reply reply;
    if (header.kind == static_cast<std::uint32_t>(RequestKind::kFind)) {
        std::wstring title = NativeToWide(std::string(payload.begin(), payload.end()));
        HWND found =
            FindOwnTopLevelWindow(endpoint.className.c_str(), (header.flags & kHasTitle) ? title.c_str() : nullptr);
        reply.value = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(found));
        return reply;
    }
    HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(header.target));
    if (!IsLiveWindowOfClass(target, endpoint.className)) {
        reply.status = 1;
        return reply;
    }
    reply.value = DeliverForeignCopyData(target, static_cast<ULONG_PTR>(header.dwData),
                                         payload.empty() ? nullptr : payload.data(),
                                         static_cast<DWORD>(payload.size()));
    return reply;
}

// One connection: the peer's user, the request read whole within the time-out
// and the size limit, the answer.
void Serve(std::shared_ptr<Endpoint> endpoint, int fd) {
    auto deadline = std::chrono::steady_clock::now() + RequestTimeout();
    RequestHeader header;
    bool valid = PeerIsSameUser(fd) && ReadExactly(fd, &header, sizeof header, deadline) &&
                 header.magic == kRequestMagic && header.size <= kMaxPayloadBytes &&
                 (header.kind == static_cast<std::uint32_t>(RequestKind::kFind) ||
                  header.kind == static_cast<std::uint32_t>(RequestKind::kCopyData));
    std::vector<BYTE> payload;
    if (valid) {
        payload.resize(header.size);  // exactly the bytes announced, never more
        valid = ReadExactly(fd, payload.data(), payload.size(), deadline);
    }
    if (valid) {
        Reply reply = Answer(*endpoint, header, payload);
        WriteExactly(fd, &reply, sizeof reply, std::chrono::steady_clock::now() + RequestTimeout());
    }
    close(fd);
    --endpoint->activeRequests;
    (void)!write(endpoint->wake[1], &kRequestEnded, 1);
}

// Accepts connections while fewer than kMaxConcurrentRequests are answered;
// each request on a thread of its own.
void Listen(std::shared_ptr<Endpoint> endpoint) {
    for (;;) {
        const bool full = endpoint->activeRequests >= kMaxConcurrentRequests;
        pollfd fds[2] = {{endpoint->wake[0], POLLIN, 0}, {endpoint->listener, POLLIN, 0}};
        if (poll(fds, full ? 1 : 2, -1) < 0)
            continue;
        if (fds[0].revents != 0) {
            char signal = kRequestEnded;
            if (read(endpoint->wake[0], &signal, 1) == 1 && signal == kStopListening)
                break;
            continue;
        }
        if (full || fds[1].revents == 0)
            continue;
        int fd = accept4(endpoint->listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++endpoint->activeRequests;
        std::thread(Serve, endpoint, fd).detach();
    }
}

// Binds a name of this process (when it ended without closing the socket,
// one with its id may be left), listens, and only then gives the socket its
// name: a sender takes a socket that refuses connections for one left over.
std::shared_ptr<Endpoint> Open(const std::wstring& className) {
    std::optional<std::filesystem::path> folder = SocketFolder();
    if (!folder)
        return nullptr;
    auto endpoint = std::make_shared<Endpoint>();
    endpoint->className = className;
    endpoint->path = *folder / SocketName(className, getpid());
    const std::filesystem::path unready = *folder / UnreadySocketName(className, getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (unready.string().size() >= sizeof address.sun_path)
        return nullptr;
    std::strcpy(address.sun_path, unready.c_str());
    endpoint->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (endpoint->listener < 0 || pipe2(endpoint->wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    unlink(unready.c_str());
    if (bind(endpoint->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(endpoint->listener, 16) != 0 || rename(unready.c_str(), endpoint->path.c_str()) != 0) {
        unlink(unready.c_str());
        return nullptr;
    }
    std::thread(Listen, endpoint).detach();
    return endpoint;
}

void Close(Endpoint& endpoint) {
    unlink(endpoint.path.c_str());
    (void)!write(endpoint.wake[1], &kStopListening, 1);
}

void TopLevelChanged(HWND hwnd, bool created) {
    wchar_t name[256] = {};
    if (GetClassNameW(hwnd, name, 256) <= 0)
        return;
    std::wstring key = Lower(name);
    std::lock_guard lock(g_mutex);
    auto& endpoints = Endpoints();
    auto found = endpoints.find(key);
    if (created) {
        if (found == endpoints.end()) {
            std::shared_ptr<Endpoint> endpoint = Open(name);
            if (!endpoint)
                return;
            found = endpoints.emplace(key, endpoint).first;
        }
        found->second->windows.insert(hwnd);
    } else if (found != endpoints.end()) {
        found->second->windows.erase(hwnd);
        if (found->second->windows.empty()) {
            Close(*found->second);
            endpoints.erase(found);
        }
    }
}

// The process ends with its windows: no socket of it stays behind.
void ProcessEnding() {
    std::lock_guard lock(g_mutex);
    for (const auto& [key, endpoint] : Endpoints())
        unlink(endpoint->path.c_str());
}

const bool g_hooksInstalled = [] {
    ForeignWindowHooks hooks;
    hooks.find = &FindForeignWindow;
    hooks.send = &SendToForeignWindow;
    hooks.topLevelChanged = &TopLevelChanged;
    hooks.processEnding = &ProcessEnding;
    SetForeignWindowHooks(hooks);
    return true;
}();

}  // namespace

std::optional<std::filesystem::path> ListeningSocketOf(const std::wstring& className) {
    std::lock_guard lock(g_mutex);
    auto found = Endpoints().find(Lower(className));
    if (found == Endpoints().end())
        return std::nullopt;
    return found->second->path;
}

}  // namespace platform::shell
