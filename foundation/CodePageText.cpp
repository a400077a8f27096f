/*
 * Converts in both directions by the same steps, building the result in a local string and moving
 * it to the caller's only once the second call has returned the length that the first one
 * measured.
 */
#include "foundation/CodePageText.h"

#include <climits>

bool CodePageToWide(UINT codePage, DWORD flags, std::string_view bytes, std::wstring& text) {
    // The system functions take the length as an int and fail on a length of 0.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int size = static_cast<int>(bytes.size());
    // The size is passed explicitly, so no terminating null is needed or counted: the three UTF-8
    // bytes E2 82 AC give a length of 1.
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length) != length)
        return false;
    text = std::move(wide);
    return true;
}

bool WideToCodePage(UINT codePage, DWORD flags, std::wstring_view text, const char* defaultChar, std::string& bytes) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, defaultChar, nullptr);
    if (length <= 0)
        return false;
    std::string converted(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, text.data(), size, converted.data(), length, defaultChar, nullptr) !=
        length)
        return false;
    bytes = std::move(converted);
    return true;
}
