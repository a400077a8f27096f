// DefWindowProc: what a window does with a message its procedure leaves alone.
#include "platform/user/internal/frame.h"
#include "platform/user/internal/geometry.h"
#include "platform/user/internal/menubar.h"
#include "platform/user/internal/metrics.h"
#include "platform/user/internal/paint.h"
#include "platform/user/internal/widget.h"
#include "platform/user/internal/x11server.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/platformwindow.h"
#include "platform/user/simulate.h"
#include "platform/user/window.h"

#include <QWindow>

#include <cstring>
#include <utility>

using namespace platform::user;

namespace {

constexpr LRESULT kNotifyFormatUnicode = 2;  // NFR_UNICODE

// Null means either a top-level window or an unknown handle, so callers also use this as the test
// for a child. The lock is released on return, which lets them send messages to the parent.
HWND ParentOf(HWND hwnd) {
    Guard guard(Reg().lock);
    WindowPtr w = Find(hwnd);
    return (w && w->IsChild()) ? w->parent : nullptr;
}

// In both forms of the message the first RECT holds the proposed window rectangle on entry and the
// client rectangle on return. For an unknown window it is left untouched.
LRESULT CalculateClient(HWND hwnd, BOOL calcValidRects, LPARAM lParam) {
    DWORD style = 0, exStyle = 0;
    bool menuBar = false;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return 0;
        style = w->style;
        exStyle = w->exStyle;
        menuBar = HasMenuBar(*w);
    }
    RECT* r = calcValidRects ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    // The layout works from a corner at 0,0, so its result is moved back to the window's place. A
    // window at 100,50 to 500,350 is laid out as 400 by 300; a client of 4,30 to 396,296 then
    // becomes 104,80 to 496,346.
    FrameLayout f = LayOutFrame(style, exStyle, r->right - r->left, r->bottom - r->top, true, menuBar);
    *r = RECT{r->left + f.client.left, r->top + f.client.top, r->left + f.client.right, r->top + f.client.bottom};
    return 0;
}

// WM_MOVE and WM_SIZE are derived here from WM_WINDOWPOSCHANGED, so a procedure that keeps that
// message to itself does not get them from this path. The geometry is copied first because the
// messages are sent without the lock.
void AfterWindowPosChanged(HWND hwnd, const WINDOWPOS& wp) {
    RECT rect{}, client{};
    DWORD style = 0;
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return;
        rect = w->rect;
        client = w->client;
        style = w->style;
    }
    if (!(wp.flags & SWP_NOCLIENTMOVE))
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left + client.left, rect.top + client.top));
    // A state change forces WM_SIZE even when the flags say the client size stayed the same.
    if (!(wp.flags & SWP_NOCLIENTSIZE) || (wp.flags & kSwpStateChanged)) {
        // Minimised is tested first: a window with both style bits reports SIZE_MINIMIZED and a
        // size of 0 by 0.
        WPARAM type = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        int cx = type == SIZE_MINIMIZED ? 0 : client.right - client.left;
        int cy = type == SIZE_MINIMIZED ? 0 : client.bottom - client.top;
        SendMessageW(hwnd, WM_SIZE, type, MAKELPARAM(cx, cy));
    }
}

// The parent is asked first, and a nonzero answer from it ends the matter. Returning FALSE means
// that no cursor was set here.
LRESULT SetCursorFor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (HWND parent = ParentOf(hwnd))
        if (SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
    // The cast to SHORT keeps negative hit codes negative: HTERROR is -2 and arrives as 0xFFFE in
    // the low word.
    auto hit = static_cast<SHORT>(LOWORD(lParam));
    UINT mouse = HIWORD(lParam);
    if (hit == HTERROR) {
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
            MessageBeep(0);
        return FALSE;
    }
    LPCWSTR shape = IDC_ARROW;
    switch (hit) {
    case HTCLIENT: {
        HCURSOR classCursor = nullptr;
        {
            Guard guard(Reg().lock);
            if (WindowPtr w = Find(hwnd))
                classCursor = w->cls->cursor;
        }
        if (!classCursor)
            return FALSE;
        SetCursor(classCursor);
        return TRUE;
    }
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    default: break;
    }
    SetCursor(LoadCursorW(nullptr, shape));
    return TRUE;
}

