/*
 * Lists the folder entries that match a pattern and hands them out one at a time. FindFirstFileW
 * splits the path at its last slash, gathers every match up front, returns the first and keeps the
 * list in a FindObject behind the new handle. FindNextFileW then steps through that stored list,
 * so entries made or removed after the search began do not change it. FindClose drops the handle,
 * and with it the list once no call is using it.
 */
#include "platform/win32/find.h"

#include "platform/win32/internal/kernelobject.h"
#include "platform/win32/systemtime.h"
#include "platform/win32/utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The results of one search and the position in them. The mutex lets threads share a handle: each
// call to Next takes a different entry.
class FindObject : public platform::KernelObject {
public:
    explicit FindObject(std::vector<WIN32_FIND_DATAW> entries) : m_entries(std::move(entries)) {}

    // Makes CloseHandle refuse this handle, leaving FindClose as the way to end a search.
    bool IsClosedByCloseHandle() const override { return false; }

    bool Next(WIN32_FIND_DATAW& data) {
        std::lock_guard lock(m_mutex);
        // At the end m_next stays put, so further calls keep returning false.
        if (m_next >= m_entries.size())
            return false;
        data = m_entries[m_next++];
        return true;
    }

private:
    std::mutex m_mutex;
    std::vector<WIN32_FIND_DATAW> m_entries;
    std::size_t m_next = 1;  // the first entry went out with FindFirstFileW
};

bool HasWildcards(const std::wstring& pattern) { return pattern.find_first_of(L"*?") != std::wstring::npos; }

// True when the whole name fits the pattern. With "*ab" and "aab", the star first stands for
// nothing; 'b' then fails against the second 'a', so the star takes one character and "ab" matches
// the rest.
bool MatchesPattern(const wchar_t* pattern, const wchar_t* name) {
    // Iterative matching with one back-track point for the last '*'.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*name != L'\0') {
        if (*pattern == L'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == L'?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            // Lets the last star swallow one more character and tries the rest of the pattern
            // again from there. Earlier stars need no second try, as the last one can absorb
            // whatever they would have.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over may stand for nothing, but anything else in the pattern
    // still wants a character.
    while (*pattern == L'*')
        ++pattern;
    return *pattern == L'\0';
}

FILETIME FileTimeOf(const struct statx_timestamp& stamp) {
    return platform::FileTimeFromUnixTime(stamp.tv_sec, stamp.tv_nsec);
}

// The find data of one entry; false when it vanished meanwhile.
bool DescribeEntry(const std::string& path, const std::wstring& name, WIN32_FIND_DATAW& data) {
    struct statx info;
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    // The first call follows links and describes the target. When that fails, as for a link whose
    // target is gone, the second describes the link itself, so the entry is still listed.
    if (::statx(AT_FDCWD, path.c_str(), 0, mask, &info) != 0 &&
        ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &info) != 0)
        return false;
    data = {};
    data.dwFileAttributes = platform::FileAttributesFromMode(info.stx_mode);
    data.ftLastWriteTime = FileTimeOf(info.stx_mtime);
    data.ftLastAccessTime = FileTimeOf(info.stx_atime);
    // Not every file system records a creation time; the mask tells whether this one did, and the
    // last write time stands in otherwise.
    data.ftCreationTime = (info.stx_mask & STATX_BTIME) ? FileTimeOf(info.stx_btime) : data.ftLastWriteTime;
    if (!S_ISDIR(info.stx_mode)) {
        // The size is split into two 32-bit halves: 5 GiB (0x140000000) gives high 1 and low
        // 0x40000000. Folders keep the zeros set above.
        data.nFileSizeHigh = static_cast<DWORD>(info.stx_size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(info.stx_size);
    }
    // Longer names are cut so that the terminating zero still fits into cFileName.
    std::size_t length = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::wmemcpy(data.cFileName, name.c_str(), length);
    data.cFileName[length] = L'\0';
    return true;
}

std::string EntryPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// Collects the matching entries in byte order of their names; false with the
// last error when the folder cannot be read.
bool CollectMatches(const std::string& folder, const std::wstring& pattern, std::vector<WIN32_FIND_DATAW>& found) {
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) {
        DWORD error = platform::Win32ErrorFromErrnoForPath(errno, folder.c_str());
        // The path given here is the folder, so its absence is reported as a missing path and not
        // as a file without a match.
        SetLastError(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
        return false;
    }
    // The matcher takes the dot literally, so "*.*" would miss a name such as "Makefile" without
    // this.
    const wchar_t* effective = pattern == L"*.*" ? L"*" : pattern.c_str();
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory))
        if (MatchesPattern(effective, platform::NativeToWide(entry->d_name).c_str()))
            names.emplace_back(entry->d_name);
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        WIN32_FIND_DATAW data;
        if (DescribeEntry(EntryPath(folder, name), platform::NativeToWide(name), data))
            found.push_back(data);
    }
    return true;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
    std::string native;
    if (!platform::NativePathFromWide(fileName, native))
        return INVALID_HANDLE_VALUE;
    std::size_t slash = native.rfind('/');
    // The folder keeps its slash: "logs/a*.txt" gives "logs/" and "a*.txt", and "/a*" gives "/"
    // rather than an empty folder, which would mean the current one.
    std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? native : native.substr(slash + 1);
    std::wstring pattern = platform::NativeToWide(last);

    std::vector<WIN32_FIND_DATAW> found;
    // A path ending in a slash has no last component to search for.
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!HasWildcards(pattern)) {
        WIN32_FIND_DATAW data;
        if (!DescribeEntry(native, pattern, data)) {
            platform::SetLastErrorFromErrnoForPath(native.c_str());
            return INVALID_HANDLE_VALUE;
        }
        found.push_back(data);
    } else if (!CollectMatches(folder, pattern, found)) {
        return INVALID_HANDLE_VALUE;
    }
    // Also reached when every matching entry vanished before it could be described.
    if (found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *findData = found.front();
    // The first entry is copied out before this, because the move empties found.
    HANDLE handle = platform::InsertHandle(std::make_shared<FindObject>(std::move(found)));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData) {
    std::shared_ptr<FindObject> object = platform::LookupHandleAs<FindObject>(findFile);
    if (!object)
        return FALSE;
    if (!object->Next(*findData)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE findFile) {
    // The type is checked before removal, so that a file or event handle passed here by mistake
    // stays open.
    if (!platform::LookupHandleAs<FindObject>(findFile))
        return FALSE;
    return platform::RemoveHandle(findFile) ? TRUE : FALSE;
}
