/*
 * Answers version questions from fixed constants, without asking the machine underneath. A caller
 * builds a condition mask with VerSetConditionMask and hands it to VerifyVersionInfoW with the
 * wanted values, which reads the bits back through ConditionOf and judges the fields, all but the
 * suites with Compare. GetVersionExW fills a record from the same constants, so both ways of
 * asking agree.
 */
#include "platform/win32/osversion.h"

#include <array>
#include <cstdint>

namespace {

constexpr DWORD kMajor = 10;
constexpr DWORD kMinor = 0;
constexpr DWORD kBuild = 19045;
constexpr WORD kServicePackMajor = 0;
constexpr WORD kServicePackMinor = 0;
constexpr WORD kSuiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS, as a desktop Windows reports

// The three condition bits of a field: its bit number times three.
BYTE ConditionOf(DWORDLONG mask, DWORD field) {
    // The field is a single bit; zero would never end the loop. VER_BUILDNUMBER, 0x4, gives index
    // 2, so its condition is bits 6 to 8 of the mask.
    int index = 0;
    while ((field >> index) != 1)
        ++index;
    return static_cast<BYTE>((mask >> (3 * index)) & 7);
}

bool Compare(std::uint64_t system, std::uint64_t wanted, BYTE condition) {
    switch (condition) {
    case VER_EQUAL:
        return system == wanted;
    case VER_GREATER:
        return system > wanted;
    case VER_GREATER_EQUAL:
        return system >= wanted;
    case VER_LESS:
        return system < wanted;
    case VER_LESS_EQUAL:
        return system <= wanted;
    default:
        return false;
    }
}

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOEXW lpVersionInformation) {
    if (!lpVersionInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    OSVERSIONINFOEXW& info = *lpVersionInformation;
    // Clears the whole record, service pack text included, so the size has to be set again.
    info = OSVERSIONINFOEXW{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    info.dwMajorVersion = kMajor;
    info.dwMinorVersion = kMinor;
    info.dwBuildNumber = kBuild;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    info.wServicePackMajor = kServicePackMajor;
    info.wServicePackMinor = kServicePackMinor;
    info.wSuiteMask = kSuiteMask;
    info.wProductType = VER_NT_WORKSTATION;
    return TRUE;
}

ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
    if (Condition == 0)
        return ConditionMask;
    for (int index = 0; index < 8; ++index) {
        if (TypeMask & (1u << index)) {
            // The field's old bits go first, so that a second call replaces the condition: 1 laid
            // over 4 would otherwise read as 5.
            ConditionMask &= ~(ULONGLONG{7} << (3 * index));
            ConditionMask |= ULONGLONG{static_cast<BYTE>(Condition & 7)} << (3 * index);
        }
    }
    return ConditionMask;
}

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask, DWORDLONG dwlConditionMask) {
    constexpr DWORD kKnown = 0xFF;
    if (!lpVersionInformation || (dwTypeMask & kKnown) == 0) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    // Every requested field is checked for a condition before any is compared, so a malformed
    // request gives ERROR_BAD_ARGUMENTS even where the version would not match.
    for (DWORD field = 1; field <= VER_PRODUCT_TYPE; field <<= 1) {
        if ((dwTypeMask & field) && ConditionOf(dwlConditionMask, field) == 0) {
            SetLastError(ERROR_BAD_ARGUMENTS);
            return FALSE;
        }
    }
    const OSVERSIONINFOEXW& wanted = *lpVersionInformation;
    bool met = true;

    // Major, minor, service pack major and minor: one number of four digits.
    struct Digit {
        DWORD field;
        std::uint64_t system;
        std::uint64_t wanted;
    };
    const std::array<Digit, 4> digits{{{VER_MAJORVERSION, kMajor, wanted.dwMajorVersion},
                                       {VER_MINORVERSION, kMinor, wanted.dwMinorVersion},
                                       {VER_SERVICEPACKMAJOR, kServicePackMajor, wanted.wServicePackMajor},
                                       {VER_SERVICEPACKMINOR, kServicePackMinor, wanted.wServicePackMinor}}};
    std::uint64_t system = 0, asked = 0;
    BYTE condition = 0;
    for (const Digit& digit : digits) {
        if (!(dwTypeMask & digit.field))
            continue;
        // The first requested field in this order decides; the conditions of later ones must be
        // present but are not used.
        if (condition == 0)
            condition = ConditionOf(dwlConditionMask, digit.field);
        // Each digit takes 16 bits, so four fill the 64-bit number. Asking for at least 6.1
        // compares 10 * 65536 + 0 = 655360 with 6 * 65536 + 1 = 393217 and is met, though minor 0
        // alone is below 1.
        system = (system << 16) | digit.system;
        asked = (asked << 16) | digit.wanted;
    }
    if (condition != 0)
        met = Compare(system, asked, condition);

    if (dwTypeMask & VER_BUILDNUMBER)
        met = met && Compare(kBuild, wanted.dwBuildNumber, ConditionOf(dwlConditionMask, VER_BUILDNUMBER));
    if (dwTypeMask & VER_PLATFORMID)
        met = met &&
              Compare(VER_PLATFORM_WIN32_NT, wanted.dwPlatformId, ConditionOf(dwlConditionMask, VER_PLATFORMID));
    if (dwTypeMask & VER_PRODUCT_TYPE)
        met = met &&
              Compare(VER_NT_WORKSTATION, wanted.wProductType, ConditionOf(dwlConditionMask, VER_PRODUCT_TYPE));
    if (dwTypeMask & VER_SUITENAME) {
        const BYTE suites = ConditionOf(dwlConditionMask, VER_SUITENAME);
        const WORD common = kSuiteMask & wanted.wSuiteMask;
        // VER_OR needs one shared suite; any other condition needs all the given ones, so an empty
        // wanted mask fails the first and passes the second.
        met = met && (suites == VER_OR ? common != 0 : common == wanted.wSuiteMask);
    }
    if (!met) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}
