#include "platform/win32/path.h"

#include "platform/win32/file.h"
#include "platform/win32/utf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <optional>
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

// An absolute folder from the environment; nothing when unset or relative.
std::optional<std::string> AbsoluteFolderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::string(value);
}

// The user's cache folder, made 0700 as the base-directory rules ask when it
// is missing; nothing without a home.
std::optional<std::string> CacheFolder() {
    std::optional<std::string> cache = AbsoluteFolderFromEnvironment("XDG_CACHE_HOME");
    if (!cache) {
        std::optional<std::string> home = AbsoluteFolderFromEnvironment("HOME");
        if (!home)
            return std::nullopt;
        cache = *home + "/.cache";
    }
    std::error_code ignored;
    if (!std::filesystem::is_directory(*cache, ignored)) {
        std::filesystem::create_directories(*cache, ignored);
        ::chmod(cache->c_str(), 0700);
    }
    return cache;
}

constexpr const char* kPrivateTempName = "orvalen";

}  // namespace

namespace platform {

std::wstring TempFolder() {
    const char* variable = std::getenv("TMPDIR");
    std::wstring folder = variable != nullptr && *variable != '\0' ? NativeToWide(variable) : PrivateTempFolder();
    if (folder.empty())
        folder = L"/tmp";
    if (folder.back() != L'/')
        folder += L'/';
    return folder;
}

std::wstring PrivateTempFolder() {
    auto within = [](const std::optional<std::string>& base) -> std::optional<std::string> {
        if (!base || !MakePrivateFolder(*base + "/" + kPrivateTempName))
            return std::nullopt;
        return *base + "/" + kPrivateTempName + "/";
    };
    // The cache folder is made only when the runtime folder will not do.
    std::optional<std::string> folder = within(AbsoluteFolderFromEnvironment("XDG_RUNTIME_DIR"));
    if (!folder)
        folder = within(CacheFolder());
    return folder ? NativeToWide(*folder) : std::wstring();
}

bool MakePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

std::string FolderOf(const std::string& path) {
    const std::string::size_type end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path.empty() ? "." : "/";
    const std::string::size_type slash = path.find_last_of('/', end);
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform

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

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) { return ReturnText(platform::TempFolder(), buffer, bufferLength); }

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
