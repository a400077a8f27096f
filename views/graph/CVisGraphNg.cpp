/*
 * Runs the graph pane's window: it turns Windows messages into calls on a graph context, whose
 * panels do the drawing and react to input. Mouse messages go to the context, keys first to some
 * of the panels and then through a table of commands, and painting is gathered in an off-screen
 * bitmap. In the other direction the window serves the panels as their owner, with invalidation, a
 * renderer, mouse capture, cursors and timers. OnCreate has the panels built, and the pane
 * operations test for a panel before they use it. A view state is written as one comma-separated
 * text and comes back through a parse and an apply step.
 */
#include "views/graph/CVisGraphNg.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "controls/CPropertyCtrl.h"
#include "document/COrvalenDoc.h"
#include "document/FlagListEntry.h"
#include "foundation/Log.h"
#include "foundation/WStringHelpers.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/CNoMenuCmdUI.h"
#include "services/app/ProgramSettings.h"
#include "views/FlagNames.h"
#include "views/ViewStateDecimal.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/MouseZoomPanel.h"
#include "views/graph/RenderProgress.h"
#include "views/graph/SampleBarPanel.h"
#include "views/graph/SignalHeaderPanel.h"
#include "views/graph/TimeAxisPanel.h"
#include "views/graph/VertScrollBarPanel.h"
#include "views/util/ThreadPool.h"

using vis::graph::GraphContext;
using vis::layout::Panel;

