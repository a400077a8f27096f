// The drag and resize loops of the program's dock context.
#include "app/docking/COrvalenDockContext.h"

#include "foundation/renderer/GraphEx.h"

#include <algorithm>
#include <cstdlib>

namespace {

// CBRS_ORIENT_HORZ holds the top and the bottom bit, so either side alone is enough. A style of 0,
// used here for no side at all, fails this test and the vertical one.
bool Horizontal(DWORD style) { return (style & CBRS_ORIENT_HORZ) != 0; }
bool Vertical(DWORD style) { return (style & CBRS_ORIENT_VERT) != 0; }

// The system's double border (pixels).
int DoubleBorderX() { return 2 * ::GetSystemMetrics(SM_CXBORDER); }
int DoubleBorderY() { return 2 * ::GetSystemMetrics(SM_CYBORDER); }

// A frame rectangle: the mini frame's borders around a bar's rectangle, less the double border.
CRect FrameAround(const CRect& bar) {
    CRect frame = bar;
    CMiniFrameWnd::CalcBorders(&frame, WS_CAPTION | WS_THICKFRAME);
    frame.InflateRect(-DoubleBorderX(), -DoubleBorderY());
    return frame;
}

// Shifts rect the least so that pt lies inside it.
void MoveToContain(CRect& rect, CPoint pt) {
    // A rectangle from 10 to 50 and a point at 70 give a shift of 20, to 30 to 70: the point ends
    // on the edge, which counts as inside. A point already within gives 0.
    const int dx = pt.x < rect.left ? pt.x - rect.left : pt.x > rect.right ? pt.x - rect.right : 0;
    const int dy = pt.y < rect.top ? pt.y - rect.top : pt.y > rect.bottom ? pt.y - rect.bottom : 0;
    rect.OffsetRect(dx, dy);
}

CControlBar* BarAt(const CDockBar& dockBar, INT_PTR index) {
    return dockBar.GetDockedControlBar(static_cast<int>(index));
}

// On the top and left sides the rows with low indexes lie at the frame's edge; on the other two
// sides the high ones do. The row walk and the order of fixed rows depend on this.
bool NearEnd(DWORD side) { return (side & (CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT)) != 0; }

}  // namespace

// The cast gives null for a bar that is no tool box, even in tool box mode. The rest of the class
// tests m_toolBox alone to choose between the two kinds of drag.
COrvalenDockContext::COrvalenDockContext(CControlBar* pBar, bool toolBoxMode) : CDockContext(pBar) {
    if (toolBoxMode)
        m_toolBox = dynamic_cast<IDockedToolBox*>(pBar);
}

// A context destroyed in the middle of a loop must still give back the mouse capture, the desktop
// lock and the desktop DC.
COrvalenDockContext::~COrvalenDockContext() {
    if (m_loopRunning)
        CancelLoop();
}

bool COrvalenDockContext::UseDragWindow() const { return GraphEx_CanUseAdvancedGraphics(); }

bool COrvalenDockContext::InitLoop() {
    // Paint what waits, so that the feedback is not painted over.
    MSG msg;
    // The message is only peeked at here and removed by GetMessageW below, which returns 0 for
    // WM_QUIT whatever the filter says.
    while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
        if (!::GetMessageW(&msg, nullptr, WM_PAINT, WM_PAINT)) {
            // The program is quitting: the quit stays for the main loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        ::DispatchMessageW(&msg);
    }
    // m_dwDockStyle holds the sides the bar may dock to, m_dwStyle the side it has now. The last
    // rectangle and size start empty because no feedback is on the screen yet.
    m_dwDockStyle = m_pBar->m_dwDockStyle;
    m_dwStyle = m_pBar->GetBarStyle() & CBRS_ALIGN_ANY;
    m_rectLast.SetRectEmpty();
    m_sizeLast = CSize(0, 0);
    m_bDitherLast = m_bFlip = m_bForceFrame = FALSE;
    m_loopRunning = true;
    if (!UseDragWindow()) {
        HWND desktop = ::GetDesktopWindow();
        // While the desktop is locked other windows cannot paint over the drawn frame.
        // DCX_LOCKWINDOWUPDATE lets this DC draw despite the lock, and is asked for only if the
        // lock was obtained.
        m_desktopLocked = ::LockWindowUpdate(desktop) != FALSE;
        HDC dc = ::GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | (m_desktopLocked ? DCX_LOCKWINDOWUPDATE : 0));
        if (dc && m_desktopDC.Attach(dc))
            m_pDC = &m_desktopDC;
    }
    return true;
}

