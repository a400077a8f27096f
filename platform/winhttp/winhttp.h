// WinHTTP as the code calls it: synchronous plain-HTTP requests through a
// tree of handles (session -> connection -> request), on libcurl.
//
// A handle is used by one thread at a time. Closing a session or connection
// closes everything below it; a closed handle fails with ERROR_INVALID_HANDLE
// and a handle of the wrong kind with ERROR_WINHTTP_INCORRECT_HANDLE_TYPE.
// Requests never follow redirects, keep no cookies and send no credentials,
// and they go to the server directly: no proxy is used, whatever the
// environment (http_proxy, all_proxy) names.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

// Access types of WinHttpOpen. The default one reads WinHTTP's own proxy
// setting, which is "direct" here as on a fresh Windows.
constexpr DWORD WINHTTP_ACCESS_TYPE_DEFAULT_PROXY = 0;
constexpr DWORD WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
constexpr DWORD WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;

#define WINHTTP_NO_PROXY_NAME nullptr
#define WINHTTP_NO_PROXY_BYPASS nullptr
#define WINHTTP_NO_REFERER nullptr
#define WINHTTP_DEFAULT_ACCEPT_TYPES nullptr
#define WINHTTP_NO_ADDITIONAL_HEADERS nullptr
#define WINHTTP_NO_REQUEST_DATA nullptr

// Flags of WinHttpOpen and WinHttpOpenRequest. Only synchronous plain HTTP is
// served: either flag fails with ERROR_INVALID_PARAMETER.
constexpr DWORD WINHTTP_FLAG_ASYNC = 0x10000000;
constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;

constexpr INTERNET_PORT INTERNET_DEFAULT_PORT = 0;  // 80 for plain HTTP
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;

// Errors, with their documented values.
constexpr DWORD ERROR_WINHTTP_TIMEOUT = 12002;
constexpr DWORD ERROR_WINHTTP_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_WINHTTP_INVALID_URL = 12005;
constexpr DWORD ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_WINHTTP_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_WINHTTP_CONNECTION_ERROR = 12030;
constexpr DWORD ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152;

// Opens a session: the user agent (sent as "User-Agent" when not empty) and
// the time-outs its requests start with. Null with the last error set.
HINTERNET WinHttpOpen(LPCWSTR pszAgentW, DWORD dwAccessType, LPCWSTR pszProxyW, LPCWSTR pszProxyBypassW,
                      DWORD dwFlags);

// A connection of a session to a server (a host name or address, no scheme)
// and port. Nothing goes over the network until a request is sent.
HINTERNET WinHttpConnect(HINTERNET hSession, LPCWSTR pswzServerName, INTERNET_PORT nServerPort,
                         DWORD dwReserved);

// A request on a connection: the verb (null: "GET"), the object name (null:
// "/"), the HTTP version (null or "HTTP/1.1"; "HTTP/1.0"), no referrer, and
// the accepted types (a null-ended list, sent as one "Accept" header; without
// them no "Accept" header is sent).
HINTERNET WinHttpOpenRequest(HINTERNET hConnect, LPCWSTR pwszVerb, LPCWSTR pwszObjectName, LPCWSTR pwszVersion,
                             LPCWSTR pwszReferrer, LPCWSTR* ppwszAcceptTypes, DWORD dwFlags);

// Sends the request with its body, given whole (dwTotalLength equals
// dwOptionalLength) and copied, with "Content-Length" and no other header the
// caller did not ask for. No additional headers are taken. Waits until the
// server is connected and the body handed to it; fails with
// ERROR_WINHTTP_NAME_NOT_RESOLVED, ERROR_WINHTTP_CANNOT_CONNECT,
// ERROR_WINHTTP_TIMEOUT or ERROR_WINHTTP_CONNECTION_ERROR.
BOOL WinHttpSendRequest(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                        DWORD dwOptionalLength, DWORD dwTotalLength, DWORD_PTR dwContext);

// Waits for the response's status line and headers (lpReserved must be null).
BOOL WinHttpReceiveResponse(HINTERNET hRequest, LPVOID lpReserved);

// The number of body bytes that can be read without waiting; waits for more
// when none are there. 0 once the body has been read whole.
BOOL WinHttpQueryDataAvailable(HINTERNET hRequest, LPDWORD lpdwNumberOfBytesAvailable);

// Reads up to dwNumberOfBytesToRead body bytes, waiting when none are there;
// *lpdwNumberOfBytesRead is 0 at the end of the body. A body cut short by the
// server fails with ERROR_WINHTTP_CONNECTION_ERROR.
BOOL WinHttpReadData(HINTERNET hRequest, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                     LPDWORD lpdwNumberOfBytesRead);

// Time-outs in ms of a session (for the requests opened later) or of a
// request: resolving the name (0: none), connecting (60 s unless set), sending
// and receiving (30 s each unless set; each counts from the last byte that
// moved). 0 or -1 waits without limit; other negative values fail with
// ERROR_INVALID_PARAMETER.
BOOL WinHttpSetTimeouts(HINTERNET hInternet, int nResolveTimeout, int nConnectTimeout, int nSendTimeout,
                        int nReceiveTimeout);

// Closes a handle and every handle below it.
BOOL WinHttpCloseHandle(HINTERNET hInternet);
