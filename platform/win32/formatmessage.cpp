/*
 * Turns a Win32 error code into readable text. SystemText maps the code to an errno, takes the C
 * library's message for it and adds the line end. FormatMessageW checks the flags, then copies the
 * text into the caller's buffer or into a block from LocalAlloc.
 */
#include "platform/win32/formatmessage.h"

#include "platform/win32/localmemory.h"
#include "platform/win32/utf8.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The text of a Win32 error, or false when it has none.
bool SystemText(DWORD error, std::wstring& text) {
    int posixError = platform::ErrnoFromWin32Error(error);
    // A mapping to 0 means that the code has no errno, except for ERROR_SUCCESS, whose text is
    // that of errno 0.
    if (posixError == 0 && error != ERROR_SUCCESS)
        return false;
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in buffer.
    const char* message = strerror_r(posixError, buffer, sizeof buffer);
    text = platform::Utf8ToWide(message) + L"\r\n";
    return true;
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list*) {
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) ||
        buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring text;
    if (!SystemText(messageId, text)) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // Counts the terminating zero: a text of 10 characters needs a size of 11, yet 10 is returned.
    std::size_t needed = text.size() + 1;
    LPWSTR target = buffer;
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        std::size_t characters = std::max<std::size_t>(needed, size);
        target = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, characters * sizeof(wchar_t)));
        if (target == nullptr)
            return 0;
        *reinterpret_cast<LPWSTR*>(buffer) = target;
    } else if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(target, text.c_str(), needed);
    return static_cast<DWORD>(text.size());
}
