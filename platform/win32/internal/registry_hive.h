// One hive of the registry in its SQLite database.
//
// Where: $ORVALEN_REGISTRY_DIR when it is set, else the folder of the company
// key under $XDG_CONFIG_HOME (else ~/.config): one file per hive,
// HKEY_CURRENT_USER.sqlite and HKEY_LOCAL_MACHINE.sqlite.
//
// How: keys form a tree of rows (parent, name, upper-cased name); values are
// rows of (key, name, upper-cased name, type, bytes). The database runs in WAL
// mode with a busy time-out, so several processes can use a hive at once; every
// write is one transaction. A database that cannot be read, is not a database or
// fails its integrity check is reported once on standard error and left alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/registry_folder.h"
#include "platform/win32/types.h"

namespace platform::registry {

enum class HiveId { CurrentUser, LocalMachine };

using KeyId = std::int64_t;
constexpr KeyId kRootKey = 1;

struct StoredValue {
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct KeyInfo {
    std::wstring className;
    DWORD subKeys = 0;
    DWORD maxSubKeyNameUnits = 0;  // UTF-16 code units, without terminator
    DWORD maxClassUnits = 0;
    DWORD values = 0;
    DWORD maxValueNameUnits = 0;
    DWORD maxValueBufferBytes = 0;  // see CallerBufferBytes
    FILETIME lastWrite{};
};

struct SubKeyEntry {
    std::wstring name;
    std::wstring className;
    FILETIME lastWrite{};
};

// A key path split at '\'. False for an empty component ("a\\b", "\a"); one
// trailing '\' is allowed.
bool SplitKeyPath(std::wstring_view path, std::vector<std::wstring>& components);

// The hive's operations return Win32 error codes. A store that cannot be used
// (damaged, unreadable, busy beyond the time-out) fails reads and writes with
// its own error, never as a missing key or value would.
class Hive {
public:
    static Hive& Get(HiveId id);

    LONG OpenKey(KeyId from, const std::vector<std::wstring>& path, KeyId* key);
    LONG CreateKey(KeyId from, const std::vector<std::wstring>& path, std::wstring_view className, KeyId* key,
                   bool* created);

    LONG QueryValue(KeyId key, std::wstring_view name, StoredValue* value);
    LONG SetValue(KeyId key, std::wstring_view name, DWORD type, const std::vector<BYTE>& data);
    LONG DeleteValue(KeyId key, std::wstring_view name);

    // Deletes the key at path below from (the empty path: from itself); with
    // tree false only when it has no sub-keys. The root cannot be deleted.
    LONG DeleteKey(KeyId from, const std::vector<std::wstring>& path, bool tree);
    // Deletes every sub-key and value of key, keeping key.
    LONG EmptyKey(KeyId key);

    LONG EnumSubKeys(KeyId key, std::vector<SubKeyEntry>* entries);
    LONG EnumValue(KeyId key, DWORD index, StoredValue* value);
    LONG QueryInfo(KeyId key, KeyInfo* info);

    // Closes the database; the next call opens it again (from the folder the
    // environment names then).
    void Close();

    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    struct State;  // implementation detail

private:
    explicit Hive(HiveId id);
    State* m_state;  // never freed: hives live as long as the process
};

// Upper-cases a key or value name for comparison, as the registry compares names.
std::wstring FoldName(std::wstring_view name);

}  // namespace platform::registry
