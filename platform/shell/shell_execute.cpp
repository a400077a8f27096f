#include "platform/shell/shellapi.h"

#include "platform/shell/command_line.h"
#include "platform/shell/xdg_dirs.h"
#include "platform/win32/handles.h"
#include "platform/win32/process.h"
#include "platform/win32/utf8.h"

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::shell {
namespace {

namespace fs = std::filesystem;

// How long xdg-open may take to report a failure. A handler that keeps running
// longer (some run the program in the foreground) counts as started.
constexpr DWORD kHandlerVerdictMs = 1000;
// xdg-open's exit code for a file that does not exist.
constexpr DWORD kXdgOpenFileMissing = 2;
// The hInstApp of a success: any value above 32.
constexpr INT_PTR kShellSuccess = 33;

struct Failure {
    DWORD error;
};

INT_PTR ShellErrorFor(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANCELLED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
        return SE_ERR_OOM;
    default:
        return SE_ERR_NOASSOC;
    }
}

// An address with a scheme ("https:", "mailto:", "file:"): at least two
// characters, so that nothing path-like counts.
bool IsAddress(std::wstring_view file) {
    std::size_t colon = file.find(L':');
    if (colon == std::wstring_view::npos || colon < 2 || !std::iswalpha(file[0]))
        return false;
    for (std::size_t i = 1; i < colon; ++i)
        if (!std::iswalnum(file[i]) && file[i] != L'+' && file[i] != L'-' && file[i] != L'.')
            return false;
    return true;
}

// An executable file that the system can start itself: an ELF image or a script
// with a "#!" line. Other files with the execute bit are documents.
bool IsStartableProgram(const fs::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
        return false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[4] = {};
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    return (n >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
}

// The file as an absolute, normalised path: relative names are taken in the
// directory (else the current one); a bare name that is not there is looked
// up in $PATH, as programs are.
std::optional<fs::path> Locate(const std::string& file, const std::string& directory, DWORD* error) {
    fs::path path(file);
    if (path.is_relative()) {
        std::error_code ec;
        fs::path base = directory.empty() ? fs::current_path(ec) : fs::path(directory);
        path = base / path;
    }
    path = path.lexically_normal();
    struct stat info {};
    if (stat(path.c_str(), &info) == 0)
        return path;
    int missing = errno;
    if (file.find('/') == std::string::npos)
        if (auto program = FindInPath(file))
            return fs::absolute(*program).lexically_normal();
    *error = Win32ErrorFromErrnoForPath(missing, path.c_str());
    return std::nullopt;
}

// Hands a path or address to xdg-open and waits a moment for its verdict.
DWORD OpenWithDesktop(const std::string& target) {
    std::optional<fs::path> opener = platform::shell::FindInPath("xdg-open");
    if (!opener)
        return ERROR_NO_ASSOCIATION;
    HANDLE process = platform::StartProcess(opener->string(), {"xdg-open", target}, "");
    if (process == nullptr)
        return ERROR_NO_ASSOCIATION;
    DWORD result = ERROR_SUCCESS;
    if (WaitForSingleObject(process, kHandlerVerdictMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        if (code == kXdgOpenFileMissing)
            result = ERROR_FILE_NOT_FOUND;
        else if (code != 0)
            result = ERROR_NO_ASSOCIATION;
    }
    CloseHandle(process);
    return result;
}

DWORD StartProgram(const fs::path& program, LPCWSTR parameters, const std::string& directory, HANDLE* process) {
    std::vector<std::string> argv{program.string()};
    for (const std::wstring& argument : platform::shell::SplitCommandLine(parameters ? parameters : L""))
        argv.push_back(platform::WideToNative(argument));
    HANDLE started = platform::StartProcess(program.string(), argv, directory);
    if (started == nullptr)
        return GetLastError();
    if (process != nullptr)
        *process = started;
    else
        CloseHandle(started);
    return ERROR_SUCCESS;
}

DWORD Execute(SHELLEXECUTEINFOW& info) {
    std::wstring verb = info.lpVerb ? info.lpVerb : L"";
    for (wchar_t& c : verb)
        c = static_cast<wchar_t>(std::towlower(c));
    if (verb == L"runas")
        return ERROR_CANCELLED;  // there is no elevation to ask for
    if (!verb.empty() && verb != L"open")
        return ERROR_NO_ASSOCIATION;
    if (info.lpFile == nullptr || info.lpFile[0] == L'\0')
        return ERROR_FILE_NOT_FOUND;
    std::wstring_view file(info.lpFile);
    if (IsAddress(file))
        return OpenWithDesktop(platform::WideToUtf8(file));
    std::string directory = info.lpDirectory ? platform::WideToNative(info.lpDirectory) : std::string();
    DWORD error = ERROR_SUCCESS;
    std::optional<fs::path> path = Locate(platform::WideToNative(file), directory, &error);
    if (!path)
        return error;
    if (IsStartableProgram(*path))
        return StartProgram(*path, info.lpParameters, directory,
                            (info.fMask & SEE_MASK_NOCLOSEPROCESS) ? &info.hProcess : nullptr);
    return OpenWithDesktop(path->string());
}

}  // namespace
}  // namespace platform::shell

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo) {
    if (pExecInfo == nullptr || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pExecInfo->hProcess = nullptr;
    DWORD error = platform::shell::Execute(*pExecInfo);
    if (error != ERROR_SUCCESS) {
        pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(platform::shell::ShellErrorFor(error));
        SetLastError(error);
        return FALSE;
    }
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(platform::shell::kShellSuccess);
    return TRUE;
}
