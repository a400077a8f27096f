/*
 * Sorts the command line's arguments, one ParseParam call each, into switches, the trace's file
 * name and further arguments. Switches are narrowed to ANSI and also passed on to the base class.
 * The last call settles which shell command runs.
 */
#include "app/COrvalenCommandLineInfo.h"

#include <string>
#include <strings.h>

const wchar_t* const kClientPortPrefix = L"xmlRpcClientPort:";
const wchar_t* const kServerPortPrefix = L"xmlRpcServerPort:";

namespace {

// The switch in the thread's ANSI code page, asked for its size first.
std::string ToThreadAnsi(const wchar_t* text) {
    std::string narrow(16, '\0');
    // The length -1 makes the count include the terminator, so "delete" gives 7 and even an empty
    // text gives 1; 0 therefore means failure.
    int length = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, narrow.data(), static_cast<int>(narrow.size()),
                                     nullptr, nullptr);
    if (length == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        length = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        narrow.assign(static_cast<std::size_t>(length), '\0');
        length = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    }
    if (length == 0)
        AfxThrowUserException();
    // Drops the terminator the call counted: 7 becomes 6 for "delete".
    narrow.resize(static_cast<std::size_t>(length - 1));
    return narrow;
}

}  // namespace

bool HasPrefixNoCase(const CString& text, const wchar_t* prefix) {
    const int prefixLength = static_cast<int>(std::wcslen(prefix));
    if (text.GetLength() <= prefixLength)
        return text.CompareNoCase(prefix) == 0;
    // "XMLRPCCLIENTPORT:8080" is cut to its first 17 characters, which match the client prefix.
    return text.Left(prefixLength).CompareNoCase(prefix) == 0;
}

void COrvalenCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) {
    if (bFlag) {
        const std::string name = ToThreadAnsi(pszParam);
        m_deleteOnClose = strcasecmp(name.c_str(), "delete") == 0;
        m_noTimeMerge = strcasecmp(name.c_str(), "noTimeMerge") == 0;
        ParseParamFlag(name.c_str());
    } else {
        ParseValue(pszParam);
    }
    if (bLast) {
        ParseLast(bLast);
        // Must follow ParseLast, which in MFC turns FileNew into FileOpen when a file name is set.
        if (!m_templatePath.IsEmpty())
            m_nShellCommand = FileNew;
    }
}

void COrvalenCommandLineInfo::ParseValue(const TCHAR* text) {
    if (m_expectTemplate) {
        m_templatePath = text;
        m_expectTemplate = false;
    } else if (m_expectClientPort) {
        m_extraArguments.push_back(CString(kClientPortPrefix) + text);
    } else if (m_expectServerPort) {
        m_extraArguments.push_back(CString(kServerPortPrefix) + text);
    } else if (m_strFileName.IsEmpty()) {
        // Fills m_strFileName, so later values become extra arguments.
        ParseParamNotFlag(text);
    } else {
        m_extraArguments.push_back(text);
    }
}
