/*
 * Runs a dockable pane: answers the docking layout's size questions, measures and paints its own
 * frame and caption, and turns mouse and keyboard input into drags, minimising and focus changes.
 * Each position change first stores the parent bar's id, then makes Windows measure the frame
 * again; that measurement refreshes the edge bits and the caption buttons' places, which hit
 * testing and painting read later. A docked layout pass marks itself pending in CalcDynamicLayout,
 * and CalcFixedLayout then lets the row's first visible box share out the length. Idle processing
 * refreshes the active state and the buttons' looks.
 */
#include "toolboxes/CToolBox.h"

#include <algorithm>
#include <cstdlib>

#include "controls/CPropertyCtrl.h"
#include "docking/COrvalenDockContext.h"
#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gdi/uxtheme.h"
#include "platform/win32/versionhelpers.h"
#include "toolboxes/ToolBoxStates.h"
#include "views/COrvalenView.h"

IMPLEMENT_DYNAMIC(CToolBox, CControlBar)

BEGIN_MESSAGE_MAP(CToolBox, CControlBar)
    ON_WM_SIZE()
    ON_WM_NCCALCSIZE()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_WINDOWPOSCHANGED()
    ON_MESSAGE(CToolBox::kShownMessage, OnShown)
    ON_WM_NCHITTEST()
    ON_WM_PAINT()
    ON_WM_NCPAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONUP()
    ON_WM_NCMOUSEMOVE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace {

// Dragging a corner changes width and height together, which the single length given to
// CalcDynamicLayout cannot express; that method reads the cursor for these codes instead.
bool IsCorner(int hitCode) {
    return hitCode == HTTOPLEFT || hitCode == HTTOPRIGHT || hitCode == HTBOTTOMLEFT || hitCode == HTBOTTOMRIGHT;
}

// The main window's active MDI child, else the main window (else the frame).
CWnd* FocusAfterClose(CFrameWnd* dockSite) {
    CWnd* main = AfxGetMainWnd();
    if (main == nullptr)
        main = dockSite;
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(main))
        if (CWnd* child = mdi->MDIGetActive())
            return child;
    return main;
}

}  // namespace

CToolBox::CToolBox() {
    // The button comes out 6 pixels smaller than the caption: a system small caption of 20 gives a
    // caption height of 23 and a button of 17.
    m_captionHeight = ::GetSystemMetrics(SM_CYSMCAPTION) + 3;
    m_buttonSize = ::GetSystemMetrics(SM_CYSMCAPTION) - 3;
}

CToolBox::~CToolBox() = default;

BOOL CToolBox::Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style) {
    // Taken here, after the constructors of derived classes have set their sizes and before any
    // layout changes them. ApplyDefaultSizes scales from this copy, so calling it again does not
    // scale twice.
    m_builtIn = {m_horzSize, m_vertSize, m_floatSize};
    const DWORD windowStyle = SplitStyle(style, &m_dwStyle) | WS_CLIPCHILDREN;
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(cls, title, windowStyle, CRect(0, 0, 0, 0), parent, id);
}

void CToolBox::EnableDocking(DWORD dockStyle) {
    // Must come before the base call, which makes a standard dock context when it finds none.
    if (m_pDockContext == nullptr)
        m_pDockContext = new COrvalenDockContext(this, true);
    CControlBar::EnableDocking(dockStyle);
}

// --- State ----------------------------------------------------------------------

void CToolBox::IdleUpdate() {
    // A child control that gains or loses the focus sends the box no message about it, so the
    // active flag is polled at idle time.
    UpdateActiveState();
    SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
}

void CToolBox::UpdateActiveState() {
    HWND focus = ::GetFocus();
    // The box counts as active when the focus is on it or on a control nested at any depth inside
    // it.
    const bool active = focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    if (active == m_active)
        return;
    m_active = active;
    // The caption's colours depend on the flag, so the frame is repainted, but only when the flag
    // has flipped; the early return keeps idle time free of painting.
    SendMessage(WM_NCPAINT);
}

// --- Rows and sizes ------------------------------------------------------------------

CToolBox::RowBounds CToolBox::GetRowBounds() const {
    // Null entries separate the rows in the dock bar's array. With {null, A, B, null, C, null} and
    // this box as B, own is 2, the walk down stops at first = 1, and the walk up meets the null at
    // 3, so last is 2.
    RowBounds row;
    if (m_pDockBar == nullptr)
        return row;
    const CPtrArray& bars = m_pDockBar->m_arrBars;
    row.own = m_pDockBar->FindBar(const_cast<CToolBox*>(this));
    if (row.own < 0)
        return row;
    row.first = row.own;
    while (row.first > 0 && bars[row.first - 1] != nullptr)
        --row.first;
    row.last = row.own;
    while (row.last < bars.GetSize() && bars[row.last] != nullptr)
        ++row.last;
    // When the walk ran off the end of the array there is no closing null, and -1 says so;
    // GetRowToolBoxes then reads up to the array's final entry.
    row.last = row.last < bars.GetSize() ? row.last - 1 : -1;
    return row;
}

