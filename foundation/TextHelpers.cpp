/*
 * Small CString helpers: splitting text into fields, converting to and from UTF-8, and changing
 * text in place for display.
 */
#include "foundation/TextHelpers.h"

#include <string>

#include "platform/win32/utf8.h"

CString SplitString(LPCWSTR text, int index, std::vector<CString>* fields, wchar_t separator, bool trim) {
    // The cache is not tied to text, separator or trim, so the caller must empty it before
    // splitting something else.
    if (fields && !fields->empty() && index >= 0)
        return static_cast<std::size_t>(index) < fields->size() ? (*fields)[static_cast<std::size_t>(index)]
                                                                : CString();
    std::vector<CString> split;
    const wchar_t* begin = text ? text : L"";
    for (const wchar_t* p = begin;; ++p) {
        // The terminator closes a field like a separator does, which is why the last field needs
        // no extra step.
        if (*p == separator || *p == 0) {
            CString field(begin, static_cast<int>(p - begin));
            if (trim)
                field.Trim();
            split.push_back(field);
            if (*p == 0)
                break;
            begin = p + 1;
        }
    }
    // A negative index bypasses the cache, so repeating such a call with the same vector appends
    // the fields again.
    if (fields)
        fields->insert(fields->end(), split.begin(), split.end());
    return index >= 0 && static_cast<std::size_t>(index) < split.size() ? split[static_cast<std::size_t>(index)]
                                                                        : CString();
}

CStringPair SplitAtPipe(CString text) {
    const int pipe = text.Find(L'|');
    if (pipe < 0)
        return {text, CString()};
    return {text.Left(pipe), text.Mid(pipe + 1)};
}

CString Utf8ToCString(LPCSTR text) {
    if (!text)
        return {};
    const std::wstring wide = platform::Utf8ToWide(text);
    return CString(wide.data(), static_cast<int>(wide.size()));
}

CStringA WideToUtf8(LPCWSTR text) {
    if (!text)
        return {};
    const std::string utf8 = platform::WideToUtf8(text);
    return CStringA(utf8.data(), static_cast<int>(utf8.size()));
}

void GroupDigits(CString& text) {
    // Going from right to left keeps the remaining positions valid: "1234567" gets a blank at 4,
    // then at 1. Three characters or fewer stay unchanged.
    for (int position = text.GetLength() - 3; position > 0; position -= 3)
        text.Insert(position, L' ');
}

void ShowControlCharacters(CString& text) {
    text.Replace(L'\t', L'\u2192');
    text.Replace(L'\n', L'\u21B2');
    text.Replace(L'\r', L'\u21B2');
}
