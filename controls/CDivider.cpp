/*
 * Lets the user drag a thin window and reports where it ended. A button press enters TrackDrag,
 * which works out the allowed range, shows a bar and pumps messages while it holds the capture;
 * TrackMessage clamps mouse moves into that range, and EndDrag moves the window and notifies the
 * parent. The window stays put until EndDrag, so DragBar can measure the bar's shift from it. Drag
 * positions are screen pixels, whereas m_position is in the parent's client pixels.
 */
#include "controls/CDivider.h"

#include "controls/CPropertyCtrl.h"
#include "foundation/renderer/GraphEx.h"

#include <algorithm>

namespace {

constexpr int kRidgeLength = 100;  // pixels, each ridge of the grip
constexpr int kRidgeThickness = 3;  // pixels
constexpr int kDragBarStyle = 1;   // framed

}  // namespace

BEGIN_MESSAGE_MAP(CDivider, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

BOOL CDivider::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, bool horizontal, bool grip) {
    m_horizontal = horizontal;
    m_grip = grip;
    // The cursor belongs to the window class, so the orientation must be known before the window
    // is made.
    LPCTSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, horizontal ? IDC_SIZENS : IDC_SIZEWE));
    if (!CWnd::Create(windowClass, nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    m_position = Along(rect);
    return TRUE;
}

void CDivider::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_grip) {
        PaintGrip(dc, client);
        return;
    }
    dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
    // The raised edge takes two pixels on each side; the fill must stay inside it.
    client.DeflateRect(2, 2);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
}

void CDivider::PaintGrip(CDC& dc, const CRect& client) {
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const CPoint centre = client.CenterPoint();
    // Across the axis the ridges cover -3 to 0 and 0 to 3 pixels from the centre.
    for (int ridge = 0; ridge < 2; ++ridge) {
        // Two ridges side by side, one on each side of the centre line.
        const int from = -kRidgeThickness + ridge * kRidgeThickness;
        CRect r = m_horizontal ? CRect(centre.x - kRidgeLength / 2, centre.y + from, centre.x + kRidgeLength / 2,
                                       centre.y + from + kRidgeThickness)
                               : CRect(centre.x + from, centre.y - kRidgeLength / 2,
                                       centre.x + from + kRidgeThickness, centre.y + kRidgeLength / 2);
        dc.DrawEdge(&r, BDR_RAISEDINNER, BF_RECT);
    }
}

void CDivider::OnLButtonDown(UINT nFlags, CPoint point) {
    CPoint screen = point;
    ClientToScreen(&screen);
    // Returns only when the drag is over, so the base class sees the press after the divider has
    // moved.
    TrackDrag(screen);
    CWnd::OnLButtonDown(nFlags, point);
}

void CDivider::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CWnd::OnWindowPosChanged(lpwndpos);
    // With SWP_NOMOVE, x and y carry no position and must not be stored.
    if (!(lpwndpos->flags & SWP_NOMOVE))
        m_position = m_horizontal ? lpwndpos->y : lpwndpos->x;
}

bool CDivider::DispatchPendingPaints() {
    MSG msg;
    // WM_QUIT comes through in spite of the WM_PAINT filter, so it is checked for and posted again
    // for the outer loop.
    while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        ::DispatchMessageW(&msg);
    }
    return true;
}

CRect CDivider::DragBar() const {
    CRect bar;
    GetWindowRect(&bar);
    // A divider at 200 grabbed at 203 has a grab offset of 3; with the mouse at 250 the bar shifts
    // by 250 - 200 - 3 = 47.
    const int shift = m_dragPosition - Along(bar) - m_grabOffset;
    bar.OffsetRect(m_horizontal ? 0 : shift, m_horizontal ? shift : 0);
    return bar;
}

void CDivider::TrackDrag(CPoint pressed) {
    // The screen is brought up to date before the bar is drawn over it.
    if (!DispatchPendingPaints())
        return;
    // Displays here have 32 bits per pixel, so the layered bar can always be
    // shown; the inverted bar on a locked desktop that 8-bit displays need
    // is not built.
    CWnd* parent = GetParent();
    CRect window;
    GetWindowRect(&window);
    CRect parentClient;
    parent->GetClientRect(&parentClient);
    CPoint origin(0, 0);
    parent->ClientToScreen(&origin);

    m_dragPosition = Along(pressed);
    m_grabOffset = m_dragPosition - Along(window);
    // The drag positions at which the divider touches the parent's edges.
    const int leading = m_grabOffset + Along(origin);
    const int trailing = leading + (m_horizontal ? parentClient.Height() - window.Height()
                                                 : parentClient.Width() - window.Width());
    // With the parent's client area starting at 100 and 400 high, a divider 6 high grabbed at
    // offset 3 has leading 103 and trailing 497; limits of 50 and 80 allow 153 to 417.
    m_minimum = leading + m_leadingLimit;
    // In a parent too small for both limits the leading one wins; std::clamp needs a maximum not
    // below the minimum.
    m_maximum = std::max(trailing - m_trailingLimit, m_minimum);

    CRect bar = DragBar();
    GraphEx_ShowDragRect(&bar, kDragBarStyle, false);
    SetCapture();
    MSG msg;
    // The loop also ends when another window takes the capture.
    while (::GetCapture() == m_hWnd) {
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!TrackMessage(msg))
            break;
    }
    EndDrag();
}

bool CDivider::TrackMessage(const MSG& msg) {
    switch (msg.message) {
    case WM_KEYDOWN:
        // Escape ends the drag like a release; other keys reach nobody.
        return msg.wParam != VK_ESCAPE;
    case WM_MOUSEMOVE: {
        // msg.pt is in screen coordinates, like the range, so no conversion is needed.
        const int position = std::clamp(Along(msg.pt), m_minimum, m_maximum);
        if (position != m_dragPosition) {
            m_dragPosition = position;
            CRect bar = DragBar();
            GraphEx_ShowDragRect(&bar, kDragBarStyle, false);
        }
        return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        return false;
    // Paints, timers and the like still reach their windows during the drag.
    default:
        ::DispatchMessageW(&msg);
        return true;
    }
}

void CDivider::EndDrag() {
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    GraphEx_ShowDragRect(nullptr, kDragBarStyle, true);

    CWnd* parent = GetParent();
    CRect place;
    GetWindowRect(&place);
    // Must be worked out while place is still in screen coordinates, as the drag position is.
    const int shift = m_dragPosition - Along(place) - m_grabOffset;
    parent->ScreenToClient(&place);
    place.OffsetRect(m_horizontal ? 0 : shift, m_horizontal ? shift : 0);
    // Sends WM_WINDOWPOSCHANGED before it returns, so m_position is up to date when the
    // notification copies it.
    SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
    UpdateWindow();

    // Also when it did not move: the parent lays out on every drag.
    Notification notification{{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), OCN_VALUECHANGED}, m_position};
    // hdr is the first member, so the parent can cast the NMHDR pointer to Notification; it points
    // to a local and is valid only during this call.
    parent->SendMessage(WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
}