std::pair<std::vector<CToolBox*>, int> CToolBox::GetRowToolBoxes() const {
    std::pair<std::vector<CToolBox*>, int> result{{}, -1};
    const RowBounds row = GetRowBounds();
    if (row.own < 0)
        return result;
    const CPtrArray& bars = m_pDockBar->m_arrBars;
    const int end = row.last >= 0 ? row.last : static_cast<int>(bars.GetSize()) - 1;
    for (int i = row.first; i <= end; ++i) {
        void* entry = bars[i];
        // A placeholder entry is no object pointer, so this test has to precede the cast:
        // dynamic_cast would read memory through it.
        if (entry == nullptr || CDockBar::IsPlaceHolder(entry))
            continue;
        auto* box = dynamic_cast<CToolBox*>(static_cast<CControlBar*>(entry));
        // Hidden boxes and bars of other classes drop out, so the returned place counts visible
        // tool boxes and is no array index. It stays -1 when this box itself is hidden.
        if (box == nullptr || !box->IsVisible())
            continue;
        if (box == this)
            result.second = static_cast<int>(result.first.size());
        result.first.push_back(box);
    }
    return result;
}

CSize CToolBox::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // A stretched bar asks for a practically unlimited length and keeps its own thickness.
    if (bStretch)
        return bHorz ? CSize(32767, m_horzSize.cy) : CSize(m_vertSize.cx, 32767);
    if (m_pDockBar != nullptr && !m_pDockBar->m_bLayoutQuery) {
        // The row's delayed shows and hides, in one batch.
        const std::vector<CToolBox*> boxes = GetRowToolBoxes().first;
        AFX_SIZEPARENTPARAMS layout{};
        // The batch is only for boxes with a show or hide still waiting; the count is a starting
        // size that Windows enlarges when needed. The handle can turn null on failure, hence the
        // test before the batch is ended.
        layout.hDWP = ::BeginDeferWindowPos(static_cast<int>(boxes.size()));
        for (CToolBox* box : boxes)
            if (box->m_nStateFlags & (delayHide | delayShow))
                box->RecalcDelayShow(&layout);
        if (layout.hDWP != nullptr)
            ::EndDeferWindowPos(layout.hDWP);
    }
    // The row's first box shares the row's length among the row's boxes.
    // Only in a real layout: a query moves nothing and keeps the rows as they are.
    if (m_layoutPending && m_pDockBar != nullptr && !m_pDockBar->m_bFloating && !m_pDockBar->m_bLayoutQuery &&
        IsVisible()) {
        const auto [boxes, own] = GetRowToolBoxes();
        // One box acts for the whole row, so the length is shared out once per pass and not once
        // per box.
        if (own == 0) {
            const bool horizontal = (m_pDockBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
            CRect area = m_pDockBar->m_rectLayout;
            // Without a layout rectangle the frame's client area stands in as the length to share.
            if (area.IsRectEmpty() && m_pDockSite != nullptr)
                m_pDockSite->GetClientRect(&area);
            const int available = horizontal ? HorzRowLength(area.Width(), 0) : area.Height() - 2;
            // A false result means this box was itself moved to a new row, and the bars are then
            // not lined up from here.
            if (DistributeRowSpace(available, horizontal))
                RepositionRow();
        }
    }
    // Cleared even when the conditions above failed. Only a docked CalcDynamicLayout call with
    // length -1 sets it again, so a plain CalcFixedLayout call does not redistribute the row.
    m_layoutPending = false;
    // A neighbour came into the row or left it while this box stayed where it
    // was: its sizing edges change, so its frame is measured again.
    if (m_pDockBar != nullptr && !m_pDockBar->m_bLayoutQuery && ::IsWindow(m_hWnd) &&
        (m_toolBoxStyle & kEdges) != (NeighbourEdges() | InnerEdge(m_dockBarId)))
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Read only now, because sharing out the row may have changed this box's length.
    const CSize size = bHorz ? m_horzSize : m_vertSize;
    // A minimised box is a thin strip, which the ordinary minimum sizes would push back to a full
    // pane.
    const CSize minimum = m_minimized ? CSize(0, 0) : (bHorz ? m_minHorzSize : m_minVertSize);
    return CSize(std::max(size.cx, minimum.cx), std::max(size.cy, minimum.cy));
}

