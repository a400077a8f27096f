/*
 * Copies a registry key's values and then its subkeys, with all below them, into another key.
 * CopyRegistryKey measures the source, has CopyValues copy the values and calls CopySubKey for
 * each subkey, which opens both sides and calls CopyRegistryKey again. The first error ends the
 * copy at every level and is returned; what was copied until then stays in the destination.
 */
#include "foundation/RegistryCopy.h"

#include <algorithm>
#include <vector>

namespace {

struct KeyShape {
    DWORD subKeys = 0;
    DWORD longestSubKeyName = 0;  // characters, without the terminator
    DWORD values = 0;
    DWORD longestValueName = 0;  // characters, without the terminator
    DWORD longestData = 0;       // bytes
};

LSTATUS CopyValues(HKEY destination, HKEY source, const KeyShape& shape, std::vector<wchar_t>& name) {
    // At least one byte, so that data() is a real buffer even when no value holds data.
    std::vector<BYTE> data(std::max<DWORD>(shape.longestData, 1));
    for (DWORD index = 0; index < shape.values; ++index) {
        // Both sizes are set anew for each value, because the call replaces them with the lengths
        // it found.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        LSTATUS status =
            ::RegEnumValueW(source, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
        if (status == ERROR_SUCCESS)
            status = ::RegSetValueExW(destination, name.data(), 0, type, data.data(), dataSize);
        if (status != ERROR_SUCCESS)
            return status;
    }
    return ERROR_SUCCESS;
}

LSTATUS CopySubKey(HKEY destination, HKEY source, LPCWSTR name) {
    HKEY from = nullptr;
    LSTATUS status = ::RegOpenKeyExW(source, name, 0, KEY_READ, &from);
    if (status != ERROR_SUCCESS)
        return status;
    HKEY to = nullptr;
    status = ::RegCreateKeyExW(destination, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &to,
                               nullptr);
    if (status == ERROR_SUCCESS) {
        // The inner copy's failure ends the whole copy: a partial copy is no success.
        status = CopyRegistryKey(to, from);
        ::RegCloseKey(to);
    }
    ::RegCloseKey(from);
    return status;
}

}  // namespace

LSTATUS CopyRegistryKey(HKEY destination, HKEY source) {
    KeyShape shape;
    LSTATUS status = ::RegQueryInfoKeyW(source, nullptr, nullptr, nullptr, &shape.subKeys, &shape.longestSubKeyName,
                                        nullptr, &shape.values, &shape.longestValueName, &shape.longestData,
                                        nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    // One buffer serves value names and subkey names, so it takes the longer of the two and one
    // more for the terminator: 12 and 30 give 31. Each level of the recursion has its own, so name
    // stays intact while CopySubKey works below.
    std::vector<wchar_t> name(std::max(shape.longestSubKeyName, shape.longestValueName) + 1);
    status = CopyValues(destination, source, shape, name);
    if (status != ERROR_SUCCESS)
        return status;
    for (DWORD index = 0; index < shape.subKeys; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        status = ::RegEnumKeyExW(source, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_SUCCESS)
            status = CopySubKey(destination, source, name.data());
        if (status != ERROR_SUCCESS)
            return status;
    }
    return ERROR_SUCCESS;
}
