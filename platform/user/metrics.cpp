// Monitors, system metrics and system parameters from Qt's screens.
#include "platform/user/internal/metrics.h"

#include "platform/user/internal/qtbridge.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QScreen>
#include <QStyleHints>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <mutex>

namespace platform::user {

namespace {

// Answers Win32 questions about monitors, system metrics and system parameters from the screens
// and font Qt reports. Screens() feeds the rest: it asks Qt, caches a non-empty answer under
// g_screensLock, and otherwise returns the last known list, which starts as one 1024x768 screen.
// The primary screen is put first, and a monitor handle is the position in that list plus one, so
// handles and list order must stay in step. Window size limits combine these monitor areas with
// the fixed or scaled sizes in GetSystemMetrics, and the window itself may then change them
// through WM_GETMINMAXINFO.
std::mutex g_screensLock;
// Never empty: it starts with one entry and is only replaced by a non-empty list. Callers rely on
// this when they take front() without a check. Hold g_screensLock while using the reference.
std::vector<ScreenInfo>& KnownScreens() {
    static std::vector<ScreenInfo> screens{ScreenInfo{{0, 0, 1024, 768}, {0, 0, 1024, 768}, true, L"\\\\.\\DISPLAY1"}};
    return screens;
}

// Right and bottom edges lie outside the rectangle, hence the + 1: for a screen spanning 0 to
// 1024, x = 1030 is 7 away from the last column, 1023, and x = 1024 is 1 away. A point inside
// gives 0.
long long DistanceSquared(const RECT& r, POINT p) {
    long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// Rectangles that only touch, or that are empty, count as not overlapping and give 0.
long long OverlapArea(const RECT& a, const RECT& b) {
    long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? w * h : 0;
}

// The + 1 keeps the first screen's handle distinct from a null HMONITOR. GetMonitorInfoW undoes
// it.
HMONITOR MonitorHandle(std::size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }

}  // namespace

// Returns a copy, so callers can loop or call back into the program without holding g_screensLock.
std::vector<ScreenInfo> Screens() {
    if (EnsureGui()) {
        std::vector<ScreenInfo> screens;
        QScreen* primary = QGuiApplication::primaryScreen();
        QList<QScreen*> all = QGuiApplication::screens();
        // Primary first, the others in Qt's order. Index 0, and with it MonitorHandle(0) and
        // front(), therefore means the primary screen, which is also numbered DISPLAY1.
        std::stable_partition(all.begin(), all.end(), [&](QScreen* s) { return s == primary; });
        int number = 1;
        for (QScreen* s : all)
            screens.push_back(ScreenInfo{ToRect(s->geometry()), ToRect(s->availableGeometry()), s == primary,
                                         L"\\\\.\\DISPLAY" + std::to_wstring(number++)});
        // An empty list from Qt must not replace the known one; the code then falls through to the
        // last known screens.
        if (!screens.empty()) {
            std::lock_guard<std::mutex> lock(g_screensLock);
            KnownScreens() = screens;
            return screens;
        }
    }
    std::lock_guard<std::mutex> lock(g_screensLock);
    return KnownScreens();
}

RECT PrimaryWorkArea() { return Screens().front().work; }

// The smallest rectangle around all monitors. Screens of 0..1920 and -1280..0 across give
// -1280..1920, so left and top can be negative.
RECT VirtualScreen() {
    std::vector<ScreenInfo> screens = Screens();
    RECT all = screens.front().monitor;
    for (const ScreenInfo& s : screens) {
        all.left = std::min(all.left, s.monitor.left);
        all.top = std::min(all.top, s.monitor.top);
        all.right = std::max(all.right, s.monitor.right);
        all.bottom = std::max(all.bottom, s.monitor.bottom);
    }
    return all;
}

// The limits a window has before it is asked: a child maximises to its parent's client area, a
// top-level window to the work area of the monitor nearest its centre, and an unknown window to
// the primary work area.
MINMAXINFO DefaultMinMaxInfo(HWND hwnd) {
    MINMAXINFO info{};
    RECT area = PrimaryWorkArea();
    {
        // The monitor calls below take g_screensLock while this lock is held. Keep that order:
        // nothing may take the registry lock while holding g_screensLock.
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (w && w->IsChild()) {
            if (WindowPtr parent = Find(w->parent))
                area = RECT{0, 0, parent->client.right - parent->client.left,
                            parent->client.bottom - parent->client.top};
        } else if (w) {
            POINT centre{(w->rect.left + w->rect.right) / 2, (w->rect.top + w->rect.bottom) / 2};
            if (HMONITOR m = MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST)) {
                // cbSize has to be filled in, as GetMonitorInfoW rejects any size it doesn't know.
                MONITORINFO mi{sizeof(mi), {}, {}, 0};
                if (GetMonitorInfoW(m, &mi))
                    area = mi.rcWork;
            }
        }
    }
    RECT all = VirtualScreen();
    info.ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
    info.ptMaxPosition = POINT{area.left, area.top};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    // The same margin of 12 as SM_CXMAXTRACK and SM_CYMAXTRACK; change them together. A single
    // 1024x768 screen gives 1036x780.
    info.ptMaxTrackSize = POINT{all.right - all.left + 12, all.bottom - all.top + 12};
    return info;
}

// Fits a proposed window rectangle to the size limits, keeping in place the edges that are not
// being dragged.
RECT WithinTrackingLimits(HWND hwnd, const RECT& before, const RECT& proposed) {
    // A pure move keeps its size, so the window is not sent WM_GETMINMAXINFO.
    if (WidthOf(proposed) == WidthOf(before) && HeightOf(proposed) == HeightOf(before))
        return proposed;
    MINMAXINFO limits = DefaultMinMaxInfo(hwnd);
    // The window may overwrite any of the defaults here, so the values read below are its own
    // answer.
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // std::clamp requires low <= high. The inner std::max ensures it when the window answers with
    // a maximum below its minimum; the minimum then wins.
    const int width = std::clamp<int>(WidthOf(proposed), limits.ptMinTrackSize.x,
                                      std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
    const int height = std::clamp<int>(HeightOf(proposed), limits.ptMinTrackSize.y,
                                       std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
    // If the left edge moved, the right one stays put. Dragging the left of 100..400 to 350
    // proposes a width of 50; with a minimum of 136 the result is 264..400. If the left edge did
    // not move, the right one gives way. Top and bottom work alike.
    const int left = proposed.left != before.left ? proposed.right - width : proposed.left;
    const int top = proposed.top != before.top ? proposed.bottom - height : proposed.top;
    return RECT{left, top, left + width, top + height};
}

LOGFONTW InterfaceFont() {
    LOGFONTW font{};
    font.lfHeight = -12;  // 9 points at 96 dots per inch
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::wstring face = L"Sans Serif";
    // QApplication's font is read only on the user-interface thread; other threads get the
    // defaults above.
    if (IsGuiThread()) {
        QFont qt = QApplication::font();
        QFontInfo info(qt);
        // A negative lfHeight asks for the character height rather than the cell height. QFontInfo
        // supplies the pixel size of the font actually matched, also when the QFont was set in
        // points.
        font.lfHeight = -info.pixelSize();
        font.lfWeight = info.bold() ? FW_BOLD : FW_NORMAL;
        font.lfItalic = info.italic() ? 1 : 0;
        face = info.family().toStdWString();
    }
    // Copies at most LF_FACESIZE - 1 characters. The terminator comes from font{} having zeroed
    // the array, so a longer family name is cut but still ends.
    std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return font;
}

}  // namespace platform::user

using namespace platform::user;

// The flags matter only when no monitor contains the point. A flag value other than the two
// handled gives null.
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags) {
    std::vector<ScreenInfo> screens = Screens();
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (Contains(screens[i].monitor, pt))
            return MonitorHandle(i);
    if (dwFlags == MONITOR_DEFAULTTOPRIMARY)
        return MonitorHandle(0);
    if (dwFlags == MONITOR_DEFAULTTONEAREST) {
        // The comparison is strict, so among equally distant monitors the earlier one wins, which
        // favours the primary.
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < screens.size(); ++i)
            if (DistanceSquared(screens[i].monitor, pt) < DistanceSquared(screens[nearest].monitor, pt))
                nearest = i;
        return MonitorHandle(nearest);
    }
    return nullptr;
}

