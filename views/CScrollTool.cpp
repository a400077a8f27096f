/*
 * Draws and runs a scroll bar over a 64-bit range, with an arrow at each end and a thumb whose
 * length follows the page. SetRange stores the range, and UpdateGeometry turns it and the client
 * size into arrow size, track length and whether a thumb fits; hit tests and painting work from
 * these. Presses, repeat timers and the wheel go through Scroll, and thumb movement through Drag.
 * Drag, and Scroll unless a delegate takes it over, end in SetPosition, which clamps the value and
 * tells the parent by WM_NOTIFY. Input, timers and painting share the pressed and hot flags of the
 * parts.
 */
#include "views/CScrollTool.h"

#include <algorithm>
#include <climits>

#include "foundation/renderer/GraphEx.h"
#include "platform/gdi/scrollarrow.h"
#include "views/IMutableScroller.h"

namespace {

// The grip's 8×8 dot pattern, one WORD-aligned row each: the clear bits are
// the dots, at (0,0), (4,0), (2,2), (6,2) and again four rows lower.
constexpr WORD kGripRows[8] = {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF};

constexpr DWORD kPatternAnd = 0x00A000C9;  // destination AND pattern
constexpr DWORD kPatternOr = 0x00FA0089;   // destination OR pattern

// Ranges may span more than 2^63 ns (negative minimum), and the products of
// a range with pixels more than 64 bits: both are taken in 128 bits.
using Wide = __int128;

}  // namespace

BEGIN_MESSAGE_MAP(CScrollTool, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_MOUSEWHEEL()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CScrollTool::CScrollTool() {
    // The brush no longer needs the bitmap once it is made. A monochrome pattern brush paints
    // clear bits in the text colour and set bits in the background colour, which PaintThumb relies
    // on.
    CBitmap pattern;
    pattern.CreateBitmap(8, 8, 1, 1, kGripRows);
    m_gripBrush.CreatePatternBrush(&pattern);
}

CScrollTool::~CScrollTool() {
    // Timer ids are part + 1, as in Press and OnTimer, and a part has a timer only while it is
    // pressed.
    if (m_hWnd && ::IsWindow(m_hWnd))
        for (int part = 0; part < kParts; ++part)
            if (m_pressed[part])
                KillTimer(part + 1);
}

BOOL CScrollTool::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, bool horizontal) {
    // Set before the window exists, because creating it already sends WM_SIZE and OnSize lays out
    // along this axis.
    m_horizontal = horizontal;
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

// A size of -1 returns to the automatic one that UpdateGeometry works out.
void CScrollTool::SetArrowSize(int pixels) {
    m_fixedArrowSize = pixels;
    CRect client;
    GetClientRect(&client);
    UpdateGeometry(client.Width(), client.Height());
}

// Refuses a range that leaves nothing to scroll: with 0 to 100 and a page of 100 the tool is
// disabled, the position goes to the minimum without a kPositionSet, and the result is false. An
// accepted range does not enable the window again.
bool CScrollTool::SetRange(std::int64_t minimum, std::int64_t maximum, std::int64_t line, std::int64_t page,
                           bool redraw) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_line = line;
    m_page = page;
    if (page < 0 || line < 0 || Wide(minimum) + page >= maximum) {
        m_thumbShown = false;
        EnableWindow(FALSE);
        m_position = minimum;
        return false;
    }
    // Brings the old position inside the new limits. The parent gets a kPositionSet here even when
    // the position stays the same.
    SetPosition(m_position, false);
    CRect client;
    GetClientRect(&client);
    UpdateGeometry(client.Width(), client.Height());
    if (redraw)
        Invalidate(FALSE);
    return true;
}

// The last position is the maximum less one page: with 0 to 1000 and a page of 100, a request for
// 950 from 880 gives 900 and a delta of 20. The parent is told on each call, synchronously and
// also for a delta of 0, so a parent that sets the position again while answering would recurse.
void CScrollTool::SetPosition(std::int64_t position, bool redraw) {
    const std::int64_t old = m_position;
    const Wide last = Wide(m_maximum) - m_page;
    Wide clamped = std::min<Wide>(position, last);
    clamped = std::max<Wide>(clamped, m_minimum);
    m_position = static_cast<std::int64_t>(clamped);
    Notify(kPositionSet, static_cast<std::int64_t>(Wide(m_position) - old));
    if (redraw)
        Invalidate(FALSE);
}