// The feedback goes first, while the DC and the lock it was drawn under still exist. Each later
// step tests its own state, so a second call finds nothing to undo. m_dwOverDockStyle and the drag
// rectangles are left alone, because EndDrag reads them afterwards.
void COrvalenDockContext::CancelLoop() {
    if (m_loopRunning)
        DrawFocusRect(true);
    m_loopRunning = false;
    if (::GetCapture() == m_pBar->GetSafeHwnd())
        ::ReleaseCapture();
    if (m_desktopLocked)
        ::LockWindowUpdate(nullptr);
    m_desktopLocked = false;
    // m_pDC is set only when the attach worked. Detaching before the release leaves the CDC
    // without a handle that it would otherwise delete.
    if (m_pDC) {
        ::ReleaseDC(::GetDesktopWindow(), m_desktopDC.Detach());
        m_pDC = nullptr;
    }
}

BOOL COrvalenDockContext::StartDrag(CPoint pt) {
    // No loop while another window holds the mouse: nothing is touched.
    if (::GetCapture() || !m_pBar->GetSafeHwnd() || !m_pDockSite)
        return FALSE;
    if (m_toolBox) {
        m_toolBox->SetKeepSize(true);
        m_firstMove = true;
    }
    m_bDragging = TRUE;
    m_dragStart = pt;
    // Until Move sees the mouse leave the system's drag distance, releasing the button counts as a
    // click.
    m_draggedAway = false;
    if (!InitLoop()) {
        CancelLoop();
        return FALSE;
    }
    // An exception from a layout or a preview must not leave the desktop locked or the mouse
    // captured, so the loop is undone before it is passed on.
    try {
        if (m_toolBox)
            StartToolBoxDrag(pt);
        else
            StartToolBarDrag(pt);
        m_ptLast = pt;
        // The rectangles start at the bar's corner but have other shapes than the bar, so the
        // mouse may lie outside them. Each is shifted by itself until it holds the point.
        MoveToContain(m_rectDragHorz, pt);
        MoveToContain(m_rectDragVert, pt);
        MoveToContain(m_rectFrameDragHorz, pt);
        MoveToContain(m_rectFrameDragVert, pt);
        m_dwOverDockStyle = CanDock();
        // The offset is zero here; the call only shows the first feedback before the mouse moves.
        Move(pt);
        return Track();
    } catch (...) {
        CancelLoop();
        throw;
    }
}

void COrvalenDockContext::StartToolBarDrag(CPoint pt) {
    CRect rect;
    m_pBar->GetWindowRect(&rect);
    const DWORD barStyle = m_pBar->GetBarStyle();
    // A bar of dynamic size is asked for three layouts: docked across, docked upright and floating
    // at its last width. It floats in one shape only, so both frame rectangles are the same.
    if (barStyle & CBRS_SIZE_DYNAMIC) {
        m_rectDragHorz = CRect(rect.TopLeft(), m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK));
        m_rectDragVert = CRect(rect.TopLeft(), m_pBar->CalcDynamicLayout(0, LM_VERTDOCK));
        const CSize floating = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
        m_rectFrameDragHorz = FrameAround(CRect(rect.TopLeft(), floating));
        m_rectFrameDragVert = m_rectFrameDragHorz;
    } else if (barStyle & CBRS_SIZE_FIXED) {
        // A bar of fixed size has no floating layout of its own: each frame is wrapped around the
        // docked shape of its orientation.
        m_rectDragHorz = CRect(rect.TopLeft(), m_pBar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK));
        m_rectDragVert = CRect(rect.TopLeft(), m_pBar->CalcDynamicLayout(-1, LM_VERTDOCK));
        m_rectFrameDragHorz = FrameAround(m_rectDragHorz);
        m_rectFrameDragVert = FrameAround(m_rectDragVert);
    } else {
        // The bar keeps its shape; the other orientation is asked once and
        // centred on the point across the bar.
        const bool horizontal = Horizontal(m_dwStyle);
        const CSize other = m_pBar->CalcDynamicLayout(-1, horizontal ? LM_VERTDOCK : LM_HORZ | LM_HORZDOCK);
        if (horizontal) {
            m_rectDragHorz = rect;
            // For a bar 24 high and the mouse at 150 the left edge is 150 - 12 = 138, so an
            // upright shape 24 wide runs from 138 to 162 with the mouse in its middle.
            m_rectDragVert = CRect(CPoint(pt.x - rect.Height() / 2, rect.top), other);
        } else {
            m_rectDragVert = rect;
            m_rectDragHorz = CRect(CPoint(rect.left, pt.y - rect.Width() / 2), other);
        }
        m_rectFrameDragHorz = FrameAround(m_rectDragHorz);
        m_rectFrameDragVert = FrameAround(m_rectDragVert);
    }
}

