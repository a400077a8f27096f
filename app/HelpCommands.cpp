// The main frame's help commands: the local help page, the first-steps
// program (F1) and the plug-in list.
#include "app/CMainFrame.h"

#include "datatypes/CPluginDialog.h"
#include "foundation/ModuleVersion.h"
#include "foundation/PathHelpers.h"
#include "foundation/gui/ShellCommands.h"
#include "platform/shell/shellapi.h"

namespace {

// Beside the program: "../Help/..." of its folder.
CString BesideProgram(const CString& relative) {
    return CanonicalizePath(JoinPath({GetModuleFolder(nullptr), relative}));
}

}  // namespace

CString CMainFrame::GetHelpFilePath() {
    // Filled by the call but not used here; the file name takes the returned version text.
    int major = 0, minor = 0;
    return BesideProgram(L"../Help/Marovin_" + GetProductVersion(major, minor) + L"_help.html");
}

CString CMainFrame::MakeHelpUrl(const CString& page, const CString& language) {
    CString path = page;
    path.Replace(L" ", L"%20");
    path.Replace(L"\\", L"/");
    // A native path starts with '/' already: "file://" and it make the three slashes.
    if (path.Left(1) == L"/")
        path = path.Mid(1);
    CString url;
    url.Format(L"file:///%s?language=%s&target=other-applications/dovrent.html", path.GetString(),
               language.GetString());
    return url;
}

void CMainFrame::OnHelp() {
    const CString page = GetHelpFilePath();
    const CString language = GetResourceLanguageCode();
    wchar_t program[MAX_PATH] = L"";
    // FindExecutableW reports success with a value above 32. The program it finds is started
    // directly, so that it can be given a URL whose query carries the language and the target
    // page.
    if (reinterpret_cast<INT_PTR>(FindExecutableW(page, nullptr, program)) > 32 && program[0]) {
        // The quotes keep the URL together as one argument.
        const CString parameter = L"\"" + MakeHelpUrl(page, language) + L"\"";
        ExecuteShellCommand(m_hWnd, nullptr, program, SW_SHOWMAXIMIZED, nullptr, parameter, false, nullptr);
        return;
    }
    // Without a program for the help page, the target page itself is opened from the language's
    // own folder, so no query is needed.
    ExecuteShellCommand(m_hWnd, nullptr, BesideProgram(L"../Help/" + language + L"/other-applications/dovrent.html"),
                        SW_SHOWMAXIMIZED, nullptr, nullptr, false, nullptr);
}

void CMainFrame::OnFirstSteps() {
    const CString folder = GetModuleFolder(nullptr);
    ExecuteShellCommand(m_hWnd, nullptr, JoinPath({folder, L"Docs/OpenDoc"}), SW_SHOWMAXIMIZED, folder,
                        L"FIRST_STEPS", false, nullptr);
}

void CMainFrame::OnPlugins() {
    CPluginDialog dialog(this);
    dialog.DoModal();
}
