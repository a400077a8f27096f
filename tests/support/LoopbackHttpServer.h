// LoopbackHttpServer is a small HTTP server for tests: it listens on a free
// port of 127.0.0.1 only, takes one connection at a time on a thread of its
// own, reads one request per connection (bounded in size and time), records
// its bytes and answers with the next scripted answer.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {

class LoopbackHttpServer {
public:
    // What the server does with one connection once the request is in.
    struct Answer {
        std::string bytes;                 // sent as they stand
        bool holdOpen = false;             // after them: the connection stays open until the server stops
        std::size_t pieceBytes = 0;        // sent in pieces of this many bytes (0: as the socket takes them)
        std::chrono::milliseconds gap{0};  // the pause between two pieces
    };

    // An answer of these bytes; the connection closes behind them.
    static Answer Reply(std::string bytes);
    // No answer at all until the server stops.
    static Answer Silence();
    // These bytes, then nothing more until the server stops.
    static Answer Stall(std::string bytes);
    // These bytes in pieces with a pause between them, then the close.
    static Answer Trickle(std::string bytes, std::size_t pieceBytes, std::chrono::milliseconds gap);
    // A whole response: "HTTP/1.1 <status> <reason>", Content-Length, the
    // extra header lines (each ending in "\r\n") and the body.
    static std::string Response(int status, std::string_view body, std::string_view extraHeaders = {});

    // Requests (request line, headers, and the body of their Content-Length)
    // larger than this are cut off, in bytes.
    static constexpr std::size_t kMaxRequestBytes = 16 * 1024 * 1024;
    // The longest the server waits for a request's bytes.
    static constexpr std::chrono::seconds kRequestTimeLimit{10};

    // Starts listening and serving; connections after the last answer are
    // closed once their request is read.
    explicit LoopbackHttpServer(std::vector<Answer> answers);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t Port() const { return port_; }

    // The requests read so far, in order of arrival.
    std::vector<std::string> Requests() const;
    // Waits until count requests have been read, at most limit.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const;
    // The answer bytes the server's socket has taken so far.
    std::size_t BytesSent() const { return bytesSent_.load(); }

private:
    void Serve();
    void Handle(int connection, const Answer* answer);
    bool ReadRequest(int connection, std::string& request);
    // Waits for the socket (events of poll) or the stop signal; false on stop
    // or when the deadline passes.
    bool WaitFor(int socket, short events, std::chrono::steady_clock::time_point deadline) const;
    // Sends an answer's bytes; false when the server stopped or the client left.
    bool Send(int connection, const Answer& answer);
    // Waits up to limit; true when the server was told to stop.
    bool Stopped(std::chrono::milliseconds limit) const;

    std::vector<Answer> answers_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> bytesSent_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable requestRead_;
    std::vector<std::string> requests_;  // guarded by mutex_
    std::thread thread_;
};

}  // namespace test