void COrvalenDockContext::StartToolBoxDrag(CPoint) {
    // Track learns of Ctrl and Shift only from key messages, so keys already held when the drag
    // starts are read here. A negative state means the key is down.
    m_bForceFrame = ::GetKeyState(VK_CONTROL) < 0;
    m_bFlip = ::GetKeyState(VK_SHIFT) < 0;
    CRect rect;
    m_pBar->GetWindowRect(&rect);
    m_rectDragHorz = CRect(rect.TopLeft(), m_toolBox->GetHorzSize());
    m_rectDragVert = CRect(rect.TopLeft(), m_toolBox->GetVertSize());
    m_rectFrameDragHorz = FrameAround(CRect(rect.TopLeft(), m_toolBox->GetFloatSize()));
    m_rectFrameDragVert = m_rectFrameDragHorz;
    // The box's window lies below its floating frame's caption, or where a
    // floating frame's caption would start.
    const int caption = ::GetSystemMetrics(SM_CYSMCAPTION);
    // With a caption of 20 and a floating box whose window starts at 300, the docked shapes start
    // at 280. For a docked box it is the floating frames that move, 20 down.
    if (m_pBar->IsFloating()) {
        m_rectDragHorz.OffsetRect(0, -caption);
        m_rectDragVert.OffsetRect(0, -caption);
    } else {
        m_rectFrameDragHorz.OffsetRect(0, caption);
        m_rectFrameDragVert.OffsetRect(0, caption);
    }
}

BOOL COrvalenDockContext::StartResize(int nHitTest, CPoint pt) {
    if (::GetCapture() || !m_pBar->GetSafeHwnd() || !m_pDockSite)
        return FALSE;
    m_bDragging = FALSE;
    if (!InitLoop()) {
        CancelLoop();
        return FALSE;
    }
    try {
        CRect rect;
        m_pBar->GetWindowRect(&rect);
        m_ptLast = pt;
        m_nHitTest = nHitTest;
        const CSize size = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
        // The requested rectangle follows the mouse exactly, while the actual one holds the size
        // the bar's layout answered with. They start equal and may part as soon as Stretch runs.
        m_rectRequestedSize = CRect(rect.TopLeft(), size);
        m_rectActualSize = CRect(rect.TopLeft(), size);
        m_rectActualFrameSize = FrameAround(m_rectActualSize);
        // Only the width and height matter: a frame of 210 by 150 around a bar of 200 by 120
        // leaves 10 by 30, which Stretch adds to each new size.
        m_rectFrameBorders = CRect(CPoint(0, 0), m_rectActualFrameSize.Size() - m_rectActualSize.Size());
        m_dwOverDockStyle = 0;
        Stretch(pt);
        return Track();
    } catch (...) {
        CancelLoop();
        throw;
    }
}

