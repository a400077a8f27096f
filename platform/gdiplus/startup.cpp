// Starting and shutting down: nothing runs in the background here, so the
// token only pairs the calls.
#include "platform/gdiplus/flat.h"

#include <atomic>

namespace {

std::atomic<ULONG_PTR> g_nextToken{1};

Gdiplus::Status WINAPI Hook(ULONG_PTR* token) {
    if (token)
        *token = 0;
    return Gdiplus::Ok;
}

void WINAPI Unhook(ULONG_PTR) {}

}  // namespace

namespace Gdiplus {

Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread) {
        if (!output)
            return InvalidParameter;
        output->NotificationHook = &Hook;
        output->NotificationUnhook = &Unhook;
    }
    *token = g_nextToken++;
    return Ok;
}

void WINAPI GdiplusShutdown(ULONG_PTR) {}

}  // namespace Gdiplus
