// The command line: its standard switches, where the arguments come from,
// and the user-control flag of automation starts.
#include "platform/afxwin/commandline.h"

#include "platform/win32/process.h"
#include "platform/win32/utf8.h"

#include <mutex>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Sorts command-line arguments into the fields of CCommandLineInfo and supplies the list they come
// from. A list handed to AfxSetProgramArguments is kept under a lock and preferred to the
// process's own; ProgramArgumentsAsText drops the program's name and widens the rest. ParseParam
// sends a switch to ParseParamFlag and other text to ParseParamNotFlag, then calls ParseLast,
// which settles the command once the last argument is in.
bool Is(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

struct ProgramArguments {
    std::mutex lock;
    // Empty until AfxSetProgramArguments runs. That differs from a given list without entries,
    // which is used as it is.
    std::optional<std::vector<std::string>> given;
};

ProgramArguments& Arguments() {
    static ProgramArguments arguments;
    return arguments;
}

bool g_userControl = true;

}  // namespace

void AfxSetProgramArguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    std::lock_guard<std::mutex> guard(Arguments().lock);
    Arguments().given = std::move(args);
}

namespace platform::afx {

// The arguments after the program's name as text; a byte that is not UTF-8
// is kept (see NativeToWide), so every name given opens as given.
std::vector<std::wstring> ProgramArgumentsAsText() {
    std::vector<std::string> args;
    {
        // The list is copied under the lock, so the conversion below runs without holding it.
        std::lock_guard<std::mutex> guard(Arguments().lock);
        args = Arguments().given ? *Arguments().given : platform::OwnProcessArguments();
    }
    std::vector<std::wstring> text;
    for (std::size_t i = 1; i < args.size(); ++i)
        text.push_back(platform::NativeToWide(args[i]));
    return text;
}

}  // namespace platform::afx

void CCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) {
    if (bFlag) {
        CStringA narrow(pszParam);
        ParseParamFlag(narrow.GetString());
    } else {
        ParseParamNotFlag(pszParam);
    }
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* pszParam) {
    if (Is(pszParam, "pt"))
        m_nShellCommand = FilePrintTo;
    else if (Is(pszParam, "p"))
        m_nShellCommand = FilePrint;
    else if (Is(pszParam, "Register") || Is(pszParam, "Regserver"))
        m_nShellCommand = AppRegister;
    else if (Is(pszParam, "RegisterPerUser") || Is(pszParam, "RegserverPerUser")) {
        m_nShellCommand = AppRegister;
        m_bRegisterPerUser = TRUE;
    } else if (Is(pszParam, "Unregister") || Is(pszParam, "Unregserver"))
        m_nShellCommand = AppUnregister;
    else if (Is(pszParam, "UnregisterPerUser") || Is(pszParam, "UnregserverPerUser")) {
        m_nShellCommand = AppUnregister;
        m_bRegisterPerUser = TRUE;
    } else if (Is(pszParam, "dde"))
        m_nShellCommand = FileDDE;
    else if (Is(pszParam, "Embedding")) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (Is(pszParam, "Automation")) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

// Fills the first empty field in the order file, printer, driver, port, the last three only once
// "pt" was seen. "/pt a.txt P D X" fills all four; without the switch, text after the file name is
// dropped.
void CCommandLineInfo::ParseParamNotFlag(const TCHAR* pszParam) {
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
    // Waits for the last argument because a switch may follow the file name. FileNew is the
    // untouched default here: "a.txt" alone becomes FileOpen, while "a.txt /p" stays FilePrint.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    if (bLast)
        m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

BOOL AfxOleGetUserCtrl() { return g_userControl; }
void AfxOleSetUserCtrl(BOOL bUserCtrl) { g_userControl = bUserCtrl != FALSE; }