// Runs its own message loop until the button, a cancelling key or the loss of the capture ends it.
// TRUE means the drag or resize was carried out; FALSE means that the bar was neither docked,
// floated nor resized.
BOOL COrvalenDockContext::Track() {
    if (::GetCapture()) {
        CancelLoop();
        return FALSE;
    }
    m_pBar->SetCapture();
    // Another window taking the capture ends the loop, and so does a quit, which is posted again
    // for the main loop. Both reach the CancelLoop at the end.
    while (::GetCapture() == m_pBar->m_hWnd) {
        MSG msg;
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_LBUTTONUP:
            if (m_bDragging && !m_draggedAway) {
                CancelLoop();  // a click
                return FALSE;
            }
            if (m_bDragging)
                EndDrag();
            else
                EndResize();
            return TRUE;
        case WM_MOUSEMOVE:
            if (m_bDragging)
                Move(msg.pt);
            else
                Stretch(msg.pt);
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            // Escape and the right button differ by mode: a drag is dropped, while a resize ends
            // with the size reached so far.
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
                if (m_bDragging) {
                    CancelLoop();
                    return FALSE;
                }
                EndResize();
                return TRUE;
            }
            if (m_bDragging && msg.wParam == VK_CONTROL)
                UpdateState(&m_bForceFrame, msg.message == WM_KEYDOWN);
            if (m_bDragging && msg.wParam == VK_SHIFT)
                UpdateState(&m_bFlip, msg.message == WM_KEYDOWN);
            break;
        case WM_RBUTTONDOWN:
            if (m_bDragging) {
                CancelLoop();
                return FALSE;
            }
            EndResize();
            return TRUE;
        default:
            // Other keys do nothing while the loop runs.
            if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST)
                ::DispatchMessageW(&msg);
            break;
        }
    }
    CancelLoop();
    return FALSE;
}

// The flag is m_bForceFrame or m_bFlip. A held key repeats WM_KEYDOWN, and a value that is already
// set returns before the sides are tested and the feedback drawn again.
void COrvalenDockContext::UpdateState(BOOL* flag, BOOL value) {
    if (*flag == value)
        return;
    *flag = value;
    // A bar that docks one way only has nothing to flip to.
    m_bFlip = Horizontal(m_dwDockStyle) && Vertical(m_dwDockStyle) && m_bFlip;
    // With the frame forced the side is 0, so the bar is shown and dropped as floating even over a
    // dock site.
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

void COrvalenDockContext::Move(CPoint pt) {
    // Once set, the flag stays set: a bar carried away and back to its start still counts as
    // dragged. With a system distance of 4, a move of 4 is a click and one of 5 a drag.
    m_draggedAway = m_draggedAway || std::abs(pt.x - m_dragStart.x) > ::GetSystemMetrics(SM_CXDRAG) ||
                    std::abs(pt.y - m_dragStart.y) > ::GetSystemMetrics(SM_CYDRAG);
    // All four rectangles move by the same step, shown or not, so that a change of side or a press
    // of Shift finds the other shape already at the mouse.
    const CSize offset = pt - m_ptLast;
    m_rectDragHorz.OffsetRect(offset);
    m_rectDragVert.OffsetRect(offset);
    m_rectFrameDragHorz.OffsetRect(offset);
    m_rectFrameDragVert.OffsetRect(offset);
    m_ptLast = pt;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

void COrvalenDockContext::Stretch(CPoint pt) {
    const CSize offset = pt - m_ptLast;
    int length = 0;
    DWORD mode = LM_HORZ;
    // Only the pulled edge moves. Pulling the left edge by -10 turns a requested width of 200 into
    // 210. For the top and bottom edges LM_LENGTHY tells the layout that the length is a height.
    if (m_nHitTest == HTLEFT || m_nHitTest == HTRIGHT) {
        (m_nHitTest == HTLEFT ? m_rectRequestedSize.left : m_rectRequestedSize.right) += offset.cx;
        length = m_rectRequestedSize.Width();
    } else {
        mode |= LM_LENGTHY;
        (m_nHitTest == HTTOP ? m_rectRequestedSize.top : m_rectRequestedSize.bottom) += offset.cy;
        length = m_rectRequestedSize.Height();
    }
    // Pulling an edge past the opposite one makes the length negative, so 0 is the least the
    // layout is asked for. The answer may differ from the request, and the frame is built from the
    // answer.
    const CSize size = m_pBar->CalcDynamicLayout(std::max(length, 0), mode);
    // The virtual screen spans all monitors, and its origin is negative when one lies left of or
    // above the primary.
    const CRect screen(CPoint(::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN)),
                       CSize(::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)));
    CRect frame = m_rectActualFrameSize;
    const bool keepsBottomRight = m_nHitTest == HTLEFT || m_nHitTest == HTTOP;
    if (keepsBottomRight) {
        // The edges opposite the pull stay put: with right at 500, a size of 200 and borders of
        // 10, left becomes 290.
        frame.left = frame.right - (size.cx + m_rectFrameBorders.Width());
        frame.top = frame.bottom - (size.cy + m_rectFrameBorders.Height());
    } else {
        frame.right = frame.left + (size.cx + m_rectFrameBorders.Width());
        frame.bottom = frame.top + (size.cy + m_rectFrameBorders.Height());
    }
    // A frame wholly off the screens could not be taken back: the last size that touched one stays.
    CRect touching;
    if (touching.IntersectRect(&screen, &frame)) {
        // The bar's size and its frame change together or not at all, because EndResize takes the
        // width from one and the position from the other.
        if (keepsBottomRight) {
            m_rectActualSize.left = m_rectActualSize.right - size.cx;
            m_rectActualSize.top = m_rectActualSize.bottom - size.cy;
        } else {
            m_rectActualSize.right = m_rectActualSize.left + size.cx;
            m_rectActualSize.bottom = m_rectActualSize.top + size.cy;
        }
        m_rectActualFrameSize = frame;
    }
    // This also moves on when the frame was refused, so the requested size keeps following the
    // mouse.
    m_ptLast = pt;
    DrawFocusRect();
}

