// The class library's application profile in the registry: the company key,
// the application's key below it, and the profile functions on its sections
// and entries. CWinApp holds one and forwards its profile functions to it.
//
// The application's key is HKEY_CURRENT_USER\Software\<company key>\<profile
// name>, and each section a key below it. Reading creates the keys, as the
// class library does. Integers are REG_DWORD, strings REG_SZ, binary data
// REG_BINARY; a value of another type reads as missing. Before a company key is
// set there is no profile: reads give their defaults and writes fail (the class
// library would use an .ini file, which this program never does).
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/cstring.h"
#include "platform/win32/windows.h"

class CRegistryProfile {
public:
    // The application's name; SetRegistryKey makes it the profile name.
    void SetApplicationName(LPCWSTR applicationName);
    LPCWSTR GetApplicationName() const { return m_application.c_str(); }

    // Sets the company key and takes the application's name as the profile
    // name. The company key also names the folder of the registry's files.
    void SetRegistryKey(LPCWSTR companyKey);
    // The same with the company key loaded from the string table.
    void SetRegistryKey(UINT companyKeyId);
    // Null until SetRegistryKey.
    LPCWSTR GetRegistryKey() const { return m_hasCompany ? m_company.c_str() : nullptr; }

    // The profile name may also be set on its own, as the class library allows.
    void SetProfileName(LPCWSTR profileName);
    LPCWSTR GetProfileName() const { return m_profile.c_str(); }

    // Open keys with read and write access, created when missing; the caller
    // closes them. Null when there is no profile or the registry fails.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCWSTR section);

    UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue);
    // A null default gives an empty text.
    CString GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr);
    // *data receives a new[] array the caller delete[]s, *bytes its size; both
    // are null and 0 when the entry is missing.
    BOOL GetProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE* data, UINT* bytes);

    BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value);
    // A null entry deletes the section with everything in it; a null value deletes the entry.
    BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value);
    BOOL WriteProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE data, UINT bytes);

private:
    // Reads an entry of the given type; false when it is missing or of another type.
    bool ReadEntry(LPCWSTR section, LPCWSTR entry, DWORD type, std::vector<BYTE>& data);
    BOOL WriteEntry(LPCWSTR section, LPCWSTR entry, DWORD type, const BYTE* data, DWORD size);

    std::wstring m_application;
    std::wstring m_company;
    bool m_hasCompany = false;
    std::wstring m_profile;
};