CSize CToolBox::CalcDynamicLayout(int nLength, DWORD dwMode) {
    // Docked questions go to the base class, which passes them on to CalcFixedLayout; the flag set
    // here tells that method that a layout pass is asking.
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        if (nLength == -1)
            m_layoutPending = true;
        return CControlBar::CalcDynamicLayout(nLength, dwMode);
    }
    // The remembered width and a commit leave the floating size as it is; other floating requests
    // may change it and are held to the minimum below.
    if (!(dwMode & (LM_MRUWIDTH | LM_COMMIT))) {
        const int hitCode = m_pDockContext != nullptr ? m_pDockContext->m_nHitTest : 0;
        CFrameWnd* floating = IsDocked() ? nullptr : GetDockingFrame();
        if (IsDocked() || !IsCorner(hitCode) || floating == nullptr) {
            // A length below 0 asks for the box's own: the size stays.
            if (nLength >= 0)
                ((dwMode & LM_LENGTHY) ? m_floatSize.cy : m_floatSize.cx) = nLength;
        } else {
            // A corner of the floating frame follows the cursor.
            CPoint cursor;
            ::GetCursorPos(&cursor);
            CRect frame, box;
            floating->GetWindowRect(&frame);
            GetWindowRect(&box);
            if (hitCode == HTTOPLEFT || hitCode == HTBOTTOMLEFT) {
                // The opposite side stays put, so the width grows by the distance the cursor is
                // left of the frame. With a box 200 wide, the frame's left at 100 and the cursor
                // at 80, the new width is 220.
                m_floatSize.cx = box.Width() + (frame.left - cursor.x);
                // Stops the drag rectangle's left side where the box reaches its minimum width.
                // For a box 200 wide, a frame at 100 and a minimum of 37 the limit is 263, so the
                // right side is not pushed along by a cursor at 300.
                m_pDockContext->m_rectFrameDragHorz.left =
                    std::min<LONG>(cursor.x, frame.left + box.Width() - m_minFloatSize.cx);
            } else {
                m_floatSize.cx = box.Width() + cursor.x - frame.right;
            }
            if (hitCode == HTTOPLEFT || hitCode == HTTOPRIGHT) {
                // The same reckoning as for the left side, upwards: a cursor above the frame adds
                // height.
                m_floatSize.cy = box.Height() + (frame.top - cursor.y);
                m_pDockContext->m_rectFrameDragHorz.top =
                    std::min<LONG>(cursor.y, frame.top + box.Height() - m_minFloatSize.cy);
            } else {
                m_floatSize.cy = box.Height() + cursor.y - frame.bottom;
            }
        }
        // Applies to both branches, so neither a requested length nor a cursor past the opposite
        // side can take the box below its minimum.
        m_floatSize.cx = std::max(m_floatSize.cx, m_minFloatSize.cx);
        m_floatSize.cy = std::max(m_floatSize.cy, m_minFloatSize.cy);
    }
    return m_floatSize;
}

// --- Non-client area --------------------------------------------------------------------

DWORD CToolBox::NeighbourEdges() const {
    DWORD edges = 0;
    if (IsDocked() && !m_minimized && m_pDockBar != nullptr) {
        // Of three boxes in a horizontal row the first gets kRightEdge, the middle one both side
        // edges and the last kLeftEdge. Hidden boxes are not counted as neighbours, and a
        // minimised box has no such edges.
        const auto [boxes, own] = GetRowToolBoxes();
        if (own > 0)
            edges |= IsHorizontal() ? kLeftEdge : kTopEdge;
        if (own >= 0 && own + 1 < static_cast<int>(boxes.size()))
            edges |= IsHorizontal() ? kRightEdge : kBottomEdge;
    }
    return edges;
}

DWORD CToolBox::InnerEdge(UINT dockBarId) {
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP: return kBottomEdge;
    case AFX_IDW_DOCKBAR_LEFT: return kRightEdge;
    case AFX_IDW_DOCKBAR_RIGHT: return kLeftEdge;
    case AFX_IDW_DOCKBAR_BOTTOM: return kTopEdge;
    default: return 0;
    }
}

// Insets, the sizing edges of the style and a docked box's caption.
CRect CToolBox::ClientRectIn(const CRect& window, UINT dockBarId, DWORD style) const {
    CRect rect = window;
    // The caption's height is added separately below, and only for the four docked places; a box
    // not yet positioned (id 0) gets the wider inset but no caption.
    const int inset = dockBarId == AFX_IDW_DOCKBAR_FLOAT ? 3 : 5;
    rect.DeflateRect(inset, inset);
    // With a caption height of 23, a 200 x 200 window docked at the top with only its bottom edge
    // keeps a client area from (5, 28) to (195, 190): 5 pixels of inset all round, 5 more for the
    // edge, and the caption.
    if ((style & kSizingEdges) && !m_minimized) {
        if (style & kLeftEdge)
            rect.left += kEdgeWidth;
        if (style & kRightEdge)
            rect.right -= kEdgeWidth;
        if (style & kTopEdge)
            rect.top += kEdgeWidth;
        if (style & kBottomEdge)
            rect.bottom -= kEdgeWidth;
    }
    // The range test relies on the ids of the four docked bars being consecutive, from top to
    // bottom; the floating bar's id lies outside it.
    if (dockBarId >= AFX_IDW_DOCKBAR_TOP && dockBarId <= AFX_IDW_DOCKBAR_BOTTOM)
        rect.top += m_captionHeight;
    return rect;
}

CSize CToolBox::WindowSizeFor(CSize client, UINT dockBarId) const {
    // Docked: along the row, edges towards neighbours on both sides; across
    // it, the edge towards the document area. A floating box has no edges.
    const bool docked = dockBarId >= AFX_IDW_DOCKBAR_TOP && dockBarId <= AFX_IDW_DOCKBAR_BOTTOM;
    const bool horizontal = dockBarId == AFX_IDW_DOCKBAR_TOP || dockBarId == AFX_IDW_DOCKBAR_BOTTOM;
    const DWORD neighbours = !docked ? 0 : horizontal ? kLeftEdge | kRightEdge : kTopEdge | kBottomEdge;
    // Any window large enough to hold the frame would do: only the difference between it and its
    // client area counts. Docked at the top with sizing edges and a caption height of 23, that
    // difference is 20 x 38, so a 100 x 100 client needs 120 x 138. While the box is minimised the
    // edges are not included.
    const CRect window(0, 0, 10000, 10000);
    const CRect inside =
        ClientRectIn(window, dockBarId, (m_toolBoxStyle & ~kEdges) | InnerEdge(dockBarId) | neighbours);
    return client + (window.Size() - inside.Size());
}

