/*
 * Keeps one DPI awareness value per thread and swaps it on request, once the new value is found
 * among the five known contexts.
 */
#include "platform/user/dpi.h"

#include <cstdint>
#include <initializer_list>

#include "platform/win32/errors.h"

namespace {

// The context's value, so that the thread-local is constant-initialised.
thread_local std::intptr_t t_awareness = -1;  // unaware

// Null matches none of the five, so it is refused as well.
bool IsContext(DPI_AWARENESS_CONTEXT context) {
    for (DPI_AWARENESS_CONTEXT known :
         {DPI_AWARENESS_CONTEXT_UNAWARE, DPI_AWARENESS_CONTEXT_SYSTEM_AWARE, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE,
          DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED})
        if (context == known)
            return true;
    return false;
}

}  // namespace

DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT dpiContext) {
    if (!IsContext(dpiContext)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // On a thread's first successful call this is -1, the unaware context.
    const auto previous = reinterpret_cast<DPI_AWARENESS_CONTEXT>(t_awareness);
    t_awareness = reinterpret_cast<std::intptr_t>(dpiContext);
    return previous;
}
