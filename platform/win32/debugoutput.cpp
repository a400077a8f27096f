#include "platform/win32/debugoutput.h"

#include "platform/win32/codepage.h"
#include "platform/win32/utf8.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool IsDebugOutputOn() {
    const char* value = std::getenv("ORVALEN_DEBUG_OUTPUT");
    return value != nullptr && *value != '\0';
}

void WriteToStandardError(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t put = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        written += static_cast<std::size_t>(put);
    }
}

}  // namespace

void OutputDebugStringW(LPCWSTR text) {
    if (text != nullptr && IsDebugOutputOn())
        WriteToStandardError(platform::WideToUtf8(platform::ShowKeptBytes(text)));
}

void OutputDebugStringA(LPCSTR text) {
    if (text != nullptr && IsDebugOutputOn())
        WriteToStandardError(platform::WideToUtf8(platform::AnsiToWide(text)));
}