CSize CToolBox::ContentSize(UINT dockBarId) const {
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP:
    case AFX_IDW_DOCKBAR_BOTTOM: return m_minHorzSize;
    case AFX_IDW_DOCKBAR_LEFT:
    case AFX_IDW_DOCKBAR_RIGHT: return m_minVertSize;
    default: return m_minFloatSize;
    }
}

void CToolBox::ApplyDefaultSizes() {
    // Scales a built-in size and raises it, width and height separately, to what ContentSize asks
    // for. ContentSize is virtual, so a derived box can demand more than its minimum.
    const auto atResolution = [this](CSize builtIn, UINT dockBarId) {
        const CSize content = ContentSize(dockBarId);
        return CSize(std::max<LONG>(GraphEx_ScaleByDpi(builtIn.cx), content.cx),
                     std::max<LONG>(GraphEx_ScaleByDpi(builtIn.cy), content.cy));
    };
    // One bar stands for each orientation, bottom for horizontal and left for vertical. The docked
    // setters also replace the preferred sizes, so a later restore returns to these values.
    SetHorzSize(atResolution(m_builtIn.horz, AFX_IDW_DOCKBAR_BOTTOM));
    SetVertSize(atResolution(m_builtIn.vert, AFX_IDW_DOCKBAR_LEFT));
    SetFloatSize(atResolution(m_builtIn.floating, AFX_IDW_DOCKBAR_FLOAT));
}

CRect CToolBox::CalcNonClientRect(const CRect& window, UINT dockBarId) {
    // The edge that faces the document area.
    m_toolBoxStyle |= InnerEdge(dockBarId);
    // This call only adds the inner edge's bit to the style. Bits left from an earlier dock bar
    // are cleared in OnNcCalcSize, which has to happen before the rectangle is measured.
    CRect rect = ClientRectIn(window, dockBarId, m_toolBoxStyle);
    const bool docked = dockBarId >= AFX_IDW_DOCKBAR_TOP && dockBarId <= AFX_IDW_DOCKBAR_BOTTOM;
    if (docked) {
        const int s = m_buttonSize;
        // Places are kept relative to the window, so moving it does not spoil them. In a window
        // 200 wide whose client area starts at 28 and ends at 195, with a caption of 23 and a
        // button of 17, the close button lies at (176, 7) and the minimise button at (157, 7).
        m_closePos = CPoint(rect.right - s - 2 - window.left, rect.top - (m_captionHeight + s) / 2 - 1 - window.top);
        const bool upright = dockBarId == AFX_IDW_DOCKBAR_LEFT || dockBarId == AFX_IDW_DOCKBAR_RIGHT;
        // An upright strip is too narrow for two buttons side by side, so the second one goes
        // below the first.
        m_minimizePos = m_minimized && upright ? CPoint(m_closePos.x, m_closePos.y + s + 2)
                                               : CPoint(m_closePos.x - s - 2, m_closePos.y);
    }
    // A minimised box's client area is an empty line at its bottom: the
    // caption (and an upright strip's title) take the whole strip above it.
    rect.right = std::max(rect.right, rect.left);
    if (m_minimized)
        rect.top = rect.bottom;
    // Together with the limit on the right side, this gives a window smaller than its insets and
    // caption an empty client area and not an inverted one.
    rect.bottom = std::max(rect.bottom, rect.top);
    return rect;
}

void CToolBox::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
    CWnd* parent = GetParent();
    if (IsFloating() && parent != nullptr) {
        // A floating box sits in a dock bar inside the mini frame, hence the parent's parent.
        // MFS_4THICKFRAME stops such a frame from being resized; once it is removed the test
        // fails, so the styles are changed just once per frame.
        if (auto* mini = dynamic_cast<CMiniFrameWnd*>(parent->GetParent()); mini && (mini->GetStyle() & MFS_4THICKFRAME)) {
            mini->ModifyStyle(MFS_4THICKFRAME, 0);
            parent->ModifyStyle(0, WS_CLIPCHILDREN);
        }
    }
    // Edge bits are rebuilt from nothing at each measurement, since boxes may have joined or left
    // the row; CalcNonClientRect then adds the one towards the document area. The other style bits
    // survive.
    m_toolBoxStyle = (m_toolBoxStyle & ~kEdges) | NeighbourEdges();
    const CRect client = CalcNonClientRect(CRect(params->rgrc[0]), m_dockBarId);
    params->rgrc[0] = {client.left, client.top, client.right, client.bottom};
}

