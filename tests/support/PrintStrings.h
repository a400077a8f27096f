// Lets GoogleTest print the class library's strings as their text (UTF-8)
// in failure messages, alone and inside containers.
#pragma once

#include <ostream>

#include "platform/mfc/cstring.h"
#include "platform/win32/utf8.h"

inline void PrintTo(const CString& text, std::ostream* os) {
    *os << '"' << platform::WideToUtf8(text.GetString()) << '"';
}

inline void PrintTo(const CStringA& text, std::ostream* os) { *os << '"' << text.GetString() << '"'; }
