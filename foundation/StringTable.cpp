/*
 * Fetches string resources through CString::LoadString; the wide form copies by length, embedded
 * zeros included.
 */
#include "foundation/StringTable.h"

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

std::wstring LoadWString(UINT id) {
    const CString text = LoadText(id);
    return std::wstring(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}
