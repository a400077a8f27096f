#include "foundation/TextHelpers.h"

CString SplitString(LPCWSTR text, int index, std::vector<CString>* fields, wchar_t separator, bool trim) {
    if (fields && !fields->empty() && index >= 0)
        return static_cast<std::size_t>(index) < fields->size() ? (*fields)[static_cast<std::size_t>(index)]
                                                                : CString();
    std::vector<CString> split;
    const wchar_t* begin = text ? text : L"";
    for (const wchar_t* p = begin;; ++p) {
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
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return {};
    CString wide;
    const int written = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.GetBuffer(length), length);
    wide.ReleaseBuffer(written > 0 ? written - 1 : 0);  // without the terminating zero
    return wide;
}

CStringA WideToUtf8(LPCWSTR text) {
    if (!text)
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    CStringA utf8;
    const int written = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.GetBuffer(length), length, nullptr, nullptr);
    utf8.ReleaseBuffer(written > 0 ? written - 1 : 0);
    return utf8;
}

void GroupDigits(CString& text) {
    for (int position = text.GetLength() - 3; position > 0; position -= 3)
        text.Insert(position, L' ');
}

void ShowControlCharacters(CString& text) {
    text.Replace(L'\t', L'\u2192');
    text.Replace(L'\n', L'\u21B2');
}
