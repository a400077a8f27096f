/*
 * Converts value data between the caller's form and the stored bytes: strings are wchar_t for the
 * caller and little-endian UTF-16 in the store, other types pass through unchanged.
 * StoredBytesFromCaller takes data in, while CallerBufferBytes and CopyToCaller give sizes and
 * data out. Both of these measure strings with StoredStringToWide, so a reported size and the
 * bytes copied later agree.
 */
#include "platform/win32/internal/registry_data.h"

#include <cstring>

#include "platform/win32/registry.h"
#include "platform/win32/utf16.h"

namespace platform::registry {
namespace {

// The wchar_t form of stored UTF-16 bytes; an odd last byte stays one character.
std::wstring StoredStringToWide(const std::vector<BYTE>& stored) {
    std::u16string units(stored.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(stored[2 * i] | (stored[2 * i + 1] << 8));
    std::wstring wide = Utf16ToWide(units);
    if (stored.size() % 2 != 0)
        wide += static_cast<wchar_t>(stored.back());
    return wide;
}

// Takes characters from the caller's wchar_t buffer until their UTF-16 form
// fills cbData bytes or the string's end has been taken.
std::u16string CallerStringToUtf16(DWORD type, const BYTE* data, DWORD cbData) {
    std::u16string out;
    bool previousWasTerminator = false;
    // Counts the UTF-16 bytes produced, not the wchar_t bytes read: for "abc", cbData 8 and 16
    // both end at the terminator, while 6 stores the three letters without one.
    for (std::size_t offset = 0; out.size() * 2 < cbData; offset += sizeof(wchar_t)) {
        wchar_t c;
        // A BYTE pointer need not be aligned for wchar_t, hence the copy.
        std::memcpy(&c, data + offset, sizeof c);
        out += WideToUtf16(std::wstring_view(&c, 1));
        bool terminator = c == L'\0';
        // A REG_MULTI_SZ ends at the second of two terminators in a row, so single ones between
        // its strings are kept.
        if (terminator && (type != REG_MULTI_SZ || previousWasTerminator))
            break;
        previousWasTerminator = terminator;
    }
    return out;
}

}  // namespace

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::vector<BYTE> StoredBytesFromCaller(DWORD type, const BYTE* data, DWORD cbData) {
    if (cbData == 0 || data == nullptr)
        return {};
    if (!IsStringType(type))
        return std::vector<BYTE>(data, data + cbData);
    std::u16string units = CallerStringToUtf16(type, data, cbData);
    std::vector<BYTE> stored;
    stored.reserve(units.size() * 2);
    for (char16_t unit : units) {
        stored.push_back(static_cast<BYTE>(unit & 0xFF));
        stored.push_back(static_cast<BYTE>(unit >> 8));
    }
    // With cbData 3, "ab" gives 4 bytes and is cut to 3.
    if (stored.size() > cbData)  // an odd count or a count that splits a surrogate pair
        stored.resize(cbData);
    return stored;
}

DWORD CallerBufferBytes(DWORD type, const std::vector<BYTE>& stored) {
    if (!IsStringType(type))
        return static_cast<DWORD>(stored.size());
    return static_cast<DWORD>(StoredStringToWide(stored).size() * sizeof(wchar_t));
}

LONG CopyToCaller(DWORD type, const std::vector<BYTE>& stored, LPBYTE data, LPDWORD size) {
    if (size == nullptr)
        return data == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    const DWORD storedSize = static_cast<DWORD>(stored.size());
    if (data == nullptr) {
        *size = CallerBufferBytes(type, stored);
        return ERROR_SUCCESS;
    }
    if (!IsStringType(type)) {
        if (*size < storedSize) {
            *size = storedSize;
            return ERROR_MORE_DATA;
        }
        if (storedSize != 0)
            std::memcpy(data, stored.data(), storedSize);
        *size = storedSize;
        return ERROR_SUCCESS;
    }
    std::wstring wide = StoredStringToWide(stored);
    const std::size_t needed = wide.size() * sizeof(wchar_t);
    // Nothing is copied when the buffer is too small; only the needed size is reported.
    if (*size < needed) {
        *size = static_cast<DWORD>(needed);
        return ERROR_MORE_DATA;
    }
    if (needed != 0)
        std::memcpy(data, wide.data(), needed);
    bool terminated = !wide.empty() && wide.back() == L'\0';
    // Four spare bytes are enough for the added terminator, and the size reported still leaves it
    // out.
    if (!terminated && *size >= needed + sizeof(wchar_t)) {
        const wchar_t terminator = L'\0';
        std::memcpy(data + needed, &terminator, sizeof terminator);
    }
    *size = static_cast<DWORD>(needed);
    return ERROR_SUCCESS;
}

}  // namespace platform::registry
