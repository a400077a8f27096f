// Requests on libcurl: one easy handle per request, driven through a multi
// handle of its own so that each WinHTTP call moves the transfer only as far
// as it needs (request sent, headers in, the next body bytes).
#include "platform/winhttp/internal/handle_tree.h"
#include "platform/winhttp/internal/request_options.h"
#include "platform/win32/utf8.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform::winhttp {

namespace {

using Clock = std::chrono::steady_clock;

// The most a transfer waits in one poll before it looks at its own time-outs
// again (ms).
constexpr int kPollSliceMs = 200;
// libcurl's receive buffer (bytes): the most body data a request holds for
// its reader, since a full buffer pauses the transfer.
constexpr long kReceiveBufferBytes = 16 * 1024;
// "No limit" for libcurl's connect time-out, whose 0 means its own 300 s:
// about 24 days, in ms.
constexpr long kNoLimitMs = INT_MAX;

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

DWORD ErrorFromCurl(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_WINHTTP_TIMEOUT;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return ERROR_WINHTTP_CONNECTION_ERROR;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    case CURLE_URL_MALFORMAT:
        return ERROR_WINHTTP_INVALID_URL;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_WINHTTP_INTERNAL_ERROR;
    }
}

// The time-outs as libcurl and the drive loop use them: resolving and
// connecting are one step in libcurl, so their limits add up.
long ConnectLimitMs(const Timeouts& timeouts) {
    if (timeouts.connectMs == 0)
        return kNoLimitMs;
    return static_cast<long>(timeouts.connectMs) + timeouts.resolveMs;
}

class RequestNode : public InternetNode {
public:
    enum class State { Opened, Sent, Received, Failed };

    RequestNode() : InternetNode(HandleKind::Request) {}
    ~RequestNode() override {
        if (multi_ && easy_)
            curl_multi_remove_handle(multi_, easy_);
        if (easy_)
            curl_easy_cleanup(easy_);
        if (multi_)
            curl_multi_cleanup(multi_);
        curl_slist_free_all(headers_);
    }

    Timeouts timeouts;

    // Sets up the easy handle; false with the last error set.
    bool Open(const ConnectionNode& connection, std::string verb, std::string object, bool http10,
              std::string accept) {
        easy_ = curl_easy_init();
        multi_ = curl_multi_init();
        if (!easy_ || !multi_) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        timeouts = connection.session->timeouts;
        verb_ = std::move(verb);
        const bool literalV6 = connection.host.find(':') != std::string::npos;
        url_ = "http://" + (literalV6 ? "[" + connection.host + "]" : connection.host) + ":" +
               std::to_string(connection.port) + object;
        // No header the caller did not ask for: libcurl's own "Accept: */*",
        // the Content-Type of a POST and "Expect: 100-continue" go.
        bool set = true;
        for (const std::string& header : {accept.empty() ? "Accept:" : "Accept: " + accept,
                                          std::string("Content-Type:"), std::string("Expect:")}) {
            curl_slist* longer = curl_slist_append(headers_, header.c_str());
            set = set && longer != nullptr;
            headers_ = longer ? longer : headers_;
        }
        const std::string& agent = connection.session->userAgent;
        set = set && curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str()) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_PROXY, "") == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION,
                               http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferBytes) == CURLE_OK &&
              (agent.empty() || curl_easy_setopt(easy_, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK) &&
              curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &RequestNode::OnConnected) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &RequestNode::OnRead) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_READDATA, this) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &RequestNode::OnHeader) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &RequestNode::OnWrite) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this) == CURLE_OK;
        if (!set) {
            SetLastError(ERROR_WINHTTP_INTERNAL_ERROR);
            return false;
        }
        return true;
    }

    BOOL Send(std::string body) {
        if (state_ != State::Opened)
            return WrongState();
        body_ = std::move(body);
        if (!SetMethod() ||
            curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, ConnectLimitMs(timeouts)) != CURLE_OK ||
            curl_multi_add_handle(multi_, easy_) != CURLM_OK)
            return Fail(ERROR_WINHTTP_INTERNAL_ERROR);
        // Until the connection stands, libcurl's connect time-out counts;
        // after it, the send time-out from the last byte handed over.
        if (!Drive([this] { return headersDone_ || (connected_ && bodySent_ == body_.size()); }, [this] {
                return connected_ ? timeouts.sendMs : 0;
            }))
            return FALSE;
        state_ = State::Sent;
        return TRUE;
    }

    BOOL Receive() {
        if (!Await(State::Sent, [this] { return headersDone_; }))
            return FALSE;
        state_ = State::Received;
        return TRUE;
    }

    // Waits until body bytes are held or the body has ended; false with the
    // last error set.
    bool WaitForData() {
        return Await(State::Received, [this] { return Held() > 0; });
    }

    std::size_t Held() const { return received_.size() - receivedTaken_; }

    // Hands over up to size held bytes; a reader that empties the buffer
    // lets libcurl go on with the transfer.
    DWORD Take(void* buffer, DWORD size) {
        const auto count = static_cast<DWORD>(std::min<std::size_t>(size, Held()));
        if (count > 0)
            std::memcpy(buffer, received_.data() + receivedTaken_, count);
        receivedTaken_ += count;
        if (Held() == 0) {
            received_.clear();
            receivedTaken_ = 0;
            if (paused_) {
                // The write callback may run again inside and pause anew.
                paused_ = false;
                lastActivity_ = Clock::now();
                if (curl_easy_pause(easy_, CURLPAUSE_CONT) != CURLE_OK)
                    Fail(ERROR_WINHTTP_CONNECTION_ERROR);
            }
        }
        return count;
    }

