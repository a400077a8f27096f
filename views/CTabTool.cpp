/*
 * Draws a row of tabs that hang from the top edge, scrolls them sideways and turns clicks into
 * selection changes reported to the parent. Drawing and hit testing walk the tabs through the same
 * DrawTab, so a click lands where the tab was painted. Each paint recomputes m_overflow and may
 * pull m_offset back; Press and OnTimer rely on the values of the last paint. A pressed button
 * holds the mouse capture and a timer until StopButton ends both.
 */
#include "views/CTabTool.h"

#include <algorithm>
#include <climits>

#include "foundation/renderer/GraphEx.h"
#include "platform/gdi/scrollarrow.h"

BEGIN_MESSAGE_MAP(CTabTool, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CTabTool::CTabTool() {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    m_height = metrics.tmHeight + 3;
}

CTabTool::~CTabTool() = default;

BOOL CTabTool::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

void CTabTool::AddTab(const CString& caption) {
    m_captions.push_back(caption);
    // Before the window exists this selects the first tab without a notification, because
    // SelectTab then only stores the index.
    if (m_selected == -1)
        SelectTab(0);
}

void CTabTool::SelectTab(int index) {
    const int previous = m_selected;
    // Stored before the message goes out, so a parent that calls GetCurSel while handling it
    // already gets the new index.
    m_selected = index;
    if (m_hWnd == nullptr)
        return;
    Invalidate(FALSE);
    // The structure lives on the stack. That is enough because SendMessage returns only after the
    // parent has handled it; a posted message would outlive it.
    Notification notification{{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), kSelectionChanged}, index, previous};
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
}

CRect CTabTool::RightButtonRect() const {
    CRect client;
    GetClientRect(&client);
    return CRect(client.right - m_height, client.top, client.right, client.top + m_height);
}

CRect CTabTool::LeftButtonRect() const {
    CRect right = RightButtonRect();
    right.OffsetRect(-m_height, 0);
    return right;
}

// --- Painting -------------------------------------------------------------------------------

int CTabTool::DrawTab(CDC& dc, int& x, int y, COLORREF background, const CString& caption, bool draw) const {
    const CSize extent = dc.GetTextExtent(caption);
    const int cx = extent.cx;
    const int cy = extent.cy;
    const int h = m_height;
    if (GraphEx_CanUseAdvancedGraphics()) {
        if (draw) {
            const POINT outline[6] = {{x + 1, y},           {x + 1, y + cy - 1},      {x + 3, y + cy + 1},
                                      {x + cx + 5, y + cy + 1}, {x + cx + 7, y + cy}, {x + cx + 7 + cy, y}};
            GraphEx_DrawGradientPolygon(&dc, outline, 6, background,
                                        GraphEx_BlendColor(::GetSysColor(COLOR_BTNFACE), background, 2), POINT{x, y},
                                        POINT{x, y + cy + 1}, ::GetSysColor(COLOR_BTNSHADOW));
            dc.TextOut(x + 5, y + 1, caption);
        }
        // The step is smaller than the shape when cy exceeds 8, so the slanted right side runs
        // under the next tab: with cx 40 and cy 13 the outline ends at x + 60 and the next tab
        // starts at x + 55.
        x += cx + 15;
    } else {
        if (draw) {
            const POINT outline[4] = {{x, y},
                                      {x + h / 2 - 1, y + cy + 1},
                                      {x + h / 2 + cx + 3, y + cy + 1},
                                      {x + h / 2 + cx + 3 + h / 2 - 1, y}};
            CBrush brush(background);
            CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
            CBrush* oldBrush = dc.SelectObject(&brush);
            CPen* oldPen = dc.SelectObject(&pen);
            dc.Polygon(outline, 4);
            // The old pen and brush go back before the local ones are destroyed, as GDI objects
            // must not be deleted while selected.
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
            dc.TextOut(x + h / 2 + 1, y + 1, caption);
        }
        // Neighbours overlap here too: with h 16 and cx 40 the outline ends at x + 58, but the
        // next tab starts at x + 55.
        x += h / 2 + cx + 3 + h / 4;
    }
    return cy + 1;
}

