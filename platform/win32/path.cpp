#include "platform/win32/path.h"

#include "platform/win32/file.h"
#include "platform/win32/internal/checked_folder.h"
#include "platform/win32/program_log.h"
#include "platform/win32/utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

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

// At most this many folders of the session's names are looked at: another
// user may make any number of them.
constexpr int kMaxSessionFolderCandidates = 64;

// The session's own folder, for when neither the runtime's nor the cache's
// can be the user's alone (a shared home): "orvalen-<uid>-XXXXXX" in the
// temporary folder (TMPDIR, else /tmp), whose sticky bit keeps it the user's.
// The first such folder of the user's by name serves every process of the
// user, so that they find each other's window sockets; one is made when
// there is none. Empty when none can be had.
std::string SessionFolder() {
    const std::string base = AbsoluteFolderFromEnvironment("TMPDIR").value_or("/tmp");
    const std::string prefix = "orvalen-" + std::to_string(::geteuid()) + "-";
    auto first = [&]() -> std::string {
        std::vector<std::string> names;
        if (DIR* folder = ::opendir(base.c_str())) {
            while (const dirent* entry = ::readdir(folder))
                if (std::string_view(entry->d_name).starts_with(prefix) &&
                    names.size() < kMaxSessionFolderCandidates)
                    names.emplace_back(entry->d_name);
            ::closedir(folder);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            struct stat info {};
            const std::string path = base + "/" + name;
            if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
                platform::MakePrivateFolder(path))
                return path;
        }
        return std::string();
    };
    std::string folder = first();
    if (folder.empty()) {
        std::string pattern = base + "/" + prefix + "XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            folder = first();  // another process may have made one first
    }
    return folder;
}

// The session's folder, once made or found.
struct SessionRecord {
    std::mutex lock;
    std::string session;
    bool inUse = false;  // by the last call
};

SessionRecord& TheSessionRecord() {
    static SessionRecord* passed = new SessionRecord;
    return *passed;
}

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
    std::vector<std::string> passed;
    auto within = [&](const std::optional<std::string>& base) -> std::optional<std::string> {
        if (!base)
            return std::nullopt;
        if (!MakePrivateFolder(*base + "/" + kPrivateTempName)) {
            passed.push_back(*base + "/" + kPrivateTempName);
            return std::nullopt;
        }
        return *base + "/" + kPrivateTempName + "/";
    };
    // The cache folder is made only when the runtime folder will not do.
    std::optional<std::string> folder = within(AbsoluteFolderFromEnvironment("XDG_RUNTIME_DIR"));
    if (!folder)
        folder = within(CacheFolder());
    SessionRecord& record = TheSessionRecord();
    std::unique_lock hold(record.lock);
    record.inUse = !folder;
    if (folder)
        return NativeToWide(*folder);
    if (!record.session.empty() && MakePrivateFolder(record.session))
        return NativeToWide(record.session + "/");
    record.session = SessionFolder();
    const std::string session = record.session;
    hold.unlock();
    if (session.empty())
        return std::wstring();
    std::wstring text = L"No folder of this user's alone:";
    for (const std::string& passedOver : passed)
        text += L" " + NativeToWide(passedOver);
    WriteProgramLog(text + L" (another user may change it); the program's own files go to " +
                    NativeToWide(session));
    return NativeToWide(session + "/");
}

std::string SessionPrivateFolder() {
    SessionRecord& record = TheSessionRecord();
    std::lock_guard hold(record.lock);
    return record.inUse ? record.session : std::string();
}

bool MakePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // A link at the name could lead anywhere later on.
    struct stat named {};
    if (::lstat(folder.c_str(), &named) != 0 || !S_ISDIR(named.st_mode))
        return false;
    CheckedFolder checked(folder);
    if (!checked.IsOpen() || !checked.IsFixedInPlace() || checked.Info().st_uid != ::geteuid())
        return false;
    if ((checked.Info().st_mode & 077) == 0)
        return true;
    // The user's own folder that others may enter is closed to them.
    const int opened = ::openat(checked.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    const bool closed = opened >= 0 && ::fchmod(opened, 0700) == 0 && ::fstat(opened, &info) == 0 &&
                        (info.st_mode & 077) == 0;
    if (opened >= 0)
        ::close(opened);
    return closed;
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