bool CToolBox::GetEdgeRect(const CRect& window, int hitCode, CRect& edge) const {
    edge = window;
    DWORD bit = 0;
    switch (hitCode) {
    case HTLEFT: bit = kLeftEdge; break;
    case HTRIGHT: bit = kRightEdge; break;
    case HTTOP: bit = kTopEdge; break;
    case HTBOTTOM: bit = kBottomEdge; break;
    // Any other hit code succeeds with the whole window rectangle.
    default: return true;
    }
    // The output already holds the whole window at this point, so callers must look at the result
    // before using it.
    if (!(m_toolBoxStyle & bit))
        return false;
    if (m_toolBoxStyle & kSizingEdges)
        edge.DeflateRect(1, 1);
    const bool horizontal = IsHorizontal();
    switch (hitCode) {
    case HTLEFT:
        edge.right = edge.left + kEdgeWidth;
        break;
    case HTRIGHT:
        edge.left = edge.right - kEdgeWidth;
        break;
    case HTTOP:
        edge.bottom = edge.top + kEdgeWidth;
        break;
    default:
        edge.top = edge.bottom - kEdgeWidth;
        break;
    }
    // Edges across the row are shortened at both ends to leave the corners to the edge along the
    // row. In a 200 x 100 window with sizing edges the right edge becomes (194, 6) to (199, 94).
    if (horizontal && (hitCode == HTLEFT || hitCode == HTRIGHT))
        edge.DeflateRect(0, kEdgeWidth);
    if (!horizontal && (hitCode == HTTOP || hitCode == HTBOTTOM))
        edge.DeflateRect(kEdgeWidth, 0);
    return true;
}

LRESULT CToolBox::OnNcHitTest(CPoint point) {
    // The floating frame has its own caption and borders, so the box claims none of its area.
    if (!IsDocked())
        return HTCLIENT;
    CRect window;
    GetWindowRect(&window);
    // Edges are tried before the buttons. A minimised strip cannot be resized and skips them.
    if (!m_minimized)
        for (int code : {HTLEFT, HTTOP, HTRIGHT, HTBOTTOM}) {
            CRect edge;
            if (GetEdgeRect(window, code, edge) && edge.PtInRect(point))
                return code;
        }
    const CPoint local(point.x - window.left, point.y - window.top);
    if (GetCloseButtonRect().PtInRect(local))
        return HTCLOSE;
    if (GetMinimizeButtonRect().PtInRect(local))
        return HTMINBUTTON;
    // The caption counts as client area too: a press on it arrives as an ordinary button message
    // and can start a docking drag in OnLButtonDown.
    return HTCLIENT;
}

void CToolBox::OnWindowPosChanging(WINDOWPOS* pos) {
    // Forces the frame to be measured on every position change, even when the size stays the same,
    // because a move to another bar changes the caption and edges.
    pos->flags |= SWP_FRAMECHANGED;
    CControlBar::OnWindowPosChanging(pos);
    // Has to be stored here: WM_NCCALCSIZE follows this message and measures the frame for this
    // id.
    if (CWnd* parent = GetParent())
        m_dockBarId = static_cast<UINT>(parent->GetDlgCtrlID());
    // A minimised box that left its dock bar for a floating frame shows its
    // client area there: a caption strip has no place outside a dock bar.
    if (m_minimized && IsFloating())
        LeaveMinimized();
}

void CToolBox::OnWindowPosChanged(WINDOWPOS* pos) {
    CControlBar::OnWindowPosChanged(pos);
    if (pos->flags & SWP_SHOWWINDOW)
        PostMessage(kShownMessage);
}

LRESULT CToolBox::OnShown(WPARAM, LPARAM) {
    // The message was posted, so the box may have been hidden again before it arrived.
    if (IsWindowVisible())
        UpdateOnShow();
    return 0;
}

void CToolBox::OnSize(UINT nType, int cx, int cy) { CControlBar::OnSize(nType, cx, cy); }

void CToolBox::OnPaint() {
    // Validates only: the boxes paint or cover their client area.
    CPaintDC dc(this);
}

