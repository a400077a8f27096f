// How the table pane moves through a document: the scroll range and its
// buttons, row steps through the row model, keys, scrolling to a time,
// following new data, the document's hints and the view-state text.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "document/COrvalenDoc.h"
#include "foundation/Log.h"
#include "foundation/TimeUnits.h"
#include "resources/resource.h"
#include "views/COrvalenView.h"
#include "views/CVisTable.h"
#include "views/ViewStateDecimal.h"
#include "views/graph/ScrollRangeMenu.h"

namespace {


using vis::graph::kScrollRangeCount;
using vis::graph::kScrollRangeSpans;

// Per scroll range: the glyphs of the large steps back and forward (a
// millisecond range steps by ten of its spans, as the minute and second
// ranges do under the same glyphs).
struct LargeStepGlyphs {
    // Bitmap resource ids, one pair for each scroll range. The zeros of the first entry are never
    // loaded, since UpdateScroller sets glyphs only for kinds above 0.
    UINT back;
    UINT forward;
};
constexpr LargeStepGlyphs kLargeStepGlyphs[] = {
    {0, 0},
    {IDB_TABLE_BACK_7, IDB_TABLE_FORWARD_7},
    {IDB_TABLE_BACK_24, IDB_TABLE_FORWARD_24},
    {IDB_TABLE_BACK_10, IDB_TABLE_FORWARD_10},
    {IDB_TABLE_BACK_10, IDB_TABLE_FORWARD_10},
    {IDB_TABLE_BACK_10, IDB_TABLE_FORWARD_10},
};
// m_spanKind indexes this table and kScrollRangeSpans alike, so a range added to one of them alone
// stops the build.
static_assert(std::size(kLargeStepGlyphs) == kScrollRangeCount);

// The scroll-range commands in the order of their menu (= spanKind).
constexpr UINT kRangeCommands[] = {CVisTable::kCmdRangeWhole, CVisTable::kCmdRangeDay, CVisTable::kCmdRangeHour,
                                   CVisTable::kCmdRangeMinute, CVisTable::kCmdRangeSecond};

}  // namespace

// Without a document, or for a kind outside the table, the span is 0; callers then work with a
// page of no length.
std::int64_t CVisTable::GetPageSpan() const {
    if (m_spanKind == kWholeDocument) {
        COrvalenDoc* document = GetDocument();
        return document ? document->GetEndTime() - document->GetStartTime() : 0;
    }
    return m_spanKind > 0 && m_spanKind < kScrollRangeCount ? kScrollRangeSpans[m_spanKind].span : 0;
}

// Small step first, then the large one. The whole document gives zeros, so a page button could not
// move it.
std::pair<std::int64_t, std::int64_t> CVisTable::PageSteps() const {
    if (m_spanKind <= 0 || m_spanKind >= kScrollRangeCount)
        return {0, 0};
    return {kScrollRangeSpans[m_spanKind].span, kScrollRangeSpans[m_spanKind].largeStep};
}

CString CVisTable::RangeName() const {
    // Kinds above 4 have no entry in the scroll-range pop-up.
    if (m_spanKind < 0 || m_spanKind >= static_cast<int>(std::size(kRangeCommands)))
        return CString();
    CString name(vis::graph::ScrollRangeMenuText(m_spanKind).c_str());
    // The menu text carries its mnemonic mark, which would show up in a plain name.
    name.Remove(L'&');
    return name;
}

// --- Scroller

