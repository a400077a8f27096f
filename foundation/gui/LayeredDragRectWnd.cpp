/*
 * Two entry points share one overlay window: GraphEx_ShowDragRect shows or hides it during a drag,
 * and GraphEx_FlashWindowRect blinks it twice over a window's frame. Both work only on a deep
 * display and make the window when it has no handle yet, so a failed creation is tried again on
 * the next use. ShowAt stores the style before it forces a repaint, and OnPaint hands that style
 * on to Draw. The repaint has to be immediate because the flash sleeps between its steps and
 * handles no messages meanwhile.
 */
#include "foundation/gui/LayeredDragRectWnd.h"

#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/GraphExState.h"
#include "resources/resource.h"

namespace {

constexpr BYTE kHalfTransparent = 128;
// The frame's width around the inner area, and the gap of the hint text.
constexpr int kFrame = 6;
constexpr int kTextGap = 10;
// How long a flash shows, and the pause after it, in ms.
constexpr DWORD kFlashShownMs = 70;
constexpr DWORD kFlashPauseMs = 100;

CLayeredDragRectWnd& DragWindow() {
    // Lives as long as the program; never destroyed at exit.
    static auto* const window = new CLayeredDragRectWnd;
    return *window;
}

// Per-monitor awareness (version 2) for the scope.
class PerMonitorDpiScope {
public:
    // The thread's former awareness is kept and put back when the scope ends. Copying is deleted
    // because a copy would restore it a second time.
    PerMonitorDpiScope() : m_previous(GraphEx_SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {}
    ~PerMonitorDpiScope() { GraphEx_RestoreThreadDpiAwarenessContext(m_previous); }
    PerMonitorDpiScope(const PerMonitorDpiScope&) = delete;
    PerMonitorDpiScope& operator=(const PerMonitorDpiScope&) = delete;

private:
    DPI_AWARENESS_CONTEXT m_previous;
};

bool IsDisplayDeep() { return graphex::S().deepDisplay; }

// The window's frame as the desktop composition shows it, else its rectangle.
RECT FrameBounds(CWnd* window) {
    RECT rect{};
    // The function is called through a stored pointer that may be null. GetWindowRect is only the
    // fallback, since on newer Windows its rectangle can include invisible resize borders.
    auto getAttribute = graphex::As<decltype(&DwmGetWindowAttribute)>(graphex::S().dwmGetWindowAttribute);
    if (!getAttribute ||
        FAILED(getAttribute(window->GetSafeHwnd(), DWMWA_EXTENDED_FRAME_BOUNDS, &rect, sizeof(rect))))
        window->GetWindowRect(&rect);
    return rect;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLayeredDragRectWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

bool CLayeredDragRectWnd::Create() {
    // A window keeps the DPI awareness its thread had at creation, so the scope must enclose
    // CreateEx.
    PerMonitorDpiScope awareness;
    CWnd* owner = AfxGetMainWnd();
    const bool made = CreateEx(WS_EX_LAYERED, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 1, 1,
                               owner ? owner->GetSafeHwnd() : nullptr, nullptr) != FALSE;
    // A layered window stays invisible until its attributes are set, so this is needed before the
    // first ShowAt can have an effect.
    if (made)
        GraphEx_SetLayeredWindowAttributes(m_hWnd, 0, kHalfTransparent, LWA_ALPHA);
    return made;
}

// The move itself paints nothing (SWP_NOREDRAW). RedrawWindow with RDW_UPDATENOW then paints the
// new size and style before ShowAt returns.
void CLayeredDragRectWnd::ShowAt(const RECT& rect, int style) {
    m_style = static_cast<BYTE>(style);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW);
    RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
}

void CLayeredDragRectWnd::Hide() {
    RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
    ShowWindow(SW_HIDE);
}

void CLayeredDragRectWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Drawn off screen, then copied at once.
    CDC buffer;
    buffer.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* previous = buffer.SelectObject(&bitmap);
    Draw(buffer, client);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &buffer, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the buffer, and GDI does not delete a bitmap that is still
    // selected, so the old one goes back first.
    buffer.SelectObject(previous);
}

void CLayeredDragRectWnd::Draw(CDC& dc, const CRect& client) const {
    const bool framed = m_style & kFramed;
    // With a caption 23 pixels high, the inner area starts at 25 instead of 6.
    const int inset = (m_style & kCaptionInset) ? GetSystemMetrics(SM_CYCAPTION) + 2 : kFrame;
    dc.FillSolidRect(&client, framed ? RGB(0, 0, 0) : GetSysColor(COLOR_HIGHLIGHT));
    // A frame is drawn only when some inner area is left. At a width of 14 the rectangle stays
    // plain black; at 15 the area is 3 pixels wide, and 1 pixel of shadow remains inside the ring.
    if (!framed || client.Width() <= 2 * kFrame + 2 || client.Height() <= inset + kFrame + 2)
        return;
    CRect area(client.left + kFrame, client.top + inset, client.right - kFrame, client.bottom - kFrame);
    dc.FillSolidRect(&area, GetSysColor(COLOR_BTNFACE));
    // Shrinking by one pixel leaves the face colour visible as a thin ring around the shadow fill.
    area.DeflateRect(1, 1);
    dc.FillSolidRect(&area, GetSysColor(COLOR_BTNSHADOW));
    if (!(m_style & kHintText))
        return;
    CString hint;
    hint.LoadString(IDS_DOCKING_HINT);
    area.DeflateRect(kTextGap, kTextGap);
    CFont* previousFont = dc.SelectObject(GraphEx_GetUIFont());
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(hint, &area, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS);
    dc.SelectObject(previousFont);
}

// False means the display is not deep and nothing was done here. True does not prove that a
// rectangle is visible, since creating the window may have failed. With hide set, rect is not read
// and no window is made.
bool GraphEx_ShowDragRect(const RECT* rect, int style, bool hide) {
    if (!IsDisplayDeep())
        return false;
    CLayeredDragRectWnd& window = DragWindow();
    if (hide) {
        if (window.GetSafeHwnd())
            window.Hide();
        return true;
    }
    if (!window.GetSafeHwnd())
        window.Create();
    if (window.GetSafeHwnd())
        window.ShowAt(*rect, style);
    return true;
}

void GraphEx_FlashWindowRect(CWnd* window) {
    window->SetFocus();
    // The composition's frame bounds are in physical pixels, not scaled for DPI, so the overlay
    // must be placed under the same per-monitor awareness.
    PerMonitorDpiScope awareness;
    const RECT rect = FrameBounds(window);
    CLayeredDragRectWnd& flash = DragWindow();
    // Each round takes 70 ms shown and 100 ms hidden, so the calling thread is blocked for about
    // 340 ms. Style 0 fills the whole rectangle with the highlight colour.
    for (int i = 0; i < 2; ++i) {
        if (IsDisplayDeep()) {
            if (!flash.GetSafeHwnd())
                flash.Create();
            if (flash.GetSafeHwnd())
                flash.ShowAt(rect, 0);
        }
        Sleep(kFlashShownMs);
        // The display depth is asked again after the sleep because it can change in the meantime.
        if (IsDisplayDeep() && flash.GetSafeHwnd())
            flash.Hide();
        Sleep(kFlashPauseMs);
    }
}
