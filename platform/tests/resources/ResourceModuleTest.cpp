// A resource module compiled by the build from Fixture.rc, loaded as data: its
// dialog read back field by field, its string bundles, its version values.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mfc/resource_handle.h"
#include "platform/tests/resources/FixtureIds.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/resource.h"
#include "platform/win32/version.h"

namespace platform_resource_module_test {

namespace {

// The macro is a narrow literal, also used as such further down; joining it to an empty wide
// literal makes the whole text wide.
const wchar_t* const kFixture = L"" ORV_TEST_FIXTURE_MODULE;

class ResourceModule : public ::testing::Test {
protected:
    // The load is checked with a fatal assertion, so a test body does not run without a module.
    void SetUp() override {
        m_module = LoadLibraryExW(kFixture, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override { EXPECT_TRUE(FreeLibrary(m_module)); }

    // Held from SetUp to TearDown. Pointers from LockResource lead into this module and must not
    // be used after it is freed.
    HMODULE m_module = nullptr;
};

TEST_F(ResourceModule, DialogReadsBackFieldByField) {
    HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(IDD_FIXTURE), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const void* bytes = LockResource(LoadResource(m_module, found));
    platform::DialogTemplate dialog;
    // The reader gets the resource size along with the bytes, which is what lets it refuse the
    // shortened templates at the end of this test.
    ASSERT_TRUE(platform::ReadDialogTemplate(bytes, SizeofResource(m_module, found), &dialog));

    // Version 1 with signature 0xFFFF marks the extended template, the form that carries a help
    // id, weight, italic and charset.
    EXPECT_EQ(dialog.version, 1);
    EXPECT_EQ(dialog.signature, 0xFFFF);
    EXPECT_EQ(dialog.helpId, 77u);
    EXPECT_EQ(dialog.style, 0x80C800C0u);  // DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
    EXPECT_EQ(dialog.exStyle, 0x80u);      // WS_EX_TOOLWINDOW
    EXPECT_EQ(dialog.x, 10);
    EXPECT_EQ(dialog.y, 20);
    EXPECT_EQ(dialog.cx, 200);
    EXPECT_EQ(dialog.cy, 120);
    // Empty entries mean that the dialog has no menu and uses the standard dialog class.
    EXPECT_TRUE(dialog.menu.IsEmpty());
    EXPECT_TRUE(dialog.windowClass.IsEmpty());
    EXPECT_EQ(dialog.title, L"Repair \"trace\" \u2013 \u00c4");
    EXPECT_TRUE(dialog.hasFont);
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 400);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, 1);
    EXPECT_EQ(dialog.typeface, L"MS Shell Dlg");

    // Class and title are each either an ordinal or a text. An ordinal of 0 in this table means
    // text, and the checks below then expect an ordinal of 0 in the template as well.
    struct Expected {
        DWORD id;
        WORD classOrdinal;  // 0: the class is a name
        const wchar_t* className;
        const wchar_t* title;
        WORD titleOrdinal;
        DWORD style;
        DWORD exStyle;
        SHORT x, y, cx, cy;
    };
    // Ordinals 0x80, 0x81 and 0x82 are the predefined button, edit and static classes; the
    // progress bar has none, so its class is stored by name. Styles include WS_CHILD | WS_VISIBLE,
    // 0x50000000, except for Cancel, which starts with 0x4. The id 0xFFFFFFFF is -1, kept in full
    // 32 bits by the extended template.
    const Expected expected[] = {
        {IDC_LABEL, 0x82, L"", L"Progress:", 0, 0x50020000, 0, 7, 7, 50, 8},  // SS_LEFT | WS_GROUP
        {IDC_PROGRESS, 0, L"msctls_progress32", L"", 0, 0x50800001, 0x200, 7, 20, 186, 10},
        {IDC_EDIT, 0x81, L"", L"", 0, 0x50800080, 0, 7, 34, 100, 14},  // tab stop taken away
        {IDC_BACKUP, 0x80, L"", L"&Backup", 0, 0x50010003, 0, 7, 52, 60, 10},
        {1, 0x80, L"", L"&Repair", 0, 0x50010001, 0, 90, 99, 50, 14},
        {2, 0x80, L"", L"Cancel", 0, 0x40010000, 0, 143, 99, 50, 14},  // not visible
        {0xFFFFFFFF, 0x82, L"", L"", IDI_FIXTURE, 0x50000003, 0, 7, 99, 0, 0},  // SS_ICON, titled by ordinal
    };
    // Fatal, since the loop indexes both lists with the same counter.
    ASSERT_EQ(dialog.items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(testing::Message() << "control " << i);
        const platform::DialogItemTemplate& item = dialog.items[i];
        const Expected& e = expected[i];
        EXPECT_EQ(item.id, e.id);
        EXPECT_EQ(item.windowClass.isOrdinal, e.classOrdinal != 0);
        EXPECT_EQ(item.windowClass.ordinal, e.classOrdinal);
        EXPECT_EQ(item.windowClass.text, e.className);
        EXPECT_EQ(item.title.isOrdinal, e.titleOrdinal != 0);
        EXPECT_EQ(item.title.ordinal, e.titleOrdinal);
        EXPECT_EQ(item.title.text, e.title);
        EXPECT_EQ(item.style, e.style);
        EXPECT_EQ(item.exStyle, e.exStyle);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_EQ(item.x, e.x);
        EXPECT_EQ(item.y, e.y);
        EXPECT_EQ(item.cx, e.cx);
        EXPECT_EQ(item.cy, e.cy);
        EXPECT_TRUE(item.creationData.empty());
    }