void CVisTable::UpdateScroller() {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr || m_scrollTool.GetSafeHwnd() == nullptr)
        return;
    const std::int64_t span = GetPageSpan();
    const bool enabled = !document->IsTimeRangeEmpty();
    m_scrollTool.EnableWindow(enabled);
    // The highest position is the one that still fills the page: from the end of the span it goes
    // back one row less than a page holds. With 20 rows per page that is 19 rows back, and the row
    // at the end is drawn as the twentieth.
    const std::int64_t maximum = BuildTable(m_pageStart + span, m_rowsPerPage).StepRows(1 - m_rowsPerPage);
    m_scrollTool.SetRange(m_pageStart, maximum, 1, 1, true);

    if (m_spanKind > 0 && m_spanKind < kScrollRangeCount) {
        GetPageButton(kIdLargeBack).SetGlyph(kLargeStepGlyphs[m_spanKind].back, true);
        GetPageButton(kIdLargeForward).SetGlyph(kLargeStepGlyphs[m_spanKind].forward, true);
    }
    for (CGlyphButton& button : m_pageButtons) {
        button.EnableWindow(enabled);
        // With the whole document in range there is nothing to page through. PlaceScroller below
        // gives the scroller the room of the hidden buttons.
        button.ShowWindow(m_spanKind != kWholeDocument ? SW_SHOW : SW_HIDE);
    }
    CRect client;
    GetClientRect(&client);
    PlaceScroller(client.Width(), client.Height());
    Repaint();
}

void CVisTable::PlaceScroller(int width, int height) {
    m_scrollTool.SetArrowSize(m_hScrollHeight);
    const int x = width - m_rightStripWidth;
    const int w = m_rightStripWidth - kRangeStripWidth;
    // Two buttons above and two below take their height from the scroller. With buttons of 16 px
    // in a pane of 400, it starts at 32 and is 336 high.
    if (m_spanKind != kWholeDocument)
        m_scrollTool.MoveWindow(x, 2 * kButtonHeight, w, height - 4 * kButtonHeight);
    else
        m_scrollTool.MoveWindow(x, 0, w, height);
}

// The position is read back because the scroller need not take the time it is given. ScrollToTime
// and EnsureCurrentRowVisible read false as a sign that the page has to move first.
bool CVisTable::SetPosition(std::int64_t time) {
    m_scrollTool.SetPosition(time, true);
    return m_scrollTool.GetPosition() == time;
}

// Keeps the page inside the document and returns whether it moved. An unchanged start returns
// early and leaves the scroller as it is.
bool CVisTable::SetPageStart(std::int64_t time) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return false;
    const std::int64_t span = GetPageSpan();
    // The end is applied before the start, so the start wins in a document shorter than the span.
    // With a span of 300, time 900 in a document from 0 to 1000 becomes 700; in one from 0 to 200
    // it becomes -100 and then 0.
    if (document->GetEndTime() < time + span)
        time = document->GetEndTime() - span;
    if (time < document->GetStartTime())
        time = document->GetStartTime();
    if (time == m_pageStart)
        return false;
    // Taken before the range changes, so that the view keeps its place within the page. Position
    // 130 on a page starting at 100 becomes 430 when the page moves to 400.
    const std::int64_t offset = m_scrollTool.GetPosition() - m_pageStart;
    m_pageStart = time;
    UpdateScroller();
    m_scrollTool.SetPosition(offset + time, true);
    return true;
}

// The kind and the page start must be set before UpdateScroller, which derives the range from
// both.
void CVisTable::ResetToDocumentStart() {
    COrvalenDoc* document = GetDocument();
    m_spanKind = kWholeDocument;
    m_pageStart = document ? document->GetStartTime() : 0;
    UpdateScroller();
    m_scrollTool.SetPosition(0, true);
}

void CVisTable::Scroll(CScrollTool*, int type) {
    if (!m_pageTable)
        return;
    // A page step is one row short of a page, so one row stays in sight: 19 rows for a page of 20.
    // It is at least 1, so a very low pane still moves.
    const int page = std::max(m_rowsPerPage - 1, 1);
    // Indexed by the scroller's type: row back, page back, page forward, row forward. The check
    // below keeps other values from reading past the array.
    const int rows[] = {-1, -page, page, 1};
    if (type < 0 || type > 3)
        return;
    m_scrollTool.SetPosition(m_pageTable->StepRows(rows[type]), true);
}

