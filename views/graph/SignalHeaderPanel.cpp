/*
 * Draws the header cells of the signal rows and turns mouse, key and timer input into selection,
 * row resizing and reordering of the document's signals. PaintPass and HitTest each rebuild the
 * row layout from the document, the metrics and the scroll position, so no row geometry is kept
 * between calls. Painting also yields state for later input: the drop target of a drag and the
 * signal whose link is hot, so a press or a drop acts on what the last paint found. A press starts
 * a gesture, moves carry it on, and a release or a cancel ends it and gives up the capture.
 * Changes go to the document or its signals first and then out to the other panels through Notify.
 */
#include "views/graph/SignalHeaderPanel.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "document/COrvalenDoc.h"
#include "document/Document.h"
#include "document/Signal.h"
#include "foundation/gui/MenuHelpers.h"
#include "foundation/renderer/Renderer.h"
#include "platform/afxwin/afxwin.h"
#include "services/app/ProgramSettings.h"
#include "services/app/Settings.h"
#include "views/COrvalenVisWnd.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphDrawing.h"
#include "views/graph/MeasuringPaint.h"
#include "views/graph/PanelBackground.h"
#include "views/graph/SignalRows.h"
#include "views/graph/VertScrollBarPanel.h"
#include "views/layout/PanelOwner.h"