void COrvalenDockContext::DrawFocusRect(bool remove) {
    if (m_toolBox)
        DrawToolBoxFeedback(remove);
    else
        DrawToolBarFeedback(remove);
}

void COrvalenDockContext::ShowFeedback(const CRect& rect, int dragWindowStyle, CSize width, bool halftone,
                                       bool remove) {
    if (UseDragWindow() && GraphEx_ShowDragRect(&rect, dragWindowStyle, remove)) {
        // shown by the layered window
    } else if (m_pDC) {
        CBrush* white = CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        CBrush* dither = CDC::GetHalftoneBrush();
        // DrawDragRect inverts pixels: it takes the last frame away by drawing it again, so it
        // needs that frame's exact rectangle, thickness and brush. A thickness of 0 draws no new
        // frame, which is how removal works.
        m_pDC->DrawDragRect(&rect, remove ? CSize(0, 0) : width, &m_rectLast, m_sizeLast, halftone ? dither : white,
                            m_bDitherLast ? dither : white);
    }
    // Kept for the layered window too, since removal passes m_rectLast back in.
    m_rectLast = rect;
    m_sizeLast = remove ? CSize(0, 0) : width;
    m_bDitherLast = halftone;
}

void COrvalenDockContext::DrawToolBarFeedback(bool remove) {
    CRect rect;
    CSize width(::GetSystemMetrics(SM_CXBORDER), ::GetSystemMetrics(SM_CYBORDER));
    bool halftone = false;
    if (Horizontal(m_dwOverDockStyle) || Vertical(m_dwOverDockStyle)) {
        rect = Horizontal(m_dwOverDockStyle) ? m_rectDragHorz : m_rectDragVert;
        // One pixel in: the bar looks pushed into the side.
        rect.InflateRect(-::GetSystemMetrics(SM_CXBORDER), -::GetSystemMetrics(SM_CYBORDER));
    } else {
        width = CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1);
        // Shift swaps the orientation: a horizontal bar with m_bFlip set shows the upright frame,
        // and an upright bar the horizontal one.
        const bool horizontal = Horizontal(m_dwStyle) != (m_bFlip != FALSE);
        rect = horizontal ? m_rectFrameDragHorz : m_rectFrameDragVert;
        halftone = true;
    }
    ShowFeedback(remove ? m_rectLast : rect, halftone ? 3 : 1, width, halftone, remove);
}

void COrvalenDockContext::DrawToolBoxFeedback(bool remove) {
    CRect rect = m_rectFrameDragHorz;
    if (remove) {
        rect = m_rectLast;
    } else {
        // Set again by the row walk when the box is over its own row. Away from a dock bar it
        // stays false and the floating frame is shown.
        m_inOwnRow = false;
        CDockBar* dockBar = m_bDragging && m_dwOverDockStyle ? GetDockBar(m_dwOverDockStyle) : nullptr;
        if (dockBar)
            rect = ToolBoxPreview(*dockBar).rect;
    }
    const CSize width(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1);
    ShowFeedback(rect, m_bDragging ? 7 : 3, width, true, remove);
}

// Fixed bars are visible plain bars and minimized tool boxes; their rows stay nearer the frame's
// edge than the dragged box. The dragged bar itself never counts.
bool COrvalenDockContext::IsFixedBar(CControlBar* bar) const {
    if (!bar || bar == m_pBar || !bar->IsVisible())
        return false;
    const IDockedToolBox* box = dynamic_cast<IDockedToolBox*>(bar);
    return !box || box->IsMinimized();
}