namespace {

// A renderer on the screen for the context's construction only: the context
// loads its icons and measures the bold font with it.
class ScreenRenderer {
public:
    // With a null window, CClientDC covers the whole screen, so a renderer can be had before the
    // graph has a window of its own.
    ScreenRenderer() : m_dc(nullptr) { m_renderer = std::make_unique<common::renderer::GdiHybridRenderer>(&m_dc); }
    common::renderer::Renderer& Get() { return *m_renderer; }

private:
    // Declared before the renderer, which was given its address: members are destroyed in reverse
    // order, so the renderer goes first.
    CClientDC m_dc;  // the screen's device context
    std::unique_ptr<common::renderer::GdiHybridRenderer> m_renderer;
};

// The cursor resources of kinds 3 to 11: without and with a shadow.
constexpr std::pair<UINT, UINT> kCursorResources[CVisGraphNg::kOwnCursors] = {
    {IDC_DRAG_SIGNALS, IDC_DRAG_SIGNALS_SHADOW},
    {IDC_GRAPH_FLAG_MOVE, IDC_GRAPH_FLAG_MOVE_SHADOW},
    {IDC_GRAPH_MOUSE_ZOOM, IDC_GRAPH_MOUSE_ZOOM_SHADOW},
    {IDC_GRAPH_BINARY_MODE, IDC_GRAPH_BINARY_MODE_SHADOW},
    {IDC_GRAPH_TIME_SPAN_MODE, IDC_GRAPH_TIME_SPAN_MODE_SHADOW},
    {IDC_GRAPH_FLAG_MODE, IDC_GRAPH_FLAG_MODE_SHADOW},
    {IDC_GRAPH_AXIS_DRAG, IDC_GRAPH_AXIS_DRAG_SHADOW},
    {IDC_GRAPH_CURVE_DRAG, IDC_GRAPH_CURVE_DRAG_SHADOW},
    {IDC_GRAPH_CURVE_SHIFT_DRAG, IDC_GRAPH_CURVE_SHIFT_DRAG_SHADOW},
};

constexpr int kShift = vis::layout::kShiftKey;
constexpr int kCtrl = vis::layout::kCtrlKey;
constexpr UINT kEscapeKey = 27;

// The graph's keys: (virtual key, modifier keys) to command. Built once, on
// the first key, and kept until the program ends.
const std::map<std::pair<unsigned, int>, UINT>& KeyTable() {
    // The modifiers are part of the key and must match exactly: 'A' alone zooms to all signal
    // data, with Shift to the whole document, and with Ctrl it selects all. A pair without an
    // entry, such as Ctrl with 'Z', finds nothing.
    static const std::map<std::pair<unsigned, int>, UINT> table = {
        {{VK_HOME, 0}, ID_BEGIN_OF_DOCUMENT},          // Begin of Document
        {{VK_END, 0}, ID_END_OF_DOCUMENT},             // End of Document
        {{'B', 0}, ID_MEASURE_BINARY_SIGNALS},         // Measure Binary Signals
        {{'T', 0}, ID_MEASURE_TIME_SPANS},             // Measure Time Spans
        {{'Z', 0}, ID_MOUSE_ZOOM},                     // Mouse Zoom
        {{'D', 0}, ID_REMOVE_FROM_STACK},              // Remove from Stack
        {{'S', 0}, ID_ARRANGE_IN_STACK},               // Arrange in Stack
        {{'A', 0}, ID_ZOOM_ALL_SIGNAL_DATA},           // All Signal Data
        {{'C', 0}, ID_ZOOM_CURSORS},                   // Cursor Zoom
        {{187, 0}, ID_ZOOM_IN},                        // Zoom In: plus on the main keyboard
        {{107, 0}, ID_ZOOM_IN},                        // and on the numeric pad
        {{189, 0}, ID_ZOOM_OUT},                       // Zoom Out: minus on the main keyboard
        {{109, 0}, ID_ZOOM_OUT},                       // and on the numeric pad
        {{'S', kShift}, ID_ARRANGE_IN_STACK_ALIGNED},  // Arrange in Stack, Align Value Range
        {{'A', kShift}, ID_ZOOM_WHOLE_DOCUMENT},       // Whole Document
        {{'A', kCtrl}, ID_SELECT_ALL_SIGNALS},         // Select All
        {{'A', kCtrl | kShift}, ID_SELECT_SAME_DATA_TYPE},  // select signals of the same data type
    };
    return table;
}

vis::layout::RectI ToRect(const CRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

// The graph commands share one pair of handlers. ON_COMMAND_EX passes the command's id along, so
// OnCommandRange can tell them apart, and a handler that returns FALSE lets the routing go on to
// the next target. A new command needs a line in the first group to run and one in the second to
// have its state set.
BEGIN_MESSAGE_MAP(CVisGraphNg, COrvalenVisWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEACTIVATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_CAPTURECHANGED()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_MBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    // Graph commands: CVisGraphNgCommands.cpp
    ON_COMMAND_EX(ID_ZOOM_IN, OnCommandRange)
    ON_COMMAND_EX(ID_ZOOM_OUT, OnCommandRange)
    ON_COMMAND_EX(ID_ZOOM_ALL_SIGNAL_DATA, OnCommandRange)
    ON_COMMAND_EX(ID_ZOOM_WHOLE_DOCUMENT, OnCommandRange)
    ON_COMMAND_EX(ID_ZOOM_CURSORS, OnCommandRange)
    ON_COMMAND_EX(ID_MOUSE_ZOOM, OnCommandRange)
    ON_COMMAND_EX(ID_SCROLL_RANGE_WHOLE_DOCUMENT, OnCommandRange)
    ON_COMMAND_EX(ID_SCROLL_RANGE_DAY, OnCommandRange)
    ON_COMMAND_EX(ID_SCROLL_RANGE_HOUR, OnCommandRange)
    ON_COMMAND_EX(ID_SCROLL_RANGE_MINUTE, OnCommandRange)
    ON_COMMAND_EX(ID_SCROLL_RANGE_SECOND, OnCommandRange)
    ON_COMMAND_EX(ID_ARRANGE_IN_STACK, OnCommandRange)
    ON_COMMAND_EX(ID_REMOVE_FROM_STACK, OnCommandRange)
    ON_COMMAND_EX(ID_ARRANGE_IN_STACK_ALIGNED, OnCommandRange)
    ON_COMMAND_EX(ID_VIEW_SAMPLE_BAR, OnCommandRange)
    ON_COMMAND_EX(ID_FLAG_RENAME, OnCommandRange)
    ON_COMMAND_EX(ID_SET_FLAGS, OnCommandRange)
    ON_COMMAND_EX(ID_MEASURE_BINARY_SIGNALS, OnCommandRange)
    ON_COMMAND_EX(ID_MEASURE_TIME_SPANS, OnCommandRange)
    ON_COMMAND_EX(ID_ALIGN_FLAGS, OnCommandRange)
    ON_COMMAND_EX(ID_ALIGN_FEATURES, OnCommandRange)
    ON_COMMAND_EX(ID_ALIGN_SAMPLES, OnCommandRange)
    ON_COMMAND_EX(ID_OPTIMIZE_SIGNAL_HEIGHTS, OnCommandRange)
    ON_COMMAND_EX(ID_TABLE_VIEW_AT_TIME, OnCommandRange)
    ON_COMMAND_EX(ID_PLACE_NEW_FLAG, OnCommandRange)
    ON_COMMAND_EX(ID_PLACE_CURSOR_R, OnCommandRange)
    ON_COMMAND_EX(ID_PLACE_CURSOR_B, OnCommandRange)
    ON_COMMAND_EX(ID_BEGIN_OF_DOCUMENT, OnCommandRange)
    ON_COMMAND_EX(ID_END_OF_DOCUMENT, OnCommandRange)
    ON_COMMAND_EX(ID_RANGE_FROM_VISIBLE_TIME, OnCommandRange)
    ON_COMMAND_EX(ID_RANGE_FROM_DOCUMENT, OnCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ZOOM_IN, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ZOOM_OUT, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ZOOM_ALL_SIGNAL_DATA, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ZOOM_WHOLE_DOCUMENT, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ZOOM_CURSORS, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_MOUSE_ZOOM, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_SCROLL_RANGE_WHOLE_DOCUMENT, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_SCROLL_RANGE_DAY, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_SCROLL_RANGE_HOUR, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_SCROLL_RANGE_MINUTE, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_SCROLL_RANGE_SECOND, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_IN_STACK, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_REMOVE_FROM_STACK, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_IN_STACK_ALIGNED, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SAMPLE_BAR, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_FLAG_RENAME, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_SET_FLAGS, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_MEASURE_BINARY_SIGNALS, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_MEASURE_TIME_SPANS, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ALIGN_FLAGS, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ALIGN_FEATURES, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_ALIGN_SAMPLES, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_OPTIMIZE_SIGNAL_HEIGHTS, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_TABLE_VIEW_AT_TIME, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_PLACE_NEW_FLAG, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_PLACE_CURSOR_R, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_PLACE_CURSOR_B, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_BEGIN_OF_DOCUMENT, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_END_OF_DOCUMENT, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_RANGE_FROM_VISIBLE_TIME, OnUpdateCommandRange)
    ON_UPDATE_COMMAND_UI(ID_RANGE_FROM_DOCUMENT, OnUpdateCommandRange)
END_MESSAGE_MAP()

CVisGraphNg::CVisGraphNg(CView* view)
    : COrvalenVisWnd(view, true, true),
      m_context(this, this, ScreenRenderer().Get(), GetDocument()) {
    m_context.SetOwner(this);
    // The 3 stands when the system gives no answer. The setting to scroll a page at a time,
    // WHEEL_PAGESCROLL, is the largest UINT and becomes -1 in the signed metric.
    UINT wheelLines = 3;
    if (::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0))
        m_context.metrics.wheelLines = static_cast<std::int32_t>(wheelLines);
    m_context.metrics.vertScrollBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    m_context.metrics.horzScrollBarHeight = ::GetSystemMetrics(SM_CYHSCROLL);
    // The header column's built-in width holds the headers' texts at 96 dots
    // per inch; the interface font grows with the display's resolution, and so
    // does that width. A width stored in a trace stays as it was stored.
    m_context.metrics.headerWidth = GraphEx_ScaleByDpi(m_context.metrics.headerWidth);
    LoadCursors();
}

// The tree goes with the context; a renderer still out goes with the window.
CVisGraphNg::~CVisGraphNg() {
    // A device context still held here was taken by CreateRenderer and not given back through
    // ReleaseRenderer. Releasing it needs the window's handle, hence the second test.
    if (m_windowDc != nullptr && m_hWnd != nullptr)
        CWnd::ReleaseDC(m_windowDc);
}

void CVisGraphNg::LoadCursors() {
    // FALSE stays if the query fails, so the cursors without a shadow are the fallback.
    BOOL shadows = FALSE;
    ::SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &shadows, 0);
    for (int i = 0; i < kOwnCursors; ++i) {
        const auto [plain, shadow] = kCursorResources[i];
        // LoadCursorW hands out shared cursors, so nothing here has to destroy them. One that
        // cannot be loaded is null, and SetCursor then leaves the pointer as it is.
        m_cursors[static_cast<std::size_t>(i)] =
            ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(shadows ? shadow : plain));
    }
}

