// Per-thread DPI awareness. The layer's coordinates are the screen's pixels
// whatever a thread's awareness (see metrics.h), so the context changes no
// coordinate; it is kept per thread so that code can enter a scope of
// awareness and restore the previous one, as on Windows.
#pragma once

#include "platform/win32/types.h"

using DPI_AWARENESS_CONTEXT = struct DPI_AWARENESS_CONTEXT__*;

inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_UNAWARE = reinterpret_cast<DPI_AWARENESS_CONTEXT>(-1);
inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_SYSTEM_AWARE = reinterpret_cast<DPI_AWARENESS_CONTEXT>(-2);
inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE =
    reinterpret_cast<DPI_AWARENESS_CONTEXT>(-3);
inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 =
    reinterpret_cast<DPI_AWARENESS_CONTEXT>(-4);
inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED =
    reinterpret_cast<DPI_AWARENESS_CONTEXT>(-5);

// Sets the calling thread's awareness and returns the one it had (a thread
// starts unaware); null with ERROR_INVALID_PARAMETER for a value that is none
// of the five contexts, leaving the awareness as it was.
DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT dpiContext);