// A null entry in m_arrBars ends a row. For null, tool bar, null, open box, null the first fixed
// entry is 1 and the last fixed row ends at 2.
COrvalenDockContext::FixedRows COrvalenDockContext::FindFixedRows(const CDockBar& dockBar) const {
    FixedRows fixed;
    bool rowHasFixed = false;
    for (INT_PTR i = 0; i < dockBar.m_arrBars.GetSize(); ++i) {
        if (!dockBar.m_arrBars[i]) {
            if (rowHasFixed)
                fixed.lastRowEnd = i;
            rowHasFixed = false;
        } else if (IsFixedBar(BarAt(dockBar, i))) {
            if (fixed.first < 0)
                fixed.first = i;
            rowHasFixed = true;
        }
    }
    return fixed;
}

// Adds up row thicknesses from the top or left until the row holding the position is found. With a
// double border of 2, rows 26 and 100 thick and position 60, the first row ends at 24 and is
// passed; the second ends at 24 + 98 = 122, so the walk stops there with offset 24. The caller
// must clear m_inOwnRow first.
COrvalenDockContext::RowWalk COrvalenDockContext::WalkRowsTo(const CDockBar& dockBar, int position,
                                                             bool across, bool nearEnd,
                                                             const FixedRows& fixed) {
    RowWalk walk;
    for (INT_PTR i = 0; i < dockBar.m_arrBars.GetSize(); ++i) {
        if (CControlBar* bar = BarAt(dockBar, i)) {
            if (!bar->IsVisible())
                continue;
            CRect r;
            bar->GetWindowRect(&r);
            // A row is as thick as its thickest visible bar. Hidden bars add nothing, and
            // otherBars leaves out the dragged one.
            walk.thickness = std::max(walk.thickness, static_cast<int>(across ? r.Height() : r.Width() - 1));
            if (bar == m_pBar)
                m_inOwnRow = true;
            else
                ++walk.otherBars;
            continue;
        }
        if (dockBar.m_arrBars[i])
            continue;  // the place of a bar that is away
        // Neighbouring rows share their borders, so the double border comes off. The leading null
        // has no bars before it and stays at 0.
        if (walk.thickness != 0)
            walk.thickness -= DoubleBorderY();
        if (!nearEnd && fixed.first >= 0 && i >= fixed.first) {
            // At the far end the box never passes the fixed rows: a new row before them.
            walk.offset -= walk.thickness;
            walk.forcedNewRow = true;
            walk.stop = i;
            return walk;
        }
        // At the near end a position over a fixed row does not stop the walk. It goes on past the
        // last fixed row, and overFixed makes the result a new row.
        if (position < walk.offset + walk.thickness) {
            if (!nearEnd || i > fixed.lastRowEnd) {
                walk.stop = i;
                return walk;
            }
            walk.overFixed = true;
        }
        // The row has been passed, so what was gathered for it is dropped, including the note that
        // it holds the dragged box.
        walk.offset += walk.thickness;
        walk.thickness = walk.otherBars = 0;
        m_inOwnRow = false;
    }
    return walk;
}

// Corrects the offset when the box was alone in the outermost row, which disappears once it is
// moved. Near end: rows reaching 124 with the box last and a drag thickness of 100 give 24. Far
// end: a stop at entry 0 with the box first gives the thickness itself.
int COrvalenDockContext::OffsetWithoutOwnRow(const CDockBar& dockBar, const RowWalk& walk, bool nearEnd,
                                             int dragThickness) const {
    const INT_PTR count = dockBar.m_arrBars.GetSize();
    auto visibleAt = [&](INT_PTR i) {
        CControlBar* bar = BarAt(dockBar, i);
        return bar && bar->IsVisible() ? bar : nullptr;
    };
    if (nearEnd && walk.RanToEnd()) {
        CControlBar* last = nullptr;
        for (INT_PTR i = count - 1; i >= 0 && !last; --i)
            last = visibleAt(i);
        if (last == m_pBar)
            return walk.offset - dragThickness;
    } else if (!nearEnd && walk.stop == 0) {
        CControlBar* first = nullptr;
        for (INT_PTR i = 0; i < count && !first; ++i)
            first = visibleAt(i);
        if (first == m_pBar)
            return dragThickness;
    }
    return walk.offset;
}