HCURSOR CVisGraphNg::GetOwnCursor(int kind) const {
    // The own kinds follow one another, so the distance from the first is the place in m_cursors,
    // which LoadCursors fills in the order of kCursorResources. A kind outside that run gives
    // null.
    const int index = kind - kFirstOwnCursor;
    return index >= 0 && index < kOwnCursors ? m_cursors[static_cast<std::size_t>(index)] : nullptr;
}

// --- Window life ----------------------------------------------------------------------------

int CVisGraphNg::OnCreate(LPCREATESTRUCT createStruct) {
    // A return of -1, here or below, makes the creation of the window fail.
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    // The window exists by now, so panels that call back for a timer, a renderer or a repaint
    // while they are built find a valid handle.
    m_context.BuildPanels(true);
    // The curve panel starts the render pool; without a worker no curve appears.
    if (!vis::util::ThreadPool::Global().IsStarted())
        return -1;
    return 0;
}

void CVisGraphNg::OnDestroy() {
    // A panel in the middle of a drag lets go first, while the window's handle is still valid.
    DropCapturedPanel();
    UpdatePropertyToolBox(0);
    m_paintBitmap.DeleteObject();
    COrvalenVisWnd::OnDestroy();
}

void CVisGraphNg::OnCaptureChanged(CWnd* newCapture) {
    // A panel taking the capture over from another keeps its drag.
    if (newCapture == nullptr || newCapture->m_hWnd != m_hWnd)
        DropCapturedPanel();
}

void CVisGraphNg::OnSetFocus(CWnd* oldWnd) {
    CWnd::OnSetFocus(oldWnd);
    // Redrawn here and in OnKillFocus, so the header is painted anew on each change of the focus.
    if (m_context.signalHeader)
        m_context.signalHeader->Invalidate();
    UpdatePropertyToolBox(2);
}