// The monitor with the largest overlap wins, the earlier one on a tie. A null rectangle gives null
// whatever the flags.
HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags) {
    if (!lprc)
        return nullptr;
    std::vector<ScreenInfo> screens = Screens();
    std::size_t best = 0;
    long long bestArea = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        long long area = OverlapArea(screens[i].monitor, *lprc);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (bestArea > 0)
        return MonitorHandle(best);
    // Also reached by an empty rectangle lying on a monitor: its overlap area is 0, but its centre
    // still finds the monitor.
    POINT centre{(lprc->left + lprc->right) / 2, (lprc->top + lprc->bottom) / 2};
    return MonitorFromPoint(centre, dwFlags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags) {
    // For a window without a rectangle, both the nearest and the primary flag lead to the primary
    // monitor.
    RECT r{};
    if (!GetWindowRect(hwnd, &r))
        return dwFlags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    return MonitorFromRect(&r, dwFlags);
}

BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi) {
    std::vector<ScreenInfo> screens = Screens();
    // Back from handle to position plus one. A null handle becomes 0 and fails the range check, as
    // does a handle past the end after a screen has gone.
    auto index = reinterpret_cast<ULONG_PTR>(hMonitor);
    if (!lpmi || index < 1 || index > screens.size()) {
        SetLastError(ERROR_INVALID_MONITOR_HANDLE);
        return FALSE;
    }
    if (lpmi->cbSize != sizeof(MONITORINFO) && lpmi->cbSize != sizeof(MONITORINFOEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ScreenInfo& s = screens[index - 1];
    lpmi->rcMonitor = s.monitor;
    lpmi->rcWork = s.work;
    lpmi->dwFlags = s.primary ? MONITORINFOF_PRIMARY : 0;
    // cbSize is the caller's promise that szDevice exists behind the base structure; only then is
    // the cast valid. Longer names are cut to 31 characters and terminated.
    if (lpmi->cbSize == sizeof(MONITORINFOEXW)) {
        auto* ex = static_cast<MONITORINFOEXW*>(lpmi);
        std::wcsncpy(ex->szDevice, s.name.c_str(), CCHDEVICENAME - 1);
        ex->szDevice[CCHDEVICENAME - 1] = L'\0';
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC hdc, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData) {
    if (hdc || !lpfnEnum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A snapshot: the callback runs without g_screensLock, and screens changing meanwhile do not
    // disturb the loop.
    std::vector<ScreenInfo> screens = Screens();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        RECT r = screens[i].monitor;
        if (lprcClip) {
            if (OverlapArea(r, *lprcClip) == 0)
                continue;
            // The callback gets only the part of the monitor inside the clip, not the whole
            // monitor.
            r = RECT{std::max(r.left, lprcClip->left), std::max(r.top, lprcClip->top),
                     std::min(r.right, lprcClip->right), std::min(r.bottom, lprcClip->bottom)};
        }
        if (!lpfnEnum(MonitorHandle(i), nullptr, &r, dwData))
            return TRUE;
    }
    return TRUE;
}

namespace {

// A size the desktop gives at 96 dots per inch, at the display's resolution,
// as Windows scales its metrics for a program aware of the resolution. Lines
// (borders, edges, frames) and the mouse's slop stay as they are.
int AtDisplayDpi(int pixelsAt96) { return MulDiv(pixelsAt96, static_cast<int>(SystemDpi()), 96); }

}  // namespace

// Sizes passed through AtDisplayDpi grow with the resolution, rounded to the nearest pixel: at 120
// dots per inch a 17 becomes 21 and a 23 becomes 29. The plain constants stay the same at any
// resolution.
int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CXSCREEN: {
        RECT r = Screens().front().monitor;
        return r.right - r.left;
    }
    case SM_CYSCREEN: {
        RECT r = Screens().front().monitor;
        return r.bottom - r.top;
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return AtDisplayDpi(17);
    case SM_CYCAPTION: return AtDisplayDpi(23);
    case SM_CYSMCAPTION: return AtDisplayDpi(17);
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXPADDEDBORDER: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return AtDisplayDpi(20);
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return AtDisplayDpi(15);
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return AtDisplayDpi(19);
    case SM_CXSIZE: return AtDisplayDpi(36);
    case SM_CYSIZE: return AtDisplayDpi(22);
    case SM_CXSMSIZE: return AtDisplayDpi(16);
    case SM_CYSMSIZE: return AtDisplayDpi(15);
    // A minimised child window: its caption and frame. Wider than the
    // desktop's 160 pixels, which beside three caption buttons of 36 leave
    // the title no room.
    case SM_CXMINIMIZED: return AtDisplayDpi(240);
    // At 96 dots per inch this is 23 + 2 * (4 + 4) = 39.
    case SM_CYMINIMIZED:  // the caption inside a thick frame
        return GetSystemMetrics(SM_CYCAPTION) +
               2 * (GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    case SM_CXMIN:
    case SM_CXMINTRACK: return 136;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 39;
    case SM_CXFULLSCREEN: {
        RECT r = PrimaryWorkArea();
        return r.right - r.left;
    }
    // The work area less one caption; the 23 must match SM_CYCAPTION.
    case SM_CYFULLSCREEN: {
        RECT r = PrimaryWorkArea();
        return r.bottom - r.top - AtDisplayDpi(23);
    }
    case SM_CXMAXIMIZED: {
        RECT r = PrimaryWorkArea();
        return r.right - r.left + 16;
    }
    case SM_CYMAXIMIZED: {
        RECT r = PrimaryWorkArea();
        return r.bottom - r.top + 16;
    }
    case SM_CXMAXTRACK: {
        RECT r = VirtualScreen();
        return r.right - r.left + 12;
    }
    case SM_CYMAXTRACK: {
        RECT r = VirtualScreen();
        return r.bottom - r.top + 12;
    }
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CMOUSEBUTTONS: return 5;
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION: return 0;
    case SM_XVIRTUALSCREEN: return VirtualScreen().left;
    case SM_YVIRTUALSCREEN: return VirtualScreen().top;
    case SM_CXVIRTUALSCREEN: {
        RECT r = VirtualScreen();
        return r.right - r.left;
    }
    case SM_CYVIRTUALSCREEN: {
        RECT r = VirtualScreen();
        return r.bottom - r.top;
    }
    case SM_CMONITORS: return static_cast<int>(Screens().size());
    // 0 is also a real answer, as for SM_SWAPBUTTON, so a caller can't tell an unknown index by
    // the value alone.
    default: return 0;
    }
}

// Read-only queries. Each writes through pvParam as the type its action implies, so the caller's
// buffer must be of that type. The two unnamed parameters are ignored.
BOOL SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT) {
    if (!pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (uiAction) {
    case SPI_GETWORKAREA:
        *static_cast<RECT*>(pvParam) = PrimaryWorkArea();
        return TRUE;
    case SPI_GETWHEELSCROLLLINES: {
        UINT lines = 3;
        // Qt's setting is read on the user-interface thread only; elsewhere the answer is 3.
        if (IsGuiThread())
            lines = static_cast<UINT>(QApplication::wheelScrollLines());
        *static_cast<UINT*>(pvParam) = lines;
        return TRUE;
    }
    case SPI_GETWHEELSCROLLCHARS:
        *static_cast<UINT*>(pvParam) = 3;
        return TRUE;
    case SPI_GETMOUSEHOVERTIME:
        *static_cast<UINT*>(pvParam) = 400;
        return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
        *static_cast<BOOL*>(pvParam) = TRUE;
        return TRUE;
    case SPI_GETKEYBOARDCUES:
        *static_cast<BOOL*>(pvParam) = FALSE;
        return TRUE;
    case SPI_GETCURSORSHADOW:  // the desktops' cursor themes draw shadows
        *static_cast<BOOL*>(pvParam) = TRUE;
        return TRUE;
    case SPI_GETICONTITLELOGFONT:
        *static_cast<LOGFONTW*>(pvParam) = InterfaceFont();
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* ncm = static_cast<NONCLIENTMETRICSW*>(pvParam);
        // The caller's cbSize is read before anything is written, since it decides how many bytes
        // may be copied back.
        UINT size = ncm->cbSize;
        if (size != sizeof(NONCLIENTMETRICSW) && size != offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        LOGFONTW font = InterfaceFont();
        // Filled in full locally, then copied only up to the caller's size. iPaddedBorderWidth is
        // the last field, so the shorter size leaves out just that one and nothing is written past
        // a smaller structure.
        NONCLIENTMETRICSW m{};
        m.cbSize = size;
        m.iBorderWidth = 1;
        m.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        m.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        m.iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
        m.iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
        m.lfCaptionFont = font;
        m.iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
        m.iSmCaptionHeight = GetSystemMetrics(SM_CYSMSIZE);
        m.lfSmCaptionFont = font;
        m.iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
        m.iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
        m.lfMenuFont = font;
        m.lfStatusFont = font;
        m.lfMessageFont = font;
        m.iPaddedBorderWidth = GetSystemMetrics(SM_CXPADDEDBORDER);
        std::memcpy(ncm, &m, size);
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
