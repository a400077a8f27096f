// The class library's profile functions on the application's registry key.
#include "platform/mfc/registry_profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/resource.h"

namespace platform_registry_profile_test {

namespace {

// Gives each test a new profile object with the application name and company key already set, so
// its entries live under the current user's Software key, then company, application and section.
// RawType looks at the same place without going through the profile object.
class RegistryProfile : public ::testing::Test {
protected:
    void SetUp() override {
        m_profile.SetApplicationName(L"Orvalen viewer");
        m_profile.SetRegistryKey(L"Vantreol");
    }

    // The raw value as the registry holds it.
    DWORD RawType(const wchar_t* section, const wchar_t* entry, DWORD* size) {
        // Going through the registry API directly reveals a mistake that writing and reading
        // through the profile would both make and so hide. A missing key and a missing value both
        // give 0xFFFFFFFF, which matches none of the types expected here.
        HKEY key = nullptr;
        std::wstring path = std::wstring(L"Software\\Vantreol\\Orvalen viewer\\") + section;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 0xFFFFFFFF;
        DWORD type = 0xFFFFFFFF;
        // With a null data pointer the query reports only the type and the size in bytes.
        if (RegQueryValueExW(key, entry, nullptr, &type, nullptr, size) != ERROR_SUCCESS)
            type = 0xFFFFFFFF;
        RegCloseKey(key);
        return type;
    }