void CVisGraphNg::OnKillFocus(CWnd* newWnd) {
    CWnd::OnKillFocus(newWnd);
    if (m_context.signalHeader)
        m_context.signalHeader->Invalidate();
}

int CVisGraphNg::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) {
    // WM_MOUSEACTIVATE comes before the button message, so the graph already has the focus when a
    // panel handles the click.
    if (::GetFocus() != m_hWnd)
        SetFocus();
    return CWnd::OnMouseActivate(desktop, hitTest, message);
}

void CVisGraphNg::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The layout starts at the client area's upper left corner, so panel rectangles are client
    // coordinates. Mouse points, Invalidate and OnPaint use them as such without converting.
    m_context.SetRect({0, 0, cx, cy});
}

// TRUE tells Windows that the background is done although nothing was drawn. OnPaint covers the
// update by itself, and an erase before its copy would flicker.
BOOL CVisGraphNg::OnEraseBkgnd(CDC*) { return TRUE; }

void CVisGraphNg::OnPaint() {
    CRect update;
    // Asked before CPaintDC is made, because its BeginPaint empties the update region. Without an
    // update rectangle the whole client area is painted.
    if (!GetUpdateRect(&update, FALSE) || update.IsRectEmpty())
        GetClientRect(&update);
    // Made even if nothing is left to paint: it validates the update region, and without that
    // Windows would keep sending WM_PAINT.
    CPaintDC paintDc(this);
    if (update.IsRectEmpty())
        return;
    CRect client;
    GetClientRect(&client);
    // Everything is drawn off screen and copied in one go. The off-screen
    // bitmap is kept from one paint to the next (a window-sized one made and
    // freed at every paint costs more than the paint), made anew when the
    // client size changes.
    if (!HasSize(m_paintBitmap, client.Width(), client.Height())) {
        m_paintBitmap.DeleteObject();
        // Made to match the paint device and not the memory device context: a fresh one of those
        // holds a monochrome bitmap, and a bitmap made to match it would have no colours.
        if (!m_paintBitmap.CreateCompatibleBitmap(&paintDc, client.Width(), client.Height()))
            return;
    }
    CDC memoryDc;
    memoryDc.CreateCompatibleDC(&paintDc);
    CBitmap* oldBitmap = memoryDc.SelectObject(&m_paintBitmap);
    // What no panel paints shows black, as in a new bitmap, never the last
    // paint. The curve panel fills all of its rectangle itself, so only the
    // update around it is filled here: a progress paint of the curves fills
    // nothing twice.
    CRect curves;
    if (m_context.graph) {
        const vis::layout::RectI rect = m_context.graph->GetRect();
        curves.IntersectRect(&update, CRect(rect.left, rect.top, rect.right, rect.bottom));
    }
    if (curves.IsRectEmpty()) {
        memoryDc.FillSolidRect(&update, RGB(0, 0, 0));
    } else {
        // The strips above and below take the full width, those at the sides only the height of
        // the curves, so none overlap. For an update of (0, 0, 800, 600) and curves at (100, 20,
        // 780, 560) they are (0, 0, 800, 20), (0, 560, 800, 600), (0, 20, 100, 560) and (780, 20,
        // 800, 560). A strip is empty where the curves reach the edge of the update.
        const CRect around[] = {{update.left, update.top, update.right, curves.top},
                                {update.left, curves.bottom, update.right, update.bottom},
                                {update.left, curves.top, curves.left, curves.bottom},
                                {curves.right, curves.top, update.right, curves.bottom}};
        for (const CRect& part : around)
            if (!part.IsRectEmpty())
                memoryDc.FillSolidRect(&part, RGB(0, 0, 0));
    }
    {
        // The block ends the renderer's life before the copy, so whatever its destructor still
        // does to the device context is done when BitBlt reads the bitmap.
        common::renderer::GdiHybridRenderer renderer(&memoryDc);
        m_context.Paint(renderer, ToRect(update));
    }
    paintDc.BitBlt(update.left, update.top, update.Width(), update.Height(), &memoryDc, update.left, update.top,
                   SRCCOPY);
    // The bitmap outlives this device context and must be taken out of it: GDI refuses to delete a
    // bitmap that is still selected, and OnSize leads to such a delete at the next paint.
    memoryDc.SelectObject(oldBitmap);
}

LRESULT CVisGraphNg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message number comes from a call, so it is compared here, ahead of the message map. The
    // base class does not see this message.
    if (message == vis::graph::RenderProgress::RepaintCurvesMessage()) {
        OnRepaintCurves();
        return 0;
    }
    return COrvalenVisWnd::WindowProc(message, wParam, lParam);
}

void CVisGraphNg::OnRepaintCurves() {
    if (m_context.graph)
        m_context.graph->OnRepaintCurves();
}