std::int64_t CVisTable::GetTimePosition() { return m_scrollTool.GetPosition(); }

void CVisTable::ScrollToTime(std::int64_t time) {
    // Any time may come in; stepping by 0 rows turns it into the time of a row in the table.
    const std::int64_t row = BuildTable(time, 1).StepRows(0);
    m_currentTime = row;
    // The row's number on the page is not known before the next painting, so only its time is
    // kept.
    m_selectedRow = -1;
    // When the scroller does not take the time, the page moves there and the position is set again
    // within the new range.
    if (!SetPosition(row)) {
        SetPageStart(row);
        SetPosition(row);
    }
    Repaint();
}

void CVisTable::GoToBeginOfDocument() {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    m_selectedRow = -1;
    m_currentTime = document->GetStartTime();
    EnsureCurrentRowVisible();
}

void CVisTable::GoToEndOfDocument() {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    // The document's end need not be the time of a row, so the current time is taken from the row
    // model.
    m_currentTime = BuildTable(document->GetEndTime(), 1).StepRows(0);
    m_selectedRow = -1;
    EnsureCurrentRowVisible();
}

// Moves the page as little as needed: a row below it becomes the last one, a row above it the
// first one, and a row already on it leaves the position alone. Without a current time nothing
// happens.
void CVisTable::EnsureCurrentRowVisible() {
    if (!m_currentTime)
        return;
    const std::int64_t current = *m_currentTime;
    // Forces a pending paint, which may supply the table. It is tested again below because it may
    // still be missing.
    if (!m_pageTable)
        UpdateWindow();
    const bool afterFirst = !m_firstShownTime || current > *m_firstShownTime;
    if (m_pageTable && afterFirst && current > m_pageTable->StepRows(m_rowsPerPage - 1)) {
        // Shows the current row as the last of the page.
        const CTable around = BuildTable(current, m_rowsPerPage);
        // With 20 rows per page the new first row lies 19 rows before the current one.
        const std::int64_t t = around.StepRows(1 - m_rowsPerPage);
        if (!SetPosition(t)) {
            // The page's range has to end one row after the current one, so that row lies inside
            // it. SetPageStart bounds the result by the document.
            SetPageStart(around.StepRows(1) - GetPageSpan());
            SetPosition(t);
        }
        Repaint();
    } else if (m_firstShownTime && current < *m_firstShownTime) {
        if (!SetPosition(current)) {
            SetPageStart(current);
            SetPosition(current);
        }
        Repaint();
    } else if (m_selectedRow != -1) {
        // On the page: only the overlay moves.
        Invalidate();
    } else {
        Repaint();
    }
    UpdateWindow();
}

void CVisTable::OnNewData(bool follow, std::int64_t) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    // An empty page has no place worth keeping, so it starts where the data starts.
    if (m_rowsDrawn == 0)
        SetPageStart(document->GetStartTime());
    // Comes before the jump to the end, which needs a scroller range that already covers the new
    // data.
    UpdateScroller();
    if (follow)
        GoToEndOfDocument();
}

// --- Keys

void CVisTable::StepCurrentRow(int rows, int tableRows, int selectedRow) {
    // The first step key without a current row only selects the first row shown; it does not step
    // yet.
    if (!m_currentTime) {
        m_currentTime = m_firstShownTime;
        m_selectedRow = 0;
        Invalidate();
        return;
    }
    // The table must have at least one row more than the steps taken: Up and Down pass 2 rows for
    // 1 step, the page keys a full page for one row less.
    m_currentTime = BuildTable(*m_currentTime, tableRows).StepRows(rows);
    m_selectedRow = selectedRow;
    EnsureCurrentRowVisible();
}

