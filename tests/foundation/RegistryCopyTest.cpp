/*
 * Copies registry keys below HKEY_CURRENT_USER with CopyRegistryKey and compares what can be read
 * from both sides. A list of Value records drives the main test twice: Write fills the source from
 * it, then Read fetches the same entries from source and destination. The other tests make the
 * copy fail, once through an observer that refuses writes and once through a bad source handle,
 * and check that the error code comes back.
 */
#include "foundation/RegistryCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace registry_copy_test {

namespace {

using Bytes = std::vector<BYTE>;

struct Value {
    std::wstring key;  // below the copied key, "" for the key itself
    std::wstring name;
    DWORD type;
    Bytes data;
};

// A string value as callers hand it in: wchar_t characters, terminators included.
Bytes WideBytes(const std::wstring& text) {
    return Bytes(reinterpret_cast<const BYTE*>(text.data()), reinterpret_cast<const BYTE*>(text.data() + text.size()));
}

// RegCreateKeyExW also creates missing keys along the path and opens the key if it already exists,
// so repeated calls with one path are fine. The caller must close the returned handle.
HKEY CreateKey(HKEY parent, const std::wstring& path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS)
        << std::string(path.begin(), path.end());
    return key;
}

void Write(HKEY root, const Value& value) {
    // A value with an empty key goes straight into root. That handle belongs to the caller, so
    // only a key opened here is closed below.
    HKEY key = value.key.empty() ? root : CreateKey(root, value.key);
    EXPECT_EQ(RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                             static_cast<DWORD>(value.data.size())),
              ERROR_SUCCESS);
    if (key != root)
        RegCloseKey(key);
}

// The value as read back: type and the bytes the caller receives.
std::pair<DWORD, Bytes> Read(HKEY root, const Value& value) {
    HKEY key = root;
    if (!value.key.empty() && RegOpenKeyExW(root, value.key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {REG_NONE, {}};
    DWORD type = REG_NONE;
    DWORD size = 0;
    Bytes data;
    // The first call passes no buffer and only learns the size; the second one fetches the bytes
    // into a buffer of that size.
    if (RegQueryValueExW(key, value.name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        RegQueryValueExW(key, value.name.c_str(), nullptr, &type, data.data(), &size);
        // Cuts the buffer to the size the second call reported.
        data.resize(size);
    }
    if (key != root)
        RegCloseKey(key);
    return {type, data};
}

const std::vector<Value>& SampleTree() {
    // The explicit lengths count the terminators: "Trace Ä" has 7 characters and is stored as 8,
    // and the list takes 3+1+3+1+1 = 9. Numbers are given as little-endian bytes, so 78 56 34 12
    // is 0x12345678. "Empty Key" has no value of its own, only a subkey, so the copy must descend
    // through keys without values.
    static const std::vector<Value> values = {
        {L"", L"Text", REG_SZ, WideBytes(std::wstring(L"Trace Ä", 8))},
        {L"", L"Expand", REG_EXPAND_SZ, WideBytes(std::wstring(L"%TEMP%\\x", 9))},
        {L"", L"Number", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {L"", L"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {L"", L"Blob", REG_BINARY, {0x00, 0xFF, 0x10}},
        {L"", L"Empty", REG_BINARY, {}},
        {L"", L"List", REG_MULTI_SZ, WideBytes(std::wstring(L"one\0two\0\0", 9))},
        {L"", L"", REG_SZ, WideBytes(std::wstring(L"default", 8))},
        {L"Settings", L"Width", REG_DWORD, {0x20, 0, 0, 0}},
        {L"Settings\\Recent", L"File1", REG_SZ, WideBytes(std::wstring(L"/data/a.ovtrace", 16))},
        {L"Settings\\Recent\\Deeper", L"Flag", REG_DWORD, {1, 0, 0, 0}},
        {L"Empty Key\\Below", L"X", REG_DWORD, {2, 0, 0, 0}},
    };
    return values;
}

TEST(RegistryCopy, EveryValueTypeAndNestedKeyIsCopied) {
    HKEY source = CreateKey(HKEY_CURRENT_USER, L"Software\\Orvalen Old");
    HKEY destination = CreateKey(HKEY_CURRENT_USER, L"Software\\Orvalen New");
    for (const Value& value : SampleTree())
        Write(source, value);

    EXPECT_EQ(CopyRegistryKey(destination, source), ERROR_SUCCESS);
    for (const Value& value : SampleTree()) {
        SCOPED_TRACE(std::string(value.name.begin(), value.name.end()));
        EXPECT_EQ(Read(destination, value), Read(source, value));
        // Comparing both sides is not enough: a value missing from both would read as REG_NONE
        // twice and still match.
        EXPECT_EQ(Read(destination, value).first, value.type);
    }
    RegCloseKey(source);
    RegCloseKey(destination);
}

// Refuses every write below Software\Classes, as a protected key would.
LONG RefuseClassesWrites(HKEY, bool after) { return after ? ERROR_SUCCESS : ERROR_ACCESS_DENIED; }

TEST(RegistryCopy, ErrorInsideANestedKeyEndsTheCopyAndIsReturned) {
    // Only the nested key holds values, so the copy fails two levels down;
    // the later sibling has none, so copying on would have ended in success.
    HKEY source = CreateKey(HKEY_CURRENT_USER, L"Software\\Orvalen Old");
    Write(source, {L"A\\B", L"Inner", REG_DWORD, {1, 0, 0, 0}});
    // Closing the handle leaves the empty key Z in the source.
    RegCloseKey(CreateKey(source, L"Z"));
    // Created before the observer is installed, so that the refusal hits the copy and not this
    // preparation.
    HKEY destination = CreateKey(HKEY_CURRENT_USER, L"Software\\Classes\\Orvalen Copy");
    platform::SetRegistryClassesObserver(RefuseClassesWrites);

    EXPECT_EQ(CopyRegistryKey(destination, source), ERROR_ACCESS_DENIED);
    // The observer stays in force until it is replaced, so it is removed before anything else uses
    // the registry.
    platform::SetRegistryClassesObserver(nullptr);
    // The copy stopped there: the later sibling was not reached.
    HKEY later = nullptr;
    EXPECT_EQ(RegOpenKeyExW(destination, L"Z", 0, KEY_READ, &later), ERROR_FILE_NOT_FOUND);
    RegCloseKey(source);
    RegCloseKey(destination);
}

TEST(RegistryCopy, UnreadableSourceGivesItsError) {
    HKEY destination = CreateKey(HKEY_CURRENT_USER, L"Software\\Orvalen New");
    // No call here returned this handle value, so reading from it must fail while the destination
    // is valid.
    EXPECT_EQ(CopyRegistryKey(destination, reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
    RegCloseKey(destination);
}

}  // namespace

}  // namespace registry_copy_test