CRect COrvalenDockContext::PreviewRect(const CRect& band, const CRect& drag, DWORD side, bool newRow) const {
    // The box keeps its own size only while it stays in its row and is not minimized; elsewhere it
    // takes its preferred size, as EndDrag does on dropping.
    const bool ownSizes = m_inOwnRow && !m_toolBox->IsMinimized();
    const CSize horz = ownSizes ? m_toolBox->GetHorzSize() : m_toolBox->GetPreferredHorzSize();
    const CSize vert = ownSizes ? m_toolBox->GetVertSize() : m_toolBox->GetPreferredVertSize();
    CRect rect;
    if (Horizontal(side)) {
        // The preview is never thinner than the row, and grows away from the frame's edge. At the
        // bottom, a band from 100 to 124 and a height of 80 give 44 to 124. A new row fills the
        // band's length, while a shared one starts at the dragged rectangle.
        const int height = std::max(static_cast<int>(horz.cy), band.Height());
        rect.top = side & CBRS_ALIGN_TOP ? band.top : band.bottom - height;
        rect.bottom = rect.top + height;
        rect.left = newRow ? band.left : drag.left;
        rect.right = newRow ? band.right : drag.left + horz.cx;
    } else {
        const int width = std::max(static_cast<int>(vert.cx), band.Width());
        rect.left = side & CBRS_ALIGN_LEFT ? band.left : band.right - width;
        rect.right = rect.left + width;
        rect.top = newRow ? band.top : drag.top;
        rect.bottom = newRow ? band.bottom : drag.top + vert.cy;
    }
    return rect;
}

COrvalenDockContext::Preview COrvalenDockContext::ToolBoxPreview(CDockBar& dockBar) {
    m_inOwnRow = false;
    const DWORD side = m_dwOverDockStyle;
    const bool across = Horizontal(side);  // top or bottom: rows lie one below the other
    const bool nearEnd = NearEnd(side);
    const CRect drag = across ? m_rectDragHorz : m_rectDragVert;
    // The centre of the dragged shape, not the mouse, picks the row. It is turned into client
    // coordinates because the walk counts from the dock bar's own edge.
    CPoint centre = drag.CenterPoint();
    dockBar.ScreenToClient(&centre);

    const int position = across ? centre.y : centre.x;
    const RowWalk walk = WalkRowsTo(dockBar, position, across, nearEnd, FindFixedRows(dockBar));
    Preview preview;
    // The box gets a row of its own when no other visible bar is in the row found, at either end
    // of the rows, or when fixed rows pushed it away.
    preview.newRow =
        walk.otherBars == 0 || walk.stop == 0 || walk.RanToEnd() || walk.overFixed || walk.forcedNewRow;
    // The first preview of a drag shows where the box came from. The answer is kept for the whole
    // drag, because its old row stays in the array until the drop.
    if (m_firstMove) {
        m_firstNewRow = preview.newRow;
        m_firstMove = false;
    }
    int offset = walk.offset;
    if (m_firstNewRow) {
        // The box's own drag thickness comes off where its own row would otherwise be counted.
        const int dragThickness = across ? drag.Height() - 2 : drag.Width() - 3;
        offset = OffsetWithoutOwnRow(dockBar, walk, nearEnd, dragThickness);
    }

    CRect window;
    // Back to screen coordinates for drawing: a dock bar at 50, an offset of 24 and a thickness of
    // 98 give a band from 74 to 172.
    dockBar.GetWindowRect(&window);
    const int rowEnd = offset + walk.thickness;
    const CRect band = across ? CRect(window.left, window.top + offset, window.right, window.top + rowEnd)
                              : CRect(window.left + offset, window.top, window.left + rowEnd, window.bottom);
    preview.rect = PreviewRect(band, drag, side, preview.newRow);
    return preview;
}

