/*
 * Plays scripted answers to HTTP clients from a single background thread. Serve accepts a
 * connection and passes it with its answer to Handle, which reads the request, records it under
 * the mutex, wakes waiting tests and only then sends. The thread's waits all poll the stop pipe
 * too, so one byte written by the destructor ends whatever it is doing. Connections are served
 * strictly in turn, so an answer that holds its connection open keeps later clients waiting until
 * the stop.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>

namespace test {

namespace {

// Bytes per send call; small enough that a slow reader is seen quickly.
constexpr std::size_t kSendPieceBytes = 64 * 1024;
// The server's send buffer (bytes): small, so that what the socket has taken
// tells how far the client has read.
constexpr int kSendBufferBytes = 64 * 1024;

// The Content-Length of a request's headers, 0 without one.
std::size_t ContentLength(std::string_view headers) {
    std::string lower(headers);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The leading line break ties the match to the start of a header line, so "X-Content-Length:"
    // is not taken for it. The 17 below is the length of this search text: 2 + 14 + 1.
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    auto begin = lower.c_str() + at + 17;
    while (*begin == ' ')
        ++begin;
    std::size_t length = 0;
    // Without digits, or with a number too large for size_t, from_chars leaves length at 0.
    std::from_chars(begin, lower.c_str() + lower.size(), length);
    return length;
}

// How long one poll may wait before the deadline, in ms (at most 1 s); -1
// once the deadline has passed.
int PollSliceMs(std::chrono::steady_clock::time_point deadline) {
    constexpr long long kSliceMs = 1000;
    if (deadline == std::chrono::steady_clock::time_point::max())
        return kSliceMs;
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    // With 2500 ms left the slice is 1000, with 300 it is 300. The cast drops fractions, so less
    // than 1 ms left already counts as passed.
    return left.count() <= 0 ? -1 : static_cast<int>(std::min<long long>(left.count(), kSliceMs));
}

}  // namespace

LoopbackHttpServer::Answer LoopbackHttpServer::Reply(std::string bytes) {
    return Answer{std::move(bytes)};
}

LoopbackHttpServer::Answer LoopbackHttpServer::Silence() {
    // With no bytes, Send has nothing to do and returns true, so Handle goes straight to holding
    // the connection open.
    return Stall({});
}

LoopbackHttpServer::Answer LoopbackHttpServer::Stall(std::string bytes) {
    return Answer{std::move(bytes), true};
}

LoopbackHttpServer::Answer LoopbackHttpServer::Trickle(std::string bytes, std::size_t pieceBytes,
                                                       std::chrono::milliseconds gap) {
    return Answer{std::move(bytes), false, pieceBytes, gap};
}

std::string LoopbackHttpServer::Response(int status, std::string_view body, std::string_view extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Status") +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + std::string(extraHeaders) + "\r\n" +
           std::string(body);
}

LoopbackHttpServer::LoopbackHttpServer(std::vector<Answer> answers) : answers_(std::move(answers)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // a free port
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0)
        return;  // Port() stays 0: the test fails on it
    port_ = ntohs(address.sin_port);
    // Started last, because Serve uses the listener and the stop pipe at once.
    thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Nobody reads this byte, so the pipe stays readable and every later poll sees the stop as
    // well. The join must come before the closing, as the thread still polls these descriptors.
    if (stopPipe_[1] >= 0)
        (void)::write(stopPipe_[1], "x", 1);
    if (thread_.joinable())
        thread_.join();
    for (int fd : {listener_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0)
            ::close(fd);
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return requestRead_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

bool LoopbackHttpServer::WaitFor(int socket, short events, std::chrono::steady_clock::time_point deadline) const {
    for (int slice; (slice = PollSliceMs(deadline)) >= 0;) {
        pollfd fds[2] = {{socket, events, 0}, {stopPipe_[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, slice);
        // An interrupted poll leaves both revents at 0, so the loop goes round again with a new
        // slice.
        if (ready < 0 && errno != EINTR)
            return false;
        // Checked before the socket, so that a stop wins when both are ready.
        if (fds[1].revents != 0)
            return false;
        // Errors and hang-ups count as ready too; the caller's next call on the socket then
        // reports them.
        if (fds[0].revents != 0)
            return true;
    }
    return false;
}

void LoopbackHttpServer::Serve() {
    const auto forever = std::chrono::steady_clock::time_point::max();
    for (std::size_t next = 0;; ++next) {
        if (!WaitFor(listener_, POLLIN, forever))
            return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        ::setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
        // Past the end of the script the request is still read and recorded, but nothing is sent.
        Handle(connection, next < answers_.size() ? &answers_[next] : nullptr);
        ::close(connection);
    }
}

bool LoopbackHttpServer::ReadRequest(int connection, std::string& request) {
    const auto deadline = std::chrono::steady_clock::now() + kRequestTimeLimit;
    // Until the end of the headers is found, only the size cap limits the reading.
    std::size_t needed = kMaxRequestBytes;
    bool headersRead = false;
    char buffer[16 * 1024];
    while (request.size() < needed) {
        if (!WaitFor(connection, POLLIN, deadline))
            return false;
        const auto wanted = std::min(sizeof buffer, needed - request.size());
        const ssize_t got = ::recv(connection, buffer, wanted, 0);
        if (got <= 0)
            return false;
        request.append(buffer, static_cast<std::size_t>(got));
        if (!headersRead) {
            const auto end = request.find("\r\n\r\n");
            headersRead = end != std::string::npos;
            // Headers ending at 100 with a Content-Length of 50 need 100 + 4 + 50 = 154 bytes,
            // where the 4 is the blank line's "\r\n\r\n". A request cut off at the cap still
            // returns true and is answered.
            if (headersRead)
                needed = std::min(kMaxRequestBytes, end + 4 + ContentLength(std::string_view(request).substr(0, end)));
        }
    }
    return true;
}

void LoopbackHttpServer::Handle(int connection, const Answer* answer) {
    std::string request;
    const bool whole = ReadRequest(connection, request);
    {
        std::lock_guard lock(mutex_);
        // Incomplete requests are recorded too. Recording comes before the answer, so a client
        // that has received answer bytes can rely on finding its request in Requests().
        requests_.push_back(std::move(request));
    }
    requestRead_.notify_all();
    if (!whole || answer == nullptr)
        return;
    if (Send(connection, *answer) && answer->holdOpen)
        Stopped(std::chrono::milliseconds::max());
}

// Serves as a sleep that a stop can interrupt: false means that the whole limit went by.
bool LoopbackHttpServer::Stopped(std::chrono::milliseconds limit) const {
    const auto deadline = limit == std::chrono::milliseconds::max() ? std::chrono::steady_clock::time_point::max()
                                                                    : std::chrono::steady_clock::now() + limit;
    for (int slice; (slice = PollSliceMs(deadline)) >= 0;) {
        pollfd stop{stopPipe_[0], POLLIN, 0};
        const int ready = ::poll(&stop, 1, slice);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

bool LoopbackHttpServer::Send(int connection, const Answer& answer) {
    const std::size_t pieceBytes = answer.pieceBytes == 0 ? kSendPieceBytes : answer.pieceBytes;
    for (std::size_t sent = 0; sent < answer.bytes.size();) {
        // Pauses only between pieces: 10 bytes in pieces of 4 go out as 4, 4 and 2 with two
        // pauses, if the socket takes each piece whole.
        if (sent > 0 && answer.gap.count() > 0 && Stopped(answer.gap))
            return false;
        if (!WaitFor(connection, POLLOUT, std::chrono::steady_clock::time_point::max()))
            return false;
        const auto piece = std::min(pieceBytes, answer.bytes.size() - sent);
        // MSG_NOSIGNAL turns a client that has left into a failed call; otherwise SIGPIPE could
        // end the test process.
        const ssize_t put = ::send(connection, answer.bytes.data() + sent, piece, MSG_NOSIGNAL);
        if (put <= 0)
            return false;
        // The socket may take less than the piece, so the next round continues from what it really
        // took.
        sent += static_cast<std::size_t>(put);
        bytesSent_ += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace test
