/*
 * Builds a tab strip, a divider and two panes inside one view window and passes the framework's
 * calls on to them. A pane's position in m_panes is also its tab index, so the order of the
 * AddPane calls in OnCreate decides what tabs 0 and 1 mean to the commands further down. A change
 * of tab comes back as a notification, and OnTabChanged then hides one pane and shows the other.
 * LayoutPanes places the child windows and OnDraw paints what they leave free; both work from
 * m_tabHeight and kBandHeight, so the two must change together.
 */
#include "views/COrvalenView.h"

#include <algorithm>

#include "controls/CPropertyCtrl.h"
#include "document/COrvalenDoc.h"
#include "foundation/Log.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/gdi/uxtheme.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ProgramOptions.h"
#include "services/app/ViewValues.h"
#include "views/COrvalenVisWnd.h"
#include "views/CVisTable.h"
#include "views/graph/CVisGraphNg.h"

namespace {

constexpr int kStatusTextIndent = 20;  // pixels right of the divider
constexpr int kProgressGap = 10;       // pixels between the status text and the bar
// Inside the sunken edge of 2 pixels on either side 120 pixels remain, room for 20 blocks of 5
// pixels with a gap of 1 after each.
constexpr int kProgressWidth = 124;    // pixels
constexpr int kProgressBlock = 5;      // pixels per block of the unthemed bar, one more to the next

}  // namespace

// The framework creates the view through its runtime class, which needs the constructor without
// arguments.
IMPLEMENT_DYNCREATE(COrvalenView, CView)

BEGIN_MESSAGE_MAP(COrvalenView, CView)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SETTINGCHANGE()
    ON_COMMAND(ID_VIEW_REFRESH, OnRefresh)
    ON_COMMAND(ID_ADJUST_TIME_FORMAT, OnAdjustTimeFormat)
    ON_COMMAND(ID_VIEW_GRAPH, OnViewGraph)
    ON_COMMAND(ID_VIEW_TABLE, OnViewTable)
    ON_UPDATE_COMMAND_UI(ID_VIEW_GRAPH, OnUpdateViewGraph)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TABLE, OnUpdateViewTable)
END_MESSAGE_MAP()

COrvalenView::COrvalenView() : m_tabBarWidth(ViewValues::Instance().initialTabBarWidth) {}

// The pane windows are children of the view and are gone by now.
COrvalenView::~COrvalenView() = default;

BOOL COrvalenView::PreCreateWindow(CREATESTRUCT& cs) {
    // OnDraw fills the whole area above the band; without this style it would paint over the
    // panes.
    cs.style |= WS_CLIPCHILDREN;
    return CView::PreCreateWindow(cs);
}

// The tab strip is created first because AddPane already needs its height. A result of -1 makes
// the creation of the view's window fail.
int COrvalenView::OnCreate(LPCREATESTRUCT createStruct) {
    if (CView::OnCreate(createStruct) == -1)
        return -1;
    if (!m_tabStrip.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kTabStripId))
        return -1;
    m_tabHeight = m_tabStrip.GetHeight();
    if (!m_divider.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kDividerId, false, false))
        return -1;
    // The graph must stay the first pane and the table the second: GetGraph, OnViewGraph and
    // OnViewTable rely on the fixed indexes 0 and 1.
    if (!AddPane(std::make_unique<CVisGraphNg>(this)))
        return -1;
    if (!AddPane(std::make_unique<CVisTable>(this)))
        return -1;
    // AddPane creates its windows without WS_VISIBLE, so the pane of the selected tab has to be
    // shown here.
    if (COrvalenVisWnd* pane = GetActivePane())
        pane->ShowPane();
    return 0;
}

// --- Panes ----------------------------------------------------------------------------------

bool COrvalenView::AddPane(std::unique_ptr<COrvalenVisWnd> pane) {
    CRect rect;
    GetClientRect(&rect);
    // A provisional size: LayoutPanes sets the final one, which also leaves out the band.
    rect.bottom -= m_tabHeight;
    const int index = static_cast<int>(m_panes.size());
    if (!pane->Create(nullptr, pane->GetCaption(), WS_CHILD, rect, this, static_cast<UINT>(index)))
        return false;
    // Fetched before the move below, which leaves the local pointer empty.
    const CString caption = pane->GetCaption();
    // The pane is stored before its tab is added, so that a selection notice arriving during
    // AddTab would already find it under its index.
    m_panes.push_back(std::move(pane));
    m_tabStrip.AddTab(caption);
    return true;
}