void CScrollTool::Scroll(int type) {
    if (!IsWindowEnabled())
        return;
    if (m_delegate) {
        m_delegate->Scroll(this, type);
    } else {
        // Indexed by part, so the order must match the part numbers.
        const Wide steps[kParts] = {-Wide(m_line), -Wide(m_page), Wide(m_page), Wide(m_line)};
        if (type >= 0 && type < kParts) {
            const Wide target =
                std::clamp<Wide>(Wide(m_position) + steps[type], INT64_MIN, INT64_MAX);
            SetPosition(static_cast<std::int64_t>(target), true);
        }
    }
    // The thumb may have moved under a resting mouse. Testing the last point again lets a held
    // page area stop repeating once the thumb reaches the pointer.
    UpdateHot(m_lastPoint);
}

void CScrollTool::Notify(UINT code, std::int64_t delta) {
    Notification notification{{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code}, delta,
                              code == kPositionSet ? m_overshoot : 0};
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
}

// --- Geometry -------------------------------------------------------------------------------

void CScrollTool::UpdateGeometry(int width, int height) {
    const int length = m_horizontal ? width : height;
    const int thickness = m_horizontal ? height : width;
    // Arrows are square unless a size is fixed, but share a short bar: a length of 20 and a
    // thickness of 17 give two arrows of 10 and no track.
    m_arrowSize = m_fixedArrowSize != -1 ? m_fixedArrowSize : std::min(thickness, length / 2);
    m_trackLength = length - 2 * m_arrowSize;
    // An empty range is handled apart, since the share below would divide by zero.
    if (m_minimum == m_maximum) {
        m_thumbShown = m_trackLength > 0;
    } else {
        const Wide share = Wide(m_page) * m_trackLength / (Wide(m_maximum) - m_minimum);
        m_thumbShown = std::max<Wide>(kMinThumbLength, share) < m_trackLength;
    }
}

int CScrollTool::Length() const {
    CRect client;
    GetClientRect(&client);
    return m_horizontal ? client.Width() : client.Height();
}

// The thumb takes the page's share of the track, but at least kMinThumbLength: a page of 100 in a
// range of 1000 on a track of 200 gives 20 pixels, if the minimum allows it.
std::int64_t CScrollTool::ThumbLength() const {
    if (m_minimum == m_maximum)
        return 0;
    const Wide share = Wide(m_trackLength) * m_page / (Wide(m_maximum) - m_minimum);
    return static_cast<std::int64_t>(std::clamp<Wide>(share, kMinThumbLength, INT_MAX));
}

// Scales by the room the thumb leaves rather than by the whole track, so the last position puts
// its end at the end of the track even when its length was raised to the minimum. With a track of
// 200, a thumb of 20, a range of 0 to 1000 and a page of 100, position 450 gives 450 * 180 / 900 =
// 90.
int CScrollTool::ThumbOffset() const {
    const long double span = static_cast<long double>(Wide(m_maximum) - m_minimum - m_page);
    if (!m_thumbShown || span <= 0)
        return 0;
    const long double room = static_cast<long double>(m_trackLength - ThumbLength());
    return static_cast<int>(static_cast<long double>(Wide(m_position) - m_minimum) * room / span);
}

// Start and end along the bar, the end excluded, so neighbours share no pixel; kParts stands for
// the thumb. For a length of 234, arrows of 17, a thumb of 20 and an offset of 90, the spans are
// 0-17, 17-107, thumb 107-127, 127-217 and 217-234.
std::pair<int, int> CScrollTool::Span(int part) const {
    const int length = Length();
    const int thumbStart = m_arrowSize + ThumbOffset();
    const int thumbEnd = thumbStart + static_cast<int>(ThumbLength());
    switch (part) {
    case LineBack: return {0, m_arrowSize};
    case PageBack: return {m_arrowSize, thumbStart};
    case PageForward: return {thumbEnd, length - m_arrowSize};
    case LineForward: return {length - m_arrowSize, length};
    default: return {thumbStart, thumbEnd};
    }
}

CRect CScrollTool::RectAlong(int start, int end) const {
    CRect client;
    GetClientRect(&client);
    return m_horizontal ? CRect(start, client.top, end, client.bottom) : CRect(client.left, start, client.right, end);
}

bool CScrollTool::OnThumb(CPoint p) const {
    const auto [start, end] = Span(kParts);
    return m_thumbShown && RectAlong(start, end).PtInRect(p);
}

bool CScrollTool::PartHolds(int part, CPoint p) const {
    // Without a thumb there is nothing to page around, though Span still returns page areas; the
    // arrows keep working.
    if ((part == PageBack || part == PageForward) && !m_thumbShown)
        return false;
    return PartRect(part).PtInRect(p);
}

// --- Input ----------------------------------------------------------------------------------

void CScrollTool::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    UpdateGeometry(cx, cy);
}

void CScrollTool::OnLButtonDown(UINT flags, CPoint point) {
    Press(point);
    CWnd::OnLButtonDown(flags, point);
}

