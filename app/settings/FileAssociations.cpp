#include "app/settings/FileAssociations.h"

#include <regex>
#include <string>

namespace {

constexpr const wchar_t* kClasses = L"SOFTWARE\\Classes\\";
constexpr const wchar_t* kProgId = L"orvalen.Trace";
// Removal deletes these below the classes, older extensions included.
constexpr const wchar_t* kRemovedNames[] = {L"orvalen.Trace", L".ovtrace", L".ov3trace", L".ov2trace", L".trc"};
constexpr const wchar_t* kRegisteredExtensions[] = {L".ovtrace", L".ov3trace"};
constexpr const wchar_t* kRememberedChoices = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
constexpr DWORD kKeyNameRoom = 260;  // characters, terminator included

HKEY RootOf(bool currentUser) { return currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// One REG_SZ value, (characters + 1) x 2 bytes as the hive stores UTF-16;
// a null name is the key's unnamed value.
bool WriteString(HKEY root, const CString& key, LPCWSTR name, const CString& data) {
    HKEY opened = nullptr;
    if (::RegCreateKeyExW(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG rc = ::RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.GetString()),
                                     static_cast<DWORD>((data.GetLength() + 1) * 2));
    ::RegCloseKey(opened);
    return rc == ERROR_SUCCESS;
}

// The text as one argument of a command line, in double quotes, so that the
// rules that split it (a double quote ends the argument; backslashes before
// one escape it) give the text back whole: a folder name here may hold a
// double quote, or end in a backslash. A path without either is just quoted.
CString QuotedArgument(const CString& text) {
    CString quoted = L"\"";
    int backslashes = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a double quote are doubled, and the quote escaped.
        const int kept = c == L'"' ? 2 * backslashes + 1 : backslashes;
        for (int k = 0; k < kept; ++k)
            quoted += L'\\';
        quoted += c;
        backslashes = 0;
    }
    for (int k = 0; k < 2 * backslashes; ++k)  // before the closing quote
        quoted += L'\\';
    return quoted + L"\"";
}

}  // namespace

CString GetOwnExecutableName(const CString& programPath) {
    const int slash = programPath.ReverseFind(L'/');
    const CString name = slash < 0 ? programPath : programPath.Mid(slash + 1);
    static const std::wregex own(L"(orvalen|dovrent).*", std::regex::icase);
    return std::regex_match(name.GetString(), own) ? name : CString();
}

bool DeleteRegistryTree(HKEY root, const CString& subKey) {
    LONG rc = ::RegDeleteKeyW(root, subKey);
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND)
        return true;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const CString prefix = subKey.IsEmpty() || subKey.Right(1) == L"\\" ? subKey : subKey + L"\\";
    CString previous;
    for (;;) {
        wchar_t name[kKeyNameRoom] = {};
        DWORD length = kKeyNameRoom;
        if (::RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // A sub-key reported gone that is still first would be taken forever.
        if (previous.CompareNoCase(name) == 0 || !DeleteRegistryTree(root, prefix + name))
            break;
        previous = name;
    }
    ::RegCloseKey(key);
    rc = ::RegDeleteKeyW(root, subKey);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

bool UnregisterFileAssociations(bool currentUser, const CString& programPath) {
    const HKEY root = RootOf(currentUser);
    bool result = true;
    for (const wchar_t* name : kRemovedNames)
        result = DeleteRegistryTree(root, CString(kClasses) + name) && result;
    const CString executable = GetOwnExecutableName(programPath);
    if (!executable.IsEmpty())
        result = DeleteRegistryTree(root, CString(kClasses) + L"Applications\\" + executable) && result;
    if (currentUser)
        for (const wchar_t* name : kRemovedNames)
            if (name[0] == L'.')
                result = DeleteRegistryTree(root, CString(kRememberedChoices) + name) && result;
    return result;
}

bool RegisterFileAssociations(bool currentUser, const CString& programPath, const CString& applicationName,
                              const CString& languageCode) {
    if (!UnregisterFileAssociations(currentUser, programPath))
        return false;
    const CString executable = GetOwnExecutableName(programPath);
    if (executable.IsEmpty())
        return false;
    const int blank = applicationName.Find(L' ');
    const CString baseName = blank < 0 ? applicationName : applicationName.Left(blank);
    const bool german = languageCode == L"de";
    const CString command = QuotedArgument(programPath) + L" \"%1\"";

    const HKEY root = RootOf(currentUser);
    const CString type = CString(kClasses) + kProgId + L"\\";
    const CString application = CString(kClasses) + L"Applications\\" + executable;
    // Every value is tried; any one that cannot be written fails the result.
    bool result = true;
    auto write = [&](const CString& key, LPCWSTR name, const CString& data) {
        result = WriteString(root, key, name, data) && result;
    };
    write(type, nullptr, baseName + (german ? L"-Signalspur" : L" Trace File"));
    write(type + L"DefaultIcon", nullptr, programPath + L",1");
    write(type + L"shell\\open", nullptr, (german ? L"\u00D6ffnen mit " : L"Open with ") + applicationName);
    write(type + L"shell\\open\\command", nullptr, command);
    for (const wchar_t* extension : kRegisteredExtensions) {
        const CString key = CString(kClasses) + extension;
        write(key, nullptr, kProgId);
        write(key, L"Content Type", L"application/octet-stream");
        write(key, L"PerceivedType", L"document");
    }
    write(application, L"FriendlyAppName", applicationName);
    write(application + L"\\shell\\open", L"FriendlyAppName", applicationName);
    write(application + L"\\shell\\open\\command", nullptr, command);
    for (const wchar_t* extension : kRegisteredExtensions)
        write(application + L"\\SupportedTypes", extension, CString());
    return result;
}
