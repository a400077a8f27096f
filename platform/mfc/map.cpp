/*
 * Gives HashKey its string overloads, which hash the characters instead of the address as 33 *
 * hash + character; null and empty text both give 0.
 */
#include "platform/mfc/map.h"

namespace {

template <class CharT>
UINT HashCharacters(const CharT* text) {
    UINT hash = 0;
    for (; text && *text; ++text)
        hash = (hash << 5) + hash + static_cast<UINT>(*text);
    return hash;
}

}  // namespace

UINT HashKey(LPCWSTR key) { return HashCharacters(key); }
UINT HashKey(LPCSTR key) { return HashCharacters(key); }
UINT HashKey(const CStringW& key) { return HashCharacters(key.GetString()); }
UINT HashKey(const CStringA& key) { return HashCharacters(key.GetString()); }
