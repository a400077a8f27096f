// The tool tip's window procedure. It learns where the mouse is from the
// messages relayed to it (TTM_RELAYEVENT), waits the initial delay on a
// timer, asks for callback texts when it shows, and hides after the
// automatic-pop delay, on a click or when the mouse leaves the tool.
#include "platform/controls/tooltip.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/registration.h"
#include "platform/controls/internal/tooltiptimers.h"
#include "platform/win32/resource.h"

#include <algorithm>
#include <utility>

using namespace platform::controls;

namespace {

// Runs one pop-up window for many registered tools. Two indices into the tool list carry the
// state: pending from a relayed mouse move until the initial timer fires, and shown from Show
// until Hide. Show fetches the text, notifies the tool's window, measures and places the tip, and
// starts the timer that ends it. Since the indices are positions, whatever reorders or shortens
// the list has to correct them, as DeleteTool does. Callback texts and notifications are sent
// messages, so their handlers can change the state in the middle of a method.
constexpr UINT kDefaultInitial = 500;   // ms, the double-click time on Windows
constexpr UINT kDefaultAutoPop = 5000;  // ms
constexpr UINT kDefaultReshow = 100;    // ms
constexpr int kMargin = 4;              // pixels around the text
constexpr std::size_t kDefaultTextBuffer = 80;  // characters a TOOLINFO text buffer holds when not told

// The text takes one of three forms, set by SetToolText: a private copy with info.lpszText null, a
// resource number in info.lpszText, or the callback marker there with callback set.
struct Tool {
    TOOLINFOW info{};
    std::wstring text;  // the tool's own text (not a callback, not a resource id)
    bool callback = false;
};

struct ToolTip {
    std::vector<Tool> tools;
    bool active = true;
    // Negative means no limit and a single line; 0 or more turns on word wrapping at that width.
    int maxWidth = -1;
    UINT initial = kDefaultInitial;
    UINT autoPop = kDefaultAutoPop;
    UINT reshow = kDefaultReshow;
    int pending = -1;  // the tool the mouse rests over, waiting for the initial delay
    int shown = -1;    // the tool whose tip shows
    std::wstring text; // what shows
    HFONT font = nullptr;
};

// The owner window and uId together identify a tool. A null b matches nothing, so FindTool gives
// -1 for it and callers may use their pointer once the index is not negative.
bool SameTool(const TOOLINFOW& a, const TOOLINFOW* b) { return b && a.hwnd == b->hwnd && a.uId == b->uId; }

int FindTool(const ToolTip& t, const TOOLINFOW* info) {
    for (std::size_t i = 0; i < t.tools.size(); ++i)
        if (SameTool(t.tools[i].info, info))
            return static_cast<int>(i);
    return -1;
}

void SetToolText(Tool& tool, LPCWSTR text) {
    // The marker is the pointer value -1 and must be recognised before anything reads through the
    // pointer.
    tool.callback = text == LPSTR_TEXTCALLBACKW;
    tool.text.clear();
    tool.info.lpszText = const_cast<LPWSTR>(text);
    if (!tool.callback && text && !IS_INTRESOURCE(text)) {
        // Copying lets the caller free its string after the message. The pointer is then cleared
        // so that it cannot be mistaken for a resource number.
        tool.text = text;
        tool.info.lpszText = nullptr;
    }
}

// The tool at a window's client point; `hwnd` is the window the mouse is over.
int ToolAt(const ToolTip& t, HWND hwnd, POINT p) {
    // The first match in order of registration wins. A TTF_IDISHWND tool covers its whole window
    // and its rectangle is ignored; other tools need the point inside theirs.
    for (std::size_t i = 0; i < t.tools.size(); ++i) {
        const TOOLINFOW& info = t.tools[i].info;
        if (info.uFlags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(info.uId) == hwnd)
                return static_cast<int>(i);
        } else if (info.hwnd == hwnd && PtInRect(&info.rect, p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SendNotify(HWND hwnd, const TOOLINFOW& info, UINT code) {
    NMHDR header{hwnd, info.uId, code};
    if (info.hwnd)
        SendMessageW(info.hwnd, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// The text a tool shows now: its own, a resource string, or the callback's answer.
std::wstring TextOfTool(HWND hwnd, ToolTip& t, int index) {
    Tool& tool = t.tools[static_cast<std::size_t>(index)];
    LPCWSTR text = tool.info.lpszText;
    HINSTANCE instance = tool.info.hinst;
    NMTTDISPINFOW info{};
    if (tool.callback) {
        info.hdr = NMHDR{hwnd, tool.info.uId, TTN_GETDISPINFOW};
        info.hinst = tool.info.hinst;
        info.uFlags = tool.info.uFlags;
        info.lParam = tool.info.lParam;
        // The owner may write into szText, point lpszText at its own string, or give a resource
        // number together with hinst.
        SendMessageW(tool.info.hwnd, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
        // The handler may have destroyed the tip or removed tools, so both are checked before
        // going on.
        if (!IsWindow(hwnd) || index >= static_cast<int>(t.tools.size()))
            return {};
        // Ends the string even if the handler filled the array completely.
        info.szText[std::size(info.szText) - 1] = L'\0';
        text = info.lpszText ? info.lpszText : info.szText;
        instance = info.hinst;
    } else if (!text) {
        return tool.text;
    }
    std::wstring result;
    if (IS_INTRESOURCE(text)) {
        wchar_t buffer[1024] = {};
        // If the resource is missing the buffer stays empty, and Show then displays no tip.
        LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 1024);
        result = buffer;
    } else {
        result = text;
    }
    // The handler asked for its answer to be kept. SetToolText clears the callback flag, so later
    // displays use the copy and do not ask again.
    if (tool.callback && (info.uFlags & TTF_DI_SETITEM))
        SetToolText(tool, result.c_str());
    return result;
}

// Shared by TipSize and Paint: text must be drawn with the flags it was measured with, or it would
// not fit the window.
UINT TextFormat(HWND hwnd, const ToolTip& t) {
    UINT format = DT_LEFT | DT_EXPANDTABS;
    // Line feeds break lines only once a width is set, as on Windows.
    format |= t.maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
    if (StyleOf(hwnd) & TTS_NOPREFIX)
        format |= DT_NOPREFIX;
    return format;
}

SIZE TipSize(HWND hwnd, const ToolTip& t) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontOrDefault(t.font));
    RECT r{0, 0, t.maxWidth >= 0 ? t.maxWidth : 0, 0};
    // DT_CALCRECT draws nothing and grows the rectangle to the text, which is why a width of 0
    // will do for a single line. A text of 120 by 16 gives a window of 128 by 24 with the margins.
    DrawTextW(dc, t.text.c_str(), static_cast<int>(t.text.size()), &r, TextFormat(hwnd, t) | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{r.right - r.left + 2 * kMargin, r.bottom - r.top + 2 * kMargin};
}

void Hide(HWND hwnd, ToolTip& t) {
    KillTimer(hwnd, kAutoPopTimer);
    // The index is cleared before any message goes out, so a nested call finds nothing shown and
    // TTN_POP is not sent twice.
    const int shown = std::exchange(t.shown, -1);
    if (shown < 0)
        return;
    ShowWindow(hwnd, SW_HIDE);
    if (shown < static_cast<int>(t.tools.size()))
        SendNotify(hwnd, t.tools[static_cast<std::size_t>(shown)].info, TTN_POP);
}

// Without TTS_ALWAYSTIP a tip appears just while the tool's top-level window is the active one.
bool MayShow(HWND hwnd, const Tool& tool) {
    if (StyleOf(hwnd) & TTS_ALWAYSTIP)
        return true;
    HWND root = GetAncestor(tool.info.hwnd, GA_ROOT);
    return root && GetActiveWindow() == root;
}

void Show(HWND hwnd, ToolTip& t, int index) {
    if (!t.active || index < 0 || index >= static_cast<int>(t.tools.size()) ||
        !MayShow(hwnd, t.tools[static_cast<std::size_t>(index)]))
        return;
    // Fetched before the state changes: if the text is empty or the window is gone, no tip counts
    // as shown and no TTN_SHOW goes out.
    std::wstring text = TextOfTool(hwnd, t, index);
    if (!IsWindow(hwnd) || text.empty() || index >= static_cast<int>(t.tools.size()))
        return;
    t.text = std::move(text);
    t.shown = index;
    SendNotify(hwnd, t.tools[static_cast<std::size_t>(index)].info, TTN_SHOW);
    if (!IsWindow(hwnd))
        return;
    const SIZE size = TipSize(hwnd, t);
    POINT at{};
    GetCursorPos(&at);
    // Moves the tip below the pointer: a cursor height of 32 gives 32 * 2 / 3 = 21 pixels.
    at.y += GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi)) {
        // The inner max keeps the upper limit from falling below the lower one when the tip is
        // wider than the work area, which std::clamp does not allow. Such a tip starts at the left
        // edge.
        at.x = std::clamp<LONG>(at.x, mi.rcWork.left, std::max<LONG>(mi.rcWork.left, mi.rcWork.right - size.cx));
        if (at.y + size.cy > mi.rcWork.bottom)
            at.y -= size.cy + GetSystemMetrics(SM_CYCURSOR);
    }
    // Showing the tip must not take activation from the window being used, hence SWP_NOACTIVATE.
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    SetTimer(hwnd, kAutoPopTimer, t.autoPop, nullptr);
}

void Relay(HWND hwnd, ToolTip& t, const MSG* msg) {
    if (!msg || !t.active)
        return;
    switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // A click ends the tip; the mouse must rest again for another.
        KillTimer(hwnd, kInitialTimer);
        t.pending = -1;
        Hide(hwnd, t);
        return;
    case WM_MOUSEMOVE:
        break;
    // Other relayed messages, such as keys, change nothing.
    default:
        return;
    }
    // The coordinates in the relayed message are relative to msg->hwnd, the same window the tools
    // are matched against.
    const int tool = ToolAt(t, msg->hwnd, PointOf(msg->lParam));
    if (tool < 0) {
        KillTimer(hwnd, kInitialTimer);
        t.pending = -1;
        Hide(hwnd, t);
        return;
    }
    // Further moves over the same tool do not restart the timer, so the delay counts from entering
    // the tool.
    if (tool == t.shown || tool == t.pending)
        return;
    // Must be read before Hide, which resets shown. Going straight from one tip to the next tool
    // uses the shorter reshow delay, 100 ms instead of 500 by default.
    const bool showing = t.shown >= 0;
    Hide(hwnd, t);
    t.pending = tool;
    SetTimer(hwnd, kInitialTimer, showing ? t.reshow : t.initial, nullptr);
}

void Paint(HWND hwnd, const ToolTip& t) {
    PaintContext paint(hwnd, t.font);
    HDC dc = paint.dc();
    if (!dc)
        return;
    RECT r = ClientRectOf(hwnd);
    FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    // The same margin that TipSize added on each side.
    RECT text{r.left + kMargin, r.top + kMargin, r.right - kMargin, r.bottom - kMargin};
    DrawTextW(dc, t.text.c_str(), static_cast<int>(t.text.size()), &text, TextFormat(hwnd, t));
}

LRESULT AddTool(ToolTip& t, const TOOLINFOW* info) {
    // The size is checked before the fields are read; a null or too short description is refused.
    if (!info || info->cbSize < TTTOOLINFOW_V1_SIZE)
        return FALSE;
    Tool tool;
    tool.info = TOOLINFOW{};
    // Copies no more than the caller's structure holds. Fields a shorter version lacks keep the
    // zeros set above.
    std::copy_n(reinterpret_cast<const BYTE*>(info), std::min<std::size_t>(info->cbSize, sizeof(TOOLINFOW)),
                reinterpret_cast<BYTE*>(&tool.info));
    tool.info.cbSize = sizeof(TOOLINFOW);
    SetToolText(tool, info->lpszText);
    const int existing = FindTool(t, info);
    // Adding a known tool replaces it at its old position, so pending and shown remain right.
    if (existing >= 0)
        t.tools[static_cast<std::size_t>(existing)] = tool;
    else
        t.tools.push_back(tool);
    return TRUE;
}

void DeleteTool(HWND hwnd, ToolTip& t, const TOOLINFOW* info) {
    const int index = FindTool(t, info);
    if (index < 0)
        return;
    // Hide has to run before the erase, while shown still leads to this tool's description for
    // TTN_POP.
    if (index == t.shown)
        Hide(hwnd, t);
    if (index == t.pending) {
        KillTimer(hwnd, kInitialTimer);
        t.pending = -1;
    }
    t.tools.erase(t.tools.begin() + index);
    // Later tools move down one place: with 3 shown, deleting tool 1 makes it 2. A value of -1 is
    // never greater than index and stays.
    if (t.shown > index)
        --t.shown;
    if (t.pending > index)
        --t.pending;
}

// Copies a tool's description out; its text goes into the caller's buffer
// of `capacity` characters (lpszText), never past it.
void FillToolInfo(const Tool& tool, TOOLINFOW* out, std::size_t capacity) {
    // The copy below overwrites both fields, so the caller's buffer and size are saved first and
    // put back afterwards.
    LPWSTR buffer = out->lpszText;
    const UINT size = out->cbSize;
    std::copy_n(reinterpret_cast<const BYTE*>(&tool.info), std::min<std::size_t>(size, sizeof(TOOLINFOW)),
                reinterpret_cast<BYTE*>(out));
    out->cbSize = size;
    out->lpszText = buffer;
    if (tool.callback) {
        // Hands back the marker and does not ask the owner for a text; TTM_GETTEXTW does ask.
        out->lpszText = LPSTR_TEXTCALLBACKW;
    } else if (!tool.text.empty() || !tool.info.lpszText) {
        if (buffer && buffer != LPSTR_TEXTCALLBACKW)
            CopyToBuffer(tool.text, capacity, buffer);
    } else {
        out->lpszText = tool.info.lpszText;  // a resource id
    }
}

LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ToolTip* t = AttachOrDetach<ToolTip>(hwnd, message);
    if (!t)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // Always a hidden pop-up, whatever the caller asked for.
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((StyleOf(hwnd) & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP));
        return 0;
    case WM_PAINT:
        Paint(hwnd, *t);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        // Lets the mouse reach the window beneath, so a tip under the pointer does not block its
        // tool.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SETFONT:
        t->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(t->font);
    case WM_TIMER:
        if (wParam == kInitialTimer) {
            // Windows timers repeat, so this one is stopped to fire once.
            KillTimer(hwnd, kInitialTimer);
            // Cleared before Show, which may send messages; a mouse move handled meanwhile can
            // then set a new pending tool without it being wiped afterwards.
            const int pending = std::exchange(t->pending, -1);
            Show(hwnd, *t, pending);
        } else if (wParam == kAutoPopTimer) {
            Hide(hwnd, *t);
        }
        return 0;
    case TTM_ACTIVATE:
        t->active = wParam != 0;
        // Switching off also drops a waiting tool, whose timer would otherwise keep running.
        if (!t->active) {
            KillTimer(hwnd, kInitialTimer);
            t->pending = -1;
            Hide(hwnd, *t);
        }
        return 0;
    case TTM_RELAYEVENT:
        Relay(hwnd, *t, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_POP:
        Hide(hwnd, *t);
        return 0;
    case TTM_ADDTOOLW:
        return AddTool(*t, reinterpret_cast<const TOOLINFOW*>(lParam));
    case TTM_DELTOOLW:
        DeleteTool(hwnd, *t, reinterpret_cast<const TOOLINFOW*>(lParam));
        return 0;
    case TTM_NEWTOOLRECTW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        const int index = FindTool(*t, info);
        // A non-negative index also proves that info is not null.
        if (index >= 0)
            t->tools[static_cast<std::size_t>(index)].info.rect = info->rect;
        return 0;
    }
    case TTM_UPDATETIPTEXTW:
    case TTM_SETTOOLINFOW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        const int index = FindTool(*t, info);
        if (index < 0)
            return 0;
        Tool& tool = t->tools[static_cast<std::size_t>(index)];
        // The tool is known to exist here, so AddTool replaces it in place and the count does not
        // change.
        if (message == TTM_SETTOOLINFOW)
            return AddTool(*t, info);
        tool.info.hinst = info->hinst;
        SetToolText(tool, info->lpszText);
        if (index == t->shown) {
            t->text = TextOfTool(hwnd, *t, index);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
        const int index = FindTool(*t, info);
        if (index < 0)
            return FALSE;
        FillToolInfo(t->tools[static_cast<std::size_t>(index)], info, kDefaultTextBuffer);
        return TRUE;
    }
    case TTM_GETTEXTW: {
        auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
        const int index = FindTool(*t, info);
        if (index < 0 || !info->lpszText)
            return 0;
        // The sender may give the capacity in wParam; 0 means the customary 80 characters.
        const std::size_t capacity = wParam ? static_cast<std::size_t>(wParam) : kDefaultTextBuffer;
        LPWSTR buffer = info->lpszText;
        return CopyToBuffer(TextOfTool(hwnd, *t, index), capacity, buffer);
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(t->tools.size());
    case TTM_HITTESTW: {
        auto* hit = reinterpret_cast<TTHITTESTINFOW*>(lParam);
        if (!hit)
            return FALSE;
        const int index = ToolAt(*t, hit->hwnd, hit->pt);
        if (index < 0)
            return FALSE;
        // FillToolInfo limits its copy by cbSize, so the size is set here and not taken from the
        // sender.
        hit->ti.cbSize = sizeof(TOOLINFOW);
        FillToolInfo(t->tools[static_cast<std::size_t>(index)], &hit->ti, kDefaultTextBuffer);
        return TRUE;
    }
    case TTM_GETCURRENTTOOLW: {
        if (t->shown < 0)
            return FALSE;
        if (auto* info = reinterpret_cast<TOOLINFOW*>(lParam))
            FillToolInfo(t->tools[static_cast<std::size_t>(t->shown)], info, kDefaultTextBuffer);
        return TRUE;
    }
    case TTM_SETMAXTIPWIDTH:
        return std::exchange(t->maxWidth, static_cast<int>(lParam));
    case TTM_GETMAXTIPWIDTH:
        return t->maxWidth;
    case TTM_SETDELAYTIME: {
        const auto ms = static_cast<int>(lParam);
        switch (wParam) {
        // A negative time restores the default for that delay.
        case TTDT_INITIAL: t->initial = ms < 0 ? kDefaultInitial : static_cast<UINT>(ms); break;
        case TTDT_AUTOPOP: t->autoPop = ms < 0 ? kDefaultAutoPop : static_cast<UINT>(ms); break;
        case TTDT_RESHOW: t->reshow = ms < 0 ? kDefaultReshow : static_cast<UINT>(ms); break;
        default:
            t->initial = ms < 0 ? kDefaultInitial : static_cast<UINT>(ms);
            // One value sets all three in the proportions of the defaults: 500 gives 5000 for the
            // automatic pop and 100 for the reshow.
            t->autoPop = ms < 0 ? kDefaultAutoPop : static_cast<UINT>(ms) * 10;
            t->reshow = ms < 0 ? kDefaultReshow : static_cast<UINT>(ms) / 5;
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        // Any other selector reads the initial delay.
        return wParam == TTDT_AUTOPOP ? t->autoPop : (wParam == TTDT_RESHOW ? t->reshow : t->initial);
    case TTM_UPDATE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

// CS_SAVEBITS lets Windows restore the screen under a short-lived tip without repainting the
// windows below.
void RegisterToolTipClass() { RegisterControlClass(TOOLTIPS_CLASSW, ToolTipProc, CS_SAVEBITS | CS_DROPSHADOW, IDC_ARROW); }

}  // namespace platform::controls
