// The table pane under the mouse: hit zones and cursor shapes, row selection
// by pressing and tracking, the presses that place cursors and flags, sizing
// columns by double click, and the wheel.
#include <algorithm>
#include <array>
#include <climits>

#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "foundation/gui/TextWidths.h"
#include "foundation/renderer/CGdiPlusBitmap.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "views/CVisTable.h"
#include "views/ValueTexts.h"
#include "views/graph/ScrollRangeMenu.h"

namespace {

constexpr int kCaptionPadding = 15;  // px beside a caption's text
constexpr int kTimePadding = 10;     // px beside a time or value text

}  // namespace

// The shape is loaded once, at the first call, and kept; a later change of the system's cursor
// shadow setting does not exchange it.
HCURSOR CVisTable::GetFlagCursor() {
    static const HCURSOR cursor = [] {
        // Stays FALSE when the query fails, which selects the shape without a shadow.
        BOOL shadows = FALSE;
        ::SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &shadows, 0);
        return ::LoadCursorW(AfxGetResourceHandle(),
                             MAKEINTRESOURCEW(shadows ? IDC_GRAPH_FLAG_MODE_SHADOW : IDC_GRAPH_FLAG_MODE));
    }();
    return cursor;
}

// Takes the live mouse position, not the point of the message being handled. Handlers call it
// first, because the other hit tests are chosen by m_hitZone.
void CVisTable::UpdateHitZone() {
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    CRect client;
    GetClientRect(&client);
    const int c = m_timeColumnShown;
    const int a = m_signalAreaWidth;
    const int f = m_flagColumnShown;
    const int x = point.x;
    // The zones from left to right, first match wins. With c = 100, a = 300 and f = 80 the cells
    // end before x = 405, the flag splitter covers 405 to 409, the flags 410 to 489, and the right
    // strip starts at 490.
    int zone = x < c                          ? kZoneTime
               : x < c + kSplitterWidth       ? kZoneTimeSplitter
               : x < c + 5 + a                ? kZoneCells
               : x < c + 10 + a               ? kZoneFlagSplitter
               : x < c + 10 + a + f           ? kZoneFlags
                                              : kZoneRightStrip;
    // The bottom strip renames only the cell and flag zones; the time column, the splitters and
    // the right strip keep theirs down to the lower edge.
    if (point.y >= client.Height() - m_hScrollHeight) {
        if (zone == kZoneFlags)
            zone = kZoneCorner;
        else if (zone == kZoneCells)
            zone = kZoneHorzBar;
    }
    // Only cells turn into the header. The time column's caption stays kZoneTime, which is why
    // ShowCellMenu tests that caption's rectangle itself.
    if (zone == kZoneCells && point.y < m_headerHeight + 5)
        zone = kZoneHeader;
    m_hitZone = zone;
}

// Fills m_hitRow, m_hitTime and m_hitFlag together for the commands that follow. A miss clears the
// time and the flag but leaves the computed row number, so the row counts only after a true
// result.
bool CVisTable::HitTestCell(CPoint point) {
    m_hitFlag = nullptr;
    // With a header of 20 px and rows of 16 px, y = 60 gives (60 - 27) / 16 = 2. The two pixels at
    // y = 25 and 26 give a small negative value that the division truncates to row 0.
    m_hitRow = (point.y - m_headerHeight - 7) / m_rowHeight;
    COrvalenDoc* document = GetDocument();
    if (point.y < m_headerHeight + 5 || m_hitRow >= m_rowsDrawn || !m_pageTable || document == nullptr) {
        m_hitTime.reset();
        return false;
    }
    const std::int64_t time = m_pageTable->StepRows(m_hitRow);
    m_hitTime = time;
    const doc::FlagList& flags = document->GetFlagList();
    // Several flags may share the row's time. The first visible one of kind Flag is the hit;
    // hidden ones and other kinds are passed over, and the walk ends at the first different time.
    for (auto it = flags.LowerBound(time); it != flags.end() && (*it)->GetTime() == time; ++it)
        if ((*it)->GetKind() == doc::FlagKind::Flag && (*it)->GetVisibility() == doc::FlagListEntry::kVisible) {
            m_hitFlag = const_cast<doc::Flag*>(*it);
            break;
        }
    return true;
}

