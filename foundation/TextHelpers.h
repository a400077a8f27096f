// Field splitting, UTF-8 conversion and two display helpers on CString.
#pragma once

#include <vector>

#include "platform/mfc/afx.h"

// Two texts, left and right; nothing more.
struct CStringPair {
    CString left;
    CString right;
};

// Field number index (from 0) of text split at every separator: n separators
// give n + 1 fields, so an empty text is one empty field and a separator at the
// end gives a last empty field. With trim, white space is removed from both
// ends of each field. An index below 0 or beyond the last field gives "".
// fields (may be null) caches the split: when it already holds fields and index
// is not negative, the result is taken from it and text is not looked at;
// otherwise every field of text is appended to it.
CString SplitString(LPCWSTR text, int index, std::vector<CString>* fields, wchar_t separator, bool trim);

// The text before and after the first '|'; without one, {text, ""}.
CStringPair SplitAtPipe(CString text);

// UTF-8 to wide text; invalid sequences become U+FFFD. Empty when the
// conversion fails (or text is null).
CString Utf8ToCString(LPCSTR text);
// Wide text to UTF-8; empty when the conversion yields nothing.
CStringA WideToUtf8(LPCWSTR text);

// Inserts a blank before every group of three characters counted from the
// right: "1234567" becomes "1 234 567" (a leading sign counts as a character).
void GroupDigits(CString& text);

// Shows tabs as U+2192 (right arrow) and line feeds and carriage returns as
// U+21B2 (down arrow with tip left), so that a one-line display shows where
// they are and no text breaks into a second line.
void ShowControlCharacters(CString& text);
