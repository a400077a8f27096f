// The table pane as a window: its children, its layout, the horizontal
// scroll of the signal columns, focus and activation, and its stored column
// widths.
#include "views/CVisTable.h"

#include <algorithm>

#include "app/services/ProgramSettings.h"
#include "document/COrvalenDoc.h"
#include "document/CGuiSignal.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "views/TableSignals.h"

BEGIN_MESSAGE_MAP(CVisTable, COrvalenVisWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETTINGCHANGE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_TIMER()
    ON_WM_HSCROLL()
    ON_COMMAND_RANGE(kCmdRangeWhole, kCmdRangeSecond, OnScrollRange)
    ON_UPDATE_COMMAND_UI(kCmdRangeWhole, OnUpdateScrollRange)
    ON_COMMAND(kCmdGraphView, OnGraphView)
    ON_COMMAND(kCmdCopySelectedColumns, OnCopySelectedColumns)
    ON_COMMAND(kCmdCopyCursorRange, OnCopyCursorRange)
    ON_UPDATE_COMMAND_UI(kCmdCopyCursorRange, OnUpdateCopyCursorRange)
    ON_COMMAND_RANGE(kCmdCopyWithHeader, kCmdCopyWithTime, OnCopyOption)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdCopyWithHeader, kCmdCopyWithTime, OnUpdateCopyOption)
    ON_UPDATE_COMMAND_UI(kCmdZoomIn, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdMeasureTimeSpans, kCmdAlignSamples, OnUpdateDisabled)
    // mouse and flags
    ON_WM_MOUSEACTIVATE()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_COMMAND_RANGE(kCmdPlaceCursorR, kCmdPlaceCursorB, OnPlaceCursor)
    ON_COMMAND(kCmdPlaceNewFlag, OnPlaceNewFlag)
    ON_COMMAND(kCmdSetFlags, OnSetFlags)
    ON_UPDATE_COMMAND_UI(kCmdSetFlags, OnUpdateSetFlags)
    ON_COMMAND(kCmdRename, OnRename)
    ON_UPDATE_COMMAND_UI(kCmdRename, OnUpdateRename)
    // menus and copies
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(kCmdCopyHitCell, OnCopyHitCell)
    ON_UPDATE_COMMAND_UI(kCmdCopyHitCell, OnUpdateCopyHitCell)
    ON_COMMAND(kCmdCopyHitRow, OnCopyHitRow)
    ON_UPDATE_COMMAND_UI(kCmdCopySelectedColumns, OnUpdateCopySelectedColumns)
    ON_COMMAND(kCmdOpenUrl, OnOpenUrl)
    ON_UPDATE_COMMAND_UI(kCmdOpenUrl, OnUpdateOpenUrl)
    // Colour and description follow the rule of renaming: not for a cursor.
    ON_UPDATE_COMMAND_UI(kCmdFlagColor, OnUpdateRename)
    ON_UPDATE_COMMAND_UI(kCmdFlagDescription, OnUpdateRename)
    ON_UPDATE_COMMAND_UI(kCmdFlagMeasure, OnUpdateFlagMeasure)
END_MESSAGE_MAP()

namespace {

// Applied to the arrow steps only; page steps use the page size held by the scroll bar.
constexpr int kHorzLine = 20;  // px, one line of the horizontal scroll bar

}  // namespace

CVisTable::CVisTable(CView* view) : COrvalenVisWnd(view, false, false) { ReadCopyOptions(); }

CVisTable::~CVisTable() = default;