// Besides the column it stores the bounds that DrawTrackBar and EndTrackSplitter work with. They
// belong to the edge only while m_edgeColumn is not -1: after a miss they are those of the last
// visible column.
void CVisTable::FindColumnEdge(int x) {
    m_edgeColumn = -1;
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    const auto& signals = document->GetSignals();
    // Client coordinates, so the horizontal scroll position is taken off. With a time column of
    // 100 px scrolled by 30, the first column starts at 75; if it is 80 px wide, its edge is at
    // 155 and the next column starts at 160.
    int left = m_timeColumnShown + 5 - HorzPosition();
    for (int i = 0; i < static_cast<int>(signals.size()); ++i) {
        const doc::Signal* signal = signals[static_cast<std::size_t>(i)];
        // A hidden signal takes no room but keeps its index, since m_edgeColumn counts through the
        // document's whole signal list.
        if (!signal->IsVisible())
            continue;
        const int right = left + signal->GetGuiSignal()->GetColumnWidth();
        m_edgeMinRight = left + kMinColumnWidth;
        m_edgeRight = m_edgeNewRight = right;
        if (x >= right && x < right + kSplitterWidth) {
            m_edgeColumn = i;
            return;
        }
        left = right + 5;
    }
}

// Call it only after HitTestCell returned true; otherwise the current time would be emptied
// together with the row.
void CVisTable::SelectHitRow() {
    m_selectedRow = m_hitRow;
    m_currentTime = m_hitTime;
    Invalidate();
}

void CVisTable::OnMouseMove(UINT flags, CPoint point) {
    UpdateHitZone();
    m_edgeColumn = -1;
    if (m_hitZone == kZoneHeader)
        FindColumnEdge(point.x);
    OnSignalMouseMove(point, kCaptionDragThreshold);
    // The hit test runs only during row tracking. Plain moves therefore leave the time and flag of
    // the last click alone, which the pop-up commands still use.
    if (m_rowTracking && HitTestCell(point) && m_hitRow != m_selectedRow)
        SelectHitRow();
    COrvalenVisWnd::OnMouseMove(flags, point);
}

BOOL CVisTable::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    // During a splitter drag the shape is left to the base class and the hit zone is not touched.
    if (window == this && hitTest == HTCLIENT && !m_tracking) {
        // The query comes before the move it belongs to: the edge is found
        // here too, so that the cursor shows it at once.
        UpdateHitZone();
        m_edgeColumn = -1;
        if (m_hitZone == kZoneHeader) {
            CPoint point;
            ::GetCursorPos(&point);
            ScreenToClient(&point);
            FindColumnEdge(point.x);
        }
        const int zone = m_hitZone;
        if (m_setFlagsMode && (zone == kZoneTime || zone == kZoneCells || zone == kZoneFlags)) {
            ::SetCursor(GetFlagCursor());
            return TRUE;
        }
        if (zone == kZoneTimeSplitter || zone == kZoneFlagSplitter || m_edgeColumn != -1) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        }
    }
    return COrvalenVisWnd::OnSetCursor(window, hitTest, message);
}

int CVisTable::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) {
    // Keys reach this pane only while it has the focus, so a click takes it if another window
    // holds it.
    if (::GetFocus() != m_hWnd)
        SetFocus();
    return COrvalenVisWnd::OnMouseActivate(desktop, hitTest, message);
}

