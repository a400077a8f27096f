// Layered windows: the constant alpha of SetLayeredWindowAttributes.
#include "platform/gdi/layered.h"

#include "platform/user/internal/state.h"
#include "platform/user/internal/qtbridge.h"
#include "platform/user/internal/widget.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <map>
#include <mutex>

using namespace platform;

namespace {

struct Attributes {
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
};

std::mutex g_lock;
std::map<HWND, Attributes> g_attributes;

}  // namespace

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
    user::WindowWidget* widget = nullptr;
    {
        user::Guard guard(user::Reg().lock);
        user::WindowPtr w = user::Find(hwnd);
        if (!w || !(w->exStyle & WS_EX_LAYERED) || (dwFlags & ~(LWA_COLORKEY | LWA_ALPHA))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        widget = w->widget;
        std::lock_guard<std::mutex> attributes(g_lock);
        // Forget windows that are gone, so the table stays small.
        std::erase_if(g_attributes, [](const auto& entry) { return !user::Find(entry.first); });
        g_attributes[hwnd] = Attributes{crKey, bAlpha, dwFlags};
    }
    if (widget && user::IsGuiThread() && widget->isWindow())
        widget->setWindowOpacity((dwFlags & LWA_ALPHA) ? bAlpha / 255.0 : 1.0);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_attributes.find(hwnd);
    if (it == g_attributes.end() || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pcrKey)
        *pcrKey = it->second.key;
    if (pbAlpha)
        *pbAlpha = it->second.alpha;
    if (pdwFlags)
        *pdwFlags = it->second.flags;
    return TRUE;
}