    // A template cut short anywhere is refused, never read beyond its end.
    for (std::size_t size = 0; size < SizeofResource(m_module, found); size += 7)
        EXPECT_FALSE(platform::ReadDialogTemplate(bytes, size, &dialog)) << size;
}

TEST_F(ResourceModule, StringBundlesHoldSixteenStringsAndGapsReadAsMissing) {
    struct Case {
        UINT id;
        const wchar_t* text;  // null: missing
    };
    // Bundles follow from id / 16 + 1: ids 16 to 31 share bundle 2, ids 40 and 41 lie in bundle 3,
    // and id 15 would need bundle 1. A gap and an absent bundle must look the same to the caller.
    const Case cases[] = {
        {IDS_FIRST, L"erster"},
        {IDS_SECOND, L"zweiter"},
        {18, nullptr},  // a gap in a bundle that exists
        {IDS_LAST_OF_BUNDLE, L"letzter im B\u00fcndel"},
        {IDS_OTHER_BUNDLE, L"anderes B\u00fcndel"},
        {41, nullptr},
        {15, nullptr},  // a bundle that does not exist
        {70000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        wchar_t buffer[64];
        // Fills the buffer with a visible character, so that the check for a missing string proves
        // that LoadStringW wrote a terminator itself.
        std::wmemset(buffer, L'#', 64);
        int length = LoadStringW(m_module, c.id, buffer, 64);
        if (c.text == nullptr) {
            EXPECT_EQ(length, 0);
            EXPECT_EQ(buffer[0], L'\0');
        } else {
            EXPECT_EQ(length, static_cast<int>(std::wcslen(c.text)));
            EXPECT_STREQ(buffer, c.text);
        }
    }

    // The bundle itself: sixteen counted UTF-16 strings, the missing ones empty.
    HRSRC bundle = FindResourceW(m_module, MAKEINTRESOURCEW(IDS_FIRST / 16 + 1), RT_STRING);
    ASSERT_NE(bundle, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(m_module, bundle)));
    // Sixteen length words, then two bytes for each character of "erster" (6), "zweiter" (7) and
    // the last string (17): 32 + 60 = 92 bytes. There are no terminators to count.
    const std::size_t expectedSize = 2 * 16 + 2 * (6 + 7 + 17);
    ASSERT_EQ(SizeofResource(m_module, bundle), expectedSize);
    // The first length word is at 0 and its text at 2. Twelve bytes of text put the next length at
    // 14, and two bytes of length with 14 of text put the one for id 18 at 30.
    EXPECT_EQ(data[0], 6);                // "erster"
    EXPECT_EQ(data[2], 'e');
    EXPECT_EQ(data[2 + 12], 7);           // "zweiter"
    EXPECT_EQ(data[2 + 12 + 2 + 14], 0);  // id 18 missing
}

TEST_F(ResourceModule, LoadStringTruncatesOrHandsOutAPointer) {
    wchar_t small[4];
    // Three characters and the terminator fill the buffer; the result counts the characters
    // copied, not the full length of 6.
    EXPECT_EQ(LoadStringW(m_module, IDS_FIRST, small, 4), 3);
    EXPECT_STREQ(small, L"ers");

    const wchar_t* pointer = nullptr;
    // With a buffer size of 0 the call stores a pointer to the resource text where the buffer
    // argument points, hence the cast of the pointer's own address. The text is not terminated, so
    // the returned length is needed to read it.
    EXPECT_EQ(LoadStringW(m_module, IDS_SECOND, reinterpret_cast<LPWSTR>(&pointer), 0), 7);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(std::wstring(pointer, 7), L"zweiter");
}

TEST_F(ResourceModule, MenuHasTheDocumentedLayout) {
    HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(IDR_FIXTURE_MENU), RT_MENU);
    ASSERT_NE(found, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(m_module, found)));
    std::vector<WORD> words(SizeofResource(m_module, found) / 2);
    // Copies the bytes into real words, which avoids reading the resource through a pointer of
    // another type.
    std::memcpy(words.data(), data, words.size() * 2);
    // The popup is both first and last on its level, so it has the end flag although its items
    // follow. It has no id word, and the items do. The separator keeps its id and text as two
    // zeros, and 0x0081 closes the inner level with a greyed item.
    const std::vector<WORD> expected = {
        0, 0,                                                           // header
        0x0090, u'&', u'D', u'a', u't', u'e', u'i', 0,                  // MF_POPUP | MF_END
        0x0000, 57601, u'\u00d6', u'&', u'f', u'f', u'n', u'e', u'n', 0,
        0x0800, 0, 0,                                                   // separator
        0x0081, 57665, u'&', u'B', u'e', u'e', u'n', u'd', u'e', u'n', 0,  // MF_GRAYED | MF_END
    };
    EXPECT_EQ(words, expected);
}