// Kept per thread, so an observer hears only of drags started on the thread that set it.
thread_local platform::WindowDragObserver t_dragObserver;

// command: SC_MOVE or SC_SIZE with the hit-test code or side in its low four bits
// (a caption press sends SC_MOVE | HTCAPTION); pressed: where, on the screen.
// A child window is dragged inside its parent by the layer, a top-level
// window by the window manager.
void StartSystemMoveOrSize(HWND hwnd, UINT command, POINT pressed) {
    // SC_MOVE | HTCAPTION is 0xF012; masking with 0xFFF0 gives 0xF010, SC_MOVE. For a move the low
    // bits are a hit code and not a side, so side is forced to 0.
    const bool move = (command & 0xFFF0) == SC_MOVE;
    const UINT side = move ? 0 : command & 0x0F;
    // Chosen from the system menu (no hit code, no side): the arrow keys
    // move or size a child window.
    if ((command & 0x0F) == 0 && ParentOf(hwnd)) {
        MoveOrSizeChildByKeys(hwnd, move);
        return;
    }
    // A press and release with no time between them (a touchpad's tap) may
    // be over before the press is handled: then there is nothing to move.
    if (DesktopFirstButtonDown() == false)
        return;
    if (ParentOf(hwnd)) {
        DragChildWindow(hwnd, side, pressed);
        return;
    }
    // Child windows have returned by now, so the observer is told of top-level windows only. It is
    // called before the native window is looked up, so a call does not prove that the drag begins.
    if (t_dragObserver)
        t_dragObserver(hwnd, move, side);
    QWindow* window = nullptr;
    {
        Guard guard(Reg().lock);
        // Looked up only after the observer has run, since that may have changed the window. The
        // QWindow pointer is copied out so that Qt is called without the lock.
        WindowPtr w = Find(hwnd);
        if (!w || !w->widget || !w->widget->isWindow())
            return;
        window = w->widget->windowHandle();
    }
    if (!window)
        return;
    if (move) {
        // Qt returns false when the platform does not start the move; the release is then not
        // waited for.
        if (window->startSystemMove())
            EndDesktopMoveOnRelease(window->winId());
        return;
    }
    // The side in the low bits: WMSZ_LEFT 1, RIGHT 2, TOP 3, TOPLEFT 4, TOPRIGHT 5, BOTTOM 6, BOTTOMLEFT 7, BOTTOMRIGHT 8.
    static const Qt::Edges kEdges[] = {
        {},
        Qt::LeftEdge,
        Qt::RightEdge,
        Qt::TopEdge,
        Qt::TopEdge | Qt::LeftEdge,
        Qt::TopEdge | Qt::RightEdge,
        Qt::BottomEdge,
        Qt::BottomEdge | Qt::LeftEdge,
        Qt::BottomEdge | Qt::RightEdge,
    };
    // Four bits can hold 0 to 15 but the table ends at 8, so the range is checked before indexing.
    // SC_SIZE with 8 in the low bits resizes by the bottom and right edges; 0 and 9 to 15 do
    // nothing.
    if (side >= 1 && side <= 8 && window->startSystemResize(kEdges[side]))
        EndDesktopMoveOnRelease(window->winId());
}

// The low four bits are dropped to choose the command, but a move or size gets them back, because
// they tell where the frame was pressed. Closing only sends WM_CLOSE, so the procedure can still
// decline.
LRESULT SystemCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    UINT command = static_cast<UINT>(wParam) & 0xFFF0;
    switch (command) {
    case SC_CLOSE:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        break;
    case SC_MOVE:
    case SC_SIZE:
        StartSystemMoveOrSize(hwnd, static_cast<UINT>(wParam) & 0xFFFF,
                              POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    default:
        break;
    }
    return 0;
}