// Returning -1 makes the creation of the window fail, so a pane never runs with some of its
// children missing. The children start with empty rectangles; RecalcLayout places the buttons and
// the horizontal bar.
int CVisTable::OnCreate(LPCREATESTRUCT create) {
    if (COrvalenVisWnd::OnCreate(create) == -1)
        return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    const CRect empty(0, 0, 0, 0);
    // The creation order is the order of the buttons from the top.
    for (UINT id : {kIdLargeBack, kIdSmallBack, kIdLargeForward, kIdSmallForward})
        if (!GetPageButton(id).Create(style, empty, this, id))
            return -1;
    GetPageButton(kIdSmallBack).SetGlyph(IDB_TABLE_BACK_1, true);
    GetPageButton(kIdSmallForward).SetGlyph(IDB_TABLE_FORWARD_1, true);
    if (!m_scrollTool.Create(style, empty, this, kIdScroller, false))
        return -1;
    // Line and page steps of the vertical scroller now come to the table instead of moving the
    // scroller itself.
    m_scrollTool.SetDelegate(this);
    // The bar has the same id as the vertical scroller. OnHScroll tells it apart by its window
    // handle, so do not switch that test to the id.
    if (!m_hScrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, empty, this, kIdScroller))
        return -1;
    ResetToDocumentStart();
    EnableToolTips(TRUE);
    return 0;
}

CString CVisTable::GetCaption() {
    CString caption;
    caption.LoadString(IDS_TABLE);
    return caption;
}

void CVisTable::DiscardCache() { m_pageTable.reset(); }

void CVisTable::Repaint() { StopJobs(); }

CVisTable::CTable CVisTable::BuildTable(std::int64_t start, int rows) const {
    COrvalenDoc* document = GetDocument();
    // Without a document the table still gets the requested start and row count, only with no
    // source, so callers receive a CTable in both cases.
    if (document == nullptr)
        return CTable(nullptr, start, rows, true, false);
    vis::DocumentTableSource source(*document);
    return CTable(&source, start, rows, true, false);
}

int CVisTable::GetColumnX(int index) const {
    // An index outside the known columns gives 0 rather than an error.
    return index >= 0 && static_cast<std::size_t>(index) < m_columnX.size() ? m_columnX[static_cast<std::size_t>(index)]
                                                                             : 0;
}

void CVisTable::SetColumnWidths(int timeColumn, int flagColumn) {
    // These are the wanted widths. RecalcLayout derives the shown ones from them and leaves them
    // unchanged, so columns squeezed by a narrow window get their size back when it grows.
    m_timeColumnWidth = timeColumn;
    // A width set explicitly ends the following of the time format.
    m_timeColumnFollowsFormat = false;
    m_flagColumnWidth = flagColumn;
    RecalcLayout();
}

// --- Layout