TEST_F(ResourceModule, VersionValuesComeThroughVerQueryValue) {
    // Starts as 1 so that the check shows the call setting it to 0.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(kFixture, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    // One byte too few is refused as a whole, with an error, and not answered with a shortened
    // block.
    EXPECT_FALSE(GetFileVersionInfoW(kFixture, 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_TRUE(GetFileVersionInfoW(kFixture, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The path "\\" asks for the fixed information. The pointer leads into block and is valid as
    // long as the vector is neither changed nor destroyed.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed->dwStrucVersion, VS_FFI_STRUCVERSION);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x000C0003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00040005u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x000C0003u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, VS_FF_PRERELEASE);
    EXPECT_EQ(fixed->dwFileOS, VOS_NT_WINDOWS32);
    EXPECT_EQ(fixed->dwFileType, VFT_DLL);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation),
                               &length));
    ASSERT_EQ(length, 4u);
    // Language 0x0407 and code page 1252, which is 0x04E4, make up the key "040704e4" used in the
    // paths below.
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1252);

    struct Case {
        const wchar_t* path;
        const wchar_t* text;  // null: no such value
    };
    // Comments is present with an empty text, so it must be found, with length 1 for the
    // terminator. LegalCopyright is absent and must fail, and so must a name that exists but is
    // asked for under another language key.
    const Case cases[] = {
        {L"\\StringFileInfo\\040704e4\\ProductName", L"Fixture 12.3"},
        {L"\\StringFileInfo\\040704E4\\productname", L"Fixture 12.3"},  // keys ignore case
        {L"\\StringFileInfo\\040704e4\\FileDescription", L"Ressourcen f\u00fcr Tests"},
        {L"\\StringFileInfo\\040704e4\\Comments", L""},
        {L"\\StringFileInfo\\040704e4\\LegalCopyright", nullptr},
        {L"\\StringFileInfo\\040904b0\\ProductName", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path);
        wchar_t* text = nullptr;
        BOOL found = VerQueryValueW(block.data(), c.path, reinterpret_cast<LPVOID*>(&text), &length);
        if (c.text == nullptr) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_STREQ(text, c.text);
        // For texts the length is in characters and includes the terminator, unlike the result of
        // LoadStringW.
        EXPECT_EQ(length, std::wcslen(c.text) + 1);
    }
}

