// The table pane's splitter drags: the time column's and the flag column's
// splitters and a signal column's right edge, dragged as a bar.
//
// The drag runs on the window's own messages while it holds the mouse
// capture (no nested message loop), so the document may close or the signal
// list be synchronised under it; it therefore holds the dragged signal, which
// it looks up again at its end, instead of a column index.
#include <algorithm>

#include "document/COrvalenDoc.h"
#include "document/CGuiSignal.h"
#include "foundation/renderer/GraphEx.h"
#include "views/CVisTable.h"

namespace {

constexpr int kDragBarStyle = 1;  // the layered drag rectangle, framed

}  // namespace

void CVisTable::TrackSplitter(TrackKind kind, int x) {
    m_trackKind = kind;
    m_trackStartX = m_trackX = x;
    m_trackSignal = nullptr;
    if (kind == kTrackColumnEdge) {
        COrvalenDoc* document = GetDocument();
        if (document == nullptr || m_edgeColumn < 0 ||
            static_cast<std::size_t>(m_edgeColumn) >= document->GetSignals().size())
            return;
        m_trackSignal = document->GetSignals()[static_cast<std::size_t>(m_edgeColumn)];
    }
    // Displays here have more than 8 bits per pixel, so the layered drag
    // rectangle is always shown; the bar inverted on a locked desktop that
    // such displays would need is not built.
    m_tracking = true;
    SetCapture();
    DrawTrackBar();
    m_trackMoved = false;
}

LRESULT CVisTable::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_tracking && TrackMessage(message, wParam, lParam))
        return 0;
    // Row tracking ends with the capture too (a box or another window took
    // it): later moves without the button must not choose rows.
    if (message == WM_CAPTURECHANGED)
        m_rowTracking = false;
    return COrvalenVisWnd::WindowProc(message, wParam, lParam);
}

bool CVisTable::TrackMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        m_trackX = static_cast<short>(LOWORD(lParam));
        if (m_trackX != m_trackStartX)
            m_trackMoved = true;
        DrawTrackBar();
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        EndTrackSplitter(true);
        return true;
    case WM_KEYDOWN:
        // Escape ends the drag as a release does: it does not undo it.
        if (wParam != VK_ESCAPE)
            return false;
        EndTrackSplitter(true);
        return true;
    case WM_CAPTURECHANGED:
        EndTrackSplitter(true);
        return false;
    case WM_DESTROY:
        EndTrackSplitter(false);
        return false;
    default:
        return false;
    }
}

// Each bar position also sets the wanted width of the side column it moves;
// the layout follows at the end of the drag.
void CVisTable::DrawTrackBar() {
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int rightStrip = m_rightStripWidth;
    int left = 0;
    switch (m_trackKind) {
    case kTrackTimeSplitter: {
        if (m_trackX != m_trackStartX)
            m_timeColumnFollowsFormat = false;
        m_flagColumnWidth = m_flagColumnShown;
        const int most = width - rightStrip - m_minSignalArea - m_flagColumnShown - 10;
        m_timeColumnWidth = std::max(std::min(m_trackX - m_trackStartX + m_timeColumnShown, most), 0);
        left = m_timeColumnWidth;
        break;
    }
    case kTrackFlagSplitter: {
        // A time column the window squeezed keeps that width from now on.
        if (m_timeColumnShown != m_timeColumnWidth)
            m_timeColumnFollowsFormat = false;
        m_timeColumnWidth = m_timeColumnShown;
        const int wanted = m_trackStartX - m_trackX + m_flagColumnShown;
        if (wanted < 0) {
            m_flagColumnWidth = 0;
            left = width - rightStrip - kSplitterWidth;
        } else {
            m_flagColumnWidth =
                std::max(std::min(wanted, width - rightStrip - m_minSignalArea - m_timeColumnShown - 10), 0);
            left = width - rightStrip - m_flagColumnWidth - kSplitterWidth;
        }
        break;
    }
    case kTrackColumnEdge:
        // A column never gets narrower than its least width, also where the
        // window is too narrow for the bound at the right.
        m_edgeNewRight =
            std::max(std::min(m_trackX - m_trackStartX + m_edgeRight, width - rightStrip - kSplitterWidth),
                     m_edgeMinRight);
        left = m_edgeNewRight;
        break;
    default: return;
    }
    CRect bar(left, 0, left + kSplitterWidth, client.Height());
    ClientToScreen(&bar);
    GraphEx_ShowDragRect(&bar, kDragBarStyle, false);
}

void CVisTable::EndTrackSplitter(bool apply) {
    if (!m_tracking)
        return;
    m_tracking = false;  // before the release, whose capture change comes back here
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    GraphEx_ShowDragRect(nullptr, kDragBarStyle, true);
    doc::Signal* signal = m_trackSignal;
    m_trackSignal = nullptr;
    if (!apply)
        return;
    COrvalenDoc* document = GetDocument();
    if (m_trackKind == kTrackColumnEdge && m_trackMoved && document != nullptr) {
        const auto& signals = document->GetSignals();
        // Only a signal still listed: the list may have dropped it meanwhile.
        if (signal != nullptr && std::find(signals.begin(), signals.end(), signal) != signals.end()) {
            const int columnWidth = m_edgeNewRight - m_edgeMinRight + kMinColumnWidth;
            for (doc::Signal* each : signals)
                if (each == signal || (signal->IsSelected() && each->IsSelected()))
                    each->GetGuiSignal()->SetColumnWidth(columnWidth);
        }
    }
    RecalcLayout();
    Repaint();
}
