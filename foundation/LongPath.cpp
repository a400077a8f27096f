/*
 * Brings the different spellings of a path into one absolute form. MakeLongPath removes a prefix
 * before asking the system for the full path, then for the long names; NormalizePath strips that
 * result again.
 */
#include "foundation/LongPath.h"

#include <cwctype>
#include <vector>

#include "platform/win32/windows.h"

namespace io {

namespace {

constexpr DWORD kPathBufferLength = 0x8000;  // characters; the longest path the system takes

bool StartsWithIgnoringCase(const std::wstring& text, const wchar_t* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::towupper(text[i]) != std::towupper(prefix[i]))
            return false;
    return true;
}

}  // namespace

std::wstring StripLongPathPrefix(const wchar_t* path) {
    std::wstring stripped = path ? path : L"";
    if (stripped.starts_with(LR"(\\?\)"))
        stripped.erase(0, 4);
    // Runs on what the first step left: "\\?\UNC\server\share" is "UNC\server\share" by now and
    // becomes "\\server\share".
    if (StartsWithIgnoringCase(stripped, LR"(UNC\)"))
        stripped.replace(0, 4, LR"(\\)");
    return stripped;
}

std::wstring MakeLongPath(const wchar_t* path) {
    std::wstring plain = StripLongPathPrefix(path);
    std::vector<wchar_t> buffer(kPathBufferLength, L'\0');
    DWORD length = GetFullPathNameW(plain.c_str(), kPathBufferLength, buffer.data(), nullptr);
    // Zero reports failure, and a value not below the buffer length is the size needed, with no
    // usable path in the buffer. The copy also frees the buffer for the next call.
    std::wstring full = length > 0 && length < kPathBufferLength ? std::wstring(buffer.data()) : std::wstring();
    if (full.empty())
        return full;
    length = GetLongPathNameW(full.c_str(), buffer.data(), kPathBufferLength);
    if (length > 0 && length < kPathBufferLength)
        return std::wstring(buffer.data(), length);
    return full;  // the file does not exist (yet): its absolute form stays
}

std::wstring NormalizePath(const wchar_t* path) { return StripLongPathPrefix(MakeLongPath(path).c_str()); }

}  // namespace io