// Works up from the bottom edge. With cx = 500, cy = 400, a tab height of 20 and a tab bar width
// of 200, the strip takes x 0 to 200 and the divider 200 to 206, both from y = 380, and each pane
// gets 500 x 376. If the view is only 150 wide, the strip shrinks to 144 to keep the divider in
// sight; m_tabBarWidth stays at 200, so the strip regains its width when the view grows.
void COrvalenView::LayoutPanes(int cx, int cy) {
    const int h = m_tabHeight;
    const int y = cy - h;
    const int stripWidth = cx < m_tabBarWidth + kDividerWidth ? cx - kDividerWidth : m_tabBarWidth;
    // The handle checks let this run while some of the children have no window yet.
    if (m_tabStrip.m_hWnd)
        m_tabStrip.MoveWindow(0, y, stripWidth, h);
    if (m_divider.m_hWnd)
        m_divider.MoveWindow(stripWidth, y, kDividerWidth, h);
    for (const auto& pane : m_panes)
        if (pane->m_hWnd)
            pane->MoveWindow(0, 0, cx, y - kBandHeight);
}

COrvalenVisWnd* COrvalenView::GetPane(int index) const {
    // The range check lets callers pass the tab strip's answer on as it is: -1 gives null, as does
    // an index past the last pane.
    return index >= 0 && index < GetPaneCount() ? m_panes[static_cast<std::size_t>(index)].get() : nullptr;
}

COrvalenVisWnd* COrvalenView::GetActivePane() { return GetPane(m_tabStrip.GetCurSel()); }

CVisGraphNg* COrvalenView::GetGraph() const { return dynamic_cast<CVisGraphNg*>(GetPane(0)); }

COrvalenVisWnd* COrvalenView::SelectPane(int index) {
    COrvalenVisWnd* pane = GetPane(index);
    // Only the tab is changed here. Hiding the old pane and showing the new one is left to
    // OnTabChanged.
    if (pane != nullptr)
        m_tabStrip.SelectTab(index);
    return pane;
}

void COrvalenView::ScrollToTime(std::int64_t time, bool allPanes) {
    if (!allPanes) {
        if (COrvalenVisWnd* pane = GetActivePane())
            pane->ScrollToTime(time);
        return;
    }
    // Hidden panes scroll as well, so a later change of tab shows the same time.
    for (const auto& pane : m_panes)
        pane->ScrollToTime(time);
}

void COrvalenView::OnNewData(bool autoScroll, std::int64_t time) {
    for (const auto& pane : m_panes)
        pane->OnNewData(autoScroll, time);
}

void COrvalenView::SetVisibleRange(std::int64_t from, std::int64_t to) {
    // With another pane in front the range is dropped, not kept for when the graph is shown again.
    if (auto* graph = dynamic_cast<CVisGraphNg*>(GetActivePane()))
        graph->SetVisibleRange(from, to);
}

void COrvalenView::GetMinMaxInfo(MINMAXINFO* info) {
    // The version in COrvalenVisWnd leaves the limits alone, so a pane takes part only by
    // overriding it.
    for (const auto& pane : m_panes)
        pane->GetMinMaxInfo(info);
}

void COrvalenView::LoadPaneSettings(DM::XmlString& reader) {
    // All panes read from the one reader, in the same tab order in which SavePaneSettings let them
    // write.
    for (const auto& pane : m_panes)
        pane->LoadSettings(reader);
}

void COrvalenView::SavePaneSettings(DM::XmlString& writer) {
    for (const auto& pane : m_panes)
        pane->SaveSettings(writer);
}

void COrvalenView::SavePaneChoices(DM::XmlString& writer) {
    for (const auto& pane : m_panes)
        pane->SaveChoices(writer);
}

// --- Document updates -----------------------------------------------------------------------

