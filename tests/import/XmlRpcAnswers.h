// What the XML-RPC tests send back from their loopback server, and how they
// read what the client sent it.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/LoopbackHttpServer.h"

namespace xml_rpc_answers {

// A whole HTTP answer carrying this XML-RPC document.
inline std::string HttpAnswer(std::string_view xml) { return test::LoopbackHttpServer::Response(200, xml); }

// A "methodResponse" with one parameter whose value element holds valueXml.
inline std::string OneParameter(std::string_view valueXml) {
    return "<?xml version=\"1.0\"?>\n<methodResponse><params><param><value>" + std::string(valueXml) +
           "</value></param></params></methodResponse>\n";
}

// The body of a recorded request (what follows its headers).
inline std::string BodyOf(const std::string& request) {
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

}  // namespace xml_rpc_answers
