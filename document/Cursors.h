// The two measurement cursors: point flags named "R" (red) and "B" (blue),
// which the flag list keeps in slots of their own. Trace files store the
// names; the colours are the ones every pane draws them in.
#pragma once

#include <string_view>

#include "platform/win32/windows.h"

namespace doc {

enum class Cursor { Red, Blue };

inline constexpr wchar_t kRedCursorName[] = L"R";
inline constexpr wchar_t kBlueCursorName[] = L"B";
// Windows colours (COLORREF, 0x00BBGGRR).
constexpr COLORREF kRedCursorColor = RGB(255, 0, 0);
constexpr COLORREF kBlueCursorColor = RGB(0, 0, 255);

constexpr const wchar_t* CursorName(Cursor cursor) {
    return cursor == Cursor::Red ? kRedCursorName : kBlueCursorName;
}
constexpr COLORREF CursorColor(Cursor cursor) {
    return cursor == Cursor::Red ? kRedCursorColor : kBlueCursorColor;
}
// Whether a stored name is exactly a cursor's.
constexpr bool IsCursorName(std::wstring_view name) { return name == kRedCursorName || name == kBlueCursorName; }

}  // namespace doc