void CVisTable::RecalcLayout() {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int h = metrics.tmHeight;
    m_rowHeight = h + 4;
    const bool oneLine =
        app::ProgramSettings::Instance()->GetVisSettings().GetSecondaryHdrText() == vis::Settings::kLabelNone;
    // With a text height of 13 the header takes 19 pixels for one line and 32 for two.
    m_headerHeight = oneLine ? h + 6 : 2 * h + 6;
    m_minSignalArea = 4 * ::GetSystemMetrics(SM_CXHSCROLL);
    m_hScrollHeight = std::max(h + 4, ::GetSystemMetrics(SM_CYHSCROLL));
    // The strip holds the page buttons, at least 20 pixels wide even with narrower system scroll
    // bars, plus the range strip beside them.
    m_rightStripWidth = std::max(::GetSystemMetrics(SM_CXVSCROLL), 20) + kRangeStripWidth;

    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    // The side columns shrink in proportion to their wanted widths when the
    // window cannot hold them beside the smallest signal area, down to
    // nothing; a window smaller still leaves the signal area what is left.
    const int available = std::max(width - m_minSignalArea - m_rightStripWidth - 10, 0);
    // With wanted widths of 100 and 50 and 90 pixels available, t is 60 and the columns show 60
    // and 30. With 600 available, t is 400 and both keep their wanted widths. The divisor is at
    // least 1 because both widths may be 0.
    const int t = m_timeColumnWidth * available / std::max(m_timeColumnWidth + m_flagColumnWidth, 1);
    m_timeColumnShown = std::min(m_timeColumnWidth, t);
    // Takes what t leaves, so a pixel lost in the division above is not wasted when the columns
    // are squeezed.
    m_flagColumnShown = std::min(m_flagColumnWidth, available - t);
    // Room the side columns do not need goes to the signals. In a window 80 wide with a strip of
    // 40 and a minimum area of 68, available is 0 and the area is cut to 30. The inner max keeps
    // the upper bound from falling below 0, which std::clamp requires.
    m_signalAreaWidth = std::clamp(m_minSignalArea + available - m_timeColumnShown - m_flagColumnShown, 0,
                                   std::max(width - m_rightStripWidth - 10, 0));
    // Only whole rows count: with a height of 400, a bar of 17, a header of 32 and rows of 17, 343
    // / 17 gives 20. A window too short for header and bar gives 0 instead of a negative count.
    m_rowsPerPage = std::max((height - m_hScrollHeight - m_headerHeight - 8) / m_rowHeight, 0);
    m_rowsDrawn = 0;

    const int stripX = width - m_rightStripWidth;
    const int buttonWidth = m_rightStripWidth - kRangeStripWidth;
    // The large steps sit at the outer ends of the strip and the small ones inside them, two
    // buttons at the top and two at the bottom.
    GetPageButton(kIdLargeBack).MoveWindow(stripX, 0, buttonWidth, kButtonHeight);
    GetPageButton(kIdSmallBack).MoveWindow(stripX, kButtonHeight, buttonWidth, kButtonHeight);
    GetPageButton(kIdSmallForward).MoveWindow(stripX, height - 2 * kButtonHeight, buttonWidth, kButtonHeight);
    GetPageButton(kIdLargeForward).MoveWindow(stripX, height - kButtonHeight, buttonWidth, kButtonHeight);
    m_hScrollBar.MoveWindow(m_timeColumnShown + 3, height - m_hScrollHeight, m_signalAreaWidth + 4, m_hScrollHeight);

    UpdateScroller();
    // Must come after the widths are computed, since it compares the columns with
    // m_signalAreaWidth.
    UpdateHorzScrollBar();
}

void CVisTable::OnSize(UINT type, int cx, int cy) {
    COrvalenVisWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CVisTable::OnSettingChange(UINT flags, LPCTSTR section) {
    COrvalenVisWnd::OnSettingChange(flags, section);
    // Font height and system scroll bar sizes may have changed; RecalcLayout reads them all again.
    RecalcLayout();
}

// --- Horizontal scroll

void CVisTable::UpdateHorzScrollBar() {
    COrvalenDoc* document = GetDocument();
    // Stays 0 without a document, which leads to the disabled bar below.
    int total = 0;
    if (document != nullptr)
        for (doc::Signal* signal : document->GetSignals())
            if (signal->IsVisible())
                total += signal->GetGuiSignal()->GetColumnWidth() + 5;
    // The range of a scroll bar includes its maximum, hence the - 1. Three visible columns of 100
    // make a total of 315 and a maximum of 314; with an area of 200 the last position is 314 - 200
    // + 1 = 115, which shows the end of the last column.
    const int maximum = std::max(total - 1, 0);
    if (maximum > m_signalAreaWidth) {
        // SIF_POS is left out, so the current position survives a new layout; Windows only pulls
        // it back if it no longer fits the range.
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, maximum, static_cast<UINT>(m_signalAreaWidth), 0, 0};
        m_hScrollBar.SetScrollInfo(&info, TRUE);
        m_hScrollBar.EnableWindow(TRUE);
    } else {
        // Everything fits, so the columns must go back to the left edge: the disabled bar offers
        // no way to scroll there.
        m_hScrollBar.SetScrollPos(0, TRUE);
        m_hScrollBar.EnableWindow(FALSE);
    }
}

// Gives 0 while the bar has no window, so it can be asked before OnCreate has made the bar.
int CVisTable::HorzPosition() const { return m_hScrollBar.GetSafeHwnd() ? m_hScrollBar.GetScrollPos() : 0; }

bool CVisTable::ScrollHorizontally(int delta) {
    const int old = HorzPosition();
    // The sum is not checked here, because Windows limits it to the range. Reading the position
    // back shows whether anything moved: at 110 with a last position of 115, a delta of 20 ends at
    // 115 and returns true, and the next one returns false without a repaint.
    m_hScrollBar.SetScrollPos(old + delta, TRUE);
    if (HorzPosition() == old)
        return false;
    Repaint();
    return true;
}

