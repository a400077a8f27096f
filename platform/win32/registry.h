// The registry as the code above calls it: keys and typed values, kept in one
// SQLite database per hive (registry_hive.h says where and how).
//
// Keys and value names compare without regard to case; a key keeps the spelling
// it was created with. Values keep their type and their bytes. Sub-keys enumerate
// in the order of their upper-cased names, values in the order they were first
// written, as on Windows.
//
// String data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) is stored as UTF-16, as on
// Windows. Callers hand strings in and get them back as wchar_t (4 bytes
// here), so a byte count relates to a wchar_t buffer by these rules:
//  - Sizes passed in with data to store (RegSetValueExW cbData) may count 2 or
//    sizeof(wchar_t) bytes per character: the string is taken up to cbData bytes
//    of UTF-16 or up to its terminator (REG_MULTI_SZ: the empty string that ends
//    it), whichever comes first. Bytes after the terminator are not stored; a
//    string stored without its terminator must be counted at 2 bytes.
//  - Sizes reported for a value (on success, and when lpData is null) count
//    the bytes the caller receives, sizeof(wchar_t) per character: "abc" is 16
//    bytes with its terminator. So the usual "ask the size, then read into a
//    buffer of that size" works.
//  - The size passed in with a buffer to fill (lpcbData) is the buffer's real
//    size in bytes, sizeof included. When the wchar_t form does not fit, the call
//    fails with ERROR_MORE_DATA and reports the buffer size it needs in the same
//    real bytes; so retrying with the reported size always succeeds, and no call
//    writes beyond the size it was given. A string that lacks its terminator gets
//    one when the buffer has room for it (not counted in the size).
//  - RegQueryInfoKeyW's longest data size is a buffer size in those real bytes:
//    a buffer of that size holds every value of the key.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/security.h"
#include "platform/win32/types.h"

using LSTATUS = LONG;
using REGSAM = DWORD;

// The predefined keys, with their documented values (sign-extended as on 64-bit Windows).
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000000))))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001))))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000002))))

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Access rights of a key handle.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Key options and dispositions. Volatile keys are kept like the others.
constexpr DWORD REG_OPTION_RESERVED = 0;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Failures of the store itself: a damaged or unreadable hive makes reads fail
// as missing keys and values (ERROR_FILE_NOT_FOUND, ERROR_NO_MORE_ITEMS) and
// writes with ERROR_REGISTRY_CORRUPT, ERROR_ACCESS_DENIED, ERROR_DISK_FULL or
// ERROR_REGISTRY_IO_FAILED; each damaged hive is reported once on standard error
// and its file is left as it is. A handle whose key was deleted gets
// ERROR_KEY_DELETED.

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
LSTATUS RegCloseKey(HKEY hKey);

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);

// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// Deletes a key with all its sub-keys and values; a null lpSubKey empties hKey.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                      LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Name lengths are in UTF-16 code units without the terminator, as on Windows
// (never fewer than the wchar_t a name takes); the longest data is a buffer size
// (see above).
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                         LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                         LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                         LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime);