private:
    // A failed transfer stays failed: later calls report the same error.
    BOOL Fail(DWORD error) {
        state_ = State::Failed;
        lastError_ = error;
        SetLastError(error);
        return FALSE;
    }

    // A call out of order leaves the request as it was.
    BOOL WrongState() const {
        SetLastError(state_ == State::Failed ? lastError_ : ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return FALSE;
    }

    bool SetMethod() {
        const bool isPost = verb_ == "POST";
        if (isPost || !body_.empty()) {
            if (curl_easy_setopt(easy_, CURLOPT_POST, 1L) != CURLE_OK ||
                curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size())) !=
                    CURLE_OK)
                return false;
        } else if (verb_ == "HEAD") {
            if (curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L) != CURLE_OK)
                return false;
        } else if (curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L) != CURLE_OK) {
            return false;
        }
        if (isPost || verb_ == "GET" || verb_ == "HEAD")
            return true;
        return curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, verb_.c_str()) == CURLE_OK;
    }

    // In the state a call needs, moves the transfer until done() holds or
    // it ends, with the receive time-out.
    template <class Done>
    bool Await(State required, Done done) {
        if (state_ != required)
            return WrongState();
        if (done())
            return true;
        lastActivity_ = Clock::now();
        return Drive(done, [this] { return timeouts.receiveMs; });
    }

    // Moves the transfer until done() holds; false with the last error set
    // when the transfer fails or no byte moved for idleLimitMs() (0: no limit).
    template <class Done, class IdleLimit>
    bool Drive(Done done, IdleLimit idleLimitMs) {
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi_, &running) != CURLM_OK)
                return Fail(ERROR_WINHTTP_INTERNAL_ERROR);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    finished_ = true;
                    result_ = message->data.result;
                }
            }
            if (done())
                return true;
            if (finished_) {
                if (result_ != CURLE_OK)
                    return Fail(ErrorFromCurl(result_));
                // The transfer ended well: nothing more will come.
                headersDone_ = true;
                return true;
            }
            int waitMs = kPollSliceMs;
            if (const int limit = idleLimitMs(); limit > 0) {
                const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastActivity_);
                if (idle.count() >= limit)
                    return Fail(ERROR_WINHTTP_TIMEOUT);
                waitMs = static_cast<int>(std::min<long long>(waitMs, limit - idle.count()));
            }
            if (curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr) != CURLM_OK)
                return Fail(ERROR_WINHTTP_INTERNAL_ERROR);
        }
    }

    static int OnConnected(void* self, char*, char*, int, int) {
        auto* request = static_cast<RequestNode*>(self);
        request->connected_ = true;
        request->lastActivity_ = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    static size_t OnRead(char* buffer, size_t size, size_t count, void* self) {
        auto* request = static_cast<RequestNode*>(self);
        const std::size_t n = std::min(size * count, request->body_.size() - request->bodySent_);
        std::memcpy(buffer, request->body_.data() + request->bodySent_, n);
        request->bodySent_ += n;
        request->lastActivity_ = Clock::now();
        return n;
    }

    static size_t OnHeader(char* line, size_t size, size_t count, void* self) {
        auto* request = static_cast<RequestNode*>(self);
        const std::string_view text(line, size * count);
        request->lastActivity_ = Clock::now();
        if (text.starts_with("HTTP/")) {
            const auto blank = text.find(' ');
            request->status_ = 0;
            if (blank != std::string_view::npos && text.size() >= blank + 4)
                std::from_chars(text.data() + blank + 1, text.data() + blank + 4, request->status_);
        } else if ((text == "\r\n" || text == "\n") && request->status_ >= 200) {
            // The end of the final answer's headers; 1xx answers go before it.
            request->headersDone_ = true;
        }
        return size * count;
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
        auto* request = static_cast<RequestNode*>(self);
        if (request->Held() > 0) {
            request->paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        request->headersDone_ = true;
        request->lastActivity_ = Clock::now();
        request->received_.assign(data, data + size * count);
        request->receivedTaken_ = 0;
        return size * count;
    }

    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::string url_;
    std::string verb_;
    State state_ = State::Opened;
    DWORD lastError_ = ERROR_SUCCESS;
    std::string body_;  // a copy: the caller's buffer may go once Send returns
    std::size_t bodySent_ = 0;
    std::vector<char> received_;  // at most one delivery of libcurl's buffer
    std::size_t receivedTaken_ = 0;
    bool paused_ = false;
    bool connected_ = false;
    bool headersDone_ = false;
    bool finished_ = false;
    CURLcode result_ = CURLE_OK;
    int status_ = 0;
    Clock::time_point lastActivity_ = Clock::now();
};

bool IsPrintable(char c) {
    return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
}

}  // namespace