void COrvalenDockContext::EndDrag() {
    if (m_toolBox) {
        // m_inOwnRow comes from the last preview. The sizes are set before docking, so that the
        // box docks at the size the preview showed.
        if (m_dwOverDockStyle && !m_inOwnRow) {
            m_toolBox->SetVertSize(m_toolBox->GetPreferredVertSize());
            m_toolBox->SetHorzSize(m_toolBox->GetPreferredHorzSize());
        }
        if (m_toolBox->IsMinimized())
            m_toolBox->Restore();
    }
    // The desktop must be unlocked and the feedback gone before docking or floating repaints
    // windows.
    CancelLoop();
    CDockBar* dockBar = m_dwOverDockStyle ? GetDockBar(m_dwOverDockStyle) : nullptr;
    if (dockBar) {
        CRect rect = Vertical(m_dwOverDockStyle) ? m_rectDragVert : m_rectDragHorz;
        const UINT id = static_cast<UINT>(dockBar->GetDlgCtrlID());
        // The range covers the frame's four dock bars. The dock bar inside a floating frame has an
        // id beyond it, and is not remembered as the last docked place.
        if (id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM) {
            m_uMRUDockID = id;
            m_rectMRUDockPos = rect;
            dockBar->ScreenToClient(&m_rectMRUDockPos);
        }
        // Docking puts the bar into the array, the next call may move it to another row, and the
        // layout runs last so that it sees the final order.
        m_pDockSite->DockControlBar(m_pBar, dockBar, &rect);
        if (m_toolBox)
            KeepInsideFixedBars(*dockBar);
        m_pDockSite->RecalcLayout();
        return;
    }
    const DWORD multi = m_dwDockStyle & CBRS_FLOAT_MULTI;
    // A bar of dynamic size floats horizontally whatever Shift says. Other bars follow the same
    // swap as the feedback, so the frame lands where it was shown.
    if ((m_pBar->GetBarStyle() & CBRS_SIZE_DYNAMIC) || (Horizontal(m_dwStyle) && !m_bFlip) ||
        (Vertical(m_dwStyle) && m_bFlip)) {
        m_dwMRUFloatStyle = CBRS_ALIGN_TOP | multi;
        m_ptMRUFloatPos = m_rectFrameDragHorz.TopLeft();
    } else {
        m_dwMRUFloatStyle = CBRS_ALIGN_LEFT | multi;
        m_ptMRUFloatPos = m_rectFrameDragVert.TopLeft();
    }
    m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
}

void COrvalenDockContext::EndResize() {
    CancelLoop();
    // LM_COMMIT makes the bar take the tried layout as its own; this must come before the floating
    // frame is built around it.
    m_pBar->CalcDynamicLayout(m_rectActualSize.Width(), LM_HORZ | LM_COMMIT);
    m_pDockSite->FloatControlBar(m_pBar, m_rectActualFrameSize.TopLeft(),
                                 CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI) | CBRS_SIZE_DYNAMIC);
}

void COrvalenDockContext::KeepInsideFixedBars(CDockBar& dockBar) {
    CPtrArray& bars = dockBar.m_arrBars;
    const UINT id = static_cast<UINT>(dockBar.GetDlgCtrlID());
    const bool forward = id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_LEFT;
    // The row end met after the last row, in walking order, that holds a
    // fixed bar: from the top and left, the end of the last fixed row; from
    // the right and bottom, the end before the first fixed row.
    auto fixedBreak = [&]() {
        INT_PTR found = -1;
        bool rowHasFixed = false;
        const INT_PTR count = bars.GetSize();
        for (INT_PTR k = 0; k < count; ++k) {
            const INT_PTR i = forward ? k : count - 1 - k;
            if (!bars[i]) {
                if (rowHasFixed)
                    found = i;
                rowHasFixed = false;
            } else if (IsFixedBar(BarAt(dockBar, i))) {
                rowHasFixed = true;
            }
        }
        return found;
    };
    const INT_PTR box = dockBar.FindBar(m_pBar);
    const INT_PTR end = fixedBreak();
    // Top and left rows run from the frame's edge inwards, right and bottom ones outwards.
    if (box <= 0 || end < 0 || (forward ? box > end : box < end))
        return;
    bars.RemoveAt(box);
    // Taking the box out of a row of its own leaves two row ends side by side, which would count
    // as an empty row.
    if (!bars[box - 1] && box < bars.GetSize() && !bars[box])
        bars.RemoveAt(box);  // the row it leaves is empty
    // The removals moved the entries, so the break is looked up again. At the top, null, box,
    // null, tool bar, null first becomes null, tool bar, null; the break is 2 and the box goes in
    // at 3.
    const INT_PTR at = fixedBreak() + 1;
    // The row end goes in first and the box then takes the same index, which leaves the box in
    // front of its own row end.
    bars.InsertAt(at, static_cast<void*>(nullptr));
    bars.InsertAt(at, static_cast<void*>(m_pBar));
}
