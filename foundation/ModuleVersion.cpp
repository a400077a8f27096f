/*
 * Reads a module's version resource and derives the program's language, product version and build
 * kind from it. CModuleVersion keeps the raw resource block, and GetValue looks strings up in it,
 * so GetFileVersionInfo has to succeed before the other results mean anything. Each free function
 * reads the program's own resource afresh through a local CModuleVersion.
 */
#include "foundation/ModuleVersion.h"

#include "foundation/Log.h"
#include "foundation/PathHelpers.h"
#include "platform/mfc/resource_handle.h"

#include <cwchar>

namespace {

constexpr WORD kGermanLanguage = 1031;

}  // namespace

CModuleVersion::CModuleVersion() : VS_FIXEDFILEINFO{} {}

CModuleVersion::~CModuleVersion() { delete[] m_versionData; }

bool CModuleVersion::GetFileVersionInfo(LPCWSTR moduleName) {
    m_codePage = 1252;
    // Cleared first, so that a return before the copy below leaves zeros and not the numbers of an
    // earlier module.
    static_cast<VS_FIXEDFILEINFO&>(*this) = VS_FIXEDFILEINFO{};
    HMODULE module = ::GetModuleHandleW(moduleName);
    if (module == nullptr)
        return false;
    const CString fileName = GetModuleFilePath(module);
    if (fileName.IsEmpty())
        return false;
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeW(fileName, &handle);
    if (size == 0)
        return false;
    delete[] m_versionData;
    m_versionData = new BYTE[size];
    if (!::GetFileVersionInfoW(fileName, handle, size, m_versionData))
        return false;

    void* fixed = nullptr;
    UINT length = 0;
    // The root block holds the fixed information. The pointer leads into m_versionData, and the
    // length check keeps the copy from reading past a shorter value.
    if (!::VerQueryValueW(m_versionData, L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    static_cast<VS_FIXEDFILEINFO&>(*this) = *static_cast<const VS_FIXEDFILEINFO*>(fixed);

    void* translation = nullptr;
    // The value is a list of word pairs, language then code page; four bytes make one pair, and
    // only the first is used. Without it the code page stays 1252.
    if (::VerQueryValueW(m_versionData, L"\\VarFileInfo\\Translation", &translation, &length) && length >= 4) {
        const WORD* pair = static_cast<const WORD*>(translation);
        m_language = pair[0];
        m_codePage = pair[1];
    }
    return dwSignature == VS_FFI_SIGNATURE;
}

WORD CModuleVersion::GetLanguage() const { return m_versionData == nullptr ? 0 : m_language; }

CString CModuleVersion::GetValue(LPCWSTR key) const {
    if (m_versionData == nullptr)
        return CString();
    CString block;
    // Four hexadecimal digits each: language 1031 and code page 1252 give
    // "\StringFileInfo\040704e4\ProductName".
    block.Format(L"\\StringFileInfo\\%04x%04x\\%s", m_language, m_codePage, key);
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(m_versionData, block, &value, &length) || length == 0)
        return CString();
    return CString(static_cast<LPCWSTR>(value));
}

CString GetResourceLanguageCode() {
    CModuleVersion version;
    if (!version.GetFileVersionInfo(nullptr))
        return CString();
    return version.GetLanguage() == kGermanLanguage ? CString(L"de") : CString(L"en");
}

bool LoadLanguageDll() {
    CString code = GetResourceLanguageCode();
    if (code.IsEmpty())
        return false;
    const CString program = GetModuleFilePath(nullptr);
    if (program.IsEmpty())
        return false;
    CString path = RemovePathExtension(program) + L"." + code;
    // Mapped as data only, so resources can be read but no code of the module runs. The handle
    // stays open, since resource lookups go to it from now on.
    HMODULE module = ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr)
        return false;
    AfxSetResourceHandle(module);
    LogMessage(CAT_INIT, L"\tLoadLanguageDll() - %s geladen\n", static_cast<LPCWSTR>(path));
    return true;
}

CString GetProductVersion(int& major, int& minor) {
    CModuleVersion version;
    if (!version.GetFileVersionInfo(nullptr))
        return CString();
    CString name = version.GetValue(L"ProductName");
    // "Viewer 12.3" has its last blank at 6, so the word is "12.3" with the point at 2; a name
    // without blanks is taken whole.
    int blank = name.ReverseFind(L' ');
    CString word = blank < 0 ? name : name.Mid(blank + 1);
    int point = word.Find(L'.');
    if (point < 0)
        return CString();
    // The conversion stops at the first character that is no digit, so "12.3" gives 12 here and 3
    // from behind the point.
    major = static_cast<int>(std::wcstol(word, nullptr, 10));
    minor = static_cast<int>(std::wcstol(static_cast<LPCWSTR>(word) + point + 1, nullptr, 10));
    return word;
}

void QueryOwnFileVersion(CString& fileVersion, unsigned& versionMS, unsigned& versionLS) {
    CModuleVersion version;
    if (version.GetFileVersionInfo(nullptr)) {
        fileVersion = version.GetValue(L"FileVersion");
        versionMS = version.dwFileVersionMS;
        versionLS = version.dwFileVersionLS;
    } else {
        fileVersion.Empty();
        versionMS = versionLS = 0;
    }
}

bool IsDevelopmentBuild() {
    CString text;
    unsigned ms = 0, ls = 0;
    QueryOwnFileVersion(text, ms, ls);
    return LOWORD(ls) == 0;
}