int CTabTool::DrawTabs(CDC& dc, const CRect& client, int& x) {
    const int h = m_height;
    int selectedX = INT_MIN;
    x = client.left - m_offset;
    m_overflow = false;
    for (int i = 0; i < static_cast<int>(m_captions.size()); ++i) {
        if (i == m_selected) {
            selectedX = x;
            // Only measured here. OnPaint draws it last, so that it covers the slanted sides of
            // both neighbours.
            DrawTab(dc, x, -1, ::GetSysColor(COLOR_WINDOW), m_captions[static_cast<std::size_t>(i)], false);
        } else {
            DrawTab(dc, x, -1, ::GetSysColor(COLOR_BTNFACE), m_captions[static_cast<std::size_t>(i)], true);
        }
        // Overwritten for each tab; the value after the last one visited counts. x only grows, so
        // once set it stays set, and leaving the loop early cannot miss an overflow.
        m_overflow = client.right < x + 2 * h + kFreeRoom;
        if (client.right < x)
            break;
    }
    return selectedX;
}

void CTabTool::OnPaint() {
    // Constructed before the empty check, because it validates the update region; without it
    // WM_PAINT would keep coming.
    CPaintDC paintDc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC dc;
    dc.CreateCompatibleDC(&paintDc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paintDc, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    CFont* oldFont = dc.SelectObject(GraphEx_GetUIFont());
    dc.SetBkMode(TRANSPARENT);

    const int h = m_height;
    int x = 0;
    GraphEx_FillHalftoneRect(&dc, &client, true);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    int selectedX = DrawTabs(dc, client, x);
    // Free room while scrolled: scroll back so that no more than the buttons
    // and kFreeRoom stay empty at the right.
    if (x + 2 * h + kFreeRoom < client.right && m_offset >= 1) {
        // x + m_offset is the full width of the tabs. With tabs of 400 pixels, h 16, a client
        // width of 300 and offset 200, x is 200 and the offset becomes 400 + 42 - 300 = 142. The
        // tabs then end at 258, exactly 42 before the edge. They are drawn again because the first
        // pass used the old offset.
        m_offset = std::max(0, x + m_offset + 2 * h + kFreeRoom - client.right);
        GraphEx_FillHalftoneRect(&dc, &client, true);
        selectedX = DrawTabs(dc, client, x);
    }
    // INT_MIN means that the selected tab was not reached, or that the index matches no tab; the
    // check therefore also guards the access to m_captions.
    if (selectedX != INT_MIN) {
        dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        DrawTab(dc, selectedX, -1, ::GetSysColor(COLOR_WINDOW), m_captions[static_cast<std::size_t>(m_selected)],
                true);
    }
    // An offset alone also shows the buttons, since the left one is then needed to scroll back.
    if (m_overflow || m_offset > 0)
        PaintScrollButtons(dc);

    paintDc.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // Font and bitmap are deselected first: bitmap is destroyed before dc and could not be deleted
    // while still selected.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
}

void CTabTool::PaintScrollButtons(CDC& dc) {
    CRect right = RightButtonRect();
    UINT rightState = DFCS_SCROLLRIGHT;
    if (m_rightPressed && m_rightHover)
        rightState |= DFCS_PUSHED;
    // A button held down is not greyed when its end is reached, only after it is released.
    if (!m_overflow && !m_rightPressed)
        rightState |= DFCS_INACTIVE;
    ::DrawFrameControl(dc.m_hDC, &right, DFC_SCROLL, rightState);
    CRect left = LeftButtonRect();
    UINT leftState = DFCS_SCROLLLEFT;
    if (m_leftPressed && m_leftHover)
        leftState |= DFCS_PUSHED;
    if (m_offset == 0 && !m_leftPressed)
        leftState |= DFCS_INACTIVE;
    ::DrawFrameControl(dc.m_hDC, &left, DFC_SCROLL, leftState);
}

// OnPaint covers the whole client area from a memory bitmap, so erasing first would only flicker.
BOOL CTabTool::OnEraseBkgnd(CDC*) { return TRUE; }

// --- Mouse ----------------------------------------------------------------------------------

void CTabTool::OnLButtonDown(UINT, CPoint point) { Press(point); }

// A double click counts as a press.
void CTabTool::OnLButtonDblClk(UINT, CPoint point) { Press(point); }

void CTabTool::Press(CPoint point) {
    // The buttons are tested before the tabs because they are painted over them. A click swallowed
    // here without overflow costs nothing: the tabs then end at least 2 * h + kFreeRoom before the
    // right edge.
    if (RightButtonRect().PtInRect(point)) {
        if (!m_overflow)
            return;
        SetCapture();
        m_rightPressed = true;
        // Must be set before ScrollStep, which moves only while the pointer is over the button.
        m_rightHover = true;
        ScrollStep(true);
        m_rightRepeat = 0;
        SetTimer(kRightTimer, kRepeatInterval, nullptr);
        return;
    }
    if (LeftButtonRect().PtInRect(point)) {
        if (m_offset < 1)
            return;
        SetCapture();
        m_leftPressed = true;
        m_leftHover = true;
        ScrollStep(false);
        m_leftRepeat = 0;
        SetTimer(kLeftTimer, kRepeatInterval, nullptr);
        return;
    }
    CRect client;
    GetClientRect(&client);
    CClientDC dc(this);
    // DrawTab measures with the font selected in the dc, so this must be the one OnPaint uses, or
    // the hit areas would drift from the drawn tabs.
    CFont* oldFont = dc.SelectObject(GraphEx_GetUIFont());
    int x = client.left - m_offset;
    int hit = -1;
    for (int i = 0; i < static_cast<int>(m_captions.size()) && x <= client.right; ++i) {
        const int start = x;
        const int bottom = DrawTab(dc, x, -1, 0, m_captions[static_cast<std::size_t>(i)], false);
        // Each tab owns the range from its start up to the next start, so a click where two shapes
        // overlap goes to the right-hand one.
        if (point.x >= start && point.x < x && point.y >= client.top && point.y < bottom) {
            hit = i;
            break;
        }
    }
    dc.SelectObject(oldFont);
    if (hit != -1)
        SelectTab(hit);
}

void CTabTool::ScrollStep(bool right) {
    if (right) {
        // There is no upper limit here; the next paint takes back what goes too far.
        if (m_rightHover)
            m_offset += kScrollStep;
    } else if (m_leftHover) {
        m_offset = std::max(0, m_offset - kScrollStep);
    }
    Invalidate(FALSE);
}

void CTabTool::OnMouseMove(UINT, CPoint point) {
    const bool rightHover = RightButtonRect().PtInRect(point) != FALSE;
    const bool leftHover = LeftButtonRect().PtInRect(point) != FALSE;
    // Hover changes what is drawn only while a button is pressed, so other moves cause no repaint.
    const bool repaint =
        (m_rightPressed && rightHover != m_rightHover) || (m_leftPressed && leftHover != m_leftHover);
    m_rightHover = rightHover;
    m_leftHover = leftHover;
    if (repaint)
        Invalidate(FALSE);
}

void CTabTool::OnLButtonUp(UINT, CPoint) {
    StopButton(true);
    StopButton(false);
}

void CTabTool::StopButton(bool right) {
    bool& pressed = right ? m_rightPressed : m_leftPressed;
    // OnLButtonUp calls this for both buttons; the check keeps the capture and timer of an
    // unpressed one untouched.
    if (!pressed)
        return;
    pressed = false;
    ReleaseCapture();
    KillTimer(right ? kRightTimer : kLeftTimer);
    Invalidate(FALSE);
}

void CTabTool::OnTimer(UINT_PTR id) {
    const bool right = id == kRightTimer;
    // A tick already queued when KillTimer ran can still arrive; the pressed flag keeps it from
    // scrolling.
    if ((!right && id != kLeftTimer) || !(right ? m_rightPressed : m_leftPressed)) {
        CWnd::OnTimer(id);
        return;
    }
    int& repeat = right ? m_rightRepeat : m_leftRepeat;
    if (++repeat <= kRepeatDelayTicks)
        return;
    // The timer keeps running while the button is held, so scrolling resumes if a later paint
    // finds overflow again. The left side needs no such test, as ScrollStep stops at 0.
    if (right && !m_overflow)
        return;
    ScrollStep(right);
}

void CTabTool::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The buttons hang on the right edge and the overflow is found while painting, so the whole
    // strip must be redrawn.
    Invalidate(FALSE);
}

void CTabTool::OnDestroy() {
    if (m_rightPressed)
        KillTimer(kRightTimer);
    if (m_leftPressed)
        KillTimer(kLeftTimer);
    m_rightPressed = m_leftPressed = false;
    CWnd::OnDestroy();
}