void CVisGraphNg::OnTimer(UINT_PTR id) {
    // Windows does not withdraw a WM_TIMER already in the queue when its timer is killed; an id no
    // longer in the map is dropped here. The iterator is not used after the call, so a panel may
    // kill its own timer from OnTimer.
    const auto timer = m_timers.find(id);
    if (timer != m_timers.end())
        timer->second->OnTimer(static_cast<unsigned>(id));
}

// --- Mouse and keys -------------------------------------------------------------------------

void CVisGraphNg::Mouse(int kind, UINT flags, CPoint point) {
    // The last argument is the wheel's delta, which is 0 for buttons and moves.
    m_context.HandleMouse(kind, {point.x, point.y}, static_cast<int>(flags), 0);
}

void CVisGraphNg::OnLButtonDown(UINT flags, CPoint point) { Mouse(vis::layout::kLButtonDown, flags, point); }
void CVisGraphNg::OnLButtonUp(UINT flags, CPoint point) { Mouse(vis::layout::kLButtonUp, flags, point); }
void CVisGraphNg::OnLButtonDblClk(UINT flags, CPoint point) { Mouse(vis::layout::kLButtonDblClk, flags, point); }
void CVisGraphNg::OnMButtonDown(UINT flags, CPoint point) { Mouse(vis::layout::kMButtonDown, flags, point); }
void CVisGraphNg::OnMButtonUp(UINT flags, CPoint point) { Mouse(vis::layout::kMButtonUp, flags, point); }
void CVisGraphNg::OnMButtonDblClk(UINT flags, CPoint point) { Mouse(vis::layout::kMButtonDblClk, flags, point); }
void CVisGraphNg::OnRButtonDown(UINT flags, CPoint point) { Mouse(vis::layout::kRButtonDown, flags, point); }
void CVisGraphNg::OnRButtonUp(UINT flags, CPoint point) { Mouse(vis::layout::kRButtonUp, flags, point); }
void CVisGraphNg::OnRButtonDblClk(UINT flags, CPoint point) { Mouse(vis::layout::kRButtonDblClk, flags, point); }

void CVisGraphNg::OnMouseMove(UINT flags, CPoint point) {
    // Windows reports the mouse leaving only once per request, so each move asks again. Without
    // this the panels would not learn that the mouse has left the window.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    Mouse(vis::layout::kMouseMove, flags, point);
}

// WM_MOUSELEAVE carries neither a position nor key flags, hence the zeros.
void CVisGraphNg::OnMouseLeave() { m_context.HandleMouse(vis::layout::kMouseLeave, {0, 0}, 0, 0); }

BOOL CVisGraphNg::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
    // Wheel messages carry screen coordinates, unlike button and move messages, so the point is
    // converted before a panel sees it.
    CPoint point = screenPoint;
    ScreenToClient(&point);
    // With Shift or Ctrl held, the event takes the same path as the other mouse messages, and the
    // context's answer becomes the result.
    if ((flags & (MK_SHIFT | MK_CONTROL)) != 0)
        return m_context.HandleMouse(vis::layout::kMouseWheel, {point.x, point.y}, static_cast<int>(flags), delta);
    // Without a modifier the wheel scrolls the rows wherever the mouse is.
    if (m_context.vertScrollBar)
        m_context.vertScrollBar->OnMouseWheel({point.x, point.y}, static_cast<int>(flags), delta);
    return TRUE;
}

void CVisGraphNg::OnKeyDown(UINT key, UINT, UINT) {
    const int mods = GetModifierKeys();
    const unsigned code = key & 0xFF;
    // The panels are asked in this order and the first one that returns true ends the handling. A
    // key that a panel takes therefore never reaches Escape or the command table below.
    for (Panel* panel : std::initializer_list<Panel*>{
             m_context.horzScrollBar.get(), m_context.vertScrollBar.get(), m_context.signalHeader.get(),
             m_context.mouseZoom.get(), m_context.flagPanel.get()})
        if (panel != nullptr && panel->OnKeyDown(code, mods))
            return;
    // Escape stops here whether or not Select changed anything; the panels are notified only when
    // it returns true.
    if (code == kEscapeKey) {
        if (m_context.document != nullptr && m_context.document->Select(-4, -1))
            m_context.NotifyPanels(this, kHintCurrentSignal, nullptr);
        return;
    }
    const auto entry = KeyTable().find({code, mods});
    if (entry == KeyTable().end())
        return;
    // Through the view's routing (active pane, view, document) when there is
    // one; only an enabled command runs.
    CCmdTarget* target = GetView() != nullptr ? static_cast<CCmdTarget*>(GetView()) : this;
    CNoMenuCmdUI(target).ExecuteIfEnabled(entry->second);
}

// --- vis::layout::PanelOwner ----------------------------------------------------------------

