// WinHTTP's synchronous requests against a loopback server the test starts:
// the exact bytes of a POST, answers of every framing read as they arrive,
// the documented errors, and the tree of handles.
#include "platform/winhttp/winhttp.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace winhttp_test {
namespace {

using test::LoopbackHttpServer;
using namespace std::chrono_literals;

constexpr wchar_t kAgent[] = L"Orvalen test";

// A session, its connection to 127.0.0.1:port and one request on it, with
// the time-outs the test chose; the session's close ends them all.
struct Exchange {
    // Plain handle values, not owners: a test may copy them out and try them after the session is
    // closed.
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;

    // Nothing is checked here. An open that fails leaves a null handle, which the later send
    // refuses with ERROR_INVALID_HANDLE.
    explicit Exchange(std::uint16_t port, const wchar_t* host = L"127.0.0.1", int receiveMs = 0) {
        session = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        // Set before the connection and the request are opened, so that both come from a session
        // that already has the limits. Name resolution gets no limit, connecting and sending get 5
        // s each. A receiveMs of 0 keeps the defaults rather than asking for an endless wait.
        if (receiveMs > 0)
            WinHttpSetTimeouts(session, 0, 5000, 5000, receiveMs);
        connection = WinHttpConnect(session, host, port, 0);
        // The list ends with a null pointer. The null path and version in the next call stand for
        // "/" and HTTP/1.1, as the expected request bytes in the first test show.
        LPCWSTR accept[] = {L"text/xml", nullptr};
        request = WinHttpOpenRequest(connection, L"POST", nullptr, nullptr, WINHTTP_NO_REFERER, accept, 0);
    }
    ~Exchange() {
        if (session)
            WinHttpCloseHandle(session);
    }
    // A copy would close the same session a second time.
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Takes the body by value because the send wants a pointer to writable data. The copy lives
    // until the answer's head has been received, so the bytes stay valid for the whole send.
    bool Post(std::string body) {
        // The length given now equals the total length, so the whole body goes out in this call
        // and no further write is needed. The answer is asked for only if the send succeeded.
        return WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body.data(),
                                  static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0) &&
               WinHttpReceiveResponse(request, nullptr);
    }
};

// Reads the body as the XML-RPC client does when piece is 0 (ask how much is
// there, read that much), else in pieces of that many bytes. Nothing with
// the error when a call fails.
std::optional<std::string> ReadBody(HINTERNET request, DWORD piece, DWORD* error = nullptr) {
    std::string body;
    // A successful read of 0 bytes is the end of the body. Both breaks mean a failed call, and
    // what was gathered so far is then dropped.
    for (;;) {
        DWORD wanted = piece;
        if (piece == 0 && !WinHttpQueryDataAvailable(request, &wanted))
            break;
        // At the end of the body the query succeeds with 0, the chunk is empty and the read of 0
        // bytes ends the loop.
        std::string chunk(wanted, '\0');
        DWORD read = 0;
        if (!WinHttpReadData(request, chunk.data(), wanted, &read))
            break;
        if (read == 0)
            return body;
        // A read may bring fewer bytes than wanted, so only the part that was filled is added.
        body.append(chunk, 0, read);
    }
    if (error)
        *error = GetLastError();
    return std::nullopt;
}

// Test data in which lost or repeated blocks show. The letters step by 7 and shift by one more
// every 251 bytes, so the pattern does not simply repeat every 26: index 250 is 'i', and index 251
// is 'q' where the plain step would give 'p'.
std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return text;
}

// A port on 127.0.0.1 where nothing listens: bound once, then let go.
std::uint16_t PortWithoutListener() {
    // The port in the zeroed address is 0, so the system picks a free one and getsockname tells
    // which. The socket never listens, and a later connection to the port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(WinHttpPost, SendsExactlyTheRequestBytesAndReturnsTheAnswerByteForByte) {
    const std::string answer = "<?xml version=\"1.0\"?>\n<methodResponse><params/></methodResponse>\n";
    // One body of a few bytes and one of 2 MiB, since a long body may need many writes to the
    // socket.
    for (const std::string& body : {std::string("<methodCall/>\n"), Pattern(2 * 1024 * 1024)}) {
        SCOPED_TRACE(body.size());
        // A new server for each body, so that the first request it holds is the one of this round.
        LoopbackHttpServer server({LoopbackHttpServer::Reply(LoopbackHttpServer::Response(200, answer))});
        Exchange exchange(server.Port());
        ASSERT_TRUE(exchange.Post(body)) << GetLastError();
        EXPECT_EQ(ReadBody(exchange.request, 0), answer);

        // The list of requests is read only after this wait: at(0) throws while the list is empty.
        ASSERT_TRUE(server.WaitForRequests(1, 5s));
        // The full head is spelled out because libcurl adds headers of its own to a POST, such as
        // a form Content-Type or, for long bodies, Expect: 100-continue. Any of these would break
        // the match.
        const std::string expected = "POST / HTTP/1.1\r\n"
                                     "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"
                                     "User-Agent: Orvalen test\r\n"
                                     "Accept: text/xml\r\n"
                                     "Content-Length: " + std::to_string(body.size()) + "\r\n"
                                     "\r\n" + body;
        const std::string request = server.Requests().at(0);
        // The heads are compared on their own so that a difference is printed in readable form.
        // The comparison of the whole request prints only true or false, not 2 MiB of text.
        EXPECT_EQ(request.substr(0, request.find("\r\n\r\n") + 4), expected.substr(0, expected.find("\r\n\r\n") + 4));
        EXPECT_TRUE(request == expected);
    }
}