void CToolBox::OnNcPaint() {
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // Converts to window coordinates. The client rectangle goes first, because the next line moves
    // the window's own corner to zero.
    client.OffsetRect(-window.TopLeft());
    window.OffsetRect(-window.TopLeft());

    // The frame is composed in a bitmap and copied in one step, so the fill, edges and caption do
    // not flicker over each other.
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, window.Width(), window.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    CRect inside = window;
    DrawBorders(&memory, inside);
    memory.FillSolidRect(&inside, ::GetSysColor(COLOR_BTNFACE));
    if ((m_toolBoxStyle & kSizingEdges) && !m_minimized) {
        const COLORREF fill = GraphEx_IsThemeActive() ? GraphEx_GetAccentPanelColor() : ::GetSysColor(COLOR_BTNFACE);
        for (int code : {HTLEFT, HTTOP, HTRIGHT, HTBOTTOM}) {
            CRect edge;
            if (code == HTLEFT ? !(m_toolBoxStyle & kLeftEdge)
                : code == HTTOP ? !(m_toolBoxStyle & kTopEdge)
                : code == HTRIGHT ? !(m_toolBoxStyle & kRightEdge)
                                  : !(m_toolBoxStyle & kBottomEdge))
                continue;
            GetEdgeRect(window, code, edge);
            ::DrawEdge(memory.m_hDC, &edge, BDR_RAISEDINNER, BF_RECT);
            edge.DeflateRect(1, 1);
            memory.FillSolidRect(&edge, fill);
        }
    }
    PaintCaption(&memory);
    // Keeps the copy from wiping out what the client area shows. A minimised box has an empty
    // client area, so nothing needs to be left out.
    if (!m_minimized)
        dc.ExcludeClipRect(&client);
    dc.BitBlt(0, 0, window.Width(), window.Height(), &memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while selected, and the local bitmap is destroyed before the
    // memory context.
    memory.SelectObject(old);
}

void CToolBox::PaintCaption(CDC* dc) {
    if (!IsDocked())
        return;
    const COLORREF background = m_active ? GraphEx_BlendColor(0x808080, ::GetSysColor(COLOR_ACTIVECAPTION), 1)
                                         : ::GetSysColor(COLOR_INACTIVECAPTION);
    const COLORREF text = m_active ? GraphEx_BlendColor(0x808080, ::GetSysColor(COLOR_CAPTIONTEXT), 4)
                                   : ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    client.OffsetRect(-window.TopLeft());
    const bool upright = m_dockBarId == AFX_IDW_DOCKBAR_LEFT || m_dockBarId == AFX_IDW_DOCKBAR_RIGHT;
    const bool strip = m_minimized && upright;
    CRect caption(client.left, 0, client.right, 0);
    if (strip) {
        // An upright strip is filled from just above the close button down to the empty client
        // line at its bottom.
        caption.top = m_closePos.y - 1;
        caption.bottom = client.top;
    } else {
        const int d = m_minimized ? 0 : 2;
        // With the client area starting at 28 and a caption height of 23 the band runs from 6 to
        // 25, leaving one pixel above and below a 17-pixel button at 7.
        caption.top = client.top - d - m_captionHeight + 3;
        caption.bottom = client.top - d - 1;
    }
    CRect textArea = caption;
    // The look is chosen from the top down: a flat accent band on a themed Windows 8 or later, a
    // themed selection on older themed systems, a rounded gradient where advanced graphics are
    // available, and otherwise a plain fill.
    if (GraphEx_IsThemeActive() && IsWindows8OrGreater()) {
        const COLORREF fill =
            m_active ? GraphEx_MatchLuminance(GraphEx_AdjustColorHLS(GraphEx_GetAccentColor(), 1.0, 0.5),
                                              ::GetSysColor(COLOR_ACTIVECAPTION))
                     : GraphEx_AdjustColorHLS(::GetSysColor(COLOR_INACTIVECAPTION), 1.0, 0.0);
        CRect flat = caption;
        flat.InflateRect(0, 1);
        dc->FillSolidRect(&flat, fill);
        const COLORREF frame = GraphEx_AdjustColorHLS(fill, 0.9, 1.0);
        dc->Draw3dRect(&flat, frame, frame);
    } else if (GraphEx_IsThemeActive()) {
        CRect selection = caption;
        GraphEx_DrawThemedSelection(dc, &selection, 0, 1, 0, 1,
                                    m_active ? GraphEx_AdjustColorHLS(background, 1.1, 1.0) : background, 1);
        textArea.top += 1;
    } else if (GraphEx_CanUseAdvancedGraphics()) {
        GraphEx_FillRoundRectGradient(dc, &caption, background, 1, 2, false);
        GraphEx_DrawRoundRect(dc, &caption, background, 1, 1.0f, false, false);
    } else {
        dc->FillSolidRect(&caption, background);
    }

    CString title;
    GetWindowText(title);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(text);
    if (strip) {
        LOGFONTW font = GraphEx_GetUILogFont();
        font.lfWeight = FW_BOLD;
        // Angles are in tenths of a degree, so 900 turns the text a quarter to the left and it
        // reads upwards.
        font.lfEscapement = font.lfOrientation = 900;
        CFont rotated;
        rotated.CreateFontIndirect(&font);
        CFont* oldFont = dc->SelectObject(&rotated);
        TEXTMETRICW metrics{};
        dc->GetTextMetrics(&metrics);
        const int top = m_minimizePos.y + m_buttonSize + 8;
        const int length = textArea.bottom - 4 - top;
        FitTextToDCWidth(title, dc, std::max(length, 0), false, false);
        const int width = dc->GetTextExtent(title).cx;
        // Centres the letters without the blank leading, which the rotation puts on their left.
        // For a band 19 wide, a text height of 16 and a leading of 3 the offset is (3 + 19 - 16 +
        // 1) / 2 - 3 = 0, leaving 3 pixels on each side of the 13-pixel letters.
        const int x = textArea.left +
                      (metrics.tmInternalLeading + textArea.Width() - metrics.tmHeight + 1) / 2 -
                      metrics.tmInternalLeading;
        // Rotated text grows upwards from its origin, so it starts one text length below the top:
        // with top 60 and a width of 80 it runs from 140 up to 60.
        dc->TextOut(x, top + width, title);
        dc->SelectObject(oldFont);
    } else {
        CFont* oldFont = dc->SelectObject(GraphEx_GetBoldFont());
        // The title ends 4 pixels before the minimise button, the leftmost of the two in this
        // layout.
        CRect area(textArea.left + 4, textArea.top, m_minimizePos.x - 4, textArea.bottom);
        FitTextToDCWidth(title, dc, std::max<int>(area.Width(), 0), false, false);
        dc->DrawText(title, title.GetLength(), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        dc->SelectObject(oldFont);
    }
    DrawCloseButton(dc, text);
    DrawMinimizeButton(dc, text);
    // The classic buttons set the text colour and background mode themselves, so both are put back
    // only after the buttons are drawn.
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}

namespace {

// The caption button's themed look, false without the "WINDOW" theme class.
bool DrawThemedButton(CDC* dc, const CRect& rect, int part, bool pushed, bool hot) {
    if (!GraphEx_IsUxThemeLoaded())
        return false;
    CWnd* main = AfxGetMainWnd();
    HTHEME theme = GraphEx_OpenThemeData(main ? main->m_hWnd : nullptr, L"WINDOW");
    if (theme == nullptr)
        return false;
    // States 3, 2 and 1 are the theme's pushed, hot and normal; pushed wins when both flags are
    // set.
    GraphEx_DrawThemeBackground(theme, dc->m_hDC, part, pushed ? 3 : hot ? 2 : 1, &rect, nullptr);
    GraphEx_CloseThemeData(theme);
    return true;
}

// The button's frame and its Marlett glyph at (x + 1, y + dy).
void DrawClassicButton(CDC* dc, const CRect& rect, bool pushed, bool hot, LPCWSTR glyph, int dy, COLORREF text) {
    // Dark above and light below looks sunken, the reverse raised; a button neither pushed nor hot
    // gets no frame.
    if (pushed)
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (hot)
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    CFont marlett;
    // The font call wants tenths of a point, and the glyph should be 2 pixels smaller than the
    // button. At 96 dots per inch a 17-pixel button gives 150 * 72 / 96, rounded to 113, or 11.3
    // points.
    marlett.CreatePointFont(::MulDiv(rect.Width() * 10 - 20, 72, dc->GetDeviceCaps(LOGPIXELSY)), L"Marlett", dc);
    CFont* old = dc->SelectObject(&marlett);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    dc->TextOut(rect.left + 1, rect.top + dy, glyph, 1);
    dc->SelectObject(old);
}

}  // namespace

void CToolBox::DrawCloseButton(CDC* dc, COLORREF text) {
    const CRect rect = GetCloseButtonRect();
    if (!DrawThemedButton(dc, rect, WP_CLOSEBUTTON, m_closePushed, m_closeHot))
        DrawClassicButton(dc, rect, m_closePushed, m_closeHot, L"r", 1, text);
}

void CToolBox::DrawMinimizeButton(CDC* dc, COLORREF text) {
    const CRect rect = GetMinimizeButtonRect();
    // A minimised box shows the maximise symbol, because the same button then restores it.
    if (!DrawThemedButton(dc, rect, m_minimized ? WP_MAXBUTTON : WP_MINBUTTON, m_minimizePushed, m_minimizeHot))
        DrawClassicButton(dc, rect, m_minimizePushed, m_minimizeHot, m_minimized ? L"1" : L"0", 0, text);
}

// --- Mouse -------------------------------------------------------------------------------

void CToolBox::OnUpdateCmdUI(CCmdTarget*, BOOL) {
    if (!IsDocked())
        return;
    const bool pressed = ::GetKeyState(VK_LBUTTON) < 0;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // Asks the box's own hit test about the current cursor position. As this is polled, the hot
    // look also goes away once the cursor has left, with no leave message needed.
    const LRESULT hit = SendMessage(WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y));
    const bool closePushed = hit == HTCLOSE && pressed, closeHot = hit == HTCLOSE && !pressed;
    const bool minimizePushed = hit == HTMINBUTTON && pressed, minimizeHot = hit == HTMINBUTTON && !pressed;
    if (closePushed == m_closePushed && closeHot == m_closeHot && minimizePushed == m_minimizePushed &&
        minimizeHot == m_minimizeHot)
        return;
    m_closePushed = closePushed;
    m_closeHot = closeHot;
    m_minimizePushed = minimizePushed;
    m_minimizeHot = minimizeHot;
    SendMessage(WM_NCPAINT);
}

void CToolBox::OnLButtonDown(UINT, CPoint point) {
    m_dragStart = point;
    m_dragArmed = true;
    // With the capture the moves keep coming when the cursor leaves the box before the drag
    // threshold is reached.
    SetCapture();
}

void CToolBox::OnMouseMove(UINT, CPoint point) {
    if (!m_dragArmed || m_pDockBar == nullptr)
        return;
    // The distance is the sum of both directions: a move of 2 and 1 pixels is still a click, 2 and
    // 2 starts the drag.
    if (std::abs(point.x - m_dragStart.x) + std::abs(point.y - m_dragStart.y) < 4)
        return;
    // The press is disarmed and the capture given up before StartDrag, which runs a mouse loop of
    // its own.
    m_dragArmed = false;
    ::ReleaseCapture();
    ClientToScreen(&point);
    if (m_pDockContext != nullptr)
        m_pDockContext->StartDrag(point);
}

void CToolBox::OnLButtonUp(UINT, CPoint) {
    m_dragArmed = false;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CToolBox::OnLButtonDblClk(UINT, CPoint) {
    if (m_pDockBar == nullptr)
        return;
    if (m_minimized) {
        Restore();
        SetFocus();
    } else if (m_pDockContext != nullptr) {
        m_pDockContext->ToggleDocking();
    }
}

void CToolBox::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    // Default() is not called, so Windows starts neither its own sizing loop nor its caption
    // button loop, and the release of a button still reaches OnNcLButtonUp.
    if (IsDocked() && nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT)
        StartTracking(static_cast<int>(nHitTest), point);
}

void CToolBox::ToggleMinimized(bool takeFocus) {
    if (m_minimized) {
        // Restoring comes first: while the box is minimised, OnSetFocus hands the focus back to
        // the window that had it.
        Restore();
        if (takeFocus)
            SetFocus();
    } else {
        Minimize();
    }
}

void CToolBox::OnNcLButtonUp(UINT nHitTest, CPoint point) {
    if (nHitTest == HTCLOSE) {
        if (m_pDockSite != nullptr)
            m_pDockSite->ShowControlBar(this, FALSE, FALSE);
        // Moves the focus on, so that it does not stay with a control in the box just hidden.
        if (CWnd* focus = FocusAfterClose(m_pDockSite))
            focus->SetFocus();
    } else if (nHitTest == HTMINBUTTON) {
        // Read before the call below, which can change this box's own flag along with the others.
        const bool restore = m_minimized;
        if (::GetKeyState(VK_CONTROL) < 0 && m_pDockSite != nullptr) {
            // Every visible box of this dock bar, or of all four with Shift, follows this one.
            const bool all = ::GetKeyState(VK_SHIFT) < 0;
            MinimizeAllToolBoxes(m_pDockSite, !restore, all || IsFloating() ? nullptr : m_pDockBar);
            if (restore)
                SetFocus();
        } else {
            ToggleMinimized(true);
        }
    }
    Default();
    (void)point;
}

void CToolBox::OnNcMouseMove(UINT, CPoint) { Default(); }

int CToolBox::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    // A click on a caption button leaves the focus where it is. The flags are those OnUpdateCmdUI
    // set last.
    if (!m_closeHot && !m_minimizeHot)
        SetFocus();
    return CControlBar::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

// Swallows WM_CLOSE, whose default handling would destroy the window.
void CToolBox::OnClose() {}

LRESULT CToolBox::OnSetText(WPARAM, LPARAM lParam) {
    // The box's own text is set first. When floating, the frame's inner dock bar gets the same
    // text, and the delayed layout carries it into the frame's title.
    const LRESULT result = Default();
    if (IsFloating() && m_pDockBar != nullptr)
        if (auto* frame = dynamic_cast<CMiniDockFrameWnd*>(m_pDockBar->GetParent())) {
            frame->m_wndDockBar.SetWindowText(reinterpret_cast<LPCWSTR>(lParam));
            frame->DelayRecalcLayout();
        }
    return result;
}

void CToolBox::OnSetFocus(CWnd* pOldWnd) {
    // A strip has nothing to type into, so the focus goes back to the previous window if that
    // still exists.
    if (m_minimized) {
        if (pOldWnd != nullptr && ::IsWindow(pOldWnd->m_hWnd))
            pOldWnd->SetFocus();
        return;
    }
    CControlBar::OnSetFocus(pOldWnd);
    // Recolours the caption at once, without waiting for idle time.
    UpdateActiveState();
}

// --- Keys ---------------------------------------------------------------------------------

BOOL CToolBox::PreTranslateMessage(MSG* pMsg) {
    const UINT message = pMsg->message;
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
        // Alt, or F10 without Shift (Shift+F10 is the context menu's), pressed
        // in a floating box enters the main window's menu bar at its release.
        const bool menuKey =
            pMsg->wParam == VK_MENU || (pMsg->wParam == VK_F10 && ::GetKeyState(VK_SHIFT) >= 0);
        if (IsFloating() && message == WM_SYSKEYDOWN && menuKey) {
            if (CWnd* main = AfxGetMainWnd())
                main->SetFocus();
        } else {
            // Ctrl and the function keys are the frame's (accelerators); a
            // character's code is no key and stays with the box.
            const bool key = message != WM_CHAR && message != WM_SYSCHAR && message != WM_DEADCHAR;
            if (::GetKeyState(VK_CONTROL) < 0 || (key && pMsg->wParam >= VK_F1 && pMsg->wParam <= VK_F24))
                return CControlBar::PreTranslateMessage(pMsg);
            CWnd* focus = CWnd::GetFocus();
            // Other keys get dialog handling only while an edit or property control has the focus;
            // with the focus elsewhere they take the ordinary route.
            if (dynamic_cast<CEdit*>(focus) == nullptr && dynamic_cast<CPropertyCtrl*>(focus) == nullptr)
                return CControlBar::PreTranslateMessage(pMsg);
        }
    }
    // The box's controls take their keys and clicks as in a dialog.
    const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                       (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
    // IsDialogMessageW dispatches what it handles, so TRUE keeps the message from being delivered
    // a second time. A box without child windows has no controls to serve and skips it.
    if (input && ::GetWindow(m_hWnd, GW_CHILD) != nullptr && ::IsDialogMessageW(m_hWnd, pMsg))
        return TRUE;
    return CControlBar::PreTranslateMessage(pMsg);
}

void CToolBox::FocusDocument() {
    CWnd* target = GetActiveOrvalenView();
    if (target == nullptr)
        target = AfxGetMainWnd();
    if (target != nullptr)
        target->SetFocus();
}