// The capacity includes the terminator: "abc" with capacity 3 copies 2 characters and returns 2.
// Capacity 0 is turned away first, because the unsigned capacity - 1 would wrap round.
int CopyText(const std::wstring& text, WPARAM capacity, LPWSTR buffer) {
    if (!buffer || capacity == 0)
        return 0;
    int count = static_cast<int>(std::min<std::size_t>(text.size(), capacity - 1));
    std::wmemcpy(buffer, text.c_str(), count);
    buffer[count] = L'\0';
    return count;
}

}  // namespace

// The previous observer is handed back, so a caller can put it in place again when done.
platform::WindowDragObserver platform::SetWindowDragObserver(WindowDragObserver observer) {
    return std::exchange(t_dragObserver, std::move(observer));
}

// Fields of the window are read and written under the registry lock, and what a case needs later
// is copied out, so that no message is sent from here with the lock held. Messages without a case,
// and unknown windows, get 0.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowPtr w = Find(hWnd);
    if (!w)
        return 0;
    switch (Msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The name may be a resource number packed into the pointer, which must not be read as a
        // string. Returning TRUE lets the creation go on.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            Guard guard(Reg().lock);
            w->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_NCCALCSIZE:
        return CalculateClient(hWnd, static_cast<BOOL>(wParam), lParam);
    case WM_NCHITTEST:
        return HitTestFrame(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        PaintFrame(hWnd);
        return 0;
    case WM_NCACTIVATE:
        InvalidateFrame(hWnd);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // An empty paint: in Win32 the pair validates the update region, and without it WM_PAINT
        // would keep coming back.
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return EraseWithClassBackground(hWnd, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_WINDOWPOSCHANGED:
        AfterWindowPosChanged(hWnd, *reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_SETTEXT: {
        // Copied so that the same text can be stored under the lock and shown as the title after
        // it is released. Only a widget that is a window of its own has a title to set.
        std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        QWidget* top = nullptr;
        {
            Guard guard(Reg().lock);
            w->text = text;
            if (w->widget && w->widget->isWindow())
                top = w->widget;
        }
        if (top)
            top->setWindowTitle(platform::user::ShownQString(text));
        InvalidateFrame(hWnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        std::wstring text;
        {
            Guard guard(Reg().lock);
            text = w->text;
        }
        return CopyText(text, wParam, reinterpret_cast<LPWSTR>(lParam));
    }
    case WM_GETTEXTLENGTH: {
        Guard guard(Reg().lock);
        return static_cast<LRESULT>(w->text.size());
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU) {
            KeyMenu(hWnd, static_cast<wchar_t>(lParam));
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_MOUSEMENU) {
            ClickMenuBar(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        return SystemCommand(hWnd, wParam, lParam);
    case WM_ACTIVATE:
        // The high word is nonzero for a minimised window, which is activated without taking the
        // focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hWnd);
        return 0;
    case WM_MOUSEACTIVATE:
        // A parent's nonzero answer decides for the child; with no parent or an answer of 0 the
        // window is activated.
        if (HWND parent = ParentOf(hWnd))
            if (LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam))
                return r;
        return MA_ACTIVATE;
    case WM_SETCURSOR:
        return SetCursorFor(hWnd, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // On the window's own caption: its system menu.
        if (Msg == WM_CONTEXTMENU && reinterpret_cast<HWND>(wParam) == hWnd) {
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (const LRESULT hit = HitTestFrame(hWnd, at); hit == HTCAPTION || hit == HTSYSMENU) {
                TrackSystemMenu(hWnd, at, false);
                return 0;
            }
        }
        // Children hand these to their parents.
        if (HWND parent = ParentOf(hWnd))
            return SendMessageW(parent, Msg, wParam, lParam);
        return 0;
    case WM_NCRBUTTONUP:
        SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_CONTEXTMENU carries screen coordinates while WM_RBUTTONUP has client ones.
        // WM_NCRBUTTONUP is already in screen coordinates, so it passes its lParam on unchanged.
        ClientToScreen(hWnd, &p);
        SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_KEYUP:
        // The position 0xFFFF, 0xFFFF reads back as -1, -1, which marks a menu asked for by
        // keyboard and not at a point.
        if (wParam == VK_APPS)
            SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(0xFFFF, 0xFFFF));
        return 0;
    case WM_SYSCHAR:
        // Alt and a letter: the menu bar item with that mnemonic; Alt+Space: the system menu.
        if (lParam & (1 << 29))
            SendMessageW(TopLevelOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SYSKEYUP:
        // Alt or F10 pressed and released alone enters the menu bar.
        if ((wParam == VK_MENU || wParam == VK_F10) && static_cast<WPARAM>(CurrentThread().menuKeyAlone) == wParam) {
            // Cleared before the send, so that a key release handled while the menu is open does
            // not match again.
            CurrentThread().menuKeyAlone = 0;
            SendMessageW(TopLevelOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    // Each first press records whether it was Alt or plain F10, and any other key here resets the
    // record to 0. Pressing Alt and then F4 leaves 0, so releasing Alt does not enter the menu
    // bar.
    case WM_SYSKEYDOWN:
        if (!(lParam & (1 << 30)))  // a repeat keeps what the first press said
            CurrentThread().menuKeyAlone =
                (wParam == VK_MENU || (wParam == VK_F10 && GetKeyState(VK_SHIFT) >= 0)) ? static_cast<int>(wParam) : 0;
        // Posted, not sent, so that the window is not closed while this key message is still being
        // handled.
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            HWND top = TopLevelOf(hWnd);
            PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
            SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(0xFFFF, 0xFFFF));
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTMENU) {
            SendMessageW(hWnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
            return 0;
        }
        TrackFrameButton(hWnd, static_cast<LRESULT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION) {
            // Restores a minimised or maximised window, else maximises it.
            Guard guard(Reg().lock);
            // Restoring is tested first and does not need WS_MAXIMIZEBOX; a normal window without
            // that style ignores the double click.
            if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
                PostMessageW(hWnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
            else if (w->style & WS_MAXIMIZEBOX)
                PostMessageW(hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, lParam);
        }
        return 0;
    case WM_SETREDRAW: {
        Guard guard(Reg().lock);
        w->redraw = wParam != 0;
        return 0;
    }
    case WM_CANCELMODE:
        // Another window's capture is left alone.
        if (GetCapture() == hWnd)
            ReleaseCapture();
        return 0;
    case WM_QUERYUISTATE: {
        Guard guard(Reg().lock);
        return w->uiState;
    }
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE: {
        // The low word is the action and the high word the bits it applies to. With a state of 7,
        // UIS_CLEAR with bits 3 leaves 4, while UIS_INITIALIZE with bits 3 replaces the state with
        // 3.
        WORD action = LOWORD(wParam);
        WORD bits = HIWORD(wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE);
        std::vector<HWND> children;
        {
            Guard guard(Reg().lock);
            if (action == UIS_SET)
                w->uiState |= bits;
            else if (action == UIS_CLEAR)
                w->uiState &= static_cast<WORD>(~bits);
            else if (action == UIS_INITIALIZE)
                w->uiState = bits;
            // A copy, because a child's handler may create or destroy windows and so change the
            // list during the loop. Each child that passes the message on to this function hands
            // it to its own children in turn.
            children = w->children;
        }
        for (HWND child : children)
            SendMessageW(child, WM_UPDATEUISTATE, wParam, 0);
        return 0;
    }
    case WM_NOTIFYFORMAT:
        return kNotifyFormatUnicode;
    // The answer stands for a brush: a system colour index plus one, the form ResolveBrush turns
    // back into a colour.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return static_cast<LRESULT>(COLOR_BTNFACE + 1);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return static_cast<LRESULT>(COLOR_WINDOW + 1);
    case WM_CTLCOLORSCROLLBAR:
        return static_cast<LRESULT>(COLOR_SCROLLBAR + 1);
    default:
        return 0;
    }
}
