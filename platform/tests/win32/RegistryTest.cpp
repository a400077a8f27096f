// The registry API's semantics: value types and sizes, names, enumeration,
// deletion, access rights and the classes view.
#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace platform_registry_test {

namespace {

std::vector<BYTE> Bytes(const void* data, std::size_t size) {
    const BYTE* p = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(p, p + size);
}

// No terminator is added: L"abc" gives three wchar_t. Cases that expect one back spell it out in
// the string.
std::vector<BYTE> WideBytes(const std::wstring& text) { return Bytes(text.data(), text.size() * sizeof(wchar_t)); }

// Gives the tests a key of their own, open with all rights, and helpers that turn the C-style
// calls into strings and lists. TearDown closes the handle but deletes nothing; the tests that
// compare whole name lists count on starting from an empty key.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps GoogleTest from running the test body, so the tests can use
        // m_key without checking it.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Vantreol\\Test", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &m_key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(m_key); }

    // Passes the count in UTF-16 bytes, terminator included, although the memory holds wchar_t:
    // "abc" is announced as (3 + 1) * 2 = 8. That takes one UTF-16 unit per character, so it suits
    // text within the BMP. A null name addresses the default value.
    LONG SetString(HKEY key, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
        return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * 2));
    }
    // Failures of all kinds, a value longer than the buffer among them, come back as "<missing>",
    // so a test comparing text needs no separate check of the code. The zeroed buffer ends the
    // string even if the data has no terminator.
    std::wstring QueryString(HKEY key, const wchar_t* name) {
        wchar_t buffer[256] = {};
        DWORD size = sizeof buffer;
        return RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
                       ERROR_SUCCESS
                   ? buffer
                   : L"<missing>";
    }
    // Counts the index up until the call fails, whatever the error, and returns what was
    // collected; a key without sub-keys gives an empty list.
    std::vector<std::wstring> SubKeys(HKEY key) {
        std::vector<std::wstring> names;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            // The call takes the buffer's size here and leaves the name's length, so it is set
            // again for the next name; otherwise a short name would shrink the room for the one
            // after it.
            DWORD count = 256;
            if (RegEnumKeyExW(key, i, name, &count, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                return names;
            names.emplace_back(name, count);
        }
    }
    // Works like SubKeys, but on values. The type and data arguments stay null because the names
    // are all that is wanted.
    std::vector<std::wstring> ValueNames(HKEY key) {
        std::vector<std::wstring> names;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD count = 256;
            if (RegEnumValueW(key, i, name, &count, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                return names;
            names.emplace_back(name, count);
        }
    }

    HKEY m_key = nullptr;
};

// Strings may be counted in UTF-16 bytes or in wchar_t bytes when written, yet they are read back
// as wchar_t with sizes to match. Numbers and binary data keep their byte count.
TEST_F(Registry, ValueTypesRoundTripWithTheByteCountsTheCallerReceives) {
    const DWORD dword = 0x12345678;
    const ULONGLONG qword = 0x0102030405060708ull;
    const BYTE binary[] = {0x00, 0x01, 0xFE, 0xFF};
    // The length is given because the constructor would otherwise stop at the first null: three
    // letters and a null, twice, and the null that ends the list make 9.
    const std::wstring multi(L"one\0two\0\0", 9);
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;   // what the caller hands in (wchar_t for strings)
        DWORD cbData;             // the count the caller passes
        DWORD callerSize;         // what the registry reports: the bytes the caller receives
        std::vector<BYTE> back;   // what a large enough buffer receives
    };
    const std::wstring abc(L"abc");
    // Two wchar_t in memory but three UTF-16 units, as the second character takes a pair. With the
    // terminator the caller counts 4 * 2 = 8 bytes and gets 3 * W back.
    const std::wstring wide(L"\u00e4\U0001F600");  // one BMP character, one surrogate pair
    constexpr DWORD W = sizeof(wchar_t);
    // With a wchar_t of 4 bytes, "abc" and its terminator are 8 bytes counted one way and 16 the
    // other, and both report 16. Taken as wchar_t bytes, a count of 8 would cover just "ab", so
    // these rows pin down that the whole string is kept.
    const Case cases[] = {
        {L"sz, counted in UTF-16 bytes", REG_SZ, WideBytes(abc), 8, 4 * W, WideBytes(std::wstring(L"abc\0", 4))},
        {L"sz, counted in wchar_t bytes", REG_SZ, WideBytes(abc), 16, 4 * W, WideBytes(std::wstring(L"abc\0", 4))},
        {L"empty sz", REG_SZ, WideBytes(std::wstring()), 2, W, WideBytes(std::wstring(L"\0", 1))},
        {L"sz beyond the BMP", REG_SZ, WideBytes(wide), 8, 3 * W, WideBytes(wide + L'\0')},
        {L"expand sz", REG_EXPAND_SZ, WideBytes(L"%TEMP%\\x"), 18, 9 * W, WideBytes(std::wstring(L"%TEMP%\\x\0", 9))},
        {L"multi sz", REG_MULTI_SZ, WideBytes(multi), 18, 9 * W, WideBytes(multi)},
        {L"multi sz, wchar_t bytes", REG_MULTI_SZ, WideBytes(multi), 36, 9 * W, WideBytes(multi)},
        {L"dword", REG_DWORD, Bytes(&dword, 4), 4, 4, Bytes(&dword, 4)},
        {L"qword", REG_QWORD, Bytes(&qword, 8), 8, 8, Bytes(&qword, 8)},
        {L"binary", REG_BINARY, Bytes(binary, 4), 4, 4, Bytes(binary, 4)},
        {L"empty binary", REG_BINARY, {}, 0, 0, {}},
        {L"none", REG_NONE, Bytes(binary, 2), 2, 2, Bytes(binary, 2)},
        {L"", REG_SZ, WideBytes(abc), 8, 4 * W, WideBytes(std::wstring(L"abc\0", 4))},  // the default value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value \"" << std::string(c.name, c.name + wcslen(c.name)) << "\"");
        // The caller's string is terminated in memory, as a C string is.
        std::vector<BYTE> in = c.data;
        // The padding also keeps the counted bytes inside the vector: "abc" has 12 bytes, the
        // count may say 16, and the padded vector holds 20. For the empty binary value it makes
        // data() point at real memory.
        in.resize(in.size() + sizeof(wchar_t) * 2, 0);
        ASSERT_EQ(RegSetValueExW(m_key, c.name, 0, c.type, in.data(), c.cbData), ERROR_SUCCESS);

        DWORD type = 0, size = 0;
        // A null data pointer asks for type and size alone, and succeeds although no buffer is
        // given.
        ASSERT_EQ(RegQueryValueExW(m_key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.callerSize);

        // Exactly as large as the expected data, so a call that needed more room than it had
        // reported would fail here.
        std::vector<BYTE> out(c.back.size());
        size = static_cast<DWORD>(out.size());
        ASSERT_EQ(RegQueryValueExW(m_key, c.name, nullptr, &type, out.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(size, c.callerSize);
        EXPECT_EQ(out, c.back);
    }
    // Enumeration reports the same sizes, in the order the values were written.
    for (DWORD i = 0; i < std::size(cases); ++i) {
        wchar_t name[64];
        DWORD count = 64, type = 0, size = 0;
        // Index i meets case i because the names are all different and were written in table order
        // to a key that was empty before.
        ASSERT_EQ(RegEnumValueW(m_key, i, name, &count, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_STREQ(name, cases[i].name);
        EXPECT_EQ(count, wcslen(cases[i].name));
        EXPECT_EQ(size, cases[i].callerSize);
    }
}

// The usual idiom: ask the size, then read into a buffer of exactly that size.
TEST_F(Registry, ASizeAskedForFitsTheDataItIsAskedFor) {
    // Sixteen characters, since the last one is a single wchar_t here; with the terminator, 17 * 4
    // = 68 bytes. Both values in this test are counted in wchar_t bytes.
    const std::wstring text(L"a longer text \u00e4\U0001F600");
    const std::wstring multi(L"first\0second\0\0", 14);
    ASSERT_EQ(RegSetValueExW(m_key, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(m_key, L"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                             static_cast<DWORD>(multi.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
    for (const wchar_t* name : {L"Text", L"List"}) {
        DWORD type = 0, size = 0;
        ASSERT_EQ(RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        // The buffer is sized by dividing, so a remainder would make it smaller than the size
        // passed with it.
        ASSERT_EQ(size % sizeof(wchar_t), 0u);
        // Filled with a visible character, so that places the call leaves unwritten show up in the
        // comparison.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t), L'#');
        DWORD filled = size;
        ASSERT_EQ(RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &filled),
                  ERROR_SUCCESS);
        EXPECT_EQ(filled, size);
        // The string is read up to its terminator, which must therefore lie inside the buffer. The
        // list contains nulls of its own, so it is compared over the full length.
        if (type == REG_SZ)
            EXPECT_EQ(std::wstring(buffer.data()), text);
        else
            EXPECT_EQ(std::wstring(buffer.data(), buffer.size()), multi);
    }
}

// The size is an in-out argument: ERROR_MORE_DATA leaves the needed byte count in it, here 4 * 4 =
// 16, and the retry passes that on unchanged. The buffer's 32 bytes were enough all along; the
// first call was just told less.
TEST_F(Registry, ABufferTooSmallGetsTheSizeItNeedsAndARetryFits) {
    ASSERT_EQ(SetString(m_key, L"Path", L"abc"), ERROR_SUCCESS);
    wchar_t buffer[8];
    DWORD size = 8;  // 8 real bytes: two wchar_t, not the four "abc" needs
    ASSERT_EQ(RegQueryValueExW(m_key, L"Path", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 4 * sizeof(wchar_t));
    ASSERT_EQ(RegQueryValueExW(m_key, L"Path", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 4 * sizeof(wchar_t));
    EXPECT_STREQ(buffer, L"abc");

    // A string stored without its terminator gets one where the buffer has room.
    ASSERT_EQ(RegSetValueExW(m_key, L"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"xyz"), 6), ERROR_SUCCESS);
    // Overwrites what the earlier read left, so a terminator after "xyz" can only come from the
    // call below.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExW(m_key, L"Bare", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    // The size counts the stored characters, 3 * 4 = 12 bytes, and not the terminator that was
    // added to the buffer.
    EXPECT_EQ(size, 3 * sizeof(wchar_t));
    EXPECT_STREQ(buffer, L"xyz");

    DWORD dword = 0;
    // Two bytes are less than one wchar_t. A string under a name where the caller expects a number
    // is reported as too large, not cut to fit.
    size = 2;
    ASSERT_EQ(SetString(m_key, L"Number", L"not a number"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(m_key, L"Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&dword), &size),
              ERROR_MORE_DATA);
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheSpellingTheyWereCreatedWith) {
    HKEY same = nullptr;
    // A second handle to the fixture's key, reached by another spelling; it must see what is
    // written through m_key.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\vantreol\\tEST", 0, KEY_READ, &same), ERROR_SUCCESS);
    ASSERT_EQ(SetString(m_key, L"Width", L"1"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(m_key, L"Other", L"2"), ERROR_SUCCESS);
    // Updates "Width" and adds no third value: the data becomes "3", while name and position stay
    // as first written.
    ASSERT_EQ(SetString(m_key, L"WIDTH", L"3"), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(same, L"width"), L"3");
    EXPECT_EQ(ValueNames(m_key), (std::vector<std::wstring>{L"Width", L"Other"}));

    HKEY vantreol = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\VANTREOL", 0, KEY_READ, &vantreol), ERROR_SUCCESS);
    // One entry, in its first spelling, shows that opening "tEST" reached the existing key.
    EXPECT_EQ(SubKeys(vantreol), (std::vector<std::wstring>{L"Test"}));
    // Case folding covers letters beyond ASCII.
    HKEY umlaut = nullptr;
    // KEY_READ limits the new handle alone; the right to create comes from m_key.
    ASSERT_EQ(RegCreateKeyExW(m_key, L"\u00c4rger", 0, nullptr, 0, KEY_READ, nullptr, &umlaut, nullptr),
              ERROR_SUCCESS);
    HKEY lower = nullptr;
    EXPECT_EQ(RegOpenKeyExW(m_key, L"\u00e4RGER", 0, KEY_READ, &lower), ERROR_SUCCESS);
    for (HKEY key : {same, vantreol, umlaut, lower})
        RegCloseKey(key);
}

TEST_F(Registry, SubKeysEnumerateByNameAndValuesInTheOrderFirstWritten) {
    for (const wchar_t* name : {L"beta", L"Alpha", L"gamma"}) {
        HKEY sub = nullptr;
        ASSERT_EQ(RegCreateKeyExW(m_key, name, 0, nullptr, 0, KEY_WRITE, nullptr, &sub, nullptr), ERROR_SUCCESS);
        RegCloseKey(sub);
    }
    for (const wchar_t* name : {L"z", L"a", L"middle"})
        ASSERT_EQ(SetString(m_key, name, L"v"), ERROR_SUCCESS);
    // Rewriting keeps "z" first, while deleting "a" and writing it again moves it behind "middle".
    // Hence the order z, middle, a below.
    ASSERT_EQ(SetString(m_key, L"z", L"rewritten keeps its place"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(m_key, L"a"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(m_key, L"a", L"v"), ERROR_SUCCESS);

    EXPECT_EQ(SubKeys(m_key), (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));
    EXPECT_EQ(ValueNames(m_key), (std::vector<std::wstring>{L"z", L"middle", L"a"}));

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(m_key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName,
                               &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSubKey, 5u);  // "Alpha", "gamma"
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 6u);  // "middle"
    // A buffer of the longest data size holds every value in its wchar_t form.
    EXPECT_EQ(maxData, sizeof(L"rewritten keeps its place"));

    wchar_t shortName[3];
    DWORD count = 3;
    // "Alpha" needs six places with its terminator, and three are offered.
    EXPECT_EQ(RegEnumKeyExW(m_key, 0, shortName, &count, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    count = 3;
    // Three entries have the indexes 0 to 2, so 3 is the first one past the end. That is reported
    // ahead of the short buffer.
    EXPECT_EQ(RegEnumKeyExW(m_key, 3, shortName, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    count = 3;
    EXPECT_EQ(RegEnumValueW(m_key, 3, shortName, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, DeleteTreeRemovesAKeyWithEverythingBelowIt) {
    HKEY deep = nullptr, keep = nullptr;
    ASSERT_EQ(RegCreateKeyExW(m_key, L"Tree\\Branch\\Leaf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deep, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(deep, L"v", L"leaf"), ERROR_SUCCESS);
    // The name begins with "Tree" but is a sibling, not a descendant. It must survive, so the
    // deletion has to match whole names and not prefixes.
    ASSERT_EQ(RegCreateKeyExW(m_key, L"Treetop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &keep, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(keep, L"v", L"kept"), ERROR_SUCCESS);

    // The refusal leaves the tree in place for the RegDeleteTreeW call that follows, which finds
    // it in another spelling.
    EXPECT_EQ(RegDeleteKeyW(m_key, L"Tree"), ERROR_ACCESS_DENIED);  // it has sub-keys
    ASSERT_EQ(RegDeleteTreeW(m_key, L"TREE"), ERROR_SUCCESS);

    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(m_key, L"Tree\\Branch", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(gone, nullptr);
    // The handle outlives its key: using it gives ERROR_KEY_DELETED, which differs from the answer
    // for a closed handle, and it is still closed at the end.
    EXPECT_EQ(SetString(deep, L"v", L"again"), ERROR_KEY_DELETED);
    EXPECT_EQ(QueryString(keep, L"v"), L"kept");
    EXPECT_EQ(RegDeleteTreeW(m_key, L"Tree"), ERROR_FILE_NOT_FOUND);

    // Without a sub-key name the key is emptied and stays.
    ASSERT_EQ(RegDeleteTreeW(m_key, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(SubKeys(m_key).empty());
    EXPECT_TRUE(ValueNames(m_key).empty());
    EXPECT_EQ(SetString(m_key, L"still", L"there"), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED);  // the hive's root
    RegCloseKey(deep);
    RegCloseKey(keep);
}

TEST_F(Registry, AHandleAllowsOnlyWhatItWasOpenedFor) {
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vantreol\\Test", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(SetString(readOnly, L"v", L"x"), ERROR_ACCESS_DENIED);
    // This test has not written "v" yet, so the missing right is reported ahead of the missing
    // value.
    EXPECT_EQ(RegDeleteValueW(readOnly, L"v"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(readOnly, L"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);

    // An existing key opens through a read-only parent.
    ASSERT_EQ(RegCreateKeyExW(m_key, L"Existing", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(readOnly, L"Existing", 0, nullptr, 0, KEY_READ, nullptr, &sub, &disposition),
              ERROR_SUCCESS);
    // The caller learns that the key was there before, which is why a read-only parent was enough.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(sub);

    HKEY writeOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vantreol\\Test", 0, KEY_WRITE, &writeOnly),
              ERROR_SUCCESS);
    EXPECT_EQ(SetString(writeOnly, L"v", L"x"), ERROR_SUCCESS);
    DWORD size = 0;
    // Asking for the size alone already counts as reading, so KEY_WRITE does not cover it.
    EXPECT_EQ(RegQueryValueExW(writeOnly, L"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);
    RegCloseKey(writeOnly);
}

TEST_F(Registry, BadHandlesPathsAndArgumentsAreRefused) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The variable still holds the old handle, and no other handle is opened in between that could
    // take its value.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    // Closing a predefined key succeeds without effect; the open below goes on using it.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // predefined keys stay

    // The literal holds two backslashes in a row, so the path has an empty name in its middle. A
    // malformed path is told apart from a well-formed one that leads nowhere, which gives
    // ERROR_FILE_NOT_FOUND below.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\\\Vantreol", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyExW(m_key, L"\\Leading", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    // One character more than the 255 that Windows allows in a key name.
    EXPECT_EQ(RegCreateKeyExW(m_key, std::wstring(256, L'k').c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key,
                              nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(m_key, L"missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(m_key, L"missing"), ERROR_FILE_NOT_FOUND);
    BYTE data[4];
    // A buffer without a size cannot be filled. The bad argument is reported even though "v" was
    // not written in this test.
    EXPECT_EQ(RegQueryValueExW(m_key, L"v", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
}

// HKEY_CLASSES_ROOT is a merged view of Software\Classes in the user's and the machine's hive. The
// test fills the machine's side first, so that the same name can be seen before and after the
// user's key covers it.
TEST_F(Registry, ClassesRootShowsTheUsersClassesBeforeTheMachines) {
    HKEY machine = nullptr, user = nullptr, view = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.ovtrace", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &machine, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(machine, nullptr, L"machine"), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".OVTRACE", 0, KEY_READ, &view), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(view, nullptr), L"machine");
    RegCloseKey(view);

    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\.ovtrace", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &user, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(user, nullptr, L"user"), ERROR_SUCCESS);
    // Opened anew after the user's key exists, so the lookup itself has to choose between the two
    // hives.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".ovtrace", 0, KEY_READ, &view), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(view, nullptr), L"user");
    RegCloseKey(view);

    // New keys go to the user's classes; the view lists each name once.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"orvalen.Trace", 0, nullptr, 0, KEY_WRITE, nullptr, &view,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(view);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\orvalen.Trace", 0, KEY_READ, &view),
              ERROR_SUCCESS);
    RegCloseKey(view);
    // ".ovtrace" exists in both hives and appears once. The merged list is ordered by name, with
    // the dot ahead of the letter.
    EXPECT_EQ(SubKeys(HKEY_CLASSES_ROOT), (std::vector<std::wstring>{L".ovtrace", L"orvalen.Trace"}));
    RegCloseKey(machine);
    RegCloseKey(user);
}

}  // namespace

}  // namespace platform_registry_test
