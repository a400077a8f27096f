// COrvalenCommandLineInfo is the program's command line: the trace to open,
// the switches "delete" and "noTimeMerge", and the further arguments that name
// a test report and its items (Part of the shell's start-up, read once).
#pragma once

#include <vector>

#include "platform/afxwin/afxwin.h"

class COrvalenCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override;

    // Every switch sets both flags afresh, so only the last switch counts.
    bool m_deleteOnClose = false;
    bool m_noTimeMerge = false;
    // The arguments after the file name, in order.
    std::vector<CString> m_extraArguments;
    // A document template to make a new trace from; no switch sets it.
    CString m_templatePath;

private:
    void ParseValue(const TCHAR* text);

    // States that a switch would enter before a value; none does.
    bool m_expectTemplate = false;
    bool m_expectClientPort = false;
    bool m_expectServerPort = false;
};

// The prefixes of the port arguments among the extra arguments.
extern const wchar_t* const kClientPortPrefix;  // "xmlRpcClientPort:"
extern const wchar_t* const kServerPortPrefix;  // "xmlRpcServerPort:"

// Whether text begins with prefix, case ignored; a text no longer than the
// prefix is compared whole.
bool HasPrefixNoCase(const CString& text, const wchar_t* prefix);
