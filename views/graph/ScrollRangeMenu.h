// The "Scroll &Range" pop-up of the document menu's View menu: the texts of
// its entries, and showing it for the time scroll bar's mode button.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "foundation/TimeUnits.h"
#include "platform/user/handles.h"
#include "platform/win32/types.h"

namespace vis::graph {

// Per scroll range, in the order of the pop-up's entries (the whole document,
// then a day, an hour, a minute, a second, a millisecond): the span shown and
// the large step of the range's buttons, in ns; the small step is one span.
// The whole document has neither. The graph's time scroll bar and the table
// share these.
struct ScrollRangeSpan {
    std::int64_t span;
    std::int64_t largeStep;
};
inline constexpr ScrollRangeSpan kScrollRangeSpans[] = {
    {0, 0},
    {kNsPerDay, 7 * kNsPerDay},
    {kNsPerHour, 24 * kNsPerHour},
    {kNsPerMinute, 10 * kNsPerMinute},
    {kNsPerSecond, 10 * kNsPerSecond},
    {kNsPerMillisecond, 10 * kNsPerMillisecond},
};
inline constexpr int kScrollRangeCount = static_cast<int>(std::size(kScrollRangeSpans));

// The text of the entry at position (with its "&"); empty where there is none.
std::wstring ScrollRangeMenuText(int position);

// Shows the pop-up at a screen point for owner, with the entry at position
// mode marked as the chosen one of its radio group; the chosen command goes
// to owner as WM_COMMAND. Returns when the pop-up has closed. align: the
// TPM_* flags that place the pop-up at the point (its left edge by default).
void ShowScrollRangeMenu(HWND owner, POINT at, int mode, UINT align = 0);

}  // namespace vis::graph