void COrvalenView::NeedFullRepaint() {
    LogMessage(CAT_DEVELOPER, L"NeedFullRepaint()");
    // The texts are refreshed before the panes are told to redraw, so that they draw the new ones.
    if (auto* document = dynamic_cast<COrvalenDoc*>(GetDocument()))
        document->RefreshSignalTexts();
    if (COrvalenVisWnd* pane = GetActivePane())
        pane->UpdatePropertyToolBox(1);
    // Hidden panes are told too, or they would show old content once their tab is selected.
    for (const auto& pane : m_panes)
        pane->OnDocUpdate(nullptr, kHintMarkerStyle, nullptr);
}

// Copies the pane settings from another view of the same document by writing them to XML text and
// reading that back, the same route as for stored settings. This happens before the base class
// runs its first update, so that update already finds the copied settings.
void COrvalenView::OnInitialUpdate() {
    if (CDocument* document = GetDocument()) {
        for (POSITION position = document->GetFirstViewPosition(); position;) {
            auto* other = dynamic_cast<COrvalenView*>(document->GetNextView(position));
            // A view without a window has no created panes to take settings from, and this view
            // must not copy from itself.
            if (other == nullptr || other == this || other->m_hWnd == nullptr)
                continue;
            DM::XmlString writer(true);
            writer.OpenElement("Panes", true);
            other->SavePaneSettings(writer);
            writer.CloseElement(true);
            const std::string text = writer.GetText();
            DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
            DM::XmlString panes(false);
            if (reader.FindElement("Panes", false, false) && reader.EnterElement(panes, false))
                LoadPaneSettings(panes);
            // The first suitable view ends the search, whether or not its settings could be read.
            break;
        }
    }
    CView::OnInitialUpdate();
}

void COrvalenView::OnUpdate(CView* sender, LPARAM hint, CObject* data) {
    // The panes do not receive kHintAll from here: NeedFullRepaint sends them kHintMarkerStyle,
    // without sender or data, after refreshing the texts.
    if (hint == kHintAll) {
        NeedFullRepaint();
        return;
    }
    // The document takes in its new data first; then control falls through to the loop, so the
    // panes see the hint with the document already up to date.
    if (hint == kHintExternal) {
        if (auto* document = dynamic_cast<COrvalenDoc*>(GetDocument())) {
            document->UpdateData(false);
            document->RefreshSignalTexts();
        }
    }
    for (const auto& pane : m_panes)
        pane->OnDocUpdate(sender, hint, data);
}

void COrvalenView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    if (COrvalenVisWnd* pane = GetActivePane())
        pane->OnActivatePane(activate != FALSE);
    CView::OnActivateView(activate, activateView, deactiveView);
}

BOOL COrvalenView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    // A command the pane handles ends here. What it declines takes the usual route of the base
    // class, which reaches this view's own message map.
    if (COrvalenVisWnd* pane = GetActivePane())
        if (pane->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    return CView::OnCmdMsg(id, code, extra, handlerInfo);
}

// --- Notifications --------------------------------------------------------------------------

BOOL COrvalenView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The ids are checked before the casts because lParam is known only as an NMHDR until then.
    // The casts rely on each Notification starting with that header.
    if (header->idFrom == kTabStripId && header->code == CTabTool::kSelectionChanged) {
        OnTabChanged(*reinterpret_cast<const CTabTool::Notification*>(lParam));
        return TRUE;
    }
    if (header->idFrom == kDividerId && header->code == OCN_VALUECHANGED) {
        OnDividerMoved(reinterpret_cast<const CDivider::Notification*>(lParam)->position);
        return TRUE;
    }
    return CView::OnNotify(wParam, lParam, result);
}

void COrvalenView::OnTabChanged(const CTabTool::Notification& notification) {
    // The keys follow the tab when they went to this view.
    const HWND focus = ::GetFocus();
    // Determined before HidePane, so that whatever hiding does to the focus cannot change the
    // answer. If the focus was outside this view, a change of tab leaves it there.
    const bool focused = focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    // An index of -1 means that no tab was selected before, so there is nothing to hide.
    if (notification.previous != -1)
        if (COrvalenVisWnd* previous = GetPane(notification.previous))
            previous->HidePane();
    if (COrvalenVisWnd* pane = GetPane(notification.index)) {
        pane->ShowPane();
        if (focused)
            pane->SetFocus();
    }
    Invalidate();
}

