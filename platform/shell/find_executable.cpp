#include "platform/shell/shellapi.h"

#include "platform/shell/desktop_entry.h"
#include "platform/shell/mime_apps.h"
#include "platform/shell/xdg_dirs.h"
#include "platform/win32/utf8.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <cwchar>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The hInstApp-style success value of FindExecutableW: any value above 32.
constexpr INT_PTR kFound = 42;

HINSTANCE Result(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

// The MIME types to look up for a file: its own, then those it derives from
// (an HTML page is also text), but never the catch-all of binary data.
std::vector<std::string> TypesOf(const fs::path& file) {
    QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()));
    std::vector<std::string> types;
    if (!type.isValid())
        return types;
    types.push_back(type.name().toStdString());
    for (const QString& ancestor : type.allAncestors())
        if (ancestor != QStringLiteral("application/octet-stream"))
            types.push_back(ancestor.toStdString());
    return types;
}

// The program a desktop entry starts: the first word of its Exec line, looked
// up in $PATH when it is a bare name.
std::optional<fs::path> ProgramOf(const fs::path& entry) {
    std::optional<std::string> contents = platform::shell::ReadWholeFile(entry);
    if (!contents)
        return std::nullopt;
    std::optional<std::string> exec = platform::shell::DesktopEntryValue(*contents, "Exec");
    if (!exec)
        return std::nullopt;
    std::optional<std::vector<std::string>> argv = platform::shell::SplitExec(*exec);
    if (!argv || argv->empty())
        return std::nullopt;
    return platform::shell::FindInPath(argv->front());
}

}  // namespace

HINSTANCE FindExecutableW(LPCWSTR lpFile, LPCWSTR lpDirectory, LPWSTR lpResult) {
    if (lpResult != nullptr)
        lpResult[0] = L'\0';
    if (lpFile == nullptr || lpFile[0] == L'\0' || lpResult == nullptr)
        return Result(SE_ERR_FNF);
    fs::path file(platform::WideToNative(lpFile));
    if (file.is_relative()) {
        std::error_code ec;
        file = (lpDirectory ? fs::path(platform::WideToNative(lpDirectory)) : fs::current_path(ec)) / file;
    }
    struct stat info {};
    if (stat(file.c_str(), &info) != 0)
        return Result(SE_ERR_FNF);
    for (const std::string& type : TypesOf(file)) {
        std::optional<fs::path> entry = platform::shell::DefaultApplicationFor(type);
        if (!entry)
            continue;
        std::optional<fs::path> program = ProgramOf(*entry);
        if (!program)
            continue;
        std::wstring path = platform::NativeToWide(fs::absolute(*program).lexically_normal().native());
        if (path.size() >= MAX_PATH)
            return Result(SE_ERR_OOM);
        std::wmemcpy(lpResult, path.c_str(), path.size() + 1);
        return Result(kFound);
    }
    return Result(SE_ERR_NOASSOC);
}