// A language resource module becomes the class library's resource module.
TEST_F(ResourceModule, TheClassLibrarysResourceModuleCanBeSwitched) {
    // As long as no module is set, the resource handle is that of the program, which has no string
    // with the id tried next.
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
    wchar_t text[32];
    EXPECT_EQ(LoadStringW(AfxGetResourceHandle(), IDS_FIRST, text, 32), 0);
    AfxSetResourceHandle(m_module);
    EXPECT_EQ(LoadStringW(AfxGetResourceHandle(), IDS_FIRST, text, 32), 6);
    // The handle is state shared by the whole program. Null returns it to the program's module,
    // and this has to happen before TearDown frees m_module, or later lookups would use a freed
    // handle.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
}

// A module loaded as data names its file while it is loaded, so that a
// plug-in description can name its language module; afterwards it names none.
TEST(ResourceModules, AModuleLoadedAsDataNamesItsFile) {
    // Loads the module itself and not through the fixture, because it is freed halfway through the
    // test and its handle is tried afterwards.
    HMODULE module = LoadLibraryExW(kFixture, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // The module reports a full, normalised path, so the path given by the build is brought to the
    // same form before the comparison.
    const std::wstring expected = std::filesystem::weakly_canonical(ORV_TEST_FIXTURE_MODULE).wstring();
    wchar_t file[4096] = {};
    EXPECT_EQ(GetModuleFileNameW(module, file, 4096), expected.size());
    EXPECT_EQ(std::wstring(file), expected);
    // Cut to the buffer, as for any module.
    wchar_t shortBuffer[4] = {};
    // On a cut the result is the buffer size, 4, and not the 3 characters stored ahead of the
    // terminator. A result equal to the size is thus the sign of a cut.
    EXPECT_EQ(GetModuleFileNameW(module, shortBuffer, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(shortBuffer), expected.substr(0, 3));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleFileNameW(module, file, 4096), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(ResourceModules, LoadingCountsReferencesAndRefusesWhatIsNoModule) {
    HMODULE first = LoadLibraryExW(kFixture, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Different data flags still lead to the mapping that exists; the second load raises its count
    // to 2 and returns the same handle.
    HMODULE second = LoadLibraryExW(kFixture, nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(FreeLibrary(second));
    wchar_t text[16];
    EXPECT_EQ(LoadStringW(first, IDS_FIRST, text, 16), 6);  // still mapped
    EXPECT_TRUE(FreeLibrary(first));
    // Two loads allow two releases. The third must be refused with an error, and the stale handle
    // must no longer give any text.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(LoadStringW(first, IDS_FIRST, text, 16), 0);
    EXPECT_EQ(GetModuleHandleW(kFixture), nullptr);  // data files are not found by name

    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path notAModule = folder / "orvalen-not-a-module.en";
    std::ofstream(notAModule) << "ORVRES but not really";
    const std::filesystem::path truncated = folder / "orvalen-truncated.en";
    {
        // Half of a real module starts correctly but ends too soon, so it is the length check that
        // has to refuse it. The block closes the input, and the output is a temporary that closes
        // with its statement.
        std::ifstream in(ORV_TEST_FIXTURE_MODULE, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    struct Case {
        std::wstring path;
        DWORD flags;
        DWORD error;
    };
    // The last case names the intact fixture but passes no data flag, so it is the request to load
    // code that is refused and not the file.
    const Case cases[] = {
        {(folder / "orvalen-missing.en").wstring(), LOAD_LIBRARY_AS_DATAFILE, ERROR_MOD_NOT_FOUND},
        {notAModule.wstring(), LOAD_LIBRARY_AS_DATAFILE, ERROR_BAD_EXE_FORMAT},
        {truncated.wstring(), LOAD_LIBRARY_AS_DATAFILE, ERROR_BAD_EXE_FORMAT},
        {kFixture, 0, ERROR_BAD_EXE_FORMAT},  // code is not loaded
    };
    for (const Case& c : cases) {
        // Resets the code so that each case has to set its own error; three of the four expect the
        // same value.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExW(c.path.c_str(), nullptr, c.flags), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    std::filesystem::remove(notAModule);
    std::filesystem::remove(truncated);
}

}  // namespace

}  // namespace platform_resource_module_test
