/*
 * Turns printf-style arguments into owned strings. The narrow and wide std versions share one
 * template, whose character type picks the matching runtime calls by overload, while the CString
 * version leaves the work to CString::FormatV.
 */
#include "foundation/FormatHelpers.h"

#include <cstdarg>

namespace {

int CountFormatted(const char* format, va_list args) { return _vscprintf(format, args); }
int CountFormatted(const wchar_t* format, va_list args) { return _vscwprintf(format, args); }
int FormatBounded(char* buffer, std::size_t size, const char* format, va_list args) {
    return vsprintf_s(buffer, size, format, args);
}
int FormatBounded(wchar_t* buffer, std::size_t size, const wchar_t* format, va_list args) {
    return vswprintf_s(buffer, size, format, args);
}

// The runtime's formatters copy the arguments before reading them, so args
// serves the count and the formatting alike.
template <class CharT>
std::basic_string<CharT> FormatStd(const CharT* format, va_list args) {
    const int length = CountFormatted(format, args);
    // A negative count means the format was refused; cast to an unsigned size below, it would ask
    // for a huge buffer.
    if (length < 0)
        return {};
    // One element more than the text, because the bounded formatters also write a terminating
    // null: "abc" counts 3, gets 4 elements and is cut back to 3 at the end.
    std::basic_string<CharT> text(static_cast<std::size_t>(length) + 1, CharT{});
    if (FormatBounded(text.data(), text.size(), format, args) < 0)
        return {};
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

CString FormatCString(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    return text;
}

std::string FormatStdString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatStd(format, args);
    va_end(args);
    return text;
}

std::string FormatStdStringV(const char* format, va_list args) { return FormatStd(format, args); }

std::wstring FormatStdWString(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = FormatStd(format, args);
    va_end(args);
    return text;
}
