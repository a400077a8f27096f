// FlagPanel's modes, placing of flags and cursors, and mouse and key input.
#include "views/graph/FlagPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/Document.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "document/FlagTexts.h"
#include "document/Signal.h"
#include "platform/afxwin/afxwin.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ToolBoxAccess.h"
#include "views/COrvalenVisWnd.h"
#include "views/graph/EmptyPanel.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/TimeAxisPanel.h"

namespace vis::graph {

namespace {
constexpr LPARAM kHintFlags = 9;
constexpr unsigned kEscapeKey = 27;
}  // namespace

FlagPanel::FlagPanel(GraphContext* context, int priority)
    : Panel("FlagPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {}

// DropChain frees the group only while this panel owns it; a chain with listed points stays with
// the document.
FlagPanel::~FlagPanel() { DropChain(); }

// --- Helpers

doc::FlagList* FlagPanel::Flags() const {
    // Null without a document. MoveCursor, SnapAndAdd and AddChainPoint use the result unchecked,
    // so their callers must rule that out first.
    return m_context->document != nullptr ? &m_context->document->GetFlagList() : nullptr;
}

RectI FlagPanel::CurveRect() const { return m_context->graph->GetRect(); }

RectI FlagPanel::ChainStripRect() const { return m_context->graphTopFiller->GetRect(); }

std::int64_t FlagPanel::ClampedTime(int x) const {
    const doc::Document& document = *m_context->document;
    // Dereferences the document, so callers test IsTimeRangeEmpty first. With a document from 0 to
    // 1000, an x that maps to 1200 yields 1000.
    return std::clamp(m_context->XToTime(x), document.GetStartTime(), document.GetEndTime());
}

bool FlagPanel::IsTimeRangeEmpty() const {
    return m_context->document == nullptr || m_context->document->IsTimeRangeEmpty();
}

void FlagPanel::Notify() { m_context->NotifyPanels(m_context->sender, kHintFlags, nullptr); }

bool FlagPanel::IsListed(const doc::Flag* flag) const {
    const doc::FlagList* flags = Flags();
    // By identity only: a flag deleted elsewhere must not be read.
    return flag != nullptr && flags != nullptr && std::find(flags->begin(), flags->end(), flag) != flags->end();
}

bool FlagPanel::IsChainAlive() const {
    if (m_chain == nullptr)
        return false;
    // An owned chain has no listed point yet, so the search below would miss it.
    if (m_chainOwned)
        return true;
    const doc::FlagList* flags = Flags();
    // Compares the group pointers only, so a chain freed elsewhere is never read.
    return flags != nullptr && std::any_of(flags->begin(), flags->end(),
                                           [&](const doc::Flag* flag) { return flag->GetGroup() == m_chain; });
}

void FlagPanel::DropChain() {
    if (ChainIsOurs())
        delete m_chain;
    m_chain = nullptr;
    m_chainOwned = false;
}

void FlagPanel::OnFlagsChanged() {
    if (m_hotFlag != nullptr && !IsListed(m_hotFlag)) {
        m_hotFlag = nullptr;
        // A drag cannot go on without its flag, so the mouse capture is given back here instead of
        // at the button release.
        if (m_dragging) {
            m_dragging = false;
            ReleaseCapture();
        }
    }
    if (m_timeSpanMode && !IsChainAlive()) {
        // Forgotten without a delete: a chain that is not alive is not owned here, and its memory
        // may already be gone.
        m_chain = nullptr;
        m_chainOwned = false;
        m_timeSpanMode = false;
    }
}

// --- Modes

bool FlagPanel::EndModes() {
    // Read before the flags are cleared: OnRButtonDown and OnKeyDown use the result to decide
    // whether the input was used up by ending a mode.
    const bool wasOn = m_flagMode || m_timeSpanMode || m_binaryMode;
    if (m_timeSpanMode) {
        // Cleared before anything is deleted, so that an OnFlagsChanged call arriving meanwhile
        // skips its chain branch.
        m_timeSpanMode = false;
        if (IsChainAlive()) {
            const std::size_t members = m_chain->GetMembers().size();
            if (members == 0) {
                delete m_chain;
            } else if (members == 1) {
                // Deleting the one point removes the emptied group too.
                doc::Flag* point = m_chain->GetFirstMember();
                // DeleteFlag below would leave m_hotFlag pointing to a deleted flag.
                if (point == m_hotFlag)
                    m_hotFlag = nullptr;
                Flags()->DeleteFlag(point);
            }
            // A chain of two or more points stays in the list with its group.
        }
        // The pointer goes in every case, even when the chain itself stays in the list, because
        // nothing keeps it valid once the mode is over.
        m_chain = nullptr;
        m_chainOwned = false;
        Notify();
    }
    m_flagMode = false;
    m_binaryMode = false;
    return wasOn;
}

void FlagPanel::SetFlagMode(bool on) {
    // Also run when switching off, and when the mode is already on. Ending time-span mode this way
    // can delete a chain that has fewer than two points.
    EndModes();
    m_flagMode = on;
}

void FlagPanel::SetBinaryMode(bool on) {
    EndModes();
    m_binaryMode = on;
}

void FlagPanel::SetTimeSpanMode(bool on) {
    EndModes();
    if (!on)
        return;
    m_timeSpanMode = true;
    // No listed flag refers to the new group until AddChainPoint succeeds, so it starts as owned
    // and is freed if the mode ends before a first point.
    m_chain = new doc::FlagGroup;
    m_chain->SetName(doc::ChainDimensioningName());
    m_chainOwned = true;
}

bool FlagPanel::ContinueChain(doc::FlagListEntry* entry) {
    doc::FlagGroup* group = entry != nullptr ? entry->GetGroup() : nullptr;
    // Ending the mode could delete the chain being built: it just goes on.
    if (m_timeSpanMode && group != nullptr && group == m_chain)
        return true;
    // Runs before the kind is checked, so an entry that is refused still ends the current mode.
    EndModes();
    if (group == nullptr || group->GetKind() != doc::FlagKind::TimeMeasurement)
        return false;
    m_timeSpanMode = true;
    m_chain = group;
    // The group came in with an entry, so DropChain must not free it.
    m_chainOwned = false;
    return true;
}

bool FlagPanel::IsChainInProgress(const doc::FlagListEntry* entry) const {
    // Without the null test on m_chain, an entry that has no group would match whenever no chain
    // is being built.
    return entry != nullptr && m_chain != nullptr && entry->GetGroup() == m_chain;
}

void FlagPanel::KeepEmptiedChain(doc::FlagGroup* group) {
    if (m_timeSpanMode && group != nullptr && group == m_chain)
        m_chainOwned = true;
}

// --- Placing

doc::Flag* FlagPanel::MoveCursor(doc::Cursor cursor, std::int64_t time) {
    doc::FlagList& flags = *Flags();
    // The cursor's present flag is passed along so that it does not snap to its own old position.
    return flags.PlaceCursor(cursor, m_context->aligner.SnapTime(time, flags.GetCursor(cursor)));
}

bool FlagPanel::SnapAndAdd(doc::Flag* flag, std::int64_t time) {
    // The time is settled before Add because the list is searched by time, as FindHotFlag does
    // with LowerBound; a listed flag changes its time through Move. When Add refuses, callers drop
    // the pointer and neither use nor delete the flag.
    flag->SetTime(m_context->aligner.SnapTime(time, flag));
    return Flags()->Add(flag);
}

doc::Flag* FlagPanel::PlaceCursor(doc::Cursor cursor) {
    if (Flags() == nullptr)
        return nullptr;
    // Forgets the cursor as hot flag before it is placed anew; OnRButtonDown makes the returned
    // one hot again for its drag.
    if (Flags()->GetCursor(cursor) == m_hotFlag)
        m_hotFlag = nullptr;
    doc::Flag* placed = MoveCursor(cursor, m_menuTime);
    Notify();
    return placed;
}

doc::Flag* FlagPanel::PlaceFlag(const std::wstring& name, common::renderer::Color color) {
    if (Flags() == nullptr)
        return nullptr;
    auto* flag = new doc::Flag(name, m_menuTime, color.ToColorRef(), doc::FlagKind::Flag, true, std::wstring());
    if (!SnapAndAdd(flag, m_menuTime)) {
        WarnListFull();
        return nullptr;
    }
    Notify();
    return flag;
}

void FlagPanel::WarnListFull() {
    CString format;
    format.LoadString(IDS_FLAG_LIMIT);
    CString text;
    text.Format(format, m_context->metrics.flagLimit);
    COrvalenVisWnd* pane = m_context->GetPane();
    ::MessageBoxW(pane != nullptr ? pane->GetSafeHwnd() : nullptr, text, nullptr, MB_OK | MB_ICONWARNING);
}

// Expects m_hotFlag to be set, since DragHotFlag moves that flag until the button is released. The
// capture keeps moves coming from outside the window, and m_dragging lets HandleMouse accept them.
void FlagPanel::StartDrag() {
    Notify();
    m_dragging = true;
    SetCapture();
}

// A new time measurement joins the chain once the list took it (a refused
// flag would take the group with it).
void FlagPanel::AddChainPoint(std::int64_t time) {
    auto* point = new doc::Flag(doc::DefaultMeasurementName(), m_context->aligner.SnapTime(time, nullptr), 0,
                                doc::FlagKind::TimeMeasurement, true, std::wstring());
    // After a refusal the mode and the chain stay as they were, so an empty chain is still owned
    // here.
    if (!Flags()->Add(point)) {
        WarnListFull();
        return;
    }
    // From here the listed point keeps the chain alive, so ownership is given up right after
    // joining. Numbering follows because it has to see the point in its group.
    point->SetGroup(m_chain);
    m_chainOwned = false;
    point->SetVisible(true);
    Flags()->NumberChains();
    m_hotFlag = point;
    StartDrag();
}

// A second click on the same state toggles its measurement: a shown one is
// deleted, a hidden one shown again.
void FlagPanel::MeasureBinarySignal(PointI point, std::int64_t time) {
    const auto [signals, row] = m_context->graph->GetRowSignalsAt(point);
    if (signals.empty())
        return;
    // When several signals share the row, only the last one is considered.
    doc::Signal* signal = signals.back();
    // The signal's range is half open: for one from 100 to 200, a click at 100 can be measured and
    // one at 200 cannot.
    if (!signal->IsBoolType() || time < signal->GetStartTime() || time >= signal->GetEndTime())
        return;
    const TimeAligner& aligner = m_context->aligner;
    // Both searches share one deadline, so the second gets only the time the first has left.
    const ULONGLONG deadline = TimeAligner::Deadline();
    std::int64_t start = time;
    std::int64_t end = time;
    // The searches move start and end outwards to the edges of the state. A click at 150 between
    // changes at 100 and 180 gives start 100, end 180 and a length of 80. If either edge is not
    // found, nothing is measured.
    if (!aligner.FindStateChange(signal, start, TimeAligner::kUnlimitedDistance, TimeAligner::kBackward, deadline) ||
        !aligner.FindStateChange(signal, end, TimeAligner::kUnlimitedDistance, TimeAligner::kForward, deadline))
        return;
    doc::FlagList& flags = *Flags();
    // A measurement is stored at the start of its state, so a click anywhere within the same state
    // leads to the same flag.
    if (doc::Flag* measured = flags.FindByTimeAndSignal(start, signal)) {
        if (measured->IsVisible()) {
            if (measured == m_hotFlag)
                m_hotFlag = nullptr;
            flags.DeleteFlag(measured);
        } else {
            measured->SetVisible(true);
        }
        Notify();
        return;
    }
    double value = 0;
    // The value at the start edge stands for the whole state; a nonzero one gives the measurement
    // a coloured background.
    signal->GetSampleAtTime(start, nullptr, nullptr, nullptr, &value, nullptr);
    auto* measurement = new doc::Flag(doc::DefaultMeasurementName(), start, 0, doc::FlagKind::BinaryMeasurement,
                                      true, std::wstring());
    measurement->SetDiff(end - start);
    measurement->SetSignal(signal);
    measurement->SetBkColored(value != 0);
    // Looked up before adding: the new measurement may come first in time.
    doc::Flag* linked = flags.FindBySignal(signal);
    // Added before a group is created, so a refusal leaves no unused group behind.
    if (!flags.Add(measurement)) {
        WarnListFull();
        return;
    }
    // Measurements of one signal share a group: that of a flag already listed for the signal is
    // reused, and a new one is made only when there is none.
    doc::FlagGroup* group = linked != nullptr ? linked->GetGroup() : nullptr;
    if (group == nullptr) {
        group = new doc::FlagGroup;
        group->SetName(doc::SignalDimensioningName());
        group->SetDescription(app::ProgramSettings::Instance()->GetVisSettings().GetHeaderText(*signal, true));
    }
    measurement->SetGroup(group);
    group->SetVisible(true);
    Notify();
}

// --- Mouse and keys

bool FlagPanel::HandleMouse(int kind, PointI point, int flags, int delta) {
    if (!m_dragging) {
        const RectI curve = CurveRect();
        const RectI strip = ChainStripRect();
        const RectI axis = m_context->timeAxis->GetRect();
        const auto inside = [&](const RectI& r) {
            return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
        };
        // Rectangles are half open. The leave event passes wherever the pointer is, and during a
        // drag this test is skipped, so a drag can continue outside the three areas.
        if (kind != layout::kMouseLeave && !inside(curve) && !inside(strip) && !inside(axis))
            return false;
    }
    return Panel::HandleMouse(kind, point, flags, delta);
}

void FlagPanel::UpdateCursor(PointI point, int) {
    if (m_dragging) {
        SetCursor(kGrabCursor);
        return;
    }
    if (point.y >= CurveRect().bottom)
        return;
    // Modes come before the hot flag because a click in a mode does not grab it. Over the time
    // axis no cursor is set unless a drag is on.
    if (m_binaryMode)
        SetCursor(kBinaryCursor);
    else if (m_timeSpanMode)
        SetCursor(kTimeSpanCursor);
    else if (m_flagMode)
        SetCursor(kFlagCursor);
    else if (m_hotFlag != nullptr)
        SetCursor(kGrabCursor);
}

// Tries the meanings of a click in order: the two measuring modes, dragging the hot flag,
// selecting a chain segment above the curves, then placing a new flag or the red cursor. Both
// measuring modes use up the press even if nothing is added.
bool FlagPanel::OnLButtonDown(PointI point, int flags) {
    if (point.y >= CurveRect().bottom || IsTimeRangeEmpty())
        return false;
    m_openedChain = false;
    const std::int64_t time = ClampedTime(point.x);
    if (m_binaryMode) {
        MeasureBinarySignal(point, time);
        return true;
    }
    if (m_timeSpanMode) {
        AddChainPoint(time);
        return true;
    }
    const bool shift = (flags & layout::kShiftKey) != 0;
    const bool ctrl = (flags & layout::kCtrlKey) != 0;
    // Ctrl, Shift and flag mode pass over the hot flag, so a new flag or the red cursor can be
    // placed close to an existing flag.
    if (m_hotFlag != nullptr && !shift && !ctrl && !m_flagMode) {
        StartDrag();
        return true;
    }
    if (m_hotFlag == nullptr && point.y < CurveRect().top) {
        doc::Flag* segment = ChainSegmentAt(point);
        if (segment == nullptr)
            return false;
        // SendCommand carries only the command id, so the flag it concerns has to be set in the
        // context first.
        m_context->SetContextFlag(segment);
        m_context->SendCommand(kCmdShowInFlagList);
        m_openedChain = true;
        return true;
    }
    if (ctrl || m_flagMode) {
        CString name;
        name.LoadString(IDS_FLAG_NEW_FLAG);
        m_hotFlag = new doc::Flag(name.GetString(), time, m_context->highlightColor.ToColorRef(),
                                  doc::FlagKind::Flag, true, std::wstring());
        // On a refusal m_hotFlag must be cleared, as the flag is no longer usable; otherwise the
        // new flag is dragged right away by the same press.
        if (!SnapAndAdd(m_hotFlag, time)) {
            m_hotFlag = nullptr;
            WarnListFull();
            return true;
        }
    } else {
        m_hotFlag = MoveCursor(doc::Cursor::Red, time);
    }
    StartDrag();
    return true;
}

// Serves the right button too, through OnRButtonUp, and so ends the drag of the blue cursor. A
// release without a drag is reported as unhandled.
bool FlagPanel::OnLButtonUp(PointI, int) {
    if (!m_dragging)
        return false;
    m_dragging = false;
    ReleaseCapture();
    return true;
}

bool FlagPanel::OnLButtonDblClk(PointI point, int) {
    // The first click of the pair already selected the chain segment, so the second only has to
    // show the tool box.
    if (m_openedChain) {
        ShowToolBox(dynamic_cast<CFrameWnd*>(AfxGetMainWnd()), kFlagsToolBox, false);
        return true;
    }
    doc::Flag* flag = FlagTagAt(point);
    if (flag == nullptr || flag->IsCursor())
        return false;
    m_context->SetContextFlag(flag);
    m_context->SendCommand(kCmdRename);
    return true;
}

bool FlagPanel::OnRButtonDown(PointI point, int flags) {
    if (IsTimeRangeEmpty())
        return false;
    // Handled before EndModes, so a right press on a tag opens the flag's menu without ending the
    // current mode.
    if (doc::Flag* flag = FlagTagAt(point)) {
        m_context->SetContextFlag(flag);
        ShowFlagMenu(flag, point);
        return true;
    }
    // The time is taken even when the press only ends a mode: the release
    // on the time axis then opens its pop-up, whose commands act here.
    m_menuTime = ClampedTime(point.x);
    if (EndModes())
        return true;  // the press only ends the mode
    const bool onAxis = point.y >= CurveRect().bottom;
    const int behaviour = app::ProgramSettings::Instance()->GetMiscSettings().rightClickBehaviour;
    const bool shift = (flags & layout::kShiftKey) != 0;
    const bool ctrl = (flags & layout::kCtrlKey) != 0;
    // The time axis always gets the menu. On the curves, setting 0 places the blue cursor unless
    // Ctrl is held; setting 1 places it only with Shift, whether or not Ctrl is held; with other
    // values it takes Shift without Ctrl.
    if (onAxis || (!shift && behaviour != 0) || (ctrl && behaviour != 1)) {
        m_hotFlag = nullptr;
        ShowGraphMenu(onAxis ? kTimelinePopup : kCurvePopup, point);
        return true;
    }
    doc::Flag* cursor = PlaceCursor(doc::Cursor::Blue);
    if (cursor == nullptr)
        return true;
    // The right release ends the drag.
    m_hotFlag = cursor;
    m_dragging = true;
    SetCapture();
    return true;
}

bool FlagPanel::OnMouseMove(PointI point, int) {
    if (m_dragging) {
        DragHotFlag(point);
        return true;
    }
    FindHotFlag(point);
    // Only the hot flag is updated, so the move is reported as unhandled.
    return false;
}

// Escape counts as handled only if it ended a mode.
bool FlagPanel::OnKeyDown(unsigned key, int) { return key == kEscapeKey && EndModes(); }

void FlagPanel::DragHotFlag(PointI point) {
    if (m_hotFlag == nullptr || IsTimeRangeEmpty())
        return;
    // Clamped first, then snapped with the dragged flag left out, which would otherwise hold on to
    // its own position.
    const std::int64_t time = m_context->aligner.SnapTime(ClampedTime(point.x), m_hotFlag);
    // Moves that snap to the same time stop here and cause no notification.
    if (time == m_hotFlag->GetTime())
        return;
    if (!Flags()->Move(m_hotFlag, time)) {
        // The list refused it again, and deleted it.
        m_hotFlag = nullptr;
        m_dragging = false;
        ReleaseCapture();
    }
    Notify();
}

// The nearest visible point flag or time measurement within the grab
// tolerance; above the curves only chain points can be grabbed.
void FlagPanel::FindHotFlag(PointI point) {
    m_hotFlag = nullptr;
    const RectI curve = CurveRect();
    const doc::FlagList* flags = Flags();
    if (flags == nullptr || m_context->graph->IsDragging() || point.y >= curve.bottom)
        return;
    const double scale = m_context->horzScrollBar->GetScale();
    // Dividing by the scale turns pixels into nanoseconds: 5 pixels at 0.001 pixels per nanosecond
    // make 5000.
    const auto tolerance = static_cast<std::int64_t>(std::llround(m_context->metrics.flagHoverTolerance / scale));
    const std::int64_t mouse = m_context->XToTime(point.x);
    std::int64_t best = tolerance;
    std::int64_t reach = tolerance;  // the distance of the last candidate examined
    const bool overCurves = point.y >= curve.top;
    for (auto it = flags->LowerBound(mouse - tolerance); it != flags->end(); ++it) {
        const doc::Flag* flag = *it;
        // Flags come in time order, so the distance shrinks up to the mouse and then grows. With
        // the mouse at 1000, a tolerance of 50 and point flags at 960, 990 and 1015 over the
        // curves, reach falls to 40 and then 10, and 1015 ends the loop because it lies beyond
        // 1010.
        if (flag->GetTime() > mouse + reach)
            break;
        const doc::FlagKind kind = flag->GetKind();
        if (!flag->IsVisible() || (kind != doc::FlagKind::Flag && kind != doc::FlagKind::TimeMeasurement))
            continue;
        const std::int64_t distance = std::llabs(flag->GetTime() - mouse);
        reach = distance;
        // Equality counts, so a flag exactly at the tolerance can be grabbed, and of two equally
        // near flags the later one in the list wins.
        if (distance <= best && (overCurves || kind == doc::FlagKind::TimeMeasurement)) {
            best = distance;
            m_hotFlag = const_cast<doc::Flag*>(flag);
        }
    }
}

// --- Pop-ups

void FlagPanel::ShowFlagMenu(doc::Flag* flag, PointI point) {
    COrvalenVisWnd* pane = m_context->GetPane();
    CMenu menu;
    if (pane == nullptr || !menu.LoadMenu(IDR_FLAG_POPUP))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    const bool cursor = flag->IsCursor();
    if (cursor) {
        // A cursor cannot be renamed, described or recoloured. Other flags lose the measure
        // command instead, and measurements the colour as well.
        for (UINT id : {UINT{kCmdRename}, UINT{COrvalenVisWnd::kCmdFlagDescription}, UINT{COrvalenVisWnd::kCmdFlagColor}})
            popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    } else {
        popup->SetDefaultItem(kCmdRename);
        popup->EnableMenuItem(COrvalenVisWnd::kCmdFlagMeasure, MF_BYCOMMAND | MF_GRAYED);
        if (flag->IsMeasurement())
            popup->EnableMenuItem(COrvalenVisWnd::kCmdFlagColor, MF_BYCOMMAND | MF_GRAYED);
    }
    POINT screen{point.x, point.y};
    ::ClientToScreen(pane->GetSafeHwnd(), &screen);
    popup->TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, pane);
}

// Owned by the main window's active frame, so that the document and the
// active view answer its commands; the graph window itself without a frame.
void FlagPanel::ShowGraphMenu(int popupIndex, PointI point) {
    COrvalenVisWnd* pane = m_context->GetPane();
    CMenu menu;
    if (pane == nullptr || !menu.LoadMenu(IDR_GRAPH_POPUP))
        return;
    // The index is a position within the menu resource, so the order of its pop-ups has to agree
    // with kCurvePopup and kTimelinePopup.
    CMenu* popup = menu.GetSubMenu(popupIndex);
    if (popup == nullptr)
        return;
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CWnd* owner = main != nullptr ? main->GetActiveFrame() : nullptr;
    POINT screen{point.x, point.y};
    ::ClientToScreen(pane->GetSafeHwnd(), &screen);
    popup->TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, owner != nullptr ? owner : pane);
}

}  // namespace vis::graph
