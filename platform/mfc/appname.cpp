/*
 * Keeps one application name for the process, worked out on the first request unless set earlier,
 * and hands out a pointer into the stored string.
 */
#include "platform/mfc/appname.h"

#include <mutex>
#include <optional>
#include <string>

#include "platform/mfc/cstring.h"

namespace {

std::mutex g_lock;
std::optional<std::wstring> g_name;  // guarded by g_lock; empty until first asked or set

std::wstring DefaultName() {
    CString title;
    if (title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty())
        return title.GetString();
    const std::wstring& path = platform::ProgramFilePath();
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    std::wstring name = path.substr(path.find_last_of(L'/') + 1);
    const std::size_t dot = name.find_last_of(L'.');
    // "tool.1.exe" gives "tool.1"; ".tool" stays whole, since its last dot is at 0.
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

}  // namespace

LPCTSTR AfxGetAppName() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_name)
        g_name = DefaultName();
    return g_name->c_str();
}

namespace platform {

void SetAppName(LPCWSTR name) {
    std::lock_guard<std::mutex> hold(g_lock);
    // An empty but non-null name counts as set, so no default replaces it.
    if (name)
        g_name = std::wstring(name);
    else
        g_name.reset();
}

}  // namespace platform