// A double click is a second press.
void CScrollTool::OnLButtonDblClk(UINT flags, CPoint point) {
    Press(point);
    CWnd::OnLButtonDblClk(flags, point);
}

void CScrollTool::Press(CPoint point) {
    if (!IsWindowEnabled())
        return;
    if (OnThumb(point)) {
        m_thumbDragging = true;
        SetCapture();
        m_dragStartPosition = m_position;
        // Where the thumb was gripped, so that it does not jump to the pointer on the first move.
        m_dragOffset = Along(point) - Span(kParts).first;
        Notify(kDragStarted, 0);
        m_overshoot = 0;
    }
    for (int part = 0; part < kParts; ++part) {
        if (!PartHolds(part, point))
            continue;
        m_pressed[part] = true;
        // Keeps a clicked page area inverted until repeating starts, even if the first scroll
        // moves the thumb under the pointer and the area is no longer hot.
        m_pageFlash = part == PageBack || part == PageForward;
        m_repeatCount[part] = 0;
        SetTimer(part + 1, kRepeatInterval, nullptr);
        Scroll(part);
        SetCapture();
        Invalidate(FALSE);
    }
}

void CScrollTool::OnLButtonUp(UINT flags, CPoint point) {
    Release();
    CWnd::OnLButtonUp(flags, point);
}

// Ends whatever press or drag is under way and does nothing without one. OnEnable calls it as well
// as the button release.
void CScrollTool::Release() {
    for (int part = 0; part < kParts; ++part) {
        if (!m_pressed[part])
            continue;
        ReleaseCapture();
        KillTimer(part + 1);
        m_pressed[part] = false;
        m_pageFlash = false;
        Invalidate(FALSE);
    }
    if (m_thumbDragging) {
        // Cleared before kDragEnded goes out, so a parent that disables the tool while answering
        // does not cause a second one.
        m_thumbDragging = false;
        ReleaseCapture();
        Notify(kDragEnded, 0);
    }
}

void CScrollTool::OnMouseMove(UINT flags, CPoint point) {
    // Drag comes first, because the page areas tested by UpdateHot depend on where the thumb now
    // is.
    if (m_thumbDragging)
        Drag(point);
    UpdateHot(point);
    CWnd::OnMouseMove(flags, point);
}

void CScrollTool::Drag(CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Only the distance across the bar counts here. Beyond it the position returns to where the
    // drag began, and it follows the pointer again once that comes back.
    const bool inside = m_horizontal
                            ? point.y > client.top - kSnapBackDistance && point.y < client.bottom + kSnapBackDistance
                            : point.x > client.left - kSnapBackDistance && point.x < client.right + kSnapBackDistance;
    const int along = Along(point);
    const int length = Length();
    // Pixels past either end, signed: on a length of 234, 240 gives 6 and -4 gives -4. SetPosition
    // passes it on to the parent, so it must be set first.
    m_overshoot = along > length ? along - length : along < 0 ? along : 0;
    std::int64_t target = m_dragStartPosition;
    const long double room = static_cast<long double>(m_trackLength - ThumbLength());
    if (inside && room > 0) {
        // The wanted thumb offset, which reverses ThumbOffset: pointer 112, grip 5 and arrow 17
        // give 90, and 900 * 90 / 180 is position 450.
        const long double p = along - m_dragOffset - m_arrowSize;
        const long double span = static_cast<long double>(Wide(m_maximum) - m_minimum - m_page);
        const long double moved = std::clamp<long double>(span * p / room, -0x1p63L, 0x1p63L - 1);
        target = static_cast<std::int64_t>(
            std::clamp<Wide>(Wide(m_minimum) + static_cast<Wide>(moved), INT64_MIN, INT64_MAX));
    }
    SetPosition(target, true);
}

void CScrollTool::UpdateHot(CPoint point) {
    m_lastPoint = point;
    bool changed = false;
    for (int part = 0; part < kParts; ++part) {
        const bool hot = PartRect(part).PtInRect(point) != FALSE;
        changed |= hot != m_hot[part];
        m_hot[part] = hot;
    }
    if (changed)
        Invalidate(FALSE);
}

void CScrollTool::OnTimer(UINT_PTR id) {
    const int part = static_cast<int>(id) - 1;
    if (part < 0 || part >= kParts || !m_pressed[part]) {
        CWnd::OnTimer(id);
        return;
    }
    // The first kRepeatDelayTicks ticks are only counted, which makes the pause between the first
    // scroll and the repeats.
    if (m_repeatCount[part] < kRepeatDelayTicks) {
        ++m_repeatCount[part];
        return;
    }
    if (m_pageFlash) {
        m_pageFlash = false;
        Invalidate(FALSE);
    }
    // Off the part the timer keeps running, so scrolling resumes when the pointer returns.
    if (m_hot[part])
        Scroll(part);
}