void CVisGraphNg::Invalidate(Panel* panel) {
    // Without a window there is nothing to repaint, so a panel may call this at any time.
    if (m_hWnd == nullptr)
        return;
    // A null panel stands for the whole window.
    if (panel == nullptr) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return;
    }
    // The rectangle is only marked. Windows joins the marked areas until the next WM_PAINT, so
    // several calls in a row can end in one paint.
    const vis::layout::RectI& r = panel->GetRect();
    const RECT rect{r.left, r.top, r.right, r.bottom};
    ::InvalidateRect(m_hWnd, &rect, TRUE);
}

common::renderer::Renderer* CVisGraphNg::CreateRenderer() {
    // One renderer can be out at a time, and m_windowDc marks that it is. A caller must expect
    // null and give a renderer back through ReleaseRenderer, or later calls get none.
    if (m_windowDc != nullptr || m_hWnd == nullptr)
        return nullptr;
    m_windowDc = CWnd::GetDC();
    return m_windowDc ? new common::renderer::GdiHybridRenderer(m_windowDc) : nullptr;
}

void CVisGraphNg::ReleaseRenderer(common::renderer::Renderer* renderer) {
    // The renderer draws on m_windowDc, so it is deleted before the device context is released.
    // Setting the member to null afterwards lets CreateRenderer hand out the next one.
    delete renderer;
    if (m_windowDc != nullptr)
        CWnd::ReleaseDC(m_windowDc);
    m_windowDc = nullptr;
}

void CVisGraphNg::SetCapture() { CWnd::SetCapture(); }

// If this window holds the capture, Windows answers with WM_CAPTURECHANGED and no new window, so
// OnCaptureChanged drops the captured panel as well.
void CVisGraphNg::ReleaseCapture() { ::ReleaseCapture(); }

void CVisGraphNg::SetCursor(int kind) {
    switch (kind) {
    case kArrowCursor: ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); return;
    case kNorthSouthCursor: ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS)); return;
    case kWestEastCursor: ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE)); return;
    default:
        // A kind without a loaded cursor leaves the pointer unchanged.
        if (HCURSOR cursor = GetOwnCursor(kind))
            ::SetCursor(cursor);
    }
}

unsigned CVisGraphNg::SetTimer(unsigned milliseconds, Panel* panel) {
    // One above the highest id in use: with timers 1 and 3 running the next is 4. Ids start at 1,
    // since Windows does not take 0 for a window's timer.
    const UINT_PTR id = m_timers.empty() ? 1 : m_timers.rbegin()->first + 1;
    // Without a window the panel still gets an id and an entry in the map, but no ticks arrive.
    if (m_hWnd != nullptr)
        CWnd::SetTimer(id, milliseconds, nullptr);
    m_timers[id] = panel;
    return static_cast<unsigned>(id);
}

void CVisGraphNg::KillTimer(unsigned id) {
    // An id that is not in the map is ignored, so a second call for the same timer does nothing.
    if (m_timers.erase(id) == 0)
        return;
    if (m_hWnd != nullptr)
        CWnd::KillTimer(id);
}

common::renderer::PointI CVisGraphNg::GetCursorPos() {
    POINT point{0, 0};
    ::GetCursorPos(&point);
    // Panels work in client coordinates. Without a window the screen position is returned as it
    // is.
    if (m_hWnd != nullptr)
        ::ScreenToClient(m_hWnd, &point);
    return {point.x, point.y};
}

int CVisGraphNg::GetModifierKeys() {
    int mods = 0;
    // A negative value means the key is down. GetKeyState answers for the moment of the message
    // being handled, not for the instant of the call, so a key released meanwhile still counts for
    // its key press.
    if (::GetKeyState(VK_SHIFT) < 0)
        mods |= vis::layout::kShiftKey;
    if (::GetKeyState(VK_CONTROL) < 0)
        mods |= vis::layout::kCtrlKey;
    if (::GetKeyState(VK_MENU) < 0)
        mods |= vis::layout::kAltKey;
    return mods;
}

// --- Pane operations ------------------------------------------------------------------------

void CVisGraphNg::OnDocUpdate(CView*, LPARAM hint, CObject* data) { m_context.OnDocumentChange(hint, data); }

void CVisGraphNg::ZoomToSignalData() {
    if (m_context.document == nullptr || !m_context.horzScrollBar)
        return;
    // The range comes from the document and the scale limit from the context: kInitialScale goes
    // in where SetVisibleRange below passes its smallestScale.
    const auto [start, end] = m_context.document->GetVisibleTimeRange();
    m_context.horzScrollBar->SetVisibleRange(start, end, GraphContext::kInitialScale);
}

bool CVisGraphNg::SaveSettings(DM::XmlString& writer) { return m_context.WriteMetaData(writer); }

// Differs from SaveSettings only in the flag passed to WriteMetaData.
bool CVisGraphNg::SaveChoices(DM::XmlString& writer) { return m_context.WriteMetaData(writer, true); }

