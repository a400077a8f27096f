// XML-RPC over HTTP to the sibling viewer's local server: the values a call
// carries, the request text, the parsing of the "methodResponse", and the
// client that posts one call at a time through WinHTTP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/XmlTree.h"
#include "platform/winhttp/winhttp.h"

// One value of a call or an answer. The alternatives keep their order: the
// index is the value's kind. Default: the integer 0.
using XmlRpcValue = std::variant<std::int32_t,               // "int", "i4", "boolean"
                                 double,                     // "double"
                                 std::string,                // "string", UTF-8
                                 std::vector<std::int32_t>,  // "array" of "int"
                                 std::vector<double>,        // "array" of "double"
                                 std::vector<std::string>>;  // "array" of "string"
using XmlRpcParams = std::vector<XmlRpcValue>;

struct XmlRpcResult {
    bool success = false;  // true only for an answer with exactly one parameter
    XmlRpcValue value;     // that parameter, a fault's text, or the integer 0
};

// The "<params>" part of a call; nothing at all for no parameters.
std::string SerializeXmlRpcParams(const XmlRpcParams& params);
// One "<value>" element. Doubles have a point and six decimals whatever the
// locale of any thread.
std::string SerializeXmlRpcValue(const XmlRpcValue& value);
// The five special characters as entities; every other byte as it stands.
std::string XmlEscape(std::string_view text);
// The five entities back to their characters, left to right; any other
// ampersand (a numeric reference too) and a cut-off entity stay as they are.
std::string XmlUnescape(std::string_view text);

// The answer in node, the first top-level node of a parsed "methodResponse"
// (or null): success with its one parameter, else failure with a fault's
// text or the integer 0.
XmlRpcResult ParseXmlRpcResponse(const DM::xml::Node* node);
// Appends the values of a "params" element; false when node is not one, a
// child is not a "param" holding a "value", or a value cannot be read.
bool ParseXmlRpcParams(const DM::xml::Node* node, XmlRpcParams& params);
// The value of a type element ("int", "string", "array", ...); the integer 0
// for any other node. Nothing when it cannot be read: an "int" or "double"
// without content, or an array whose elements are of different kinds.
std::optional<XmlRpcValue> ParseXmlRpcValue(const DM::xml::Node* typeNode);
// The "faultString" of a "fault" element, else the integer 0.
XmlRpcValue ParseXmlRpcFault(const DM::xml::Node* node);

// Calls methods of one server, one call at a time, on the thread that owns
// the client; each call blocks until the answer is read. The server must be
// on this computer: any host but loopback is refused without a connection.
// The session and connection stay open from one call to the next.
class XmlRpcClient {
public:
    // The most answer bytes read; a longer answer is a failed read.
    static constexpr std::size_t kMaxResponseBytes = 1024 * 1024;
    // The deepest element nesting of an answer that is parsed; the parser
    // recurses once per level, and real answers nest fewer than ten.
    static constexpr std::size_t kMaxNestingDepth = 100;

    // retries: further attempts after a failed send (attempts = retries + 1).
    XmlRpcClient(std::wstring userAgent, std::wstring host, INTERNET_PORT port, int retries);
    ~XmlRpcClient();
    XmlRpcClient(const XmlRpcClient&) = delete;
    XmlRpcClient& operator=(const XmlRpcClient&) = delete;

    // Calls method (sent as it stands: the caller's own name) with params.
    XmlRpcResult Call(const std::string& method, const XmlRpcParams& params);
    // Sends body as one POST; true when the request is open for its answer.
    // False at once while a request is open or for a host not on loopback.
    bool Post(const std::string& body);

    // 127.0.0.0/8 and ::1 written as addresses, and "localhost", which
    // libcurl resolves to loopback itself without asking a name server.
    static bool IsLoopbackHost(std::wstring_view host);

private:
    void CloseHandles();
    // Reads the open request's answer into m_response, followed by a zero
    // byte; false (and m_response empty) when reading fails or it is too long.
    bool ReadResponse();

    HINTERNET m_session = nullptr;
    HINTERNET m_connection = nullptr;
    HINTERNET m_request = nullptr;
    std::wstring m_userAgent;
    std::wstring m_host;
    INTERNET_PORT m_port;
    int m_retries;
    std::string m_requestBody;
    std::vector<char> m_response;
    DM::xml::Document m_document;  // points into m_response
};