namespace vis::graph {

namespace {

using layout::kCtrlKey;
using layout::kShiftKey;

constexpr unsigned kEscapeKey = 27;
constexpr unsigned kSpaceKey = 32;
constexpr unsigned kUpKey = 38;
constexpr unsigned kDownKey = 40;

// Argument of hint 8 that makes the document make the signal current for all
// views and tool boxes.
constexpr std::intptr_t kCurrentForAllViews = 2;

// Right and bottom are exclusive, so a point on the border of two touching cells belongs to one of
// them: with rows 10..20 and 20..30, y = 20 lies in the second.
bool Holds(const RectI& rect, PointI point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Rectangles that merely share an edge do not meet.
bool Meets(const RectI& a, const RectI& b) {
    return a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom;
}

// Compares addresses and never follows the pointer, so Drop can ask about a signal that may have
// left the list.
bool Lists(const std::vector<doc::Signal*>& signals, const doc::Signal* signal) {
    return std::find(signals.begin(), signals.end(), signal) != signals.end();
}

// The position of signal in the document's list, or -1.
int IndexOf(const doc::Document& document, const doc::Signal* signal) {
    const std::vector<doc::Signal*>& signals = document.GetSignals();
    const auto at = std::find(signals.begin(), signals.end(), signal);
    return at == signals.end() ? -1 : static_cast<int>(at - signals.begin());
}

const vis::Settings& ViewSettings() { return app::ProgramSettings::Instance()->GetVisSettings(); }

}  // namespace

SignalHeaderPanel::SignalHeaderPanel(GraphContext* context, int priority)
    : Panel("SignalHeaderPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

// An id of 0 means that no such timer runs; the places that kill a timer during use set its id
// back to 0.
SignalHeaderPanel::~SignalHeaderPanel() {
    if (m_dragTimer != 0)
        KillTimer(m_dragTimer);
    if (m_linkTimer != 0)
        KillTimer(m_linkTimer);
}

// Painting and hit testing must both start from this area, or clicks would land on other rows than
// the ones drawn.
RectI SignalHeaderPanel::HeaderArea() const {
    const GraphMetrics& metrics = m_context->metrics;
    return RectI{m_rect.left + metrics.leftMargin, m_rect.top + metrics.rowMargin, m_rect.right,
                 m_rect.bottom - metrics.rowMargin};
}

// The argument travels as a CObject pointer but may be a plain number such as kCurrentForAllViews
// or the address of a signal; the hint tells which.
void SignalHeaderPanel::Notify(std::intptr_t hint, std::intptr_t argument) {
    m_context->NotifyPanels(m_context->sender, static_cast<LPARAM>(hint), reinterpret_cast<CObject*>(argument));
}

// --- Painting

void SignalHeaderPanel::Paint(common::renderer::Renderer& renderer, const RectI& update) {
    // A pass that scrolled to the current signal clears the request, so the
    // second pass draws.
    while (!PaintPass(renderer, update)) {
    }
}

// Returns false only after it has moved the scroll position: the rows were laid out for the old
// one, so the pass has to be repeated before any cell is drawn.
bool SignalHeaderPanel::PaintPass(common::renderer::Renderer& renderer, const RectI& update) {
    FillBackground(renderer, *m_context, m_rect);
    // Both results are found afresh by the row loop. Without the reset a drop or a press could act
    // on a row that is no longer under the mouse.
    m_dropTarget = DropTarget{};
    m_hotLinkSignal = nullptr;
    doc::Document* document = m_context->document;
    if (document == nullptr) {
        // Requests made without a document are dropped, so they do not fire when one is set later.
        m_measure = m_revealCurrent = false;
        return true;
    }
    const RectI area = HeaderArea();
    const GraphMetrics& metrics = m_context->metrics;
    VertScrollBarPanel& scrollBar = *m_context->vertScrollBar;
    const RowLayout layout = MakeRowLayout(area, metrics, m_context->rowStyles,
                                           static_cast<int>(scrollBar.GetPosition()), m_context->IsGraphFocused(),
                                           *document);
    const RowRange rows = MakeRowRange(layout, *document);

    if (m_revealCurrent) {
        if (const doc::Signal* current = document->GetCurrentSignal()) {
            for (auto it = rows.begin(), end = rows.end(); it != end; ++it) {
                if (*it != current)
                    continue;
                const RectI cell = it.GetHeaderRect();
                // The shift is the least that brings the cell into view: with an area of 10..210,
                // a cell at 200..240 gives 30 and one at -5..35 gives -15.
                std::int64_t shift = 0;
                if (cell.top < area.top)
                    shift = cell.top - area.top;
                else if (cell.bottom > area.bottom)
                    shift = cell.bottom - area.bottom;
                // The cell is already in view, so this same pass goes on to draw.
                if (shift == 0)
                    break;
                scrollBar.SetPosition(scrollBar.GetPosition() + shift);
                m_context->Invalidate();
                // Cleared before returning, so the repeat in Paint ends even if the scroll bar did
                // not take the whole shift.
                m_revealCurrent = false;
                return false;
            }
        }
    }

    renderer.PushClip();
    renderer.IntersectClip(area.left, area.top, area.right, area.bottom);
    const bool measuring = m_measure;
    const Settings& settings = ViewSettings();
    std::array<Bitmap*, 5> icons{};
    for (std::size_t i = 0; i < icons.size(); ++i)
        icons[i] = m_context->captionIcons[i].get();
    // With the capture the mouse may be above 0. Counting it as 0 keeps rows whose middle has
    // scrolled above 0 as passed, so the drop goes after them and not to the head of the list.
    const int mouseY = std::max(m_mousePoint.y, 0);
    int widest = 0;
    for (auto it = rows.begin(), end = rows.end(); it != end; ++it) {
        doc::Signal* signal = *it;
        const RectI cell = it.GetHeaderRect();
        // Runs on the row after the one that became the target. If that row turns out to be passed
        // as well, the assignment below replaces the whole target and next is empty again.
        if (m_dropTarget.valid && m_dropTarget.next == nullptr) {
            m_dropTarget.next = signal;
            m_dropTarget.nextCell = cell;
        }
        // The target is the last row whose middle lies above the mouse: with strips 0..40 and
        // 40..80 the middles are 20 and 60, so y = 55 drops after the first and y = 65 after the
        // second. The cap at the area's bottom lets a mouse below the area pass a row whose middle
        // is out of view.
        if (m_dragging) {
            const RectI strip = it.GetSignalRect();
            if (std::min((strip.top + strip.bottom) / 2, area.bottom) < mouseY)
                m_dropTarget = DropTarget{true, signal, strip, cell, nullptr, RectI{}};
        }
        // Skipping rows comes after the drop target is worked out, because a row outside the view
        // or the update rectangle can still be the target or its successor. A measuring pass skips
        // none, as the widest text may be scrolled out of view.
        if (!measuring) {
            if (cell.bottom <= area.top)
                continue;
            // Ending the loop here relies on the rows coming from top to bottom.
            if (cell.top >= area.bottom)
                break;
            if (!Meets(cell, update))
                continue;
        }
        // The hover carries a pointer to the signal's own file state, which is read again after
        // the cell is drawn, so a change made through it while drawing is seen below.
        CellHover hover{m_mousePoint, signal->GetFileState()};
        int needed = 0;
        DrawHeaderCell(&renderer, cell, settings.GetHeaderTextAndRule(*signal, true),
                       settings.GetHeaderTextAndRule(*signal, false), CellMargins{metrics.textInset, metrics.textInsetRight},
                       it.GetRowColors().data(), icons.data(), it.GetRowState(0), measuring ? &needed : nullptr, &hover);
        if (*hover.fileState == kFileStateHot) {
            m_hotLinkSignal = signal;
            // One timer serves all links; it starts with the first hot one and RetryLinkedFiles
            // stops it.
            if (m_linkTimer == 0)
                m_linkTimer = SetTimer(kLinkTimerPeriod);
        }
        // Each count beyond the first adds one stack indent: a text that needs 120 with a count of
        // 3 and an indent of 10 asks for 140.
        if (measuring)
            widest = std::max(widest, needed + (it.GetCount() - 1) * metrics.stackIndent);
    }
    // The clip must go before the drop mark is drawn, since the mark can lie in the margin outside
    // the area.
    renderer.PopClip();

    if (measuring)
        FinishMeasure(widest);
    else if (m_dragging)
        DrawDropMark(renderer, area);
    m_revealCurrent = false;
    return true;
}

void SignalHeaderPanel::FinishMeasure(int widest) {
    m_measure = false;
    // The cells start leftMargin pixels into the panel: without it the widest
    // text would be shortened again.
    const int width = widest + m_context->metrics.leftMargin;
    // The width goes to the layout as this panel's preferred size and to the context; the two have
    // to stay equal.
    SetPreferredSize(width, layout::kHorizontal);
    m_context->SetHeaderWidth(width);
}

// Draws a bar one row margin high where the dragged signals would land. Its width tells whether
// they would go between whole rows or among the cards of a stack.
void SignalHeaderPanel::DrawDropMark(common::renderer::Renderer& renderer, const RectI& area) {
    const int margin = m_context->metrics.rowMargin;
    const DropTarget& target = m_dropTarget;
    // Without a valid target the bar sits above the first row, which matches Drop inserting at the
    // head of the list.
    RectI mark{area.left, area.top - margin, area.right, area.top};
    if (target.valid) {
        mark.top = target.strip.bottom - (target.signal->IsBackground() ? margin : 0);
        // Keeps the bar inside the panel when the target's strip reaches beyond it: a strip ending
        // at 300 in a panel ending at 280 with a margin of 6 puts the top at 274. The upper limit
        // is applied last and so wins in a very low panel.
        mark.top = std::max(std::min(mark.top, m_rect.bottom - margin), m_rect.top);
        const std::int32_t stack = target.signal->GetStackIndex();
        const std::int32_t nextStack = target.next != nullptr ? target.next->GetStackIndex() : -1;
        // -1 stands for no stack, so two rows that both have -1 must not count as stack mates.
        const auto sameStack = [](std::int32_t a, std::int32_t b) { return a != -1 && a == b; };
        // Between two cards of one stack the bar lies halfway: cells starting at 20 and 30 give a
        // left edge of 25.
        if (target.next != nullptr && sameStack(stack, nextStack)) {
            mark.left = (target.cell.left + target.nextCell.left) / 2;
            mark.right = (target.cell.right + target.nextCell.right) / 2;
        }
        // These two tests overrule the halfway position when the dragged signals come from the
        // stack of a neighbouring row. If both apply, the later one wins and the bar takes the
        // next row's cell.
        if (!m_dragged.empty() && sameStack(stack, m_dragged.front()->GetStackIndex())) {
            mark.left = target.cell.left;
            mark.right = target.cell.right;
        }
        if (target.next != nullptr && !m_dragged.empty() && sameStack(nextStack, m_dragged.back()->GetStackIndex())) {
            mark.left = target.nextCell.left;
            mark.right = target.nextCell.right;
        }
    } else {
        mark.top = std::max(mark.top, m_rect.top);
    }
    mark.bottom = mark.top + margin;
    // A bar of more than 3 pixels gives up one at the top and one at the bottom: a margin of 6
    // leaves an outline 4 high with a fill of 2 inside it.
    if (mark.bottom - mark.top > 3) {
        ++mark.top;
        --mark.bottom;
    }
    std::unique_ptr<common::renderer::Brush> outline(renderer.CreateBrush(m_context->backgroundColor));
    std::unique_ptr<common::renderer::Brush> fill(renderer.CreateBrush(m_context->dropMarkColor));
    // Insetting a thin bar by a pixel on each side can leave nothing or a negative size, which is
    // skipped here.
    const auto fillRect = [&](const RectI& r, common::renderer::Brush* brush) {
        if (r.right > r.left && r.bottom > r.top)
            renderer.FillRect(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
                              static_cast<float>(r.Height()), brush);
    };
    // The outline covers the whole bar and the fill is then laid over its inside, leaving a frame
    // of one pixel. The order matters.
    fillRect(mark, outline.get());
    fillRect(RectI{mark.left + 1, mark.top + 1, mark.right - 1, mark.bottom - 1}, fill.get());
}

// Measuring is a paint pass with m_measure set: PaintPass collects the widest cell and
// FinishMeasure applies it and clears the flag.
void SignalHeaderPanel::FitWidth(PointI, int) {
    m_measure = true;
    PaintToMeasure(*this);
}

// Only leaves a request; the scrolling happens in PaintPass, where the cell's rectangle is known.
void SignalHeaderPanel::RevealCurrent() {
    m_revealCurrent = true;
    Invalidate();
}

// --- Hit testing

SignalHeaderPanel::Hit SignalHeaderPanel::HitTest(PointI point) const {
    Hit hit;
    doc::Document* document = m_context->document;
    if (document == nullptr)
        return hit;
    // Focus is passed as false because only the rectangles of the rows are used here.
    const RowLayout layout =
        MakeRowLayout(HeaderArea(), m_context->metrics, m_context->rowStyles,
                      static_cast<int>(m_context->vertScrollBar->GetPosition()), false, *document);
    const RowRange rows = MakeRowRange(layout, *document);
    // Counts the rows passed, not positions in the document's list. ChangeSelection compares it
    // with its own count of visible signals, so the two must count alike.
    int entry = 0;
    for (auto it = rows.begin(), end = rows.end(); it != end; ++it, ++entry) {
        doc::Signal* signal = *it;
        if (Holds(it.GetHeaderRect(), point))
            hit = Hit{nullptr, signal, entry};
        else if (Holds(it.GetGapRect(), point))
            hit = Hit{signal, nullptr, entry};
        // Of overlapping stack cards the front one, drawn last, wins.
        if ((hit.edge != nullptr || hit.header != nullptr) && !signal->IsBackground())
            break;
    }
    return hit;
}

// --- Selection

void SignalHeaderPanel::ChangeSelection(const Hit& hit, int flags) {
    // Needs a document and a hit on a header; OnLButtonDown checks both before it calls.
    doc::Document& document = *m_context->document;
    const std::vector<doc::Signal*>& signals = document.GetSignals();
    const bool shift = (flags & kShiftKey) != 0;
    const bool ctrl = (flags & kCtrlKey) != 0;
    const int clicked = IndexOf(document, hit.header);
    const int anchor = document.GetAnchorIndex();
    // The anchor stays where it is on a Shift click, so further Shift clicks span their ranges
    // from the same signal.
    if (shift && anchor >= 0) {
        int visible = 0;
        for (int j = 0; j < static_cast<int>(signals.size()); ++j) {
            doc::Signal* signal = signals[static_cast<std::size_t>(j)];
            if (!signal->IsVisible())
                continue;
            // The anchor is a list index but the click is a count of visible rows, so each end is
            // tested in its own terms. With all signals visible, anchor 1 and entry 3 select 1 to
            // 3 by the first half; anchor 3 and entry 1 select the same by the second. Ctrl keeps
            // what was selected before.
            const bool between = (j >= anchor && visible <= hit.entry) || (j <= anchor && visible >= hit.entry);
            signal->SetSelected(between || (ctrl && signal->IsSelected()));
            ++visible;
        }
    } else {
        // Also reached by a Shift click while no anchor is set, which then acts like a click
        // without Shift. Hidden signals keep their selection.
        document.SetAnchorIndex(clicked);
        for (doc::Signal* signal : signals) {
            if (!signal->IsVisible())
                continue;
            if (signal == hit.header)
                signal->SetSelected(ctrl ? !signal->IsSelected() : true);
            else if (!ctrl)
                signal->SetSelected(false);
        }
    }
    document.SetCurrentIndex(clicked);
    m_revealCurrent = true;
    // The wider hint is sent only for a double click without Ctrl; m_doubleClick is set before the
    // press is handled and cleared on release.
    Notify(kHintCurrentSignal, m_doubleClick && !ctrl ? kCurrentForAllViews : 0);
}

// Only adds to the selection, so callers clear it first where the range should replace it. The
// index must be valid in the document's list; without an anchor it is the whole range.
void SignalHeaderPanel::SelectFromAnchorTo(int index) {
    doc::Document& document = *m_context->document;
    const int anchor = document.GetAnchorIndex() >= 0 ? document.GetAnchorIndex() : index;
    const int from = std::min(anchor, index);
    const int to = std::max(anchor, index);
    const std::vector<doc::Signal*>& signals = document.GetSignals();
    for (int j = from; j <= to; ++j) {
        doc::Signal* signal = signals[static_cast<std::size_t>(j)];
        if (signal->IsVisible())
            signal->SetSelected(true);
    }
}

// --- Mouse

void SignalHeaderPanel::UpdateCursor(PointI, int) {
    if (m_dragging)
        SetCursor(kDragSignalsCursor);
    else if (m_overEdge || m_resizing)
        SetCursor(layout::PanelOwner::kNorthSouthCursor);
    else
        SetCursor(layout::PanelOwner::kArrowCursor);
}

bool SignalHeaderPanel::OnLButtonDown(PointI point, int flags) {
    if (m_context->document == nullptr)
        return true;
    const Hit hit = HitTest(point);
    // The order decides what a press means: an edge comes before a link, and a link before the
    // selection, so pressing a link leaves the selection alone.
    if (hit.edge != nullptr) {
        m_resizing = true;
        m_resizedSignal = hit.edge;
        m_startingHeight = hit.edge->GetHeight();
        SetCapture();
    } else if (m_hotLinkSignal != nullptr) {
        m_pressedLinkSignal = m_hotLinkSignal;
        *m_pressedLinkSignal->GetFileState() = kFileStatePressed;
        SetCapture();
        Invalidate();
    } else if (hit.header != nullptr) {
        ChangeSelection(hit, flags);
    }
    m_pressPoint = point;
    const bool modifiers = (flags & (kShiftKey | kCtrlKey | layout::kAltKey)) != 0;
    // A drag may start only from a header and without modifier keys, which are for changing the
    // selection. On an edge the hit has no header, so a resize never turns into a drag.
    m_leftDown = hit.header != nullptr && !modifiers;
    if (!m_leftDown)
        m_dragging = false;
    return true;
}

bool SignalHeaderPanel::OnLButtonDblClk(PointI point, int flags) {
    m_doubleClick = true;
    return OnLButtonDown(point, flags);
}

bool SignalHeaderPanel::OnMouseMove(PointI point, int) {
    m_mousePoint = point;
    m_overEdge = false;
    if (m_resizing) {
        // Measured from the press and not from the previous move, so heights the setter limits do
        // not add up to an error: a start of 40, pressed at y = 100 and now at 130, gives 70.
        m_resizedSignal->SetHeight(point.y + m_startingHeight - m_pressPoint.y);
        Notify(kHintRowLayout, 0);
    } else if (m_leftDown && m_dragging) {
        // The repaint is what finds the new drop target.
        Invalidate();
    } else if (m_leftDown) {
        // The distance is the sum of both directions: 3 across and 4 down count as 7. It keeps a
        // slightly shaky click from becoming a drag.
        const int moved = std::abs(point.x - m_pressPoint.x) + std::abs(point.y - m_pressPoint.y);
        if (moved >= m_context->metrics.dragThreshold)
            StartDrag();
    } else {
        m_overEdge = HitTest(point).edge != nullptr;
        // The linked-file service that would report an available file is
        // absent, so a hover never needs a repaint here.
    }
    return true;
}

bool SignalHeaderPanel::OnLButtonUp(PointI, int) {
    if (m_dragging) {
        ReleaseCapture();
        KillTimer(m_dragTimer);
        m_dragTimer = 0;
        Drop();
        m_dragging = false;
        Invalidate();
    } else if (m_resizing) {
        EndResize();
    } else if (m_pressedLinkSignal != nullptr) {
        ReleaseCapture();
        m_pressedLinkSignal->CheckLinkedFile();
        m_pressedLinkSignal = nullptr;
    }
    m_doubleClick = false;
    m_leftDown = false;
    return true;
}

bool SignalHeaderPanel::OnRButtonDown(PointI, int) {
    // Set anew by each right press, so that only the release belonging to a cancelled gesture goes
    // without a menu.
    m_noMenu = false;
    if (m_dragging) {
        CancelDrag();
        m_noMenu = true;
    } else if (m_resizing) {
        CancelResize();
        m_noMenu = true;
    } else if (m_pressedLinkSignal != nullptr) {
        ReleaseCapture();
        *m_pressedLinkSignal->GetFileState() =
            m_pressedLinkSignal == m_hotLinkSignal ? kFileStateHot : kFileStateShown;
        m_pressedLinkSignal = nullptr;
        Invalidate();
        m_noMenu = true;
    }
    return true;
}

bool SignalHeaderPanel::OnRButtonUp(PointI point, int) {
    if (m_noMenu || m_context->document == nullptr)
        return true;
    const Hit hit = HitTest(point);
    if (hit.header == nullptr)
        return true;
    // A row outside the selection is first clicked as if by a plain left press, so that the menu
    // opens on a selection that includes it; a selected row keeps the selection as it is.
    if (!hit.header->IsSelected()) {
        OnLButtonDown(point, 0);
        // No left release follows this call, and with the flag left set the next mouse move could
        // start a drag.
        m_leftDown = false;
    }
    ShowSignalMenu(point);
    return true;
}

void SignalHeaderPanel::ShowSignalMenu(PointI point) {
    COrvalenVisWnd* window = m_context->GetPane();
    if (window == nullptr)
        return;
    std::unique_ptr<CMenu> menu = COrvalenVisWnd::CopySignalMenu();
    if (menu == nullptr)
        return;
    // The command is taken out of the copy before the separators are tidied, since removing it can
    // leave two of them side by side.
    menu->DeleteMenu(COrvalenVisWnd::kCmdShowSignals, MF_BYCOMMAND);
    RemoveRedundantSeparators(menu->GetSafeHmenu());
    CPoint screen(point.x, point.y);
    window->ClientToScreen(&screen);
    menu->TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, window);
}

void SignalHeaderPanel::OnMouseLeave() {
    // With the capture taken away no release will come: end the gesture.
    if (HasCapture())
        return;
    if (m_dragging)
        CancelDrag();
    else if (m_resizing)
        CancelResize();
}

// --- Dragging and resizing

void SignalHeaderPanel::StartDrag() {
    m_dragging = true;
    m_dragged = m_context->document->RenumberStacks().first;
    SetCapture();
    // The timer keeps AutoScroll going while the mouse is held still beyond the panel, when no
    // moves arrive.
    m_dragTimer = SetTimer(static_cast<unsigned>(m_context->metrics.dragScrollInterval));
}

void SignalHeaderPanel::CancelDrag() {
    ReleaseCapture();
    KillTimer(m_dragTimer);
    m_dragTimer = 0;
    Invalidate();
    m_dragging = false;
    // The button may still be down after a cancel; without this the next move would start a new
    // drag.
    m_leftDown = false;
    m_dragged.clear();
}

void SignalHeaderPanel::Drop() {
    doc::Document& document = *m_context->document;
    std::vector<doc::Signal*>& signals = document.GetSignals();
    // Taken as a pointer before the list is rearranged, because an index could then mean another
    // signal.
    doc::Signal* current = document.GetCurrentSignal();
    // Only the dragged signals that are still listed move: the
    // synchronisation may have taken some away during the drag.
    std::vector<doc::Signal*> moving;
    for (doc::Signal* signal : m_dragged)
        if (Lists(signals, signal))
            moving.push_back(signal);
    m_dragged.clear();
    if (moving.empty())
        return;
    // Counts the signals that stay put up to and including the target, which is the insert
    // position once the moving ones are out. With A B C D, B moving and C as target, A and C give
    // 2: the list becomes A C D and then A C B D. Without a valid target it stays 0, the head of
    // the list.
    std::size_t count = 0;
    doc::Signal* noted = nullptr;
    if (m_dropTarget.valid) {
        const auto target = std::find(signals.begin(), signals.end(), m_dropTarget.signal);
        if (target == signals.end())
            return;  // the target left the list: the drop has no place
        for (auto it = signals.begin(); it != target + 1; ++it) {
            if (Lists(moving, *it))
                continue;
            ++count;
            if ((*it)->IsVisible())
                noted = *it;
        }
    }
    // Removing comes before inserting, or the moving signals would be listed twice. The position
    // survives as a number, where an iterator would not.
    std::erase_if(signals, [&](doc::Signal* signal) { return Lists(moving, signal); });
    signals.insert(signals.begin() + static_cast<std::ptrdiff_t>(count), moving.begin(), moving.end());
    // The last visible signal before the gap has the background flag, so its stack goes on after
    // it and the moved signals join that stack.
    if (noted != nullptr && noted->IsBackground()) {
        for (doc::Signal* signal : moving) {
            signal->SetBackground(true);
            signal->SetStackIndex(noted->GetStackIndex());
        }
    }
    document.UpdateBackgroundFlags(current);
    if (auto* orvalenDoc = dynamic_cast<COrvalenDoc*>(&document))
        orvalenDoc->SaveDocumentMetaData();
    Notify(kHintSignalsMoved, 0);
}

void SignalHeaderPanel::EndResize() {
    ReleaseCapture();
    // Resizing a selected row gives its final height to all selected signals, hidden ones
    // included; resizing an unselected one changes just that row.
    if (m_resizedSignal->IsSelected()) {
        const int height = m_resizedSignal->GetHeight();
        for (doc::Signal* signal : m_context->document->GetSignals())
            if (signal->IsSelected())
                signal->SetHeight(height);
        Notify(kHintRowLayout, 0);
    }
    // Comes after all heights are final, as the range depends on them.
    m_context->vertScrollBar->UpdateRange();
    m_resizing = false;
    m_resizedSignal = nullptr;
}

void SignalHeaderPanel::CancelResize() {
    ReleaseCapture();
    // One height is enough to restore, because the other selected signals get theirs only in
    // EndResize.
    m_resizedSignal->SetHeight(m_startingHeight);
    Notify(kHintRowLayout, 0);
    m_resizing = false;
    m_resizedSignal = nullptr;
}

// --- Keys

bool SignalHeaderPanel::OnKeyDown(unsigned key, int flags) {
    // During a gesture every key is swallowed, so the selection and the current signal cannot
    // change from the keyboard in the middle of it.
    if (m_dragging || m_resizing) {
        if (key == kEscapeKey) {
            if (m_dragging)
                CancelDrag();
            else
                CancelResize();
        }
        return true;
    }
    // Without a document the panel still claims the keys it would handle, so they are not passed
    // on.
    if (m_context->document == nullptr)
        return key == kUpKey || key == kDownKey || key == kSpaceKey;
    switch (key) {
    case kUpKey:
        OnArrowKey(-1, flags);
        return true;
    case kDownKey:
        OnArrowKey(1, flags);
        return true;
    case kSpaceKey:
        OnSpaceKey(flags);
        return true;
    default:
        return false;
    }
}

void SignalHeaderPanel::OnArrowKey(int step, int flags) {
    doc::Document& document = *m_context->document;
    const bool shift = (flags & kShiftKey) != 0;
    const bool ctrl = (flags & kCtrlKey) != 0;
    const int current = document.GetCurrentIndex();
    // With no current signal either arrow goes to the first visible one.
    if (current < 0) {
        const int first = document.FindVisibleIndex(-1, 1);
        if (first >= 0) {
            document.SetCurrentIndex(first);
            document.SetAnchorIndex(first);
            document.GetSignals()[static_cast<std::size_t>(first)]->SetSelected(true);
        }
    } else if (const int next = document.FindVisibleIndex(current, step); next >= 0) {
        document.SetCurrentIndex(next);
        // Ctrl alone moves just the current signal. Shift replaces the selection with the range
        // from the anchor, and with Ctrl as well the range is added to it.
        if (!ctrl)
            document.Select(doc::Document::kSelectNone, doc::Document::kAnyValue);
        if (shift) {
            SelectFromAnchorTo(next);
        } else if (!ctrl) {
            document.SetAnchorIndex(next);
            document.GetSignals()[static_cast<std::size_t>(next)]->SetSelected(true);
        }
    }
    m_revealCurrent = true;
    Notify(kHintCurrentSignal, 0);
}

void SignalHeaderPanel::OnSpaceKey(int flags) {
    doc::Document& document = *m_context->document;
    doc::Signal* current = document.GetCurrentSignal();
    if (current == nullptr)
        return;
    if ((flags & kShiftKey) != 0) {
        // Shift and Space replace the selection with the range from the anchor, which stays; the
        // other branch moves the anchor to the current signal.
        document.Select(doc::Document::kSelectNone, doc::Document::kAnyValue);
        SelectFromAnchorTo(document.GetCurrentIndex());
    } else {
        document.SetAnchorIndex(document.GetCurrentIndex());
        current->SetSelected((flags & kCtrlKey) != 0 ? !current->IsSelected() : true);
    }
    m_revealCurrent = true;
    Notify(kHintCurrentSignal, 0);
}

// --- Timers

void SignalHeaderPanel::OnTimer(unsigned id) {
    // The test against 0 keeps a stopped timer, whose id is 0, from matching.
    if (id == m_dragTimer && m_dragTimer != 0)
        AutoScroll();
    else if (id == m_linkTimer && m_linkTimer != 0)
        RetryLinkedFiles();
}

void SignalHeaderPanel::AutoScroll() {
    // One step per tick, as far as the mouse lies beyond the panel.
    VertScrollBarPanel& scrollBar = *m_context->vertScrollBar;
    int step = 0;
    // The step grows with the distance, so the rows scroll faster the farther out the mouse is: 20
    // pixels above the panel gives -20 per tick, and inside it nothing moves.
    if (m_mousePoint.y < m_rect.top)
        step = m_mousePoint.y - m_rect.top;
    else if (m_mousePoint.y > m_rect.bottom)
        step = m_mousePoint.y - m_rect.bottom;
    if (step != 0)
        scrollBar.SetPosition(scrollBar.GetPosition() + step);
}

void SignalHeaderPanel::RetryLinkedFiles() {
    bool waiting = false;
    if (m_context->document != nullptr) {
        for (doc::Signal* signal : m_context->document->GetSignals()) {
            if (*signal->GetFileState() != kFileStateBusy)
                continue;
            signal->RetryLinkedFile();
            Notify(kHintLinkedFile, reinterpret_cast<std::intptr_t>(signal));
            // The state is read again after the retry, which may have changed it; one signal still
            // busy keeps the timer running.
            waiting = waiting || *signal->GetFileState() == kFileStateBusy;
        }
    }
    // The repaint looks for the hot link again. A plain mouse move requests none, so this lets a
    // link the mouse has left stop being hot, and a later tick can then end the timer.
    Invalidate();
    // No service fetches linked files here; the timer stops once nothing is
    // hot, pressed or awaited.
    if (m_hotLinkSignal == nullptr && m_pressedLinkSignal == nullptr && !waiting) {
        KillTimer(m_linkTimer);
        m_linkTimer = 0;
    }
}

}  // namespace vis::graph