void COrvalenView::OnDividerMoved(int position) {
    m_tabBarWidth = position;
    // Views constructed later start with this width; views already open keep theirs.
    ViewValues::Instance().initialTabBarWidth = position;
    CRect client;
    GetClientRect(&client);
    LayoutPanes(client.Width(), client.Height());
    // BottomLine is computed after the layout, so the repainted area begins at the divider's new
    // position.
    InvalidateRect(BottomLine());
}

// --- Window messages ------------------------------------------------------------------------

BOOL COrvalenView::OnEraseBkgnd(CDC*) { return TRUE; }

void COrvalenView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    LayoutPanes(cx, cy);
    // The bottom line and the band move with the bottom edge: a window that
    // shrank shows no new area, so nothing else would paint them.
    Invalidate(FALSE);
}

void COrvalenView::OnSetFocus(CWnd* oldWnd) {
    CView::OnSetFocus(oldWnd);
    // The view has no use for the keys itself, so the focus moves on to the active pane.
    if (COrvalenVisWnd* pane = GetActivePane())
        pane->SetFocus();
}

void COrvalenView::OnSysColorChange() {
    CView::OnSysColorChange();
    NeedFullRepaint();
}

void COrvalenView::OnSettingChange(UINT flags, LPCTSTR section) {
    CView::OnSettingChange(flags, section);
    NeedFullRepaint();
}

// --- Commands -------------------------------------------------------------------------------

void COrvalenView::OnRefresh() {
    LogMessage(CAT_DEVELOPER, L"[F5]");
    NeedFullRepaint();
}

void COrvalenView::OnAdjustTimeFormat() { ShowProgramOptions(1); }

// Takes effect through the tab strip, like a click on the tab, so the menu needs no pane handling
// of its own.
void COrvalenView::OnViewGraph() { m_tabStrip.SelectTab(0); }

void COrvalenView::OnViewTable() { m_tabStrip.SelectTab(1); }

void COrvalenView::OnUpdateViewGraph(CCmdUI* ui) { ui->SetRadio(m_tabStrip.GetCurSel() == 0); }

void COrvalenView::OnUpdateViewTable(CCmdUI* ui) { ui->SetRadio(m_tabStrip.GetCurSel() == 1); }

// --- Drawing --------------------------------------------------------------------------------

CRect COrvalenView::BottomLine() const {
    CRect client;
    GetClientRect(&client);
    // Until the divider has a window, the line starts at the left edge of the view.
    const int left = m_divider.m_hWnd ? m_divider.GetPosition() : 0;
    return CRect(left, client.bottom - m_tabHeight, client.right, client.bottom);
}

// OnEraseBkgnd reports the background as done without painting it, so the status line, the band
// and the area above must between them cover everything the child windows leave free.
void COrvalenView::OnDraw(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    CRect clip;
    dc->GetClipBox(&clip);
    const CRect line = BottomLine();
    CRect visible;
    if (visible.IntersectRect(&clip, &line))
        DrawStatus(*dc, line);
    CRect band(client.left, line.top - kBandHeight, client.right, line.top);
    if (visible.IntersectRect(&clip, &band)) {
        dc->FillSolidRect(&band, ::GetSysColor(COLOR_BTNFACE));
        dc->DrawEdge(&band, BDR_RAISEDINNER, BF_RECT);
    }
    // Shows only where no visible pane lies, because the view's style cuts its children out of the
    // drawing.
    const CRect above(client.left, client.top, client.right, band.top);
    dc->FillSolidRect(&above, ::GetSysColor(COLOR_APPWORKSPACE));
}

