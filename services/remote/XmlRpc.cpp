/*
 * Makes XML-RPC calls over HTTP to a server on this computer. Call writes the method and its
 * parameters as XML, Post sends them, ReadResponse collects the answer, and the parse functions
 * turn its nodes into values. The parsed nodes point into the response buffer, so both are renewed
 * at each Call, while session and connection are kept for the next one.
 */
#include "services/remote/XmlRpc.h"

#include <arpa/inet.h>
#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "foundation/XmlMarkupScanner.h"
#include "platform/win32/crt_numbers.h"
#include "platform/win32/utf8.h"

namespace {

using DM::xml::Node;

// These numbers are used with index() and emplace, so they must keep the order of the types in
// XmlRpcValue. As kInt is 0, a default value is the int 0.
enum Kind : std::size_t { kInt, kDouble, kString, kIntArray, kDoubleArray, kStringArray };

// Names and texts are taken as they stand: strings are unescaped by
// XmlUnescape alone, and numeric references stay text.
constexpr int kParseFlags = rapidxml::parse_no_entity_translation;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsElement(const Node* node, std::string_view name) {
    return node && node->type() == rapidxml::node_element &&
           std::string_view(node->name(), node->name_size()) == name;
}

// The text of an element: the value of its first child; nothing without one.
std::optional<std::string_view> TextOf(const Node* node) {
    const Node* child = node ? node->first_node() : nullptr;
    if (!child)
        return std::nullopt;
    return std::string_view(child->value(), child->value_size());
}

// The "C" locale as an object of its own: numbers are read with a point
// whatever locale the process or any thread has set, and nothing global
// changes meanwhile.
locale_t ClassicLocale() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

// "%f": six decimals and a point; "inf" and "nan" as the C library writes them.
void AppendDouble(std::string& out, double value) {
    // The longest result is a sign, 309 digits, the point and 6 decimals: 317 characters, which
    // fit the 340 here. to_chars writes no terminator, so the length comes from end; 1.5 becomes
    // "1.500000".
    char text[std::numeric_limits<double>::max_exponent10 + 32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    out.append(text, error == std::errc() ? end : text);
}

void AppendScalar(std::string& out, std::int32_t value) { out += std::to_string(value); }
void AppendScalar(std::string& out, double value) { AppendDouble(out, value); }
void AppendScalar(std::string& out, const std::string& value) { out += XmlEscape(value); }

template <typename T>
constexpr const char* TypeName() {
    if constexpr (std::is_same_v<T, std::int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else
        return "string";
}

// Trailing characters are not noticed, because no end pointer is taken: "12x" reads as 12 and "x"
// as 0. Empty text is rejected instead of read as 0.
std::optional<XmlRpcValue> ReadInt(const Node* typeNode) {
    const auto text = TextOf(typeNode);
    if (!text || text->empty())
        return std::nullopt;
    // Read as the Windows C library reads "long": 32 bits, saturating.
    return XmlRpcValue(static_cast<std::int32_t>(platform::WinStrtol(std::string(*text).c_str(), nullptr, 10)));
}

std::optional<XmlRpcValue> ReadDouble(const Node* typeNode) {
    const auto text = TextOf(typeNode);
    if (!text || text->empty())
        return std::nullopt;
    return XmlRpcValue(strtod_l(std::string(*text).c_str(), nullptr, ClassicLocale()));
}

template <typename T>
void AppendElement(XmlRpcValue& array, XmlRpcValue&& element) {
    std::get<std::vector<T>>(array).push_back(std::get<T>(std::move(element)));
}

// The first element fixes the array's kind and each later one must match it: int 1, int 2 gives an
// int vector, whereas int 1, double 2 rejects the whole array. Without elements there is nothing
// to tell the kind by, so an empty array comes back as a default value, not as an empty vector.
std::optional<XmlRpcValue> ReadArray(const Node* typeNode) {
    const Node* data = typeNode->first_node();
    const Node* first = data && IsElement(data, "data") ? data->first_node() : nullptr;
    if (!IsElement(first, "value"))
        return XmlRpcValue();
    // An array inside an array has no kind of its own; it is not descended
    // into, so reading never recurses.
    if (IsElement(first->first_node(), "array"))
        return XmlRpcValue();
    std::optional<XmlRpcValue> element = ParseXmlRpcValue(first->first_node());
    if (!element)
        return std::nullopt;
    const std::size_t kind = element->index();
    XmlRpcValue array;
    switch (kind) {
    case kInt:
        array.emplace<kIntArray>();
        break;
    case kDouble:
        array.emplace<kDoubleArray>();
        break;
    default:
        array.emplace<kStringArray>();
        break;
    }
    // Each pass appends the element read last, then reads and checks the next, so the first one,
    // already parsed to find the kind, is not parsed twice.
    for (const Node* value = first;;) {
        switch (kind) {
        case kInt:
            AppendElement<std::int32_t>(array, std::move(*element));
            break;
        case kDouble:
            AppendElement<double>(array, std::move(*element));
            break;
        default:
            AppendElement<std::string>(array, std::move(*element));
            break;
        }
        value = value->next_sibling();
        if (!value)
            return array;
        if (IsElement(value->first_node(), "array"))
            return std::nullopt;  // of another kind than the first
        element = ParseXmlRpcValue(value->first_node());
        if (!element || element->index() != kind)
            return std::nullopt;
    }
}

}  // namespace

// --- Writing ----------------------------------------------------------------

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so an ampersand written here is not escaped again: "R&D" becomes
    // "R&amp;D".
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string XmlUnescape(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    // Replaced characters go to out and are not looked at again, so "&amp;lt;" gives "&lt;" and
    // nothing further. An ampersand that starts none of the five entities is copied as it is.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                             [&](const auto& e) { return text.substr(i).starts_with(e.first); });
            if (entity != std::end(kEntities)) {
                out += entity->second;
                i += entity->first.size();
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::string SerializeXmlRpcValue(const XmlRpcValue& value) {
    std::string out = "<value>\n";
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // std::string must be caught here: it has a value_type too and would otherwise be
            // taken for an array of char.
            if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, double> ||
                          std::is_same_v<T, std::string>) {
                out += std::string("<") + TypeName<T>() + ">";
                AppendScalar(out, v);
                out += std::string("</") + TypeName<T>() + ">\n";
            } else {
                using Element = typename T::value_type;
                out += "<array>\n<data>\n";
                for (const Element& element : v) {
                    out += std::string("<value><") + TypeName<Element>() + ">";
                    AppendScalar(out, element);
                    out += std::string("</") + TypeName<Element>() + "></value>\n";
                }
                out += "</data>\n</array>\n";
            }
        },
        value);
    out += "</value>\n";
    return out;
}

std::string SerializeXmlRpcParams(const XmlRpcParams& params) {
    // A call without parameters leaves the params element out altogether.
    if (params.empty())
        return {};
    std::string out = "<params>\n";
    for (const XmlRpcValue& value : params)
        out += "<param>\n" + SerializeXmlRpcValue(value) + "</param>\n";
    out += "</params>\n";
    return out;
}

// --- Reading ----------------------------------------------------------------

std::optional<XmlRpcValue> ParseXmlRpcValue(const Node* typeNode) {
    // A default value lets the caller go on, be it for an unknown type or for a missing type
    // element; std::nullopt makes ReadArray and ParseXmlRpcParams give up.
    if (!typeNode || typeNode->type() != rapidxml::node_element)
        return XmlRpcValue();  // a "value" holding text only, or nothing
    const std::string_view name(typeNode->name(), typeNode->name_size());
    if (name == "int" || name == "i4" || name == "boolean")
        return ReadInt(typeNode);
    if (name == "double")
        return ReadDouble(typeNode);
    if (name == "string")
        return XmlRpcValue(XmlUnescape(TextOf(typeNode).value_or(std::string_view())));
    if (name == "array")
        return ReadArray(typeNode);
    return XmlRpcValue();
}

// Appends to params while reading, so after false the caller must disregard what the list holds;
// ParseXmlRpcResponse uses a local list for that. An empty params element gives true with nothing
// added.
bool ParseXmlRpcParams(const Node* node, XmlRpcParams& params) {
    if (!IsElement(node, "params"))
        return false;
    for (const Node* param = node->first_node(); param; param = param->next_sibling()) {
        const Node* value = IsElement(param, "param") ? param->first_node() : nullptr;
        if (!IsElement(value, "value"))
            return false;
        std::optional<XmlRpcValue> read = ParseXmlRpcValue(value->first_node());
        if (!read)
            return false;
        params.push_back(std::move(*read));
    }
    return true;
}

// Walks down from the fault through its value and struct to the member named faultString and
// returns that member's value; members with other names are passed over. The walk ends at the
// first child that is not a member, and a missing level gives a default value.
XmlRpcValue ParseXmlRpcFault(const Node* node) {
    const Node* value = IsElement(node, "fault") ? node->first_node() : nullptr;
    const Node* members = IsElement(value, "value") ? value->first_node() : nullptr;
    if (!IsElement(members, "struct"))
        return {};
    for (const Node* member = members->first_node(); IsElement(member, "member"); member = member->next_sibling()) {
        // The last child element of a name counts.
        const Node* memberName = nullptr;
        const Node* memberValue = nullptr;
        for (const Node* child = member->first_node(); child; child = child->next_sibling()) {
            if (IsElement(child, "name"))
                memberName = child;
            else if (IsElement(child, "value"))
                memberValue = child;
        }
        if (memberName && memberValue && TextOf(memberName) == std::string_view("faultString"))
            return ParseXmlRpcValue(memberValue->first_node()).value_or(XmlRpcValue());
    }
    return {};
}

// Success needs exactly one readable parameter; none, two or an unreadable one leaves the result
// at its defaults. When the first child is not params it is tried as a fault, whose text is
// returned in value without setting success, so callers must test success before they use value as
// the method's answer.
XmlRpcResult ParseXmlRpcResponse(const Node* node) {
    XmlRpcResult result;
    if (!IsElement(node, "methodResponse"))
        return result;
    const Node* first = node->first_node();
    if (IsElement(first, "params")) {
        XmlRpcParams params;
        if (ParseXmlRpcParams(first, params) && params.size() == 1) {
            result.success = true;
            result.value = std::move(params.front());
        }
        return result;
    }
    result.value = ParseXmlRpcFault(first);
    return result;
}

// --- The client -------------------------------------------------------------

XmlRpcClient::XmlRpcClient(std::wstring userAgent, std::wstring host, INTERNET_PORT port, int retries)
    : m_userAgent(std::move(userAgent)), m_host(std::move(host)), m_port(port), m_retries(std::max(retries, 0)) {}

XmlRpcClient::~XmlRpcClient() { CloseHandles(); }

// Accepts "localhost" in any ASCII case and literal loopback addresses. No name is looked up, so
// another name that resolves to this computer is refused.
bool XmlRpcClient::IsLoopbackHost(std::wstring_view host) {
    bool valid = false;
    const std::string text = platform::WideToUtf8(host, &valid);
    // inet_pton reads only as far as the first zero, so text after one would go unchecked.
    if (!valid || text.find('\0') != std::string::npos)
        return false;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (lower == "localhost")
        return true;
    in_addr v4{};
    // The whole IPv4 block whose first byte is 127 counts: 0x7F000001 shifted right by 24 is 0x7F,
    // which is 127. ntohl puts that byte on top whatever the machine's byte order.
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

void XmlRpcClient::CloseHandles() {
    // Children go before parents: a request belongs to a connection, and that to a session. Each
    // is set to null, so a repeated call does nothing and Post sees that it must connect again.
    for (HINTERNET* handle : {&m_request, &m_connection, &m_session}) {
        if (*handle)
            WinHttpCloseHandle(*handle);
        *handle = nullptr;
    }
}

// On true the request handle stays open for the answer; the caller must close it and set it to
// null, as Call does, because Post returns false while one is open. Only connecting and sending
// are repeated here; a failure to read the answer is not retried.
bool XmlRpcClient::Post(const std::string& body) {
    if (m_request)
        return false;
    // The port comes from the command line or another program's request:
    // whatever it names, nothing is sent off this computer.
    if (!IsLoopbackHost(m_host)) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return false;
    }
    if (body.size() > std::numeric_limits<DWORD>::max()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const DWORD length = static_cast<DWORD>(body.size());
    // m_retries counts the tries after the first: 0 gives one attempt, 2 gives up to three.
    for (int attempt = 0; attempt <= m_retries; ++attempt) {
        if (!m_connection) {
            // Frees a session left by an attempt whose connect failed, before a new one is stored
            // over it.
            CloseHandles();
            m_session = WinHttpOpen(m_userAgent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
            if (m_session)
                m_connection = WinHttpConnect(m_session, m_host.c_str(), m_port, 0);
            if (!m_connection)
                continue;
        }
        LPCWSTR acceptTypes[] = {L"text/xml", nullptr};
        m_request = WinHttpOpenRequest(m_connection, L"POST", nullptr, nullptr, WINHTTP_NO_REFERER, acceptTypes, 0);
        // The body is kept in a member because WinHTTP may read the buffer until the response
        // arrives, which is after Post has returned.
        m_requestBody = body;
        if (m_request && WinHttpSendRequest(m_request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, m_requestBody.data(), length,
                                            length, 0))
            return true;
        // Drops the session and connection as well, so the next attempt starts afresh instead of
        // reusing a connection that may be dead.
        CloseHandles();
    }
    return m_request != nullptr;
}

// Collects the body piece by piece until nothing more is available, then adds a zero byte for the
// parser. That byte makes even an empty answer a non-empty buffer, which Call can tell from a
// failure. A failed read or an answer over the limit leaves m_response empty.
bool XmlRpcClient::ReadResponse() {
    m_response.clear();
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(m_request, &available))
            break;
        if (available == 0) {
            m_response.push_back('\0');
            return true;
        }
        // The size is the server's word: bounded before anything is allocated.
        if (available > kMaxResponseBytes - m_response.size())
            break;
        const std::size_t held = m_response.size();
        m_response.resize(held + available);
        DWORD read = 0;
        if (!WinHttpReadData(m_request, m_response.data() + held, available, &read) || read > available)
            break;
        // Fewer bytes than announced may arrive; the unused tail is cut so that the next piece
        // joins on directly.
        m_response.resize(held + read);
    }
    m_response.clear();
    return false;
}

// A failure on the way ends in an empty document, whose missing first node makes
// ParseXmlRpcResponse return a default result. The method name is written without escaping, so it
// must be plain text that XML allows.
XmlRpcResult XmlRpcClient::Call(const std::string& method, const XmlRpcParams& params) {
    // Its nodes point into m_response, so they go before that buffer is cleared.
    m_document.clear();
    const std::string body = "<?xml version=\"1.0\"?>\n<methodCall>\n<methodName>" + method + "</methodName>\n" +
                             SerializeXmlRpcParams(params) + "</methodCall>\n";
    m_response.clear();
    if (Post(body)) {
        // Growing the buffer can run out of memory; that is caught here so that the request is
        // still closed below.
        try {
            if (!WinHttpReceiveResponse(m_request, nullptr) || !ReadResponse())
                m_response.clear();
        } catch (const std::bad_alloc&) {
            m_response.clear();
        }
        // Session and connection stay for the next call.
        WinHttpCloseHandle(m_request);
        m_request = nullptr;
    }
    m_requestBody.clear();
    if (!m_response.empty()) {
        char* text = m_response.data();
        if (std::string_view(text).starts_with(kByteOrderMark))
            text += kByteOrderMark.size();
        // The parser stops at the first zero byte; it recurses once per
        // element level, so deeper answers are refused before it runs.
        if (DM::xml::NestingDepth(std::string_view(text)) <= kMaxNestingDepth) {
            try {
                // rapidxml parses in place and writes into m_response, so the buffer must stay
                // unchanged while the nodes are in use.
                m_document.parse<kParseFlags>(text);
            } catch (const rapidxml::parse_error&) {
                // Nodes made before the error could otherwise be read as an answer.
                m_document.clear();
            } catch (const std::bad_alloc&) {
                m_document.clear();
            }
        }
    }
    return ParseXmlRpcResponse(m_document.first_node());
}
