#include "platform/win32/path.h"

#include "platform/win32/file.h"
#include "platform/win32/utf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Copies text into the caller's buffer by the convention of the header.
DWORD ReturnText(const std::wstring& text, LPWSTR buffer, DWORD bufferLength) {
    if (buffer == nullptr || bufferLength < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    std::wmemmove(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

bool CurrentDirectory(std::wstring& directory) {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            platform::SetLastErrorFromErrno();
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    directory = platform::NativeToWide(buffer.data());
    return true;
}

// Resolves "." and ".." and merges separators of an absolute path.
std::wstring NormalizeAbsolute(const std::wstring& path) {
    std::vector<std::wstring> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(L'/', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring component = path.substr(start, end - start);
        if (component == L"..") {
            if (!components.empty())
                components.pop_back();
        } else if (!component.empty() && component != L".") {
            components.push_back(std::move(component));
        }
        start = end + 1;
    }
    std::wstring normalized;
    for (const std::wstring& component : components)
        normalized += L'/' + component;
    if (normalized.empty() || path.back() == L'/')
        normalized += L'/';
    return normalized;
}

}  // namespace

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (*fileName == L'\0') {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::wstring path = fileName;
    if (path.front() != L'/') {
        std::wstring current;
        if (!CurrentDirectory(current))
            return 0;
        path = current + L'/' + path;
    }
    std::wstring full = NormalizeAbsolute(path);
    DWORD result = ReturnText(full, buffer, bufferLength);
    if (filePart != nullptr && result == full.size())
        *filePart = full.back() == L'/' ? nullptr : buffer + full.rfind(L'/') + 1;
    return result;
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength) {
    std::string native;
    if (!platform::NativePathFromWide(shortPath, native))
        return 0;
    struct stat info;
    if (::stat(native.c_str(), &info) != 0) {
        platform::SetLastErrorFromErrnoForPath(native.c_str());
        return 0;
    }
    return ReturnText(shortPath, longPath, bufferLength);
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
    const char* variable = std::getenv("TMPDIR");
    std::wstring folder = variable != nullptr && *variable != '\0' ? platform::NativeToWide(variable) : L"/tmp";
    if (folder.back() != L'/')
        folder += L'/';
    return ReturnText(folder, buffer, bufferLength);
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    std::wstring current;
    if (!CurrentDirectory(current))
        return 0;
    return ReturnText(current, buffer, bufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR pathName) {
    std::string native;
    if (!platform::NativePathFromWide(pathName, native))
        return FALSE;
    if (::chdir(native.c_str()) == 0)
        return TRUE;
    struct stat info;
    if (errno == ENOTDIR && ::stat(native.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        SetLastError(ERROR_DIRECTORY);
    else
        platform::SetLastErrorFromErrnoForPath(native.c_str());
    return FALSE;
}
