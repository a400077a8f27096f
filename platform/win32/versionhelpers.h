// The version tests of the system's helper header, on VerifyVersionInfoW:
// the system is at least the given major and minor version with at least the
// given service pack.
#pragma once

#include "platform/win32/osversion.h"

inline bool IsWindowsVersionOrGreater(WORD majorVersion, WORD minorVersion, WORD servicePackMajor) {
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.dwMajorVersion = majorVersion;
    wanted.dwMinorVersion = minorVersion;
    wanted.wServicePackMajor = servicePackMajor;
    const DWORDLONG conditions = VerSetConditionMask(
        VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), VER_MINORVERSION,
                            VER_GREATER_EQUAL),
        VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, conditions) !=
           FALSE;
}

inline bool IsWindowsVistaOrGreater() { return IsWindowsVersionOrGreater(6, 0, 0); }
inline bool IsWindows8OrGreater() { return IsWindowsVersionOrGreater(6, 2, 0); }