TEST(WinHttpPost, ReadsAnswersOfEveryFramingAsTheyArrive) {
    const std::string mebibyte = Pattern(1024 * 1024);
    struct Case {
        const char* name;
        std::string bytes;
        DWORD piece;
        std::string body;
    };
    // The two chunks of 4 bytes must arrive as one text without their size lines. A body without a
    // length ends when the connection closes, and its 8 bytes need at least three reads of 3.
    // Status 500 is no failure of the calls: its body is read like any other.
    const Case cases[] = {
        {"content length", LoopbackHttpServer::Response(200, "<a>1</a>"), 0, "<a>1</a>"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n<a>1\r\n4\r\n</a>\r\n0\r\n\r\n", 0,
         "<a>1</a>"},
        {"until closed", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<a>2</a>", 3, "<a>2</a>"},
        {"empty", LoopbackHttpServer::Response(200, ""), 0, ""},
        {"error status", LoopbackHttpServer::Response(500, "<fault/>"), 0, "<fault/>"},
        {"1 MiB in small pieces", LoopbackHttpServer::Response(200, mebibyte), 1000, mebibyte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server({LoopbackHttpServer::Reply(c.bytes)});
        Exchange exchange(server.Port());
        ASSERT_TRUE(exchange.Post("<call/>")) << GetLastError();
        const auto body = ReadBody(exchange.request, c.piece);
        ASSERT_TRUE(body.has_value()) << GetLastError();
        // Compared as a bool so that a mismatch prints the size and not a mebibyte of text.
        EXPECT_TRUE(*body == c.body) << body->size();
    }
}

TEST(WinHttpPost, AnAnswerClosedEarlyGivesWhatCameThenAConnectionError) {
    LoopbackHttpServer server(
        {LoopbackHttpServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<methodResponse>")});
    Exchange exchange(server.Port());
    ASSERT_TRUE(exchange.Post("<call/>"));
    // Large enough for all 100 promised bytes, though only 16 come. The first read must hand over
    // those 16 and leave the error to the next call.
    char buffer[100];
    DWORD read = 0;
    ASSERT_TRUE(WinHttpReadData(exchange.request, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "<methodResponse>");
    EXPECT_FALSE(WinHttpReadData(exchange.request, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_CONNECTION_ERROR);
    // The first read left 16 here, so this shows that a failed read sets the count back to 0.
    EXPECT_EQ(read, 0u);
    DWORD available = 0;
    EXPECT_FALSE(WinHttpQueryDataAvailable(exchange.request, &available));
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_CONNECTION_ERROR);
}

// The layer holds no more than libcurl's buffer: the server's socket takes
// the answer only as fast as the caller reads it.
TEST(WinHttpPost, TheCallersReadsDecideHowMuchOfTheBodyIsTaken) {
    // Must be far more than the socket buffers of both ends hold, or the server could send half of
    // it with nobody reading.
    const std::string body = Pattern(8 * 1024 * 1024);
    LoopbackHttpServer server({LoopbackHttpServer::Reply(LoopbackHttpServer::Response(200, body))});
    Exchange exchange(server.Port());
    ASSERT_TRUE(exchange.Post("<call/>"));
    DWORD available = 0;
    ASSERT_TRUE(WinHttpQueryDataAvailable(exchange.request, &available));
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, 64u * 1024);
    // Gives the server time to send all it can. Without the pause the next check could pass merely
    // because the server had hardly begun.
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(server.BytesSent(), body.size() / 2);
    // After the pause the transfer must go on and bring every byte in order.
    EXPECT_TRUE(ReadBody(exchange.request, 16 * 1024) == body);
    EXPECT_GE(server.BytesSent(), body.size());
}

TEST(WinHttpFailures, SetTheDocumentedErrors) {
    {
        SCOPED_TRACE("no listener");
        Exchange exchange(PortWithoutListener());
        EXPECT_FALSE(exchange.Post("<call/>"));
        EXPECT_EQ(GetLastError(), ERROR_WINHTTP_CANNOT_CONNECT);
    }
    {
        SCOPED_TRACE("unknown name");
        // Names under .invalid are reserved and never resolve, so the port plays no part.
        Exchange exchange(80, L"orvalen-test.invalid");
        EXPECT_FALSE(exchange.Post("<call/>"));
        EXPECT_EQ(GetLastError(), ERROR_WINHTTP_NAME_NOT_RESOLVED);
    }
    {
        SCOPED_TRACE("no answer");
        LoopbackHttpServer server({LoopbackHttpServer::Silence()});
        Exchange exchange(server.Port(), L"127.0.0.1", 300);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(exchange.Post("<call/>"));
        EXPECT_EQ(GetLastError(), ERROR_WINHTTP_TIMEOUT);
        // A wide margin over the 300 ms limit, for slow machines, that still tells a time-out from
        // a wait without end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        // The failure stays with the request.
        DWORD read = 0;
        char byte;
        EXPECT_FALSE(WinHttpReadData(exchange.request, &byte, 1, &read));
        EXPECT_EQ(GetLastError(), ERROR_WINHTTP_TIMEOUT);
    }
}

// The receive time-out counts from the last byte that came: an answer that
// trickles in for longer than it is read whole, one that stops is not.
TEST(WinHttpFailures, ATimeOutCountsFromTheLastByteThatMoved) {
    // The server's two replies serve the two exchanges in order: the first gets the trickle, the
    // second the answer that stops 4 bytes short.
    const std::string answer = LoopbackHttpServer::Response(200, "<methodResponse/>");
    // Gaps of 100 ms against a time-out of 1.5 s: a loaded machine may stretch a gap several times over.
    LoopbackHttpServer server({LoopbackHttpServer::Trickle(answer, 2, 100ms),
                               LoopbackHttpServer::Stall(answer.substr(0, answer.size() - 4))});
    // Guards the premise of the test: in pieces of 2 bytes the answer must take longer than the
    // time-out, which needs at least 32 bytes. Otherwise a limit on the total time would pass as
    // well.
    ASSERT_GT(answer.size() / 2 * 100ms, 1500ms);
    {
        Exchange exchange(server.Port(), L"127.0.0.1", 1500);
        std::this_thread::sleep_for(1600ms);  // time before the request is sent counts for nothing
        ASSERT_TRUE(exchange.Post("<call/>")) << GetLastError();
        EXPECT_EQ(ReadBody(exchange.request, 0), "<methodResponse/>");
    }
    Exchange exchange(server.Port(), L"127.0.0.1", 1500);
    // This succeeds because only the last 4 bytes of the body are held back and the head is
    // complete.
    ASSERT_TRUE(exchange.Post("<call/>")) << GetLastError();
    DWORD error = 0;
    // 13 of the 17 body bytes came, yet the result is empty: ReadBody does not pass off a cut body
    // as a whole one.
    EXPECT_EQ(ReadBody(exchange.request, 0, &error), std::nullopt);
    EXPECT_EQ(error, ERROR_WINHTTP_TIMEOUT);

    // 0 and -1 wait without limit; other negative values are refused.
    EXPECT_FALSE(WinHttpSetTimeouts(exchange.session, 0, -2, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Time-outs can be set on a request as well as on a session. A connection handle is refused,
    // as ClosedAndWrongHandlesFail checks.
    EXPECT_TRUE(WinHttpSetTimeouts(exchange.request, 0, -1, 0, -1));
}

TEST(WinHttpRequests, GoOnlyToTheNamedServer) {
    LoopbackHttpServer elsewhere({LoopbackHttpServer::Reply(LoopbackHttpServer::Response(200, "<elsewhere/>"))});
    const std::string proxy = "http://127.0.0.1:" + std::to_string(elsewhere.Port());
    // libcurl takes proxies from these variables on its own. They point to a second server, which
    // would record any request sent that way.
    test::ScopedEnvironment environment;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        environment.Set(name, proxy);
    environment.Set("no_proxy", "");
    const std::string redirect = "HTTP/1.1 302 Found\r\nLocation: " + proxy +
                                 "/\r\nContent-Length: 11\r\n\r\n<moved-on/>";
    LoopbackHttpServer server({LoopbackHttpServer::Reply(redirect)});
    Exchange exchange(server.Port());
    ASSERT_TRUE(exchange.Post("<call/>")) << GetLastError();
    // The body of the 302 answer itself comes back. Had the redirect been followed, the text would
    // be that of the other server.
    EXPECT_EQ(ReadBody(exchange.request, 0), "<moved-on/>");
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST(WinHttpHandles, ClosedAndWrongHandlesFail) {
    // Needs no replies, since no call in this test gets as far as sending a request.
    LoopbackHttpServer server({});
    Exchange exchange(server.Port());
    ASSERT_NE(exchange.request, nullptr);
    DWORD count = 0;
    char byte;
    // Out of order: reading before the answer came.
    EXPECT_FALSE(WinHttpReadData(exchange.request, &byte, 1, &count));
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    EXPECT_FALSE(WinHttpReceiveResponse(exchange.request, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_STATE);

    // Wrong kinds.
    EXPECT_EQ(WinHttpConnect(exchange.request, L"127.0.0.1", 80, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(WinHttpOpenRequest(exchange.session, L"POST", nullptr, nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    EXPECT_FALSE(WinHttpSendRequest(exchange.connection, nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    EXPECT_FALSE(WinHttpSetTimeouts(exchange.connection, 0, 1, 1, 1));
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);

    // Closed and never-opened handles.
    HINTERNET request = exchange.request;
    ASSERT_TRUE(WinHttpCloseHandle(request));
    for (HINTERNET handle : {request, static_cast<HINTERNET>(nullptr)}) {
        EXPECT_FALSE(WinHttpSendRequest(handle, nullptr, 0, nullptr, 0, 0, 0));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(WinHttpQueryDataAvailable(handle, &count));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(WinHttpCloseHandle(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST(WinHttpHandles, ClosingASessionEndsWhatHangsBelowIt) {
    const std::string body = Pattern(4 * 1024 * 1024);
    LoopbackHttpServer server({LoopbackHttpServer::Reply(LoopbackHttpServer::Response(200, body))});
    // Declared outside the block so that the values outlive the exchange that opened them.
    HINTERNET session, connection, request;
    {
        Exchange exchange(server.Port());
        ASSERT_TRUE(exchange.Post("<call/>"));
        DWORD available = 0;
        // Makes sure the transfer has begun, so the session is closed in the middle of an answer
        // and not before it.
        ASSERT_TRUE(WinHttpQueryDataAvailable(exchange.request, &available));
        session = exchange.session;
        connection = exchange.connection;
        request = exchange.request;
    }  // closes the session with the request half read
    DWORD available = 0;
    EXPECT_FALSE(WinHttpQueryDataAvailable(request, &available));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WinHttpOpenRequest(connection, L"POST", nullptr, nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The request and the connection were never closed by name; that closing them fails shows they
    // went with the session.
    for (HINTERNET handle : {request, connection, session}) {
        EXPECT_FALSE(WinHttpCloseHandle(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

// Each thread with handles of its own: the set-up of libcurl and the tree of
// handles are shared.
TEST(WinHttpHandles, ThreadsWithHandlesOfTheirOwnRunAtOnce) {
    constexpr int kThreads = 4;
    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    for (int i = 0; i < kThreads; ++i)
        servers.push_back(std::make_unique<LoopbackHttpServer>(std::vector{
            LoopbackHttpServer::Reply(LoopbackHttpServer::Response(200, "<n>" + std::to_string(i) + "</n>"))}));
    // Sized before the threads start: each thread writes only its own element and the vector never
    // moves, so no lock is needed.
    std::vector<std::optional<std::string>> bodies(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing its own. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            Exchange exchange(servers[i]->Port());
            if (exchange.Post("<call/>"))
                bodies[i] = ReadBody(exchange.request, 0);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // A thread whose exchange failed leaves its element empty, which differs from the expected
    // text and fails here.
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(bodies[i], "<n>" + std::to_string(i) + "</n>");
}

TEST(WinHttpHandles, RefusesWhatItDoesNotServe) {
    EXPECT_EQ(WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A line break in the agent's name would end the User-Agent line and start another header.
    EXPECT_EQ(WinHttpOpen(L"agent\r\nX-Injected: 1", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HINTERNET session = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    HINTERNET connection = WinHttpConnect(session, L"127.0.0.1", 80, 0);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(WinHttpOpenRequest(connection, L"POST", nullptr, nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The method begins the request line, so spaces and line breaks in it would rewrite that line.
    EXPECT_EQ(WinHttpOpenRequest(connection, L"POST /x HTTP/1.1\r\n", nullptr, nullptr, nullptr, nullptr, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HINTERNET request = WinHttpOpenRequest(connection, L"POST", nullptr, nullptr, nullptr, nullptr, 0);
    char body[4] = "abc";
    EXPECT_FALSE(WinHttpSendRequest(request, nullptr, 0, body, 3, 10, 0));  // the rest would need WinHttpWriteData
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // This one close also ends the connection and the request opened above.
    EXPECT_TRUE(WinHttpCloseHandle(session));
}

}  // namespace
}  // namespace winhttp_test
