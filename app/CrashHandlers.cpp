/*
 * Decides where a crash dump goes and writes it when an exception reaches the top unhandled. The
 * filter gathers name, build and time, and CreateCrashDumpFile tries them in one candidate folder
 * after the other until a file can be made. CrashDumpFolder walks the same list with a check in
 * place of the creation, so both keep the same order. Neither handler takes effect before its
 * Install function has run.
 */
#include "app/CrashHandlers.h"

#include <ctime>
#include <stdexcept>
#include <vector>

#include "foundation/ModuleVersion.h"
#include "foundation/PathHelpers.h"
#include "foundation/gui/ShellCommands.h"

namespace {

void InvalidParameterHandler(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, std::uintptr_t) {
    // Throwing leaves the failing run-time call at once; a plain return would let that call go on
    // to its own error result.
    throw std::invalid_argument("");
}

CString LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    wchar_t text[32] = {};
    // wcsftime gives 0 when the text does not fit; the 14 digits of a four-digit year and their
    // NUL fit well within 32.
    if (!localtime_r(&now, &local) || std::wcsftime(text, 32, L"%Y%m%d%H%M%S", &local) == 0)
        return CString();
    return text;
}

}  // namespace

void InstallInvalidParameterHandler() { _set_invalid_parameter_handler(&InvalidParameterHandler); }

void InstallCrashDumpFilter() { SetUnhandledExceptionFilter(&CrashDumpExceptionFilter); }

CString CrashDumpPath(const CString& tempFolder, const CString& appName, unsigned build, const CString& time) {
    CString name = appName;
    // "My App 2.0" becomes "My_App_20". The folder is put before it without a separator, so
    // tempFolder must end in one.
    name.Replace(L' ', L'_');
    name.Remove(L'.');
    CString path;
    path.Format(L"%s%s_%u_%s.dmp", tempFolder.GetString(), name.GetString(), build, time.GetString());
    return path;
}

namespace {

// The folders a dump may go to, in the order they are tried.
std::vector<CString> CrashDumpFolders(const CString& tempFolder) {
    std::vector<CString> folders{tempFolder};
    // Added only when it differs, so that the same name is not tried twice.
    if (const CString own = GetPrivateTempFolder(); !own.IsEmpty() && own != tempFolder)
        folders.push_back(own);
    return folders;
}

}  // namespace

CString CrashDumpFolder() {
    for (const CString& folder : CrashDumpFolders(GetTempFolder()))
        if (!folder.IsEmpty() && platform::MayHoldOwnFiles(folder))
            return folder;
    return CString();
}

HANDLE CreateCrashDumpFile(const CString& tempFolder, const CString& appName, unsigned build, const CString& time,
                           CString& path) {
    for (const CString& folder : CrashDumpFolders(tempFolder)) {
        // Set before the attempt: after a failure path still holds the last name tried, and only
        // the returned handle tells success.
        path = CrashDumpPath(folder, appName, build, time);
        // A report of the program's own: only the user's, never through a link.
        HANDLE file = platform::CreateOwnFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, CREATE_ALWAYS);
        if (file != INVALID_HANDLE_VALUE)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

LONG CrashDumpExceptionFilter(EXCEPTION_POINTERS* pointers) {
    HMODULE dbghelp = LoadLibraryW(L"dbghelp.dll");
    using WriteDump = decltype(&MiniDumpWriteDump);
    // Looked up at run time; without the library or its export the dump and the message are
    // skipped, and the filter still returns normally.
    auto writeDump = dbghelp ? reinterpret_cast<WriteDump>(GetProcAddress(dbghelp, "MiniDumpWriteDump")) : nullptr;
    const CString tempFolder = writeDump ? GetTempFolder() : CString();
    if (!tempFolder.IsEmpty()) {
        CString version;
        unsigned ms = 0, ls = 0;
        QueryOwnFileVersion(version, ms, ls);
        CString path;
        HANDLE file = CreateCrashDumpFile(tempFolder, AfxGetAppName(), LOWORD(ls), LocalTimeText(), path);
        if (file != INVALID_HANDLE_VALUE) {
            // FALSE says that the exception pointers are addresses in this process, the one being
            // dumped.
            MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), pointers, FALSE};
            writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &info, nullptr, nullptr);
            CloseHandle(file);
            ShowInExplorer(path);
            const CString message = CString(AfxGetAppName()) +
                                    L" is terminated due to a critical error. A crash dump has been saved to:\n\n" +
                                    path;
            ::MessageBoxW(nullptr, message, AfxGetAppName(), MB_ICONERROR);
        }
    }
    if (dbghelp)
        FreeLibrary(dbghelp);
    return EXCEPTION_EXECUTE_HANDLER;
}
