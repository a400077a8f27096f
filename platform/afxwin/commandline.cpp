// The command line: its standard switches, where the arguments come from,
// and the user-control flag of automation starts.
#include "platform/afxwin/commandline.h"

#include "platform/win32/codepage.h"
#include "platform/win32/process.h"

#include <mutex>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace {

bool Is(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

struct ProgramArguments {
    std::mutex lock;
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

// The arguments after the program's name, converted from UTF-8; false when
// one of them is not valid UTF-8 (such a name is refused, never guessed).
bool ProgramArgumentsAsText(std::vector<std::wstring>* out) {
    std::vector<std::string> args;
    {
        std::lock_guard<std::mutex> guard(Arguments().lock);
        args = Arguments().given ? *Arguments().given : platform::OwnProcessArguments();
    }
    out->clear();
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty()) {
            out->emplace_back();
            continue;
        }
        int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, arg.data(), static_cast<int>(arg.size()),
                                      nullptr, 0);
        if (n <= 0)
            return false;
        std::wstring text(static_cast<std::size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, arg.data(), static_cast<int>(arg.size()), text.data(),
                              n);
        out->push_back(std::move(text));
    }
    return true;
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
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    if (bLast)
        m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

BOOL AfxOleGetUserCtrl() { return g_userControl; }
void AfxOleSetUserCtrl(BOOL bUserCtrl) { g_userControl = bUserCtrl != FALSE; }
