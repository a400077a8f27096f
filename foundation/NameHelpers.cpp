/*
 * Small answers for dialogs: whether a file is read-only, how a numbered name reads, and one field
 * of a string-table text. NumberedFileName numbers through SetNumberSuffix, which asks
 * EndsWithNumberInBrackets where an old number starts, so that numbering a name again replaces its
 * number.
 */
#include "foundation/NameHelpers.h"

#include "foundation/TextHelpers.h"
#include "platform/win32/file.h"

bool IsFileReadOnly(LPCWSTR path) {
    if (!path || !*path)
        return false;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

namespace {

// True when name ends with "(digits)" holding at least one digit; open is set
// to the index of that '('.
bool EndsWithNumberInBrackets(const CString& name, int* open) {
    int length = name.GetLength();
    if (length == 0 || name[length - 1] != L')')
        return false;
    int at = name.ReverseFind(L'(');
    // For "Signal ()" at is 7 and length 9, so 8 >= 8 refuses the empty brackets.
    if (at < 0 || at + 1 >= length - 1)
        return false;
    for (int i = at + 1; i < length - 1; ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return false;
    }
    *open = at;
    return true;
}

}  // namespace

void SetNumberSuffix(CString& name, int n) {
    name.Trim();
    int open = 0;
    if (EndsWithNumberInBrackets(name, &open)) {
        name = name.Left(open);
        // Cutting "Signal (2)" at 7 leaves "Signal " with its space, and the suffix brings its
        // own.
        name.Trim();
    }
    CString suffix;
    suffix.Format(L" (%i)", n);
    name += suffix;
}

CString NumberedFileName(LPCWSTR stem, LPCWSTR extension, int n) {
    CString name = stem;
    if (n > 1)
        SetNumberSuffix(name, n);
    return name + extension;
}

CString LoadStringField(UINT stringId, int index) {
    CString text;
    if (!text.LoadString(stringId))
        return CString();
    return SplitString(text, index, nullptr, L',', true);
}
