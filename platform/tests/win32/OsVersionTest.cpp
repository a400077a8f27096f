// The system reports itself as Windows 10.0 without a service pack.
#include "platform/win32/osversion.h"

#include <gtest/gtest.h>

#include "platform/win32/versionhelpers.h"

namespace platform_os_version_test {

namespace {

// One version to ask about, the comparison applied to its three fields alike, and whether the
// reported system meets it.
struct VersionCase {
    DWORD major, minor;
    WORD servicePack;
    BYTE condition;
    bool met;
};

// The first field that differs decides, as with digits of a number. Against 10.0 without a service
// pack, 9.9 with service pack 9 is met on the major version alone, while 10.0 with service pack 1
// ties twice and fails on the last field.
TEST(OsVersion, MajorMinorAndServicePackCompareAsOneNumber) {
    const VersionCase cases[] = {
        {6, 0, 0, VER_GREATER_EQUAL, true},   // Vista and later
        {6, 2, 0, VER_GREATER_EQUAL, true},   // 8
        {10, 0, 0, VER_GREATER_EQUAL, true},  // itself
        {10, 0, 1, VER_GREATER_EQUAL, false}, // a service pack it lacks
        {9, 9, 9, VER_GREATER_EQUAL, true},   // a lower major version wins over larger minor fields
        {10, 1, 0, VER_GREATER_EQUAL, false},
        {11, 0, 0, VER_GREATER_EQUAL, false},
        {10, 0, 0, VER_EQUAL, true},
        {6, 1, 0, VER_EQUAL, false},
        {11, 0, 0, VER_LESS, true},
        {10, 0, 0, VER_GREATER, false},
    };
    for (const VersionCase& c : cases) {
        OSVERSIONINFOEXW wanted{};
        wanted.dwOSVersionInfoSize = sizeof(wanted);
        wanted.dwMajorVersion = c.major;
        wanted.dwMinorVersion = c.minor;
        wanted.wServicePackMajor = c.servicePack;
        // Each call adds one field's condition to the mask so far, so the result has to be passed
        // on to the next call.
        DWORDLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, c.condition);
        mask = VerSetConditionMask(mask, VER_MINORVERSION, c.condition);
        mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, c.condition);
        // Cleared so that the error checked below must come from this call.
        SetLastError(0);
        const BOOL met = VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask);
        EXPECT_EQ(met != FALSE, c.met) << c.major << "." << c.minor << " sp" << c.servicePack << " cond "
                                       << int(c.condition);
        if (!c.met) {
            EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);
        }
    }
}

// The helpers must agree with the table above, including the service pack that the system lacks.
TEST(OsVersion, HelpersAnswerAsWindows10) {
    EXPECT_TRUE(IsWindowsVistaOrGreater());
    EXPECT_TRUE(IsWindows8OrGreater());
    EXPECT_TRUE(IsWindowsVersionOrGreater(10, 0, 0));
    EXPECT_FALSE(IsWindowsVersionOrGreater(10, 0, 1));
}

TEST(OsVersion, ConditionMaskKeepsThreeBitsAFieldAndMissingConditionsAreRefused) {
    // Each field has three bits, placed by the position of its flag: the minor version at shift 0,
    // the major at 3, the build number at 6. VER_GREATER_EQUAL is 3, so for the major version the
    // mask is 3 << 3.
    EXPECT_EQ(VerSetConditionMask(0, VER_MINORVERSION, VER_EQUAL), 1u);
    EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), 3u << 3);
    // Adding condition 0 leaves the mask as it was, so VER_LESS, which is 4, stays in the build
    // number's bits.
    EXPECT_EQ(VerSetConditionMask(VerSetConditionMask(0, VER_BUILDNUMBER, VER_LESS), VER_BUILDNUMBER, 0), 4u << 6);

    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.dwBuildNumber = 19045;
    EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_BUILDNUMBER, VerSetConditionMask(0, VER_BUILDNUMBER, VER_EQUAL)));
    SetLastError(0);
    // The build number matches, yet the call fails, because a mask of 0 holds no condition for the
    // field asked about.
    EXPECT_FALSE(VerifyVersionInfoW(&wanted, VER_BUILDNUMBER, 0));
    EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);
    // The other way round: the mask has a condition, but no field is named to compare.
    EXPECT_FALSE(VerifyVersionInfoW(&wanted, 0, VerSetConditionMask(0, VER_BUILDNUMBER, VER_EQUAL)));
    EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);
}

}  // namespace

TEST(OsVersion, GetVersionExReportsWindows10OnTheNtPlatformAndRefusesOtherRecordSizes) {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwBuildNumber, 19045u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.wServicePackMajor, 0);

    // Only the stated size is short; the object is a full record, so the call has valid memory
    // either way.
    OSVERSIONINFOEXW shortRecord{};
    shortRecord.dwOSVersionInfoSize = 148;  // the record without the extended fields
    SetLastError(0);
    EXPECT_FALSE(GetVersionExW(&shortRecord));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A null record is refused with FALSE rather than read.
    EXPECT_FALSE(GetVersionExW(nullptr));
}

}  // namespace platform_os_version_test
