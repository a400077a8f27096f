// The tree of WinHTTP handles: sessions own connections, connections own
// requests. A handle is a number that is never given out twice, so a closed
// handle is told apart from an open one for the life of the process.
#pragma once

#include "platform/winhttp/winhttp.h"

#include <memory>
#include <string>

namespace platform::winhttp {

// Time-outs in ms; 0 waits without limit.
struct Timeouts {
    int resolveMs = 0;
    int connectMs = 60000;
    int sendMs = 30000;
    int receiveMs = 30000;
};

enum class HandleKind { Session, Connection, Request };

// What a handle stands for. The tree holds each node; a caller holds it only
// for the length of one call, so a node closed meanwhile by another thread
// stays whole until that call returns.
class InternetNode {
public:
    explicit InternetNode(HandleKind kind) : kind_(kind) {}
    virtual ~InternetNode() = default;
    InternetNode(const InternetNode&) = delete;
    InternetNode& operator=(const InternetNode&) = delete;

    HandleKind Kind() const { return kind_; }

private:
    HandleKind kind_;
};

struct SessionNode : InternetNode {
    SessionNode() : InternetNode(HandleKind::Session) {}
    std::string userAgent;  // UTF-8; empty: no "User-Agent" header
    Timeouts timeouts;
};

struct ConnectionNode : InternetNode {
    ConnectionNode() : InternetNode(HandleKind::Connection) {}
    std::string host;  // UTF-8, as the caller named it
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
    std::shared_ptr<const SessionNode> session;
};

// Adds a node below parent (null for a session) and returns its new handle,
// or null with ERROR_INVALID_HANDLE when parent was closed meanwhile.
HINTERNET AddHandle(std::shared_ptr<InternetNode> node, HINTERNET parent);

// The open node of a handle, which must be of the given kind; null with the
// last error set (ERROR_INVALID_HANDLE, ERROR_WINHTTP_INCORRECT_HANDLE_TYPE).
std::shared_ptr<InternetNode> FindHandle(HINTERNET handle, HandleKind kind);

// Any open node of a handle; null with ERROR_INVALID_HANDLE.
std::shared_ptr<InternetNode> FindAnyHandle(HINTERNET handle);

// Closes a handle and everything below it; false for a handle not open.
bool CloseHandleTree(HINTERNET handle);

// The node of a handle of a known kind, or null with the last error set.
template <class Node>
std::shared_ptr<Node> Find(HINTERNET handle, HandleKind kind) {
    return std::static_pointer_cast<Node>(FindHandle(handle, kind));
}

}  // namespace platform::winhttp