void CVisTable::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    COrvalenDoc* document = GetDocument();
    if (key == VK_ESCAPE) {
        // Escape works in stages: it first ends a caption drag or the "Set Flags" mode, otherwise
        // it clears the signal selection, and only when Select reports false does it drop the
        // current row.
        if (!IsDragging() && !m_setFlagsMode) {
            if (document != nullptr && document->Select(doc::Document::kSelectNoneAndNoCurrent, -1)) {
                OnSignalsChanged(m_view);
            } else {
                m_currentTime.reset();
            }
            Repaint();
        } else {
            m_setFlagsMode = false;
            CancelDrag();
        }
    } else if (IsDragging() || m_rowTracking) {
        // While captions are dragged or rows tracked, keys only reach the
        // default handling.
    } else if (key == VK_UP || key == VK_DOWN) {
        const int step = key == VK_UP ? -1 : 1;
        // The selected row stops at the page's borders while the current time goes on. With 20
        // rows drawn, Down on row 19 stays at 19 and the page moves instead; from -1 either key
        // gives row 0.
        StepCurrentRow(step, 2, std::clamp(m_selectedRow + step, 0, std::max(m_rowsDrawn - 1, 0)));
    } else if (key == VK_PRIOR || key == VK_NEXT) {
        // With 20 rows per page the current time moves by 19 rows, and the selection goes to the
        // first row or to the last one drawn.
        const int page = m_rowsPerPage - 1;
        const bool up = key == VK_PRIOR;
        StepCurrentRow(up ? -page : page, m_rowsPerPage,
                       up ? 0 : std::max(std::min(m_rowsPerPage - 1, m_rowsDrawn - 1), 0));
    } else if (key == VK_HOME) {
        GoToBeginOfDocument();
    } else if (key == VK_END) {
        GoToEndOfDocument();
    } else if (key == 'C' && (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        CopyCurrentCell();
    } else if (key == VK_LEFT || key == VK_RIGHT) {
        // They move the current signal column, as Up and Down move a caption.
        COrvalenVisWnd::OnKeyDown(key == VK_LEFT ? VK_UP : VK_DOWN);
    } else {
        COrvalenVisWnd::OnKeyDown(key);
    }
    // Reached from every branch, so keys handled above still get the default handling.
    CWnd::OnKeyDown(key, repeat, flags);
}

// --- Hints

void CVisTable::OnDocUpdate(CView* sender, LPARAM hint, CObject* data) {
    COrvalenDoc* document = GetDocument();
    switch (hint) {
    case kHintOpened:
        // Comes before the reset, so the column widths fit the new document when its first page is
        // set up.
        FitDefaultWidths();
        ResetToDocumentStart();
        break;
    case kHintVisibility:
    case kHintFlags:
    case kHintDisplaySettings:
        if (hint == kHintFlags)
            GetContextFlag();  // forgets a context flag that left the list
        if (hint == kHintDisplaySettings)
            FitTimeColumnToFormat();  // the time format or the time line may have changed
        if (IsActivePane()) {
            UpdatePropertyToolBox(1);
            RecalcLayout();
        } else {
            // A pane not shown is not laid out for each hint; it only notes that a layout is due.
            m_layoutPending = true;
        }
        break;
    case kHintExternal:
    case kHintCurrentSignal:
        RefreshHeader(data != nullptr, true);
        break;
    case kHintTimeRange: {
        if (document == nullptr)
            break;
        const std::int64_t s = document->GetStartTime();
        const std::int64_t e = document->GetEndTime();
        const std::int64_t p = m_scrollTool.GetPosition();
        // A position before the new start, or a whole-document range that differs from the new
        // bounds, puts the page back to the start. A position past the end only refreshes the
        // scroller, and with a shorter range a position still inside the document changes nothing.
        if (p < s || (m_spanKind == kWholeDocument &&
                      (m_scrollTool.GetMinimum() != s || m_scrollTool.GetMaximum() != e))) {
            m_pageStart = s;
            UpdateScroller();
        } else if (p > e) {
            UpdateScroller();
        }
        break;
    }
    default:
        COrvalenVisWnd::OnDocUpdate(sender, hint, data);
        break;
    }
}

