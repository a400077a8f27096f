// Layered windows: the constant alpha of SetLayeredWindowAttributes.
#include "platform/gdi/layered.h"

#include "platform/user/platformwindow.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <QWidget>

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
    if (!IsWindow(hwnd) || !(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) ||
        (dwFlags & ~(LWA_COLORKEY | LWA_ALPHA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> attributes(g_lock);
        // Forget windows that are gone, so the table stays small.
        std::erase_if(g_attributes, [](const auto& entry) { return !IsWindow(entry.first); });
        g_attributes[hwnd] = Attributes{crKey, bAlpha, dwFlags};
    }
    QWidget* widget = user::IsGuiThread() ? user::WidgetOf(hwnd) : nullptr;
    if (widget && widget->isWindow())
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
