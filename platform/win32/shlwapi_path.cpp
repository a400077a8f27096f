/*
 * Edits '/'-separated paths as plain text, without consulting the file system. PathRemoveFileSpecW
 * and PathStripPathW shorten the caller's buffer in place, while PathCanonicalizeW splits its
 * source into components and builds the result in a separate string before writing, so its buffer
 * and path may be the same memory.
 */
#include "platform/win32/shlwapi_path.h"

#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

BOOL PathRemoveFileSpecW(LPWSTR path) {
    if (!path || !*path)
        return FALSE;
    wchar_t* lastSeparator = std::wcsrchr(path, L'/');
    if (!lastSeparator) {
        path[0] = 0;
        return TRUE;
    }
    // The root's own '/' stays: "/a" becomes "/", "/" stays as it is.
    wchar_t* cut = lastSeparator == path ? path + 1 : lastSeparator;
    // Only the path "/" gets here with nothing left to cut.
    if (!*cut)
        return FALSE;
    *cut = 0;
    return TRUE;
}

void PathStripPathW(LPWSTR path) {
    if (!path || !*path)
        return;
    // The last '/' that is not the path's final character starts the name.
    const std::size_t length = std::wcslen(path);
    std::size_t start = 0;
    // Stopping before the last character keeps a trailing '/' with its name: "/a/b/" gives start 3
    // and leaves "b/".
    for (std::size_t i = 0; i + 1 < length; ++i)
        if (path[i] == L'/')
            start = i + 1;
    if (start > 0)
        std::wmemmove(path, path + start, length - start + 1);
}

BOOL PathCanonicalizeW(LPWSTR buffer, LPCWSTR path) {
    if (!buffer || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::wstring_view source(path);
    // Equality is refused too, since the terminator needs a place.
    if (source.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }

    const bool absolute = !source.empty() && source.front() == L'/';
    std::vector<std::wstring_view> kept;
    for (std::size_t begin = 0; begin <= source.size();) {
        std::size_t end = source.find(L'/', begin);
        if (end == std::wstring_view::npos)
            end = source.size();
        const std::wstring_view component = source.substr(begin, end - begin);
        // For "/a/b/../c" this keeps a, drops b again and adds c, giving "/a/c".
        if (component == L"..") {
            if (!kept.empty())
                kept.pop_back();
        } else if (!component.empty() && component != L".") {
            kept.push_back(component);
        }
        begin = end + 1;
    }

    std::wstring result = absolute ? L"/" : L"";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result += L'/';
        result += kept[i];
    }
    // The root already ends in '/', so "/a/../" must give "/" and not "//".
    if (!kept.empty() && source.back() == L'/')
        result += L'/';
    // Never longer than the source, so it fits where the source did.
    std::wmemcpy(buffer, result.c_str(), result.size() + 1);
    return TRUE;
}
