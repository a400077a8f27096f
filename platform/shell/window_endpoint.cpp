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

// Requests answered at once; more connections wait in the listen queue.
constexpr int kMaxConcurrentRequests = 8;

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// One class's socket. The listening thread owns the descriptors once started;
// Stop() asks it to close them.
struct Endpoint {
    std::wstring className;
    std::filesystem::path path;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::set<HWND> windows;
};

std::mutex g_mutex;  // guards g_endpoints
std::map<std::wstring, std::shared_ptr<Endpoint>>& Endpoints() {
    static auto* endpoints = new std::map<std::wstring, std::shared_ptr<Endpoint>>();  // lives to the end
    return *endpoints;
}
std::atomic<int> g_activeRequests{0};

bool IsLiveWindowOfClass(HWND hwnd, const std::wstring& className) {
    wchar_t name[256] = {};
    return IsWindow(hwnd) && GetClassNameW(hwnd, name, 256) > 0 && Lower(name) == Lower(className) &&
           GetParent(hwnd) == nullptr;
}

Reply Answer(const Endpoint& endpoint, const RequestHeader& header, std::vector<BYTE>& payload) {
    Reply reply;
    if (header.kind == static_cast<std::uint32_t>(RequestKind::kFind)) {
        std::wstring title = Utf8ToWide(std::string(payload.begin(), payload.end()));
        HWND found = FindWindowW(endpoint.className.c_str(), (header.flags & kHasTitle) ? title.c_str() : nullptr);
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
        WriteExactly(fd, &reply, sizeof reply);
    }
    close(fd);
    --g_activeRequests;
}

void Listen(std::shared_ptr<Endpoint> endpoint) {
    for (;;) {
        pollfd fds[2] = {{endpoint->listener, POLLIN, 0}, {endpoint->wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0) {
            // Read Close's byte, so that closing its end below comes after its write.
            char stop = 0;
            (void)!read(endpoint->wake[0], &stop, 1);
            break;
        }
        int fd = accept4(endpoint->listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (++g_activeRequests > kMaxConcurrentRequests) {
            --g_activeRequests;
            close(fd);
            continue;
        }
        std::thread(Serve, endpoint, fd).detach();
    }
    close(endpoint->listener);
    close(endpoint->wake[0]);
    close(endpoint->wake[1]);
}

std::shared_ptr<Endpoint> Open(const std::wstring& className) {
    std::optional<std::filesystem::path> folder = SocketFolder();
    if (!folder)
        return nullptr;
    auto endpoint = std::make_shared<Endpoint>();
    endpoint->className = className;
    endpoint->path = *folder / SocketName(className, getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (endpoint->path.string().size() >= sizeof address.sun_path)
        return nullptr;
    std::strcpy(address.sun_path, endpoint->path.c_str());
    endpoint->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (endpoint->listener < 0)
        return nullptr;
    unlink(endpoint->path.c_str());  // left by an earlier process with our id
    if (bind(endpoint->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(endpoint->listener, 16) != 0 || pipe2(endpoint->wake, O_CLOEXEC) != 0) {
        close(endpoint->listener);
        unlink(endpoint->path.c_str());
        return nullptr;
    }
    std::thread(Listen, endpoint).detach();
    return endpoint;
}

void Close(Endpoint& endpoint) {
    unlink(endpoint.path.c_str());
    char stop = 1;
    (void)!write(endpoint.wake[1], &stop, 1);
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

const bool g_hooksInstalled = [] {
    ForeignWindowHooks hooks;
    hooks.find = &FindForeignWindow;
    hooks.send = &SendToForeignWindow;
    hooks.topLevelChanged = &TopLevelChanged;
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
