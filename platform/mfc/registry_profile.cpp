/*
 * Stores settings as registry values in a section key below the application's key.
 * SetApplicationName has to come before SetRegistryKey, which copies the name into the profile
 * name at that moment. Each profile read or write opens its keys afresh through GetAppRegistryKey
 * and GetSectionKey and closes them before returning, so the object holds only names, never
 * handles. Reads share ReadEntry and writes share WriteEntry; registry failures come back as the
 * default value or FALSE.
 */
#include "platform/mfc/registry_profile.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/win32/registry_folder.h"

namespace {

constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;

// Closes a key when it goes out of scope.
class KeyCloser {
public:
    // Takes over the key; null is accepted and closes nothing.
    explicit KeyCloser(HKEY key) : m_key(key) {}
    ~KeyCloser() {
        if (m_key)
            RegCloseKey(m_key);
    }
    // A copy would close the same handle twice.
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    HKEY m_key;
};

}  // namespace

void CRegistryProfile::SetApplicationName(LPCWSTR applicationName) {
    m_application = applicationName ? applicationName : L"";
}

// An empty company key counts as none, so GetRegistryKey and GetAppRegistryKey then return null.
// Any name set earlier by SetProfileName is replaced.
void CRegistryProfile::SetRegistryKey(LPCWSTR companyKey) {
    m_company = companyKey ? companyKey : L"";
    m_hasCompany = !m_company.empty();
    m_profile = m_application;
    if (m_hasCompany)
        platform::registry::SetCompanyFolder(m_company);
}

void CRegistryProfile::SetRegistryKey(UINT companyKeyId) {
    CString companyKey;
    companyKey.LoadString(companyKeyId);
    SetRegistryKey(companyKey.GetString());
}

void CRegistryProfile::SetProfileName(LPCWSTR profileName) { m_profile = profileName ? profileName : L""; }

HKEY CRegistryProfile::GetAppRegistryKey() {
    // With either name missing the path would end at a parent key shared with other programs, so
    // no key is opened.
    if (!m_hasCompany || m_profile.empty())
        return nullptr;
    const std::wstring path = L"Software\\" + m_company + L"\\" + m_profile;
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Opens the key when it exists and creates it otherwise; callers need not know which, so
    // disposition goes unread.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kReadWrite, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CRegistryProfile::GetSectionKey(LPCWSTR section) {
    if (section == nullptr)
        return nullptr;
    HKEY app = GetAppRegistryKey();
    if (app == nullptr)
        return nullptr;
    // The section key stays valid after its parent is closed, so the parent can go at the end of
    // this call.
    KeyCloser closeApp(app);
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, kReadWrite, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool CRegistryProfile::ReadEntry(LPCWSTR section, LPCWSTR entry, DWORD type, std::vector<BYTE>& data) {
    HKEY key = GetSectionKey(section);
    if (key == nullptr)
        return false;
    KeyCloser close(key);
    DWORD found = 0, size = 0;
    // The first query passes no buffer and learns only the type and the size in bytes; the second
    // fetches the data.
    if (RegQueryValueExW(key, entry, nullptr, &found, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // An expandable string passes as a string, and its environment variables stay unexpanded.
    if (found != type && !(type == REG_SZ && found == REG_EXPAND_SZ))
        return false;
    // Room for a terminator too: a string stored without one gets it there.
    data.resize(type == REG_SZ ? size + sizeof(wchar_t) : size);
    DWORD capacity = static_cast<DWORD>(data.size());
    // capacity goes in as the room available and comes back as the bytes stored. A value that has
    // outgrown the buffer since the first query fails here and reads as missing.
    if (RegQueryValueExW(key, entry, nullptr, &found, data.data(), &capacity) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ)
        data.resize(capacity);
    return true;
}

UINT CRegistryProfile::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) {
    std::vector<BYTE> data;
    // The size test protects the copy below: a REG_DWORD value that does not hold exactly four
    // bytes gives the default.
    if (!ReadEntry(section, entry, REG_DWORD, data) || data.size() != sizeof(DWORD))
        return static_cast<UINT>(defaultValue);
    DWORD value;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

CString CRegistryProfile::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue) {
    std::vector<BYTE> data;
    if (!ReadEntry(section, entry, REG_SZ, data))
        return CString(defaultValue ? defaultValue : L"");
    // The buffer ends with a terminator that ReadEntry left room for.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    // Going through c_str() cuts the text at its first zero, which drops the extra terminator and
    // anything stored behind an embedded zero.
    return CString(text.c_str());
}

BOOL CRegistryProfile::GetProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE* data, UINT* bytes) {
    if (data == nullptr || bytes == nullptr)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    std::vector<BYTE> stored;
    if (!ReadEntry(section, entry, REG_BINARY, stored))
        return FALSE;
    *data = new BYTE[stored.size()];
    // An entry of zero bytes still counts as found: the result is TRUE with *bytes 0 and an empty
    // array that the caller must delete[] as well.
    if (!stored.empty())
        std::memcpy(*data, stored.data(), stored.size());
    *bytes = static_cast<UINT>(stored.size());
    return TRUE;
}

BOOL CRegistryProfile::WriteEntry(LPCWSTR section, LPCWSTR entry, DWORD type, const BYTE* data, DWORD size) {
    HKEY key = GetSectionKey(section);
    if (key == nullptr)
        return FALSE;
    KeyCloser close(key);
    return RegSetValueExW(key, entry, 0, type, data, size) == ERROR_SUCCESS;
}

// A negative value keeps its bits: -1 is stored as 0xFFFFFFFF, and GetProfileInt returns that as a
// UINT, which the caller casts back to int.
BOOL CRegistryProfile::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) {
    DWORD stored = static_cast<DWORD>(value);
    return WriteEntry(section, entry, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
}

BOOL CRegistryProfile::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) {
    if (section == nullptr)
        return FALSE;
    if (entry == nullptr) {
        // A tree is deleted by name from the key above it, so the application's key is opened here
        // rather than the section.
        HKEY app = GetAppRegistryKey();
        if (app == nullptr)
            return FALSE;
        KeyCloser close(app);
        return RegDeleteTreeW(app, section) == ERROR_SUCCESS;
    }
    if (value == nullptr) {
        HKEY key = GetSectionKey(section);
        if (key == nullptr)
            return FALSE;
        KeyCloser close(key);
        return RegDeleteValueW(key, entry) == ERROR_SUCCESS;
    }
    // The count in UTF-16 bytes with the terminator, as the registry keeps strings.
    const DWORD size = static_cast<DWORD>((std::wcslen(value) + 1) * 2);
    // The text "abc" is stored as (3 + 1) * 2 = 8 bytes.
    return WriteEntry(section, entry, REG_SZ, reinterpret_cast<const BYTE*>(value), size);
}

BOOL CRegistryProfile::WriteProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE data, UINT bytes) {
    // The registry takes a null name as the key's unnamed default value, so it is refused before
    // it gets there.
    if (entry == nullptr)
        return FALSE;
    return WriteEntry(section, entry, REG_BINARY, data, bytes);
}