void CVisGraphNg::LoadSettings(DM::XmlString& reader) { m_context.ReadMetaData(reader); }

CString CVisGraphNg::GetCaption() {
    CString caption;
    caption.LoadString(IDS_GRAPH_CAPTION);
    return caption;
}

std::int64_t CVisGraphNg::GetTimePosition() {
    return m_context.horzScrollBar ? m_context.horzScrollBar->GetPosition() : 0;
}

void CVisGraphNg::ScrollToTime(std::int64_t time) {
    if (m_context.horzScrollBar)
        m_context.horzScrollBar->CenterOnTime(time, false);
}

std::int64_t CVisGraphNg::VisibleSpan(int lessPixels) const {
    if (!m_context.graph || !m_context.horzScrollBar)
        return 0;
    const vis::layout::RectI& curves = m_context.graph->GetRect();
    // The scale is in pixels per nanosecond, so dividing pixels by it gives a time. With curves
    // 1001 pixels wide and a scale of 0.5 the result is 2002 ns, or 2000 ns with lessPixels 1. The
    // cast drops the fraction.
    return static_cast<std::int64_t>((curves.right - curves.left - lessPixels) / m_context.horzScrollBar->GetScale());
}

void CVisGraphNg::OnNewData(bool follow, std::int64_t dataEnd) {
    auto& timeBar = m_context.horzScrollBar;
    if (!timeBar)
        return;
    // Position and span are read before UpdateRange, so the tests below compare the new data with
    // the view as it was before the range changed.
    const std::int64_t left = timeBar->GetPosition();
    const std::int64_t span = VisibleSpan(0);
    timeBar->UpdateRange();
    if (dataEnd > left + span) {
        if (app::ProgramSettings::Instance()->GetVisSettings().GetLastSampleBar() && m_context.sampleBar)
            m_context.sampleBar->Invalidate();
    } else if (m_context.graph) {
        // The new samples lie in view: their curves are drawn again.
        m_context.graph->DiscardCurves();
    }
    const doc::Document* document = m_context.document;
    // Even without follow, a left edge outside the document's time range moves the view to the
    // end. With a document from 0 to 1000 and the left edge at 1500, the view would otherwise
    // start behind the last data.
    if (follow || (document != nullptr && (left < document->GetStartTime() || left > document->GetEndTime())))
        timeBar->ScrollToEnd();
}

CString CVisGraphNg::GetViewState() {
    const auto& timeBar = m_context.horzScrollBar;
    const auto& rowBar = m_context.vertScrollBar;
    const std::int64_t left = GetTimePosition();
    const int mode = timeBar ? timeBar->GetMode() : 0;
    const std::int64_t rangeStart = timeBar ? timeBar->GetRange().first : 0;
    // A vertical bar without an area has no position worth storing, so 0 is written.
    const int vertPosition = rowBar && rowBar->HasArea() ? static_cast<int>(rowBar->GetPosition()) : 0;
    // The right time is that of the last pixel column: SetVisibleRange maps a
    // span onto width - 1 pixels, so the state restores the same scale.
    // Signed times: an unsigned form of a negative time would not read back.
    CString state;
    // The order of the fields is the one ParseViewState reads. For a left time of 100, 1001 pixels
    // and a scale of 0.5 the right time is 2100; those 2000 ns spread over 1000 pixels give 0.5
    // again.
    state.Format(L"Graph,%i,%lld,%lld,%lld,%i", mode, static_cast<long long>(rangeStart),
                 static_cast<long long>(left), static_cast<long long>(left + VisibleSpan(1)), vertPosition);
    return state;
}

std::optional<CVisGraphNg::ViewState> CVisGraphNg::ParseViewState(const std::vector<CString>& fields) {
    // The name counts as a field, so there are five numbers after it.
    if (fields.size() != 6 || fields[0] != L"Graph")
        return std::nullopt;
    const auto mode = vis::ParseViewStateDecimal<int>(fields[1]);
    const auto rangeStart = vis::ParseViewStateDecimal<std::int64_t>(fields[2]);
    const auto left = vis::ParseViewStateDecimal<std::int64_t>(fields[3]);
    const auto right = vis::ParseViewStateDecimal<std::int64_t>(fields[4]);
    const auto vertPosition = vis::ParseViewStateDecimal<int>(fields[5]);
    // All or nothing: one bad number refuses the whole state, so no half of it can be applied.
    if (!mode || !rangeStart || !left || !right || !vertPosition)
        return std::nullopt;
    // Both end modes are allowed. The left time must lie before the right one, because a span of
    // zero or less gives no scale.
    if (*mode < vis::graph::HorzScrollBarPanel::kWholeDocument ||
        *mode > vis::graph::HorzScrollBarPanel::kOneMillisecond || *left >= *right)
        return std::nullopt;
    return ViewState{*mode, *rangeStart, *left, *right, *vertPosition};
}