void COrvalenView::DrawStatus(CDC& dc, const CRect& line) {
    dc.FillSolidRect(&line, ::GetSysColor(COLOR_BTNFACE));
    CFont* oldFont = dc.SelectObject(GraphEx_GetUIFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    const CString text(m_statusText.c_str());
    const int textLeft = line.left + kStatusTextIndent;
    dc.TextOut(textLeft, line.top, text);
    // A negative value means no bar. The bar's place depends on the width of the text, so the
    // extent is taken while the UI font is still selected.
    if (m_progress >= 0) {
        const int barLeft = textLeft + dc.GetTextExtent(text).cx + kProgressGap;
        DrawProgress(dc, CRect(barLeft, line.top + 2, barLeft + kProgressWidth, line.bottom - 1));
    }
    dc.SelectObject(oldFont);
    // A maximised frame cannot be resized by its corner and gets no grip; without a parent frame
    // the grip is drawn.
    CFrameWnd* frame = GetParentFrame();
    if (frame == nullptr || !frame->IsZoomed())
        DrawSizeGrip(dc, CRect(line.right - m_tabHeight, line.bottom - m_tabHeight, line.right, line.bottom));
}

void COrvalenView::DrawProgress(CDC& dc, CRect bar) {
    // Values above 100 count as full; the caller keeps negative ones out.
    const int percent = std::min(m_progress, 100);
    if (HTHEME theme = GraphEx_IsThemeActive() ? GraphEx_OpenThemeData(m_hWnd, L"PROGRESS") : nullptr) {
        GraphEx_DrawThemeBackground(theme, dc.m_hDC, PP_BAR, 0, &bar, nullptr);
        CRect fill = bar;
        fill.DeflateRect(1, 1);
        // The width on the right is still the full one. A bar of 124 pixels leaves 122 inside, so
        // 50 percent fills 61.
        fill.right = fill.left + percent * fill.Width() / 100;
        GraphEx_DrawThemeBackground(theme, dc.m_hDC, PP_FILL, PBFS_NORMAL, &fill, nullptr);
        GraphEx_CloseThemeData(theme);
        return;
    }
    dc.DrawEdge(&bar, EDGE_SUNKEN, BF_RECT);
    CRect inside = bar;
    inside.DeflateRect(2, 2);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    // One block stands for 5 percent, begun blocks included: 50 percent gives 60 and so 10 blocks,
    // 51 percent gives 61.2 and so 11, and 100 percent gives 20.
    for (int blocks = 0; 6 * blocks < percent * 1.2; ++blocks) {
        const int left = inside.left + blocks * (kProgressBlock + 1);
        if (left >= inside.right)
            break;
        // The last block is cut at the inner edge if the bar is too narrow for it.
        dc.FillSolidRect(left, inside.top, std::min(kProgressBlock, inside.right - left), inside.Height(), highlight);
    }
}

// Three diagonal ridges in the lower right corner, as the system's size grip.
void COrvalenView::DrawSizeGrip(CDC& dc, const CRect& square) {
    const COLORREF light = ::GetSysColor(COLOR_3DHIGHLIGHT);
    const COLORREF dark = ::GetSysColor(COLOR_3DSHADOW);
    CPen lightPen(PS_SOLID, 1, light);
    CPen darkPen(PS_SOLID, 1, dark);
    // Selected here only to obtain the old pen, which must be back in the device context before
    // the two local pens are destroyed.
    CPen* oldPen = dc.SelectObject(&darkPen);
    // The ridges lie 3, 7 and 11 pixels from the corner; a small square leaves out those that do
    // not fit.
    for (int step = 3; step <= 11 && step < square.Width(); step += 4) {
        for (int k = 0; k < 2; ++k) {
            dc.SelectObject(k == 0 ? &darkPen : &lightPen);
            const int d = step - k;
            // Each ridge is a dark line with a light one a pixel nearer the corner. For d = 3 the
            // line runs from 4 pixels left of the right edge up to that edge at 45 degrees; LineTo
            // leaves out its end point, so nothing is drawn outside the square.
            dc.MoveTo(square.right - 1 - d, square.bottom - 1);
            dc.LineTo(square.right, square.bottom - 2 - d);
        }
    }
    dc.SelectObject(oldPen);
}

COrvalenView* GetActiveOrvalenView() { return dynamic_cast<COrvalenView*>(GetActiveDocumentView()); }