    CRegistryProfile m_profile;
};

TEST_F(RegistryProfile, EntriesRoundTripAsTheirRegistryTypes) {
    const std::wstring longText(300, L'x');
    struct Case {
        const wchar_t* entry;
        enum { Int, String, Binary } kind;
        // Only the field that belongs to the kind is used; the others stay zero or empty.
        int number;
        std::wstring text;
        std::vector<BYTE> bytes;
        DWORD type;
        DWORD size;  // as the registry reports it
    };
    std::vector<BYTE> colors(64);
    // The largest value is 63 * 3 = 189, so it fits a byte and all 64 bytes differ, which would
    // show a shift or a swap.
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = static_cast<BYTE>(i * 3);
    // The terminator counts too: the time format has 12 characters and is stored as 13, and the
    // empty string as 1.
    constexpr DWORD W = sizeof(wchar_t);  // strings are counted in the caller's wchar_t bytes
    const Case cases[] = {
        {L"LogInitEvents", Case::Int, 1, {}, {}, REG_DWORD, 4},
        {L"Negative", Case::Int, -5, {}, {}, REG_DWORD, 4},
        {L"TimeFormat", Case::String, 0, L"%x  %X.%ms \u00b5", {}, REG_SZ, W * 13},
        {L"Empty", Case::String, 0, L"", {}, REG_SZ, W},
        {L"Long", Case::String, 0, longText, {}, REG_SZ, W * 301},
        {L"CustomColors", Case::Binary, 0, {}, colors, REG_BINARY, 64},
        {L"NoBytes", Case::Binary, 0, {}, {}, REG_BINARY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.entry, c.entry + wcslen(c.entry)));
        switch (c.kind) {
            case Case::Int:
                ASSERT_TRUE(m_profile.WriteProfileInt(L"Settings", c.entry, c.number));
                // The default 99 differs from the numbers written, so a missing entry cannot pass.
                // The result is unsigned, and -5 comes back as 4294967291, hence the cast.
                EXPECT_EQ(m_profile.GetProfileInt(L"Settings", c.entry, 99), static_cast<UINT>(c.number));
                break;
            case Case::String:
                ASSERT_TRUE(m_profile.WriteProfileString(L"Settings", c.entry, c.text.c_str()));
                EXPECT_STREQ(m_profile.GetProfileString(L"Settings", c.entry, L"default"), c.text.c_str());
                break;
            case Case::Binary: {
                ASSERT_TRUE(m_profile.WriteProfileBinary(L"Settings", c.entry, const_cast<BYTE*>(c.bytes.data()),
                                                         static_cast<UINT>(c.bytes.size())));
                LPBYTE data = nullptr;
                // Starting at 7 proves that the size is written even for the entry without bytes.
                UINT size = 7;
                ASSERT_TRUE(m_profile.GetProfileBinary(L"Settings", c.entry, &data, &size));
                // The returned array belongs to the caller and is released with delete[]; taking
                // it over at once covers the checks that follow.
                std::unique_ptr<BYTE[]> owned(data);
                EXPECT_EQ(std::vector<BYTE>(data, data + size), c.bytes);
                break;
            }
        }
        DWORD size = 0;
        EXPECT_EQ(RawType(L"Settings", c.entry, &size), c.type);
        EXPECT_EQ(size, c.size);
    }
}

TEST_F(RegistryProfile, MissingEntriesAndOtherTypesGiveTheDefault) {
    ASSERT_TRUE(m_profile.WriteProfileString(L"Settings", L"Text", L"12"));
    ASSERT_TRUE(m_profile.WriteProfileInt(L"Settings", L"Number", 12));
    EXPECT_EQ(m_profile.GetProfileInt(L"Settings", L"Missing", 7), 7u);
    // The text "12" is not converted to a number: a value of another type counts as missing. The
    // next line checks the reverse.
    EXPECT_EQ(m_profile.GetProfileInt(L"Settings", L"Text", 7), 7u);
    EXPECT_STREQ(m_profile.GetProfileString(L"Settings", L"Number", L"none"), L"none");
    EXPECT_STREQ(m_profile.GetProfileString(L"Other", L"Missing"), L"");
    // Both outputs start with values that are not zero, so the checks below prove that a failed
    // read resets them and leaves no stale pointer to release.
    LPBYTE data = reinterpret_cast<LPBYTE>(1);
    UINT size = 5;
    EXPECT_FALSE(m_profile.GetProfileBinary(L"Settings", L"Text", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(RegistryProfile, NullValueDeletesTheEntryAndNullEntryTheSection) {
    ASSERT_TRUE(m_profile.WriteProfileString(L"Recent File List", L"File1", L"/data/a.ovtrace"));
    ASSERT_TRUE(m_profile.WriteProfileString(L"Recent File List", L"File2", L"/data/b.ovtrace"));
    // GetSectionKey creates the key if needed. The nested key matters because the registry refuses
    // to delete a key that has subkeys, so removing the section must take them along.
    HKEY nested = m_profile.GetSectionKey(L"Recent File List\\Nested");
    ASSERT_NE(nested, nullptr);
    RegCloseKey(nested);

    // A null value removes just this entry; File2 must survive.
    EXPECT_TRUE(m_profile.WriteProfileString(L"Recent File List", L"File1", nullptr));
    EXPECT_STREQ(m_profile.GetProfileString(L"Recent File List", L"File1", L"gone"), L"gone");
    EXPECT_STREQ(m_profile.GetProfileString(L"Recent File List", L"File2"), L"/data/b.ovtrace");

    EXPECT_TRUE(m_profile.WriteProfileString(L"Recent File List", nullptr, nullptr));
    HKEY app = m_profile.GetAppRegistryKey();
    ASSERT_NE(app, nullptr);
    HKEY section = nullptr;
    // Opened with the plain registry call because GetSectionKey would create the section again and
    // hide a failed deletion.
    EXPECT_EQ(RegOpenKeyExW(app, L"Recent File List", 0, KEY_READ, &section), ERROR_FILE_NOT_FOUND);
    RegCloseKey(app);
}

TEST_F(RegistryProfile, KeysLiveUnderTheCompanyAndProfileName) {
    HKEY section = m_profile.GetSectionKey(L"Settings");
    ASSERT_NE(section, nullptr);
    const DWORD value = 3;
    ASSERT_EQ(RegSetValueExW(section, L"Raw", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(section);
    EXPECT_EQ(m_profile.GetProfileInt(L"settings", L"RAW", 0), 3u);  // names ignore case

    m_profile.SetProfileName(L"Other program");
    // A new profile name leads to a different key, so the value written above is out of reach and
    // the default returns.
    EXPECT_EQ(m_profile.GetProfileInt(L"Settings", L"Raw", 0), 0u);
    HKEY other = nullptr;
    // This call only opens keys, and in this test only the read above could have created the
    // section under the new name.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vantreol\\Other program\\Settings", 0, KEY_READ, &other),
              ERROR_SUCCESS);
    RegCloseKey(other);
}

// Does not use the fixture, because its SetUp would set the company key whose absence is tested
// here.
TEST(RegistryProfileWithoutKey, ReadsGiveDefaultsAndWritesFail) {
    CRegistryProfile profile;
    profile.SetApplicationName(L"Orvalen viewer");
    EXPECT_EQ(profile.GetRegistryKey(), nullptr);
    EXPECT_EQ(profile.GetAppRegistryKey(), nullptr);
    // Without a company key there is nowhere to look, so reads fall back to the default, while the
    // writes below report failure.
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"LogInitEvents", 4), 4u);
    EXPECT_FALSE(profile.WriteProfileInt(L"Settings", L"LogInitEvents", 1));
    EXPECT_FALSE(profile.WriteProfileString(L"Settings", L"Name", L"x"));

    // The company key may come from the string table.
    profile.SetRegistryKey(IDS_TYPE_BLOB);
    EXPECT_STREQ(profile.GetRegistryKey(), L"BLOB");
    // No profile name was set, so the application name serves as one.
    EXPECT_STREQ(profile.GetProfileName(), L"Orvalen viewer");
}

}  // namespace

}  // namespace platform_registry_profile_test