void CVisTable::OnLButtonDown(UINT flags, CPoint point) {
    // The zone and the edge of the press itself, whatever moves came before.
    UpdateHitZone();
    m_edgeColumn = -1;
    if (m_hitZone == kZoneHeader)
        FindColumnEdge(point.x);
    // OnLButtonDblClk reads the kind left by the first press of the pair. Without this reset, an
    // earlier drag would make a double click elsewhere look like one on a splitter.
    m_trackKind = kTrackNone;
    const int zone = m_hitZone;
    if (zone == kZoneCorner) {
        CRect window;
        GetWindowRect(&window);
        vis::graph::ShowScrollRangeMenu(m_hWnd, POINT{window.right - m_rightStripWidth, window.bottom}, m_spanKind,
                                        TPM_RIGHTALIGN);
    } else if (zone == kZoneTimeSplitter) {
        TrackSplitter(kTrackTimeSplitter, point.x);
    } else if (zone == kZoneFlagSplitter) {
        TrackSplitter(kTrackFlagSplitter, point.x);
    } else if (m_edgeColumn != -1) {
        // Tested before the header zone: the edge lies inside the header, and a press on it must
        // size the column, not start a caption drag.
        TrackSplitter(kTrackColumnEdge, point.x);
    } else if (zone == kZoneHeader) {
        OnSignalMouseDown(flags, point, false);
    } else if (HitTestCell(point)) {
        // New flags go into the cells and the flag column only, while Shift also places the cursor
        // from the time column.
        const bool flagZone = zone == kZoneCells || zone == kZoneFlags;
        // Control wins over Shift when both are held. The commands are sent, not posted, so they
        // run while m_hitTime is still the time of this press.
        if (flagZone && ((flags & MK_CONTROL) != 0 || m_setFlagsMode)) {
            SendMessage(WM_COMMAND, kCmdPlaceNewFlag);
        } else if ((flags & MK_SHIFT) != 0 && (flagZone || zone == kZoneTime)) {
            SendMessage(WM_COMMAND, kCmdPlaceCursorR);
        } else if (m_hitRow != m_selectedRow) {
            // A press on the row already selected starts no tracking and takes no capture.
            SelectHitRow();
            m_rowTracking = true;
            // Keeps the moves coming when the mouse leaves the pane. OnLButtonUp ends the
            // tracking, and so does WindowProc when the capture is lost.
            SetCapture();
        }
    }
    COrvalenVisWnd::OnLButtonDown(flags, point);
}

void CVisTable::OnLButtonUp(UINT flags, CPoint point) {
    OnSignalMouseUp();
    if (m_rowTracking) {
        m_rowTracking = false;
        // The capture may already be gone or belong to another window by now.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
    COrvalenVisWnd::OnLButtonUp(flags, point);
}

void CVisTable::OnLButtonDblClk(UINT flags, CPoint point) {
    UpdateHitZone();
    m_edgeColumn = -1;
    if (m_hitZone == kZoneHeader)
        FindColumnEdge(point.x);
    bool resized = false;
    COrvalenDoc* document = GetDocument();
    if (document == nullptr) {
        // Nothing to act on.
    } else if (m_hitZone == kZoneFlags) {
        if (HitTestCell(point) && m_hitFlag != nullptr) {
            if (m_hitFlag->IsCursor()) {
                CString warning;
                warning.LoadString(IDS_CURSOR_NAME_FIXED);
                AfxMessageBox(warning, MB_ICONWARNING);
            } else {
                // OnRename works on the context flag, not on the hit flag, so it has to be set
                // before the command is sent.
                SetContextFlag(m_hitFlag);
                SendMessage(WM_COMMAND, kCmdRename);
            }
        }
    } else if (m_hitZone == kZoneHeader) {
        // Both presses must have met an edge: m_trackKind comes from the first one, m_edgeColumn
        // from this one.
        if (m_trackKind == kTrackColumnEdge && m_edgeColumn != -1) {
            resized = SizeColumnsToCaption();
        } else if ((flags & (MK_SHIFT | MK_CONTROL)) == 0) {
            const int index = HitTestSignal(point);
            if (index >= 0 && static_cast<std::size_t>(index) < document->GetSignals().size())
                document->SetCurrentSignal(document->GetSignals()[static_cast<std::size_t>(index)], this);
        }
    } else if (m_hitZone == kZoneTimeSplitter && m_trackKind == kTrackTimeSplitter) {
        resized = SizeTimeColumn();
    }
    if (resized) {
        RecalcLayout();
        Repaint();
        // The columns have moved under a resting mouse, so the hit zone and the edge are found
        // anew.
        OnMouseMove(flags, point);
    }
    COrvalenVisWnd::OnLButtonDblClk(flags, point);
}

// The edge's column and, when it is selected, every selected signal get the
// width of their caption's text, never less than a column's least width.
bool CVisTable::SizeColumnsToCaption() {
    COrvalenDoc* document = GetDocument();
    const auto& signals = document->GetSignals();
    if (m_edgeColumn < 0 || static_cast<std::size_t>(m_edgeColumn) >= signals.size())
        return false;
    doc::Signal* edge = signals[static_cast<std::size_t>(m_edgeColumn)];
    const vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GraphEx_GetBoldFont());
    for (doc::Signal* signal : signals) {
        // The edge's own column is always sized; others join only when both they and it are
        // selected. Dragging the edge in EndTrackSplitter follows the same rule.
        if (signal != edge && !(edge->IsSelected() && signal->IsSelected()))
            continue;
        // Only the caption's shortening rule shortens here, not a width.
        const CString caption = settings.GetShortHeaderText(*signal, true, &dc, INT_MAX / 2);
        // A caption of 62 px gives a column of 77.
        int width = dc.GetTextExtent(caption).cx + kCaptionPadding;
        // A shifted signal shows a picture beside its caption, chosen by the sign of the offset. A
        // 16 px picture makes those 77 px 93; a picture that is not loaded adds nothing.
        if (signal->GetTimeOffset() != 0) {
            CGdiPlusBitmap* image = signal->GetTimeOffset() > 0 ? s_offsetPositive[0] : s_offsetNegative[0];
            if (image != nullptr)
                width += static_cast<int>(image->GetWidth());
        }
        signal->GetGuiSignal()->SetColumnWidth(std::max(width, kMinColumnWidth));
    }
    // The old font goes back before the device context is destroyed at the end of the method.
    dc.SelectObject(old);
    return true;
}