void CVisGraphNg::SetViewState(const std::vector<CString>& fields) {
    const std::optional<ViewState> state = ParseViewState(fields);
    if (!state) {
        CString text;
        // The fields arrive already split, so they are joined with commas again for the log. A
        // refused state leaves the view as it was.
        for (const CString& field : fields)
            text += (text.IsEmpty() ? L"" : L",") + field;
        LogMessage(CAT_GENERAL, L"View state \"%s\" ignored: not a graph view state.", text.GetString());
        return;
    }
    ApplyViewState(*state);
}

// The scroll range goes first; showing the span switches it off again, so
// the span and the vertical position are what a view state restores.
void CVisGraphNg::ApplyViewState(const ViewState& state) {
    auto& timeBar = m_context.horzScrollBar;
    if (!timeBar)
        return;
    timeBar->SetMode(state.mode);
    timeBar->SetRangeStart(state.rangeStart);
    timeBar->SetVisibleRange(state.left, state.right);
    if (m_context.vertScrollBar)
        m_context.vertScrollBar->SetPosition(state.vertPosition);
    // Set a second time after the vertical position, so the stored span is the last thing applied
    // to the time bar.
    timeBar->SetVisibleRange(state.left, state.right);
}

void CVisGraphNg::GetMinMaxInfo(MINMAXINFO* info) {
    // The limit is for the frame, two levels up: this window's parent is the view, and the view's
    // parent is the frame. If either is missing, the limits stay as they came.
    CWnd* view = GetParent();
    CWnd* frame = view != nullptr ? view->GetParent() : nullptr;
    if (frame == nullptr)
        return;
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    CRect client;
    GetClientRect(&client);
    const int minWidth = m_context.GetMinSize(vis::layout::kHorizontal, -1);
    const int minHeight = m_context.GetMinSize(vis::layout::kVertical, -1);
    // What the frame needs beyond the graph is its present size minus the client size. A frame 820
    // wide around a client area of 800 needs 20 more, so a minimum of 300 for the panels makes
    // 320. A larger limit already in info is kept.
    info->ptMinTrackSize.x =
        std::max<LONG>(info->ptMinTrackSize.x, frameRect.Width() - client.Width() + minWidth);
    info->ptMinTrackSize.y =
        std::max<LONG>(info->ptMinTrackSize.y, frameRect.Height() - client.Height() + minHeight);
}

void CVisGraphNg::GoToBeginOfDocument() {
    if (m_context.horzScrollBar)
        m_context.horzScrollBar->ScrollToBegin();
}

void CVisGraphNg::GoToEndOfDocument() {
    if (m_context.horzScrollBar)
        m_context.horzScrollBar->ScrollToEnd();
}

void CVisGraphNg::SetVisibleRange(std::int64_t start, std::int64_t end, double smallestScale) {
    if (m_context.horzScrollBar)
        m_context.horzScrollBar->SetVisibleRange(start, end, smallestScale);
}

// --- Renaming the context flag --------------------------------------------------------------

void CVisGraphNg::OnRename() {
    // Nothing happens without a context flag, and a second call while the editor is open leaves
    // the running edit alone.
    doc::FlagListEntry* flag = GetContextFlag();
    if (flag == nullptr || m_editor.IsActive())
        return;
    // The editor is placed by the flag's time across and the top of the time axis down: with the
    // axis at 500 it opens at y 498. When it ends, it reports back through OnNotify under
    // kRenameEditorId.
    const int x = m_context.TimeToX(flag->GetTime()) - 1;
    const int y = (m_context.timeAxis ? m_context.timeAxis->GetRect().top : 0) - 2;
    if (m_editor.CreateAtPoint(CPoint(x, y), this, kRenameEditorId, flag->GetName().c_str(), true, false, false, 0))
        m_editor.SetEditFont(GraphEx_GetUIFont(), true);
}

BOOL CVisGraphNg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only the rename editor's notifications are taken here; those of every other control go on to
    // the base class.
    if (header->idFrom != kRenameEditorId)
        return COrvalenVisWnd::OnNotify(wParam, lParam, result);
    OnRenameEnded(header->code);
    *result = 0;
    // TRUE marks the notification as handled, whatever its code was.
    return TRUE;
}

void CVisGraphNg::OnRenameEnded(UINT code) {
    // Any other end of the edit, one without a changed value, leaves the flag's name as it is.
    if (code != OCN_VALUECHANGED)
        return;
    // A refused name ends the renaming before the flag is touched.
    if (vis::RefuseCursorName(m_editor.GetText().GetString()))
        return;
    // Looked up again and not remembered from OnRename, because the context flag can change or
    // disappear while the editor is open.
    doc::FlagListEntry* flag = GetContextFlag();
    if (flag == nullptr)
        return;
    flag->SetName(m_editor.GetText().GetString());
    // Sent after the name is set, so panels that react to it read the new one.
    m_context.NotifyPanels(this, kHintFlags, nullptr);
}
