/*
 * Launches files through the shell and turns failures into text for the user. A failed launch
 * passes its error code through GetSystemErrorText into a string-table pattern, which a message
 * box then shows. When the caller wants an exit code, the calling thread blocks, without
 * dispatching messages, until the process ends.
 */
#include "foundation/gui/ShellCommands.h"

#include "platform/afxwin/winthread.h"
#include "platform/shell/securitybaseapi.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/shlobj.h"
#include "platform/win32/process.h"
#include "platform/user/messagebox.h"
#include "resources/resource.h"

#include <initializer_list>

namespace {

// The template with "%1", "%2", ... replaced by the inserts, in one pass, so
// that an insert holding "%2" stays as it is.
CString InsertTexts(const CString& pattern, std::initializer_list<LPCWSTR> inserts) {
    CString text;
    for (int i = 0; i < pattern.GetLength(); ++i) {
        wchar_t next = i + 1 < pattern.GetLength() ? pattern[i + 1] : L'\0';
        // "%1" gives index 0. A character below '1' wraps to a huge unsigned value, and "%3" with
        // two inserts fails the size test, so such a percent sign is copied unchanged.
        auto index = static_cast<std::size_t>(next - L'1');
        if (pattern[i] == L'%' && next >= L'1' && index < inserts.size()) {
            text += inserts.begin()[index];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

void ShowShellError(HWND parent, LPCWSTR caption, LPCWSTR file, DWORD error) {
    CString pattern;
    pattern.LoadString(IDS_FILE_ACCESS_ERROR);
    CString text = InsertTexts(pattern, {file, GetSystemErrorText(error)});
    CString title = caption != nullptr && *caption != L'\0' ? CString(caption) : CString();
    if (title.IsEmpty() && AfxGetApp() != nullptr && AfxGetApp()->m_pszAppName != nullptr)
        title = AfxGetApp()->m_pszAppName;
    ::MessageBoxW(parent, text, title.IsEmpty() ? nullptr : static_cast<LPCWSTR>(title), MB_OK | MB_ICONERROR);
}

// Takes over the handle and closes it. The handle is null when the shell started no new process,
// for example when a running program took the document; the result is then -1.
int WaitForExitCode(HANDLE process) {
    if (process == nullptr)
        return -1;
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    int result = ::GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
    ::CloseHandle(process);
    return result;
}

}  // namespace

bool ExecuteShellCommand(HWND parent, LPCWSTR caption, LPCWSTR file, int show, LPCWSTR directory,
                         LPCWSTR parameters, bool elevate, int* exitCode) {
    CWaitCursor wait;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The shell's own error box is suppressed because ShowShellError reports failures. The process
    // handle is requested only when WaitForExitCode will close it.
    info.fMask = SEE_MASK_FLAG_NO_UI | (exitCode != nullptr ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.hwnd = parent;
    info.lpVerb = elevate && !IsUserAdmin() ? L"runas" : L"open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = show;
    if (!::ShellExecuteExW(&info)) {
        ShowShellError(parent, caption, file, ::GetLastError());
        return false;
    }
    if (exitCode != nullptr)
        *exitCode = WaitForExitCode(info.hProcess);
    return true;
}

bool ShowInExplorer(LPCWSTR path) {
    PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(path);
    if (item == nullptr)
        return false;
    // With a count of 0 the item list names the file itself, which is selected in its parent
    // folder.
    HRESULT result = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ::ILFree(item);
    return SUCCEEDED(result);
}

bool IsUserAdmin() {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                    0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    // A null token means the caller's own. Only an enabled group counts, so an administrator
    // running unelevated under UAC gets false and ExecuteShellCommand then uses "runas".
    if (!::CheckTokenMembership(nullptr, administrators, &member))
        member = FALSE;
    ::FreeSid(administrators);
    return member != FALSE;
}

// The system has no table of WMI codes here, so codes it does not know give
// the unknown-code text at once.
CString GetSystemErrorText(DWORD code) {
    LPWSTR buffer = nullptr;
    // The call allocates the buffer, which LocalFree must release. No arguments are passed, so
    // placeholders in the system's text have to stay unexpanded.
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                        FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                    reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (length != 0 && buffer != nullptr) {
        CString text(buffer, static_cast<int>(length));
        ::LocalFree(buffer);
        return text;
    }
    CString pattern;
    pattern.LoadString(IDS_UNKNOWN_ERROR_CODE);
    CString text;
    text.Format(pattern, code);
    return text;
}
