// Checks of what callers hand in before it reaches a request line or header,
// and the requests' side of WinHttpSetTimeouts.
#pragma once

#include "platform/winhttp/internal/handle_tree.h"

#include <string_view>

namespace platform::winhttp {

// A header value: printable bytes and blanks, no line break (a line break
// would let the text start a header of its own).
bool IsHeaderValue(std::string_view text);

// A method name: an HTTP token ("POST", "GET", ...), not empty.
bool IsToken(std::string_view text);

// A server name or address, without scheme, port, user or path.
bool IsHostName(std::string_view text);

// An object name: starts with '/', printable bytes without blanks.
bool IsObjectName(std::string_view text);

// Sets the time-outs of a request node.
void SetRequestTimeouts(InternetNode& request, const Timeouts& timeouts);

}  // namespace platform::winhttp
