// Repeats a colour step while a condition holds, and stops early when a step
// no longer changes the colour: brightening white or darkening black changes
// nothing, and a loop that waits for its condition would never end.
#pragma once

#include "platform/win32/windows.h"

template <class Condition, class Step>
COLORREF StepColorWhile(COLORREF color, Condition condition, Step step) {
    while (condition(color)) {
        const COLORREF next = step(color);
        if (next == color)
            break;
        color = next;
    }
    return color;
}