BOOL CScrollTool::OnMouseWheel(UINT, short delta, CPoint) {
    // Used when the system setting cannot be read.
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    for (UINT i = 0; i < lines; ++i)
        Scroll(delta <= 0 ? LineForward : LineBack);
    return TRUE;
}

void CScrollTool::OnEnable(BOOL enable) {
    CWnd::OnEnable(enable);
    // SetRange can disable the tool in the middle of a press or drag; this stops the timers, frees
    // the capture and lets the parent see the drag end.
    if (!enable)
        Release();
    Invalidate(FALSE);
}

// --- Painting -------------------------------------------------------------------------------

void CScrollTool::OnPaint() {
    CPaintDC dc(this);
    PaintArrows(dc, dc.m_ps.rcPaint);
    PaintTrack(dc);
}

void CScrollTool::PaintArrows(CDC& dc, const RECT& paint) {
    const bool enabled = IsWindowEnabled();
    const UINT directions[2] = {m_horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP,
                                m_horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN};
    const int parts[2] = {LineBack, LineForward};
    for (int i = 0; i < 2; ++i) {
        const int part = parts[i];
        CRect rect = PartRect(part);
        CRect shown;
        if (!shown.IntersectRect(&rect, &paint))
            continue;
        // A held arrow looks pushed only while the pointer is over it, and plain when the pointer
        // has left it.
        const UINT state = m_pressed[part] && m_hot[part] ? DFCS_PUSHED
                           : enabled || m_pressed[part]   ? 0
                                                          : DFCS_INACTIVE;
        dc.DrawFrameControl(&rect, DFC_SCROLL, directions[i] | state);
    }
}

void CScrollTool::PaintTrack(CDC& dc) {
    const int length = Length();
    if (!m_thumbShown || !IsWindowEnabled()) {
        CRect track = RectAlong(m_arrowSize, length - m_arrowSize);
        // The halftone brush is monochrome and takes its two colours from the device context.
        const COLORREF oldBackground = dc.SetBkColor(::GetSysColor(COLOR_WINDOW));
        const COLORREF oldText = dc.SetTextColor(::GetSysColor(COLOR_BTNFACE));
        dc.FillRect(&track, CDC::GetHalftoneBrush());
        dc.SetBkColor(oldBackground);
        dc.SetTextColor(oldText);
        return;
    }
    for (int part : {PageBack, PageForward}) {
        CRect rect = PartRect(part);
        // Empty when the thumb rests against that arrow.
        if (rect.IsRectEmpty())
            continue;
        GraphEx_FillHalftoneRect(&dc, &rect, true);
        if (m_pressed[part] && (m_hot[part] || m_pageFlash))
            dc.InvertRect(&rect);
    }
    PaintThumb(dc, RectAlong(Span(kParts).first, Span(kParts).second));
}

void CScrollTool::PaintThumb(CDC& dc, CRect thumb) {
    dc.DrawEdge(&thumb, EDGE_RAISED, BF_RECT);
    CRect inside = thumb;
    inside.DeflateRect(2, 2);
    dc.FillSolidRect(&inside, ::GetSysColor(COLOR_BTNFACE));
    CRect grip = inside;
    grip.DeflateRect(2, 1, 2, 1);
    // One pixel less each way leaves room for the shadows, which are drawn one pixel right and
    // down.
    const int w = grip.Width() - 1, h = grip.Height() - 1;
    if (w <= 0 || h <= 0)
        return;
    CBrush* oldBrush = dc.SelectObject(&m_gripBrush);
    const COLORREF oldText = dc.SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    const COLORREF oldBackground = dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    // The light dots.
    dc.SetBrushOrg(grip.left, grip.top);
    dc.PatBlt(grip.left, grip.top, w, h, PATCOPY);
    // Their shadows, one pixel right and down: black dots first, then the
    // shadow colour ORed into them, so the rest stays as it is.
    dc.SetBrushOrg(grip.left + 1, grip.top + 1);
    // White leaves the destination unchanged under AND, as black does under OR, so the background
    // colour switches between the two passes.
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkColor(RGB(255, 255, 255));
    dc.PatBlt(grip.left + 1, grip.top + 1, w, h, kPatternAnd);
    dc.SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
    dc.SetBkColor(RGB(0, 0, 0));
    dc.PatBlt(grip.left + 1, grip.top + 1, w, h, kPatternOr);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBackground);
    dc.SelectObject(oldBrush);
}