bool IsHeaderValue(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsPrintable(c) || c == '\t'; });
}

bool IsToken(std::string_view text) {
    constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return IsPrintable(c) && static_cast<unsigned char>(c) < 0x80 && kSeparators.find(c) == std::string_view::npos;
    });
}

bool IsHostName(std::string_view text) {
    constexpr std::string_view kForbidden = "/?#@[] \\%";
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return IsPrintable(c) && kForbidden.find(c) == std::string_view::npos;
    });
}

bool IsObjectName(std::string_view text) {
    return text.starts_with('/') &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsPrintable(c) && c != ' '; });
}

void SetRequestTimeouts(InternetNode& request, const Timeouts& timeouts) {
    static_cast<RequestNode&>(request).timeouts = timeouts;
}

}  // namespace platform::winhttp

using namespace platform::winhttp;

namespace {

std::string Utf8Or(LPCWSTR text, const char* fallback) {
    return text ? platform::WideToUtf8(text) : std::string(fallback);
}

// The accepted types as one header value, "a, b"; false for a type that
// would break the header.
bool JoinAcceptTypes(LPCWSTR* types, std::string& joined) {
    for (; types && *types; ++types) {
        const std::string type = platform::WideToUtf8(*types);
        if (type.empty() || !IsHeaderValue(type))
            return false;
        joined += (joined.empty() ? "" : ", ") + type;
    }
    return true;
}

std::shared_ptr<RequestNode> FindRequest(HINTERNET handle) {
    return Find<RequestNode>(handle, HandleKind::Request);
}

}  // namespace

HINTERNET WinHttpOpenRequest(HINTERNET hConnect, LPCWSTR pwszVerb, LPCWSTR pwszObjectName, LPCWSTR pwszVersion,
                             LPCWSTR pwszReferrer, LPCWSTR* ppwszAcceptTypes, DWORD dwFlags) {
    auto connection = Find<ConnectionNode>(hConnect, HandleKind::Connection);
    if (!connection)
        return nullptr;
    const std::string verb = Utf8Or(pwszVerb, "GET");
    const std::string object = Utf8Or(pwszObjectName, "/");
    const std::string version = Utf8Or(pwszVersion, "HTTP/1.1");
    std::string accept;
    // Plain HTTP only, and no referrer: nothing calls for them.
    if (dwFlags != 0 || pwszReferrer != nullptr || !IsToken(verb) || !IsObjectName(object) ||
        (version != "HTTP/1.1" && version != "HTTP/1.0") || !JoinAcceptTypes(ppwszAcceptTypes, accept)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    InitialiseCurlOnce();
    auto request = std::make_shared<RequestNode>();
    if (!request->Open(*connection, verb, object, version == "HTTP/1.0", accept))
        return nullptr;
    return AddHandle(std::move(request), hConnect);
}

BOOL WinHttpSendRequest(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                        DWORD dwOptionalLength, DWORD dwTotalLength, DWORD_PTR) {
    auto request = FindRequest(hRequest);
    if (!request)
        return FALSE;
    // The body comes whole with the request; no additional headers are taken.
    if ((lpszHeaders != nullptr && dwHeadersLength != 0) || dwTotalLength != dwOptionalLength ||
        (lpOptional == nullptr && dwOptionalLength != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* body = static_cast<const char*>(lpOptional);
    return request->Send(body ? std::string(body, dwOptionalLength) : std::string());
}

BOOL WinHttpReceiveResponse(HINTERNET hRequest, LPVOID lpReserved) {
    auto request = FindRequest(hRequest);
    if (!request)
        return FALSE;
    if (lpReserved != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return request->Receive();
}

BOOL WinHttpQueryDataAvailable(HINTERNET hRequest, LPDWORD lpdwNumberOfBytesAvailable) {
    auto request = FindRequest(hRequest);
    if (!request || !request->WaitForData())
        return FALSE;
    if (lpdwNumberOfBytesAvailable)
        *lpdwNumberOfBytesAvailable = static_cast<DWORD>(request->Held());
    return TRUE;
}

BOOL WinHttpReadData(HINTERNET hRequest, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead, LPDWORD lpdwNumberOfBytesRead) {
    if (lpdwNumberOfBytesRead == nullptr || (lpBuffer == nullptr && dwNumberOfBytesToRead != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpdwNumberOfBytesRead = 0;
    auto request = FindRequest(hRequest);
    if (!request || !request->WaitForData())
        return FALSE;
    *lpdwNumberOfBytesRead = request->Take(lpBuffer, dwNumberOfBytesToRead);
    return TRUE;
}
