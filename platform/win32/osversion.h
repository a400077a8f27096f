// The version of the running system, as VerifyVersionInfoW tests it. The
// layer offers what Windows 10 offers (the optional interfaces are present),
// so it reports Windows 10.0, build 19045, without a service pack, on the NT
// platform, as a workstation.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using POSVERSIONINFOEXW = OSVERSIONINFOEXW*;
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;

// The fields a test compares (dwTypeMask).
constexpr DWORD VER_MINORVERSION = 0x0000001;
constexpr DWORD VER_MAJORVERSION = 0x0000002;
constexpr DWORD VER_BUILDNUMBER = 0x0000004;
constexpr DWORD VER_PLATFORMID = 0x0000008;
constexpr DWORD VER_SERVICEPACKMINOR = 0x0000010;
constexpr DWORD VER_SERVICEPACKMAJOR = 0x0000020;
constexpr DWORD VER_SUITENAME = 0x0000040;
constexpr DWORD VER_PRODUCT_TYPE = 0x0000080;

// How a field compares (the system's value on the left).
constexpr BYTE VER_EQUAL = 1;
constexpr BYTE VER_GREATER = 2;
constexpr BYTE VER_GREATER_EQUAL = 3;
constexpr BYTE VER_LESS = 4;
constexpr BYTE VER_LESS_EQUAL = 5;
constexpr BYTE VER_AND = 6;  // suite masks: all of the given suites
constexpr BYTE VER_OR = 7;   // suite masks: any of them

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

// Adds the condition of each field in dwTypeMask to the mask (three bits a
// field) and returns it; a condition of 0 leaves the mask as it is.
ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition);

// Fills the record with the system's version as described above. The size
// field must hold the size of OSVERSIONINFOEXW (the extended record, the only
// one offered); any other size fails with ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExW(LPOSVERSIONINFOEXW lpVersionInformation);
inline BOOL GetVersionEx(LPOSVERSIONINFOEXW v) { return GetVersionExW(v); }

// TRUE when the system meets every field of dwTypeMask under its condition.
// Major version, minor version and service pack major and minor form one
// number compared as a whole, from the most significant field given on, under
// the condition of that field. Fails with ERROR_OLD_WIN_VERSION when the system
// does not meet them, with ERROR_BAD_ARGUMENTS for an empty type mask, a
// field without a condition or a null structure.
BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask, DWORDLONG dwlConditionMask);
inline BOOL VerifyVersionInfo(LPOSVERSIONINFOEXW v, DWORD t, DWORDLONG c) { return VerifyVersionInfoW(v, t, c); }