// --- Notifications and timers

BOOL CVisTable::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr)
        return COrvalenVisWnd::OnNotify(wParam, lParam, result);
    const UINT id = static_cast<UINT>(header->idFrom);
    // The id alone does not prove the sender, so the window handle is compared too.
    if (id == kIdRenameEditor && header->hwndFrom == m_editor.m_hWnd) {
        OnRenameEnded(header->code);
        *result = 0;
        return TRUE;
    }
    if (id == kIdScroller && header->hwndFrom == m_scrollTool.m_hWnd) {
        OnScrollerNotify(*reinterpret_cast<const CScrollTool::Notification*>(lParam));
        *result = 0;
        return TRUE;
    }
    if (id >= kIdLargeForward && id <= kIdSmallBack) {
        const auto [smallStep, largeStep] = PageSteps();
        // In the order of the button ids: large forward, small forward, large back, small back.
        // The second id therefore adds the small step, and SetPageStart bounds the result by the
        // document.
        const std::int64_t steps[] = {largeStep, smallStep, -largeStep, -smallStep};
        SetPageStart(m_pageStart + steps[id - kIdLargeForward]);
        *result = 0;
        return TRUE;
    }
    return COrvalenVisWnd::OnNotify(wParam, lParam, result);
}

// Outside a thumb drag a changed position repaints at once. During a drag it only sets
// m_redrawPending, and the timer repaints at its own pace however fast the notices come.
void CVisTable::OnScrollerNotify(const CScrollTool::Notification& notice) {
    if (notice.hdr.code == CScrollTool::kPositionSet) {
        // How far the thumb was pulled past its end; OnThumbTimer turns it into page movement.
        m_autoScrollSpeed = notice.overshoot;
        if (notice.delta != 0)
            m_redrawPending = true;
    }
    if (!m_thumbDragging) {
        if (notice.delta != 0)
            Repaint();
        if (notice.hdr.code == CScrollTool::kDragStarted) {
            m_thumbDragging = true;
            m_redrawPending = false;
            m_autoScrollSpeed = 0;
            SetTimer(kThumbTimer, kThumbTimerPeriod, nullptr);
        }
    } else if (notice.hdr.code == CScrollTool::kDragEnded) {
        KillTimer(kThumbTimer);
        m_thumbDragging = false;
        // Paints the final position, which may have come after the last tick of the timer.
        Repaint();
    }
}

void CVisTable::OnThumbTimer() {
    if (m_redrawPending) {
        m_redrawPending = false;
        Repaint();
    }
    if (m_autoScrollSpeed == 0)
        return;
    // A table of |n| rows reaches only |n| - 1 rows on with certainty.
    const int n = m_autoScrollSpeed / kThumbPixelsPerRow;
    // An overshoot smaller than kThumbPixelsPerRow divides to 0 and does not move the page. For n
    // = -3 a table of 4 rows is built and the page starts 3 rows earlier.
    if (n != 0)
        SetPageStart(BuildTable(m_pageStart, std::abs(n) + 1).StepRows(n));
}

void CVisTable::OnCaptionDragTimer() {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const int left = m_timeColumnShown + 5;
    // The scroll distance is how far the mouse is beyond the signal area, so pulling further
    // scrolls faster. With the area starting at 105, x = 95 scrolls by -10; inside the area
    // nothing moves.
    if (cursor.x < left)
        ScrollHorizontally(cursor.x - left);
    else if (cursor.x > left + m_signalAreaWidth)
        ScrollHorizontally(cursor.x - (left + m_signalAreaWidth));
}

void CVisTable::OnTimer(UINT_PTR id) {
    if (id == kThumbTimer)
        OnThumbTimer();
    else if (id == kDragTimer)
        OnCaptionDragTimer();
    else
        COrvalenVisWnd::OnTimer(id);
}

// --- View state

