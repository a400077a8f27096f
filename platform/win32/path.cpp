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
#include <optional>
#include <random>
#include <string>
#include <utility>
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

// The last component of a path (a trailing '/' ignored); empty for the root.
std::string LastComponentOf(const std::string& path) {
    const std::string::size_type end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return std::string();
    const std::string::size_type slash = path.find_last_of('/', end);
    const std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end + 1 - start);
}

// At most this many folders above a missing one are made with it.
constexpr int kMostMissingFolders = 32;

// Makes a missing folder, and the missing ones above it, 0700 each, only
// where the folder above keeps it the user's; false when it is missing
// still. A folder that exists is taken as it is: what it holds is judged.
bool MakeMissingFolder(const std::string& folder, int depth = 0) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::string name = LastComponentOf(folder);
    if (errno != ENOENT || depth >= kMostMissingFolders || name.empty() || name == "." || name == "..")
        return false;
    const std::string above = platform::FolderOf(folder);
    if (!MakeMissingFolder(above, depth + 1))
        return false;
    const platform::CheckedFolder place(above);
    return place.KeepsTheUsersEntries() && (::mkdirat(place.Descriptor(), name.c_str(), 0700) == 0 || errno == EEXIST);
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
    MakeMissingFolder(*cache);
    return cache;
}

constexpr const char* kPrivateTempName = "orvalen";

// Six letters or digits, as mkdtemp draws them, from the system's random source.
std::string UnguessableSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::string suffix;
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[source() % (sizeof kLetters - 1)];
    return suffix;
}

// Names drawn for a new session's folder while another user's stand at them.
constexpr int kSessionNameDraws = 16;

// The names of the user's own folders of the given prefix in a folder, in
// the order of their names: another user may make any number of others.
std::vector<std::string> UsersFoldersNamed(const platform::CheckedFolder& place, const std::string& prefix) {
    std::vector<std::string> names;
    const int listing = ::openat(place.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (folder == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        struct stat info {};
        if (std::string_view(entry->d_name).starts_with(prefix) &&
            ::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == ::geteuid())
            names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The session's own folder, for when neither the runtime's nor the cache's
// can be the user's alone (a shared home): "orvalen-<uid>-XXXXXX" in the
// temporary folder (TMPDIR, else /tmp), whose sticky bit keeps it the user's.
// The first such folder of the user's by name serves every process of the
// user, so that they find each other's window sockets; one is made when
// there is none. Empty when none can be had.
std::string SessionFolder() {
    const std::string base = AbsoluteFolderFromEnvironment("TMPDIR").value_or("/tmp");
    const std::string prefix = "orvalen-" + std::to_string(::geteuid()) + "-";
    const platform::CheckedFolder place(base);
    if (!place.KeepsTheUsersEntries())
        return std::string();
    for (const std::string& name : UsersFoldersNamed(place, prefix))
        if (platform::MakePrivateFolder(base + "/" + name) == platform::PrivateFolder::kOwn)
            return base + "/" + name;
    for (int draw = 0; draw < kSessionNameDraws; ++draw) {
        const std::string folder = base + "/" + prefix + UnguessableSuffix();
        if (platform::MakePrivateFolder(folder) == platform::PrivateFolder::kOwn)
            return folder;
    }
    return std::string();
}

// The session's folder, once made or found.
struct SessionRecord {
    std::mutex lock;
    std::string session;
    bool inUse = false;       // by the last call
    bool toldOfNone = false;  // that none could be had, in the log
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
    std::wstring passed;
    auto within = [&](const std::optional<std::string>& base) -> std::optional<std::string> {
        if (!base)
            return std::nullopt;
        const std::string folder = *base + "/" + kPrivateTempName;
        if (const PrivateFolder found = MakePrivateFolder(folder); found != PrivateFolder::kOwn) {
            passed += L" " + NativeToWide(folder) + L" (" + PassedOverText(found) + L")";
            return std::nullopt;
        }
        return folder + "/";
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
    if (!record.session.empty() && MakePrivateFolder(record.session) == PrivateFolder::kOwn)
        return NativeToWide(record.session + "/");
    record.session = SessionFolder();
    const std::string session = record.session;
    // Told once when none can be had: the log's own search for a folder
    // comes here again.
    const bool tell = !session.empty() || !std::exchange(record.toldOfNone, true);
    hold.unlock();
    if (tell)
            WriteProgramLog(L"No folder of this user's alone:" + passed +
                        (session.empty() ? std::wstring(L"; none could be made in the temporary folder either")
                                         : L"; the session's folder " + NativeToWide(session) + L" stands in for it"));
    return session.empty() ? std::wstring() : NativeToWide(session + "/");
}

std::optional<std::string> SessionPrivateFolder() {
    SessionRecord& record = TheSessionRecord();
    std::lock_guard hold(record.lock);
    return record.inUse ? std::optional<std::string>(record.session) : std::nullopt;
}

PrivateFolder MakePrivateFolder(const std::string& folder) {
    const std::string name = LastComponentOf(folder);
    if (name.empty() || name == "." || name == "..")
        return PrivateFolder::kUnavailable;
    // Where it goes is judged before anything is made there.
    const CheckedFolder place(FolderOf(folder));
    if (!place.IsOpen())
        return place.RefusedForLink() ? PrivateFolder::kPlaceNotFixed : PrivateFolder::kUnavailable;
    if (!place.KeepsTheUsersEntries())
        return PrivateFolder::kPlaceNotFixed;
    if (::mkdirat(place.Descriptor(), name.c_str(), 0700) != 0 && errno != EEXIST)
        return PrivateFolder::kUnavailable;
    // A link at the name could lead anywhere later on.
    const int made = ::openat(place.Descriptor(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (made < 0 || ::fstat(made, &info) != 0) {
        if (made >= 0)
            ::close(made);
        return PrivateFolder::kUnavailable;
    }
    PrivateFolder found = PrivateFolder::kOwn;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        found = PrivateFolder::kNotTheUsers;
    } else if ((info.st_mode & 077) != 0) {
        // The user's own folder that others may enter is closed to them,
        // through its name in /proc: the very folder judged.
        const std::string self = "/proc/self/fd/" + std::to_string(made);
        if (::chmod(self.c_str(), 0700) != 0 || ::fstat(made, &info) != 0 || (info.st_mode & 077) != 0)
            found = PrivateFolder::kUnavailable;
    }
    ::close(made);
    return found;
}

std::wstring PassedOverText(PrivateFolder found) {
    switch (found) {
        case PrivateFolder::kOwn:
            break;
        case PrivateFolder::kPlaceNotFixed:
            return L"another user may change a folder on the way to it";
        case PrivateFolder::kNotTheUsers:
            return L"another user's folder or a link stands at its name";
        case PrivateFolder::kUnavailable:
            return L"it cannot be made or opened";
    }
    return std::wstring();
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
