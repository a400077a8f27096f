/*
 * Implements the registry calls on top of two hives, the current user's and the machine's. Calls
 * turn their handle into a KeyRef (Resolve, or ValueKey for values, which also checks rights),
 * split a sub-key path into names, let the Hive do the work and copy results into the caller's
 * buffers. The predefined handles are plain constants; the others are heap objects listed in
 * g_handles, living from NewHandle to RegCloseKey. HKEY_CLASSES_ROOT has no key of its own:
 * FindClassesKey, ClassesRootValues and SubKeysOf translate it into "Software\Classes" of one hive
 * or both.
 */
#include "platform/win32/registry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/win32/internal/registry_data.h"
#include "platform/win32/internal/registry_hive.h"
#include "platform/win32/utf16.h"

using platform::registry::HiveId;
using platform::registry::KeyId;

// An open key: the hive it lives in, its row and the rights it was opened with.
struct HKEY__ {
    HiveId hive;
    KeyId key;
    // Already mapped by EffectiveAccess, so it holds specific key rights and no generic ones.
    REGSAM access;
};

namespace {

using platform::registry::Hive;
using platform::registry::kRootKey;
using platform::registry::StoredValue;
using platform::registry::SubKeyEntry;

// Generic rights as the registry maps them.
constexpr REGSAM kGenericRead = 0x80000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericAll = 0x10000000;
constexpr REGSAM kMaximumAllowed = 0x02000000;
// The limit for one name, not for the whole path. It counts UTF-16 units, so a character above
// U+FFFF takes two: 128 of them make 256 units and are refused.
constexpr std::size_t kMaxKeyNameUnits = 255;

// Guards g_handles and the reading of a listed handle's fields. It is released before any hive is
// called.
std::mutex g_handlesMutex;
// The handles given out and not yet closed. A handle from a caller must be found here before it is
// dereferenced.
std::unordered_set<HKEY> g_handles;

// What a handle stands for. HKEY_CLASSES_ROOT is a view of the per-user and
// the machine-wide "Software\Classes": its sub-keys are taken from the user's
// classes where they exist there, else from the machine's, and new ones go to
// the user's; its own values are the user's.
struct KeyRef {
    HiveId hive = HiveId::CurrentUser;
    KeyId key = 0;
    REGSAM access = 0;
    // True only for HKEY_CLASSES_ROOT itself. A key opened below it belongs to one hive, and its
    // handle shows that hive's sub-keys alone, not the merged view.
    bool classesRoot = false;
};

const std::vector<std::wstring>& ClassesPath() {
    static const std::vector<std::wstring> path{L"Software", L"Classes"};
    return path;
}

// Turns the rights asked for into specific key rights. The mask drops the generic bits, so a
// request of just kGenericRead starts at 0 and then gains KEY_READ. A request of 0 still yields a
// handle, but one that fails the rights checks later.
REGSAM EffectiveAccess(REGSAM desired) {
    REGSAM access = desired & KEY_ALL_ACCESS;
    if (desired & (kGenericAll | kMaximumAllowed))
        access |= KEY_ALL_ACCESS;
    if (desired & kGenericRead)
        access |= KEY_READ;
    if (desired & kGenericWrite)
        access |= KEY_WRITE;
    return access;
}

// Copies what the handle stands for into ref, so the caller can go on without the lock even if
// another thread closes the handle meanwhile. Predefined handles come first, because they are
// never in g_handles and must not be dereferenced.
bool Resolve(HKEY handle, KeyRef* ref) {
    if (handle == HKEY_CURRENT_USER || handle == HKEY_LOCAL_MACHINE || handle == HKEY_CLASSES_ROOT) {
        ref->hive = handle == HKEY_LOCAL_MACHINE ? HiveId::LocalMachine : HiveId::CurrentUser;
        ref->key = kRootKey;
        ref->access = KEY_ALL_ACCESS;
        ref->classesRoot = handle == HKEY_CLASSES_ROOT;
        return true;
    }
    std::lock_guard lock(g_handlesMutex);
    // The look-up compares the pointer value only, so a closed or made-up handle is turned down
    // without touching its memory.
    if (handle == nullptr || g_handles.count(handle) == 0)
        return false;
    *ref = KeyRef{handle->hive, handle->key, handle->access, false};
    return true;
}

// The object belongs to the caller of the API until RegCloseKey takes it out of the set and
// deletes it.
HKEY NewHandle(HiveId hive, KeyId key, REGSAM access) {
    HKEY handle = new HKEY__{hive, key, access};
    std::lock_guard lock(g_handlesMutex);
    g_handles.insert(handle);
    return handle;
}

Hive& HiveOf(const KeyRef& ref) { return Hive::Get(ref.hive); }

// A null sub-key is split like an empty text. An empty path stands for the key of the handle
// itself.
bool SplitSubKey(LPCWSTR subKey, std::vector<std::wstring>& path) {
    if (!platform::registry::SplitKeyPath(subKey ? std::wstring_view(subKey) : std::wstring_view(), path))
        return false;
    for (const std::wstring& name : path)
        if (platform::Utf16Length(name) > kMaxKeyNameUnits)
            return false;
    return true;
}

// A null name and an empty one reach the hive alike, as the empty name that the registry uses for
// a key's default value.
std::wstring_view ValueName(LPCWSTR name) { return name ? std::wstring_view(name) : std::wstring_view(); }

std::vector<std::wstring> Concat(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b) {
    std::vector<std::wstring> joined(a);
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Finds a key below HKEY_CLASSES_ROOT: the user's first, then the machine's.
LONG FindClassesKey(const std::vector<std::wstring>& path, KeyRef* found) {
    const std::vector<std::wstring> full = Concat(ClassesPath(), path);
    LONG rc = ERROR_FILE_NOT_FOUND;
    // Any failure in the user's hive, not just a missing key, moves the search on to the
    // machine's. found is written only on success, which OpenOrCreate relies on; when both fail,
    // the machine's code is returned.
    for (HiveId hive : {HiveId::CurrentUser, HiveId::LocalMachine}) {
        KeyId key = 0;
        rc = Hive::Get(hive).OpenKey(kRootKey, full, &key);
        if (rc == ERROR_SUCCESS) {
            found->hive = hive;
            found->key = key;
            return ERROR_SUCCESS;
        }
    }
    return rc;
}

// The key that the values of HKEY_CLASSES_ROOT itself live in (the user's classes).
LONG ClassesRootValues(KeyRef* ref, bool forWriting) {
    ref->hive = HiveId::CurrentUser;
    ref->classesRoot = false;
    Hive& hive = Hive::Get(HiveId::CurrentUser);
    // Reading leaves missing user's classes missing and reports the failure; writing takes the
    // CreateKey path below, so that a first value can be stored for a user who has no classes yet.
    if (!forWriting)
        return hive.OpenKey(kRootKey, ClassesPath(), &ref->key);
    bool created = false;
    return hive.CreateKey(kRootKey, ClassesPath(), L"", &ref->key, &created);
}

// Sub-keys in enumeration order; those of HKEY_CLASSES_ROOT merged from both hives.
LONG SubKeysOf(const KeyRef& ref, std::vector<SubKeyEntry>* entries) {
    if (!ref.classesRoot)
        return HiveOf(ref).EnumSubKeys(ref.key, entries);
    entries->clear();
    // The user's hive must come first, since the first entry of a name wins. A hive without
    // classes, or one that cannot be listed, is skipped, so the merged list may be empty and the
    // call still succeeds.
    for (HiveId hive : {HiveId::CurrentUser, HiveId::LocalMachine}) {
        KeyId key = 0;
        std::vector<SubKeyEntry> found;
        if (Hive::Get(hive).OpenKey(kRootKey, ClassesPath(), &key) != ERROR_SUCCESS ||
            Hive::Get(hive).EnumSubKeys(key, &found) != ERROR_SUCCESS)
            continue;
        for (SubKeyEntry& entry : found) {
            std::wstring folded = platform::registry::FoldName(entry.name);
            // Keeps the list sorted by folded name, which finds duplicates and gives enumeration a
            // steady order. With .abc and .txt from the user and .bmp and .txt from the machine,
            // the result is .abc, .bmp, .txt, the last being the user's.
            auto at = std::lower_bound(entries->begin(), entries->end(), folded,
                                       [](const SubKeyEntry& e, const std::wstring& f) {
                                           return platform::registry::FoldName(e.name) < f;
                                       });
            if (at == entries->end() || platform::registry::FoldName(at->name) != folded)
                entries->insert(at, std::move(entry));
        }
    }
    return ERROR_SUCCESS;
}

// Copies a name into a caller's buffer of *count wchar_t; *count becomes its length.
LONG CopyName(const std::wstring& name, LPWSTR buffer, LPDWORD count) {
    // The buffer needs room for the terminating zero, but the length returned leaves it out: a
    // name of 3 needs a count of 4 and sets it to 3. When it does not fit, buffer and count stay
    // as they were.
    if (*count < name.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    *count = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Opens the key when it exists and creates it only otherwise; *created stays false for a key that
// was merely opened. The result is always an ordinary key in one hive, even when the parent is
// HKEY_CLASSES_ROOT.
LONG OpenOrCreate(const KeyRef& parent, const std::vector<std::wstring>& path, std::wstring_view className,
                  KeyRef* result, bool* created) {
    *result = parent;
    result->classesRoot = false;
    *created = false;
    if (parent.classesRoot) {
        if (FindClassesKey(path, result) == ERROR_SUCCESS)
            return ERROR_SUCCESS;
        // Found in neither hive, so the key is made in the user's. No rights are checked here, as
        // Resolve gives HKEY_CLASSES_ROOT all of them.
        result->hive = HiveId::CurrentUser;
        return Hive::Get(HiveId::CurrentUser).CreateKey(kRootKey, Concat(ClassesPath(), path), className,
                                                        &result->key, created);
    }
    Hive& hive = HiveOf(parent);
    LONG rc = hive.OpenKey(parent.key, path, &result->key);
    // Leaves on success as well as on any failure but a missing key. The right to create sub-keys
    // is therefore asked for only when a key has to be made.
    if (rc != ERROR_FILE_NOT_FOUND)
        return rc;
    if (!(parent.access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    return hive.CreateKey(parent.key, path, className, &result->key, created);
}

LONG DeleteKey(HKEY hKey, LPCWSTR subKey, bool tree) {
    KeyRef ref;
    if (!Resolve(hKey, &ref))
        return ERROR_INVALID_HANDLE;
    std::vector<std::wstring> path;
    if (!SplitSubKey(subKey, path))
        return ERROR_BAD_PATHNAME;
    // HKEY_CLASSES_ROOT itself cannot be deleted, hence the refusal of an empty path. Otherwise
    // the key is taken from the hive where it is found first: one that both hives have loses the
    // user's copy, and the machine's then shows through.
    if (ref.classesRoot) {
        if (path.empty())
            return ERROR_ACCESS_DENIED;
        LONG rc = FindClassesKey(path, &ref);
        if (rc != ERROR_SUCCESS)
            return rc;
        // ref now names the key to delete itself, so nothing is left of the path below it.
        path.clear();
    }
    return HiveOf(ref).DeleteKey(ref.key, path, tree);
}

// The start of RegOpenKeyExW and RegCreateKeyExW: the parent key and the path below it.
LONG ParentAndPath(HKEY hKey, LPCWSTR subKey, PHKEY result, KeyRef* parent, std::vector<std::wstring>* path) {
    // Once result is known to be usable it is set to null, before the handle and path are checked,
    // so a failed call leaves no stale handle in the caller's variable.
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!Resolve(hKey, parent))
        return ERROR_INVALID_HANDLE;
    return SplitSubKey(subKey, *path) ? ERROR_SUCCESS : ERROR_BAD_PATHNAME;
}

// The key whose values a call reads or writes, checked for the right it needs.
LONG ValueKey(HKEY hKey, REGSAM needed, bool forWriting, KeyRef* ref) {
    // On success ref names an ordinary key: for HKEY_CLASSES_ROOT it has been redirected to the
    // user's classes, which forWriting allows to be created. The rights are checked before that,
    // so a refused call creates nothing.
    if (!Resolve(hKey, ref))
        return ERROR_INVALID_HANDLE;
    if (!(ref->access & needed))
        return ERROR_ACCESS_DENIED;
    return ref->classesRoot ? ClassesRootValues(ref, forWriting) : ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    KeyRef ref;
    std::vector<std::wstring> path;
    if (LONG rc = ParentAndPath(hKey, lpSubKey, phkResult, &ref, &path); rc != ERROR_SUCCESS)
        return rc;
    // Gives back the predefined handle, because one from NewHandle would stand for a single hive
    // and lose the merged view. RegCloseKey accepts it and does nothing.
    if (path.empty() && hKey == HKEY_CLASSES_ROOT) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    LONG rc = ref.classesRoot ? FindClassesKey(path, &ref) : HiveOf(ref).OpenKey(ref.key, path, &ref.key);
    if (rc != ERROR_SUCCESS)
        return rc;
    *phkResult = NewHandle(ref.hive, ref.key, EffectiveAccess(samDesired));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
    KeyRef parent;
    std::vector<std::wstring> path;
    if (LONG rc = ParentAndPath(hKey, lpSubKey, phkResult, &parent, &path); rc != ERROR_SUCCESS)
        return rc;
    KeyRef result;
    bool created = false;
    LONG rc = OpenOrCreate(parent, path, lpClass ? std::wstring_view(lpClass) : std::wstring_view(), &result,
                           &created);
    if (rc != ERROR_SUCCESS)
        return rc;
    *phkResult = NewHandle(result.hive, result.key, EffectiveAccess(samDesired));
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
    // Predefined handles were not allocated, so closing them succeeds without any effect, however
    // often it is done.
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    {
        std::lock_guard lock(g_handlesMutex);
        // erase both checks the handle and claims it: of two threads closing the same one, one
        // gets a count of 1 and deletes it, the other gets ERROR_INVALID_HANDLE.
        if (hKey == nullptr || g_handles.erase(hKey) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete hKey;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG rc = ValueKey(hKey, KEY_QUERY_VALUE, false, &ref); rc != ERROR_SUCCESS)
        return rc;
    StoredValue value;
    LONG rc = HiveOf(ref).QueryValue(ref.key, ValueName(lpValueName), &value);
    if (rc != ERROR_SUCCESS)
        return rc;
    // Set before the data is copied, so the caller learns the type even when CopyToCaller returns
    // an error.
    if (lpType)
        *lpType = value.type;
    return platform::registry::CopyToCaller(value.type, value.data, lpData, lpcbData);
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
    // Null data is accepted with a size of 0, which stores a value without data.
    if (lpData == nullptr && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG rc = ValueKey(hKey, KEY_SET_VALUE, true, &ref); rc != ERROR_SUCCESS)
        return rc;
    return HiveOf(ref).SetValue(ref.key, ValueName(lpValueName), dwType,
                                platform::registry::StoredBytesFromCaller(dwType, lpData, cbData));
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    KeyRef ref;
    // Not opened for writing: deleting a value is no reason to create the user's classes when they
    // are missing.
    if (LONG rc = ValueKey(hKey, KEY_SET_VALUE, false, &ref); rc != ERROR_SUCCESS)
        return rc;
    return HiveOf(ref).DeleteValue(ref.key, ValueName(lpValueName));
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    // A null sub-key would become an empty path in DeleteKey and so name hKey itself.
    if (lpSubKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    return DeleteKey(hKey, lpSubKey, false);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    // Null and empty differ here: an empty sub-key goes through DeleteKey as an empty path, while
    // null goes on to EmptyKey below.
    if (lpSubKey != nullptr)
        return DeleteKey(hKey, lpSubKey, true);
    KeyRef ref;
    if (!Resolve(hKey, &ref))
        return ERROR_INVALID_HANDLE;
    // Only the user's classes are emptied; those of the machine stay and remain visible through
    // HKEY_CLASSES_ROOT.
    if (ref.classesRoot)
        if (LONG rc = ClassesRootValues(&ref, false); rc != ERROR_SUCCESS)
            return rc;
    return HiveOf(ref).EmptyKey(ref.key);
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (!Resolve(hKey, &ref))
        return ERROR_INVALID_HANDLE;
    if (!(ref.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    // The list is collected afresh on each call, so an index holds only while the sub-keys stay
    // the same. A caller that deletes the key at index 0 finds the next one at index 0 again.
    std::vector<SubKeyEntry> entries;
    if (LONG rc = SubKeysOf(ref, &entries); rc != ERROR_SUCCESS)
        return rc;
    if (dwIndex >= entries.size())
        return ERROR_NO_MORE_ITEMS;
    const SubKeyEntry& entry = entries[dwIndex];
    if (LONG rc = CopyName(entry.name, lpName, lpcchName); rc != ERROR_SUCCESS)
        return rc;
    if (lpClass)
        if (LONG rc = CopyName(entry.className, lpClass, lpcchClass); rc != ERROR_SUCCESS)
            return rc;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = entry.lastWrite;
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                      LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
        (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    // ERROR_FILE_NOT_FOUND comes from ClassesRootValues when the user has no classes. For an
    // enumeration that means no values, so the caller's loop ends normally.
    if (LONG rc = ValueKey(hKey, KEY_QUERY_VALUE, false, &ref); rc != ERROR_SUCCESS)
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_NO_MORE_ITEMS : rc;
    StoredValue value;
    if (LONG rc = HiveOf(ref).EnumValue(ref.key, dwIndex, &value); rc != ERROR_SUCCESS)
        return rc;
    if (LONG rc = CopyName(value.name, lpValueName, lpcchValueName); rc != ERROR_SUCCESS)
        return rc;
    if (lpType)
        *lpType = value.type;
    return platform::registry::CopyToCaller(value.type, value.data, lpData, lpcbData);
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                         LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                         LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                         LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    if (lpReserved != nullptr || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (!Resolve(hKey, &ref))
        return ERROR_INVALID_HANDLE;
    if (!(ref.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    platform::registry::KeyInfo info;
    // Values and sub-keys may come from different places: for HKEY_CLASSES_ROOT the values are
    // those of the user's classes, while the sub-keys are merged from both hives. A key of 0 marks
    // missing user's classes, and info then keeps its initial contents.
    KeyRef values = ref;
    if (ref.classesRoot && ClassesRootValues(&values, false) != ERROR_SUCCESS)
        values.key = 0;
    if (values.key != 0)
        if (LONG rc = HiveOf(values).QueryInfo(values.key, &info); rc != ERROR_SUCCESS)
            return rc;
    // Replaces the sub-key figures that QueryInfo gave for the user's hive alone, so that the
    // count matches what RegEnumKeyExW lists. The maxima restart at 0 and are measured over the
    // merged entries in UTF-16 units.
    if (ref.classesRoot) {
        std::vector<SubKeyEntry> entries;
        SubKeysOf(ref, &entries);
        info.subKeys = static_cast<DWORD>(entries.size());
        info.maxSubKeyNameUnits = info.maxClassUnits = 0;
        for (const SubKeyEntry& entry : entries) {
            info.maxSubKeyNameUnits = std::max<DWORD>(info.maxSubKeyNameUnits, platform::Utf16Length(entry.name));
            info.maxClassUnits = std::max<DWORD>(info.maxClassUnits, platform::Utf16Length(entry.className));
        }
    }
    // Copied before the figures are handed out, so a class buffer that is too small ends the call
    // with the other outputs untouched.
    if (lpClass)
        if (LONG rc = CopyName(info.className, lpClass, lpcchClass); rc != ERROR_SUCCESS)
            return rc;
    if (lpcSubKeys)
        *lpcSubKeys = info.subKeys;
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = info.maxSubKeyNameUnits;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = info.maxClassUnits;
    if (lpcValues)
        *lpcValues = info.values;
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = info.maxValueNameUnits;
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = info.maxValueBufferBytes;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = info.lastWrite;
    return ERROR_SUCCESS;
}