void CVisTable::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
    // Only a different bar goes to the base class; a null bar is handled as the table's own.
    if (bar != nullptr && bar->m_hWnd != m_hScrollBar.m_hWnd) {
        COrvalenVisWnd::OnHScroll(code, position, bar);
        return;
    }
    // The thumb position is taken from nTrackPos because the one in the message carries only 16
    // bits.
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    m_hScrollBar.GetScrollInfo(&info, SIF_ALL);
    const int old = info.nPos;
    int target = old;
    switch (code) {
    case SB_LINELEFT: target = old - kHorzLine; break;
    case SB_LINERIGHT: target = old + kHorzLine; break;
    case SB_PAGELEFT: target = old - static_cast<int>(info.nPage); break;
    case SB_PAGERIGHT: target = old + static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: target = info.nTrackPos; break;
    case SB_LEFT: target = info.nMin; break;
    // nMax lies beyond the last reachable position when the page is larger than 1;
    // ScrollHorizontally ends at the real last one.
    case SB_RIGHT: target = info.nMax; break;
    // Covers SB_ENDSCROLL, which follows the other codes and must not move anything.
    default: return;
    }
    ScrollHorizontally(target - old);
}

// --- Focus and activation

void CVisTable::OnSetFocus(CWnd* old) {
    COrvalenVisWnd::OnSetFocus(old);
    RefreshHeader(false, false);
    // The Properties box shows the selection of the focused pane of the
    // active view (the base does nothing without the box).
    if (IsActivePane() && GetFocus() == this)
        UpdatePropertyToolBox(2);
}

void CVisTable::OnKillFocus(CWnd* next) {
    COrvalenVisWnd::OnKillFocus(next);
    RefreshHeader(false, false);
}

void CVisTable::OnActivatePane(bool active) {
    if (active) {
        // A layout that was put off is made up for here, before the Properties box is updated. The
        // flag is cleared first, so one activation does it once.
        if (m_layoutPending) {
            m_layoutPending = false;
            RecalcLayout();
        }
        UpdatePropertyToolBox(2);
    } else {
        // The mode does not outlast the pane's activity: coming back to the table starts without
        // it.
        m_setFlagsMode = false;
    }
}

// --- Settings

bool CVisTable::SaveSettings(DM::XmlString& writer) {
    writer.OpenElement("VisTable", true);
    // A column that follows the format keeps the built-in width in the
    // trace, so that it follows in whatever font opens the trace next.
    writer.WriteInt64Element("TimeColumn", m_timeColumnFollowsFormat ? kDefaultSideWidth : m_timeColumnWidth);
    // The wanted width is written, not the shown one, so saving from a narrow window does not
    // store squeezed columns.
    writer.WriteInt64Element("FlagColumn", m_flagColumnWidth);
    return writer.CloseElement(true);
}

void CVisTable::LoadSettings(DM::XmlString& reader) {
    DM::XmlString element(false);
    // A trace without this element leaves the current widths and the following of the format as
    // they are.
    if (!reader.FindElement("VisTable", false, false) || !reader.EnterElement(element, false))
        return;
    std::int32_t width = 0;
    // A width the trace holds is never negative, whatever wrote it.
    if (element.FindElement("TimeColumn", false, false) && element.ReadInt32(width)) {
        // The built-in width, as any trace that never had its column sized
        // holds it, follows the format; any other is used as stored.
        m_timeColumnFollowsFormat = width == kDefaultSideWidth;
        // A stored -5 becomes 0, which hides the column; RecalcLayout counts on widths that are
        // not negative.
        m_timeColumnWidth = std::max(width, 0);
        FitTimeColumnToFormat();
    }
    // Read independently of the time column, so if either value is absent or unreadable, that
    // column keeps the width it had.
    if (element.FindElement("FlagColumn", false, false) && element.ReadInt32(width))
        m_flagColumnWidth = std::max(width, 0);
}
