// Desktop composition.
#include "platform/gdi/dwmapi.h"
#include "platform/user/paint.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"

// Answers queries about desktop composition, the accent colour and a window's frame rectangle by
// passing them on to the window layer and the system palette. No result is cached here, so a later
// call sees the current state.
HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled) {
    if (!pfEnabled)
        return E_INVALIDARG;
    *pfEnabled = platform::user::DesktopComposes() ? TRUE : FALSE;
    return S_OK;
}

void platform::SetDesktopCompositionForTesting(std::optional<bool> composes) {
    platform::user::SetDesktopComposesForTesting(composes);
}

HRESULT DwmGetColorizationColor(DWORD* pcrColorization, BOOL* pfOpaqueBlend) {
    if (!pcrColorization || !pfOpaqueBlend)
        return E_INVALIDARG;
    // A COLORREF holds red in its lowest byte, the result holds blue there, so the channels are
    // moved one by one: RGB(0, 120, 215) becomes 0xFF0078D7.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    *pcrColorization = 0xFF000000u | (DWORD{GetRValue(highlight)} << 16) | (DWORD{GetGValue(highlight)} << 8) |
                       GetBValue(highlight);
    *pfOpaqueBlend = TRUE;
    return S_OK;
}

HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, PVOID pvAttribute, DWORD cbAttribute) {
    if (dwAttribute != DWMWA_EXTENDED_FRAME_BOUNDS || !pvAttribute || cbAttribute < sizeof(RECT))
        return E_INVALIDARG;
    if (!GetWindowRect(hwnd, static_cast<RECT*>(pvAttribute)))
        return E_HANDLE;
    return S_OK;
}