CString CVisTable::GetViewState() {
    CString state;
    // Scroll range, page start, position and horizontal scroll, as in "Table,3,1000,1500,0".
    // SetViewState expects exactly these five fields in this order.
    state.Format(L"Table,%i,%llu,%llu,%i", m_spanKind, static_cast<unsigned long long>(m_pageStart),
                 static_cast<unsigned long long>(m_scrollTool.GetPosition()), HorzPosition());
    return state;
}

void CVisTable::SetViewState(const std::vector<CString>& fields) {
    std::optional<std::int64_t> values[4];
    // A wrong number of fields ends the checks here, before the loop below could read past the
    // end.
    bool valid = fields.size() == 5 && fields[0] == L"Table";
    for (std::size_t i = 0; valid && i < 4; ++i)
        valid = (values[i] = vis::ParseViewStateDecimal<std::int64_t>(fields[i + 1], true)).has_value();
    // The range must be a known kind, and the horizontal position must fit the int it is cast to
    // later.
    valid = valid && *values[0] >= kWholeDocument && *values[0] <= kMillisecond && *values[3] >= 0 &&
            *values[3] <= INT32_MAX;
    // Nothing has been applied yet, so a bad text leaves the pane as it was and is only logged.
    if (!valid) {
        CString text;
        for (const CString& field : fields)
            text += (text.IsEmpty() ? L"" : L",") + field;
        LogMessage(CAT_GENERAL, L"Table view state ignored: \"%s\"", text.GetString());
        return;
    }
    // Runs before the saved page start is stored, because it may move the page itself and would
    // otherwise overwrite that value.
    ScrollToTime(*values[2]);
    m_spanKind = static_cast<int>(*values[0]);
    m_pageStart = *values[1];
    RecalcLayout();
    m_hScrollBar.SetScrollPos(static_cast<int>(*values[3]), TRUE);
    Repaint();
}

// --- Commands

void CVisTable::OnScrollRange(UINT id) {
    // The place in kRangeCommands is the scroll range itself: kCmdRangeHour is found at 2, so
    // m_spanKind becomes 2. Other ids are ignored.
    const auto* found = std::find(std::begin(kRangeCommands), std::end(kRangeCommands), id);
    if (found == std::end(kRangeCommands))
        return;
    COrvalenDoc* document = GetDocument();
    m_spanKind = static_cast<int>(found - std::begin(kRangeCommands));
    // The whole document starts at its beginning, while a shorter range starts at the present
    // position, so the rows in view stay there.
    if (m_spanKind == kWholeDocument)
        m_pageStart = document ? document->GetStartTime() : 0;
    else
        m_pageStart = m_scrollTool.GetPosition();
    UpdateScroller();
}

void CVisTable::OnUpdateScrollRange(CCmdUI* ui) {
    // The first command speaks for its pop-up too: its radio marks belong to
    // the pop-up, never to the menu that holds it (the View menu's Status Bar).
    CMenu* menu = ui->m_pSubMenu != nullptr ? ui->m_pSubMenu : ui->m_pMenu;
    // A kind above the five entries has no item to mark, so the menu is left unchanged.
    if (menu != nullptr && m_spanKind >= 0 && m_spanKind < static_cast<int>(std::size(kRangeCommands)))
        menu->CheckMenuRadioItem(0, 4, static_cast<UINT>(m_spanKind), MF_BYPOSITION);
}

void CVisTable::OnGraphView() {
    // Without a COrvalenView as its parent view the pane has no graph to change to.
    auto* view = dynamic_cast<COrvalenView*>(m_view);
    if (view == nullptr)
        return;
    const std::optional<std::int64_t> current = m_currentTime;  // this pane is hidden next
    view->SelectPane(0);
    if (COrvalenVisWnd* graph = view->GetActivePane(); graph != nullptr && current)
        graph->ScrollToTime(*current);
}

void CVisTable::OnUpdateDisabled(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetCheck(0);
}