// The time column as wide as its caption or the widest time of the
// document: the first and the last time bound the length of every time
// between them, whose digits may be any.
int CVisTable::FittedTimeColumnWidth() {
    // Not checked for null here: the callers make sure of a document.
    COrvalenDoc* document = GetDocument();
    CClientDC dc(this);
    CString caption;
    caption.LoadString(IDS_TABLE_TIME);
    const std::array<CString, 2> times{
        CString(document->Format(document->GetStartTime(), doc::Document::kRound, false).c_str()),
        CString(document->Format(document->GetEndTime(), doc::Document::kRound, false).c_str())};
    // A caption of 40 px asks for 55 and times of 90 px ask for 100, so the column becomes 100
    // wide.
    return std::max(WidestTextWidth(dc, GraphEx_GetBoldFont(), {&caption, 1}) + kCaptionPadding,
                    WidestTextWidth(dc, GraphEx_GetUIFont(), times, true) + kTimePadding);
}

bool CVisTable::SizeTimeColumn() {
    m_timeColumnWidth = FittedTimeColumnWidth();
    // From now on the width counts as chosen, and FitTimeColumnToFormat leaves it alone.
    m_timeColumnFollowsFormat = false;
    return true;
}

void CVisTable::FitTimeColumnToFormat() {
    // Does nothing once the user has set the width, and measuring needs both a document and a
    // window.
    if (m_timeColumnFollowsFormat && GetDocument() != nullptr && m_hWnd != nullptr)
        m_timeColumnWidth = FittedTimeColumnWidth();
}

void CVisTable::FitDefaultWidths() {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr || m_hWnd == nullptr)
        return;
    // The built-in widths suit another interface font than this platform's.
    FitTimeColumnToFormat();
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GraphEx_GetUIFont());
    for (doc::Signal* signal : document->GetSignals()) {
        // Texts of any length are shortened to the column; numbers are not.
        CGuiSignal* gui = signal->GetGuiSignal();
        // Only a column still at exactly the default width is fitted, so widths set otherwise
        // survive. Signals that do not show numbers are skipped.
        if (gui->GetColumnWidth() != CGuiSignal::kDefaultColumnWidth || !vis::ShowsNumbers(*signal))
            continue;
        int widest = 0;
        for (const std::wstring& text : vis::RepresentativeValueTexts(*signal))
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text.c_str()).cx));
        // Fitting can widen a column but never takes it below the default width.
        gui->SetColumnWidth(std::max(widest + kTimePadding, CGuiSignal::kDefaultColumnWidth));
    }
    dc.SelectObject(old);
    // A pane that is not active only notes that its layout is due, as OnDocUpdate does.
    if (IsActivePane())
        RecalcLayout();
    else
        m_layoutPending = true;
}

BOOL CVisTable::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // The scroll tool steps by lines through this pane; the first step that
    // moves repaints and so drops the page, and the further steps of the
    // same turn find none: one row per turn of the wheel.
    if (m_scrollTool.GetSafeHwnd() != nullptr)
        m_scrollTool.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(delta)),
                                 MAKELPARAM(point.x, point.y));
    // Reported as handled even without a scroll tool, and the base class is not asked.
    return TRUE;
}
