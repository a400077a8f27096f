/*
 * Resolves two special folder numbers to XDG locations: documents through the user's
 * user-dirs.dirs, local application data through DataHome. SHGetSpecialFolderPathW strips the
 * create flag, looks the folder up, creates it if asked and copies the path out. A documents
 * folder that is unset, malformed or disabled is reported as not found rather than replaced by a
 * default.
 */
#include "platform/shell/shlobj.h"

#include "platform/shell/xdg_dirs.h"
#include "platform/win32/utf8.h"

#include <cwchar>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a quoted "$HOME/..." or absolute path.
std::optional<fs::path> DocumentsFolder() {
    std::optional<std::string> contents = platform::shell::ReadWholeFile(platform::shell::ConfigHome() / "user-dirs.dirs");
    if (!contents)
        return std::nullopt;
    std::istringstream lines(*contents);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(lines, line)) {
        // The key must start the line, which also passes over commented-out settings. The first
        // match decides, even when its value is unusable.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            return std::nullopt;
        value = value.substr(1, value.size() - 2);
        fs::path home = platform::shell::HomeFolder();
        // The rest after "$HOME/" is joined without its slash, since an absolute right-hand path
        // would replace home. A bare $HOME has only five characters, so the minimum keeps substr
        // in range.
        fs::path folder;
        if (value == "$HOME" || value.compare(0, 6, "$HOME/") == 0)
            folder = home / value.substr(std::min<std::size_t>(value.size(), 6));
        else if (!value.empty() && value[0] == '/')
            folder = value;
        else
            return std::nullopt;
        folder = folder.lexically_normal();
        // A folder set to the home folder itself is how the desktop disables it.
        if (fs::path(folder.string() + "/").lexically_normal() == fs::path(home.string() + "/").lexically_normal())
            return std::nullopt;
        // A trailing slash leaves an empty file name; parent_path drops just that slash.
        if (folder.has_filename() == false)
            folder = folder.parent_path();
        return folder;
    }
    return std::nullopt;
}

std::optional<fs::path> SpecialFolder(int csidl) {
    switch (csidl) {
    case CSIDL_PERSONAL:
        return DocumentsFolder();
    case CSIDL_LOCAL_APPDATA:
        return platform::shell::DataHome();
    default:
        return std::nullopt;
    }
}

}  // namespace

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR pszPath, int csidl, BOOL fCreate) {
    if (pszPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Emptied first, so that later failures leave an empty string.
    pszPath[0] = L'\0';
    std::optional<fs::path> folder = SpecialFolder(csidl & ~CSIDL_FLAG_CREATE);
    if (!folder) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::error_code ec;
    if (!fs::is_directory(*folder, ec)) {
        if (!fCreate && !(csidl & CSIDL_FLAG_CREATE)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        // create_directories also returns false when the folder already exists, for instance
        // because another process has just made it, so the second check decides.
        if (!fs::create_directories(*folder, ec) && !fs::is_directory(*folder, ec)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
    }
    std::wstring path = platform::NativeToWide(folder->native());
    // One place of MAX_PATH is kept for the terminator.
    if (path.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    std::wmemcpy(pszPath, path.c_str(), path.size() + 1);
    return TRUE;
}
