// CCommandLineInfo: what the program's command line asks for, filled one
// argument at a time by CWinApp::ParseCommandLine.
#pragma once

#include "platform/mfc/afx.h"

class CCommandLineInfo : public CObject {
public:
    CCommandLineInfo() = default;

    // One argument; bFlag when it began with '/' or '-' (the mark taken off),
    // bLast for the last one. The standard switches are "p", "pt", "dde",
    // "Register", "Regserver", "RegisterPerUser", "RegserverPerUser",
    // "Unregister", "Unregserver", "UnregisterPerUser", "UnregserverPerUser",
    // "Embedding" and "Automation" (case ignored); the first other argument
    // is the file to open.
    virtual void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast);

    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister,
           RestartByRestartManager, FileNothing = -1 } m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    BOOL m_bRegisterPerUser = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const char* pszParam);
    void ParseParamNotFlag(const TCHAR* pszParam);
    void ParseLast(BOOL bLast);
};

// Hands the program's arguments (as main received them, argv[0] the
// program) to ParseCommandLine. Without it, the process's own arguments are read.
void AfxSetProgramArguments(int argc, const char* const* argv);

// Whether the user controls the program: FALSE while it was started for
// automation and nobody has taken it over.
BOOL AfxOleGetUserCtrl();
void AfxOleSetUserCtrl(BOOL bUserCtrl);
