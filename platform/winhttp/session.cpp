// Sessions, connections, time-outs and closing handles.
#include "platform/winhttp/internal/handle_tree.h"
#include "platform/winhttp/internal/request_options.h"
#include "platform/win32/utf8.h"

#include <string_view>

namespace {

using namespace platform::winhttp;

// A time-out as WinHttpSetTimeouts takes it: 0 or -1 waits without limit.
bool ReadTimeout(int value, int& ms) {
    // Anything below -1 fails before ms is written, so the caller's value stays as it was.
    if (value < -1)
        return false;
    // Folds both spellings of "no limit" into 0: -1 is stored as 0, 0 stays 0 and 5000 stays 5000.
    ms = value == -1 ? 0 : value;
    return true;
}

}  // namespace

HINTERNET WinHttpOpen(LPCWSTR pszAgentW, DWORD dwAccessType, LPCWSTR, LPCWSTR, DWORD dwFlags) {
    // Only direct, synchronous sessions: the default access type is WinHTTP's
    // own setting, which is direct here.
    if ((dwAccessType != WINHTTP_ACCESS_TYPE_NO_PROXY && dwAccessType != WINHTTP_ACCESS_TYPE_DEFAULT_PROXY) ||
        dwFlags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto session = std::make_shared<SessionNode>();
    // A null agent becomes an empty one here, because a wstring_view must not be built from a null
    // pointer.
    session->userAgent = platform::WideToUtf8(pszAgentW ? std::wstring_view(pszAgentW) : std::wstring_view());
    if (!IsHeaderValue(session->userAgent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddHandle(std::move(session), nullptr);
}

HINTERNET WinHttpConnect(HINTERNET hSession, LPCWSTR pswzServerName, INTERNET_PORT nServerPort, DWORD dwReserved) {
    auto session = Find<SessionNode>(hSession, HandleKind::Session);
    if (!session)
        return nullptr;
    // The null test has to come before the look at the first character.
    if (pswzServerName == nullptr || *pswzServerName == L'\0' || dwReserved != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto connection = std::make_shared<ConnectionNode>();
    connection->host = platform::WideToUtf8(pswzServerName);
    if (!IsHostName(connection->host)) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return nullptr;
    }
    // Port 0 is resolved here, so the node holds a real port number: 0 becomes 80, 8080 stays
    // 8080.
    connection->port = nServerPort == INTERNET_DEFAULT_PORT ? INTERNET_DEFAULT_HTTP_PORT : nServerPort;
    connection->session = std::move(session);
    // The parent is given as hSession because the session pointer was moved from above; it puts
    // the connection below its session, where closing the session reaches it.
    return AddHandle(std::move(connection), hSession);
}

BOOL WinHttpSetTimeouts(HINTERNET hInternet, int nResolveTimeout, int nConnectTimeout, int nSendTimeout,
                        int nReceiveTimeout) {
    auto node = FindAnyHandle(hInternet);
    if (!node)
        return FALSE;
    // Any kind of handle was accepted above, so a connection, which takes no time-outs, is turned
    // away here.
    if (node->Kind() == HandleKind::Connection) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    // All four values are gathered locally before the node is touched. With 0, 60000, 30000, -2
    // the last one fails and the node keeps all its earlier time-outs.
    Timeouts timeouts;
    if (!ReadTimeout(nResolveTimeout, timeouts.resolveMs) || !ReadTimeout(nConnectTimeout, timeouts.connectMs) ||
        !ReadTimeout(nSendTimeout, timeouts.sendMs) || !ReadTimeout(nReceiveTimeout, timeouts.receiveMs)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The kind check is what makes the static cast valid; connections are already out, so the
    // other branch is left for requests.
    if (node->Kind() == HandleKind::Session)
        std::static_pointer_cast<SessionNode>(node)->timeouts = timeouts;
    else
        SetRequestTimeouts(*node, timeouts);
    return TRUE;
}

BOOL WinHttpCloseHandle(HINTERNET hInternet) {
    if (!CloseHandleTree(hInternet)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
