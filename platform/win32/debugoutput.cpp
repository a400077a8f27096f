/*
 * Turns wide or ANSI text into UTF-8 for standard error, and drops it when it is null or the
 * environment switch is off.
 */
#include "platform/win32/debugoutput.h"

#include "platform/win32/codepage.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

#include <cstdlib>
#include <string>

namespace {

// Asks the environment on each call, keeping no cached answer.
bool IsDebugOutputOn() {
    const char* value = std::getenv("ORVALEN_DEBUG_OUTPUT");
    return value != nullptr && *value != '\0';
}

}  // namespace

void OutputDebugStringW(LPCWSTR text) {
    if (text != nullptr && IsDebugOutputOn())
        platform::WriteStandardError(platform::WideToUtf8(platform::ShowKeptBytes(text)));
}

void OutputDebugStringA(LPCSTR text) {
    if (text != nullptr && IsDebugOutputOn())
        platform::WriteStandardError(platform::WideToUtf8(platform::AnsiToWide(text)));
}
