#include "views/graph/GraphPanel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <set>

#include "document/Document.h"
#include "document/Signal.h"
#include "foundation/TimeUnits.h"
#include "foundation/renderer/Renderer.h"
#include "platform/afxwin/afxwin.h"
#include "platform/win32/systemtime.h"
#include "platform/win32/thread.h"
#include "views/COrvalenVisWnd.h"
#include "views/graph/GraphContext.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/PanelBackground.h"
#include "views/graph/SignalAxisPanel.h"
#include "views/graph/SignalRows.h"
#include "views/graph/VertScrollBarPanel.h"
#include "views/util/ThreadPool.h"

namespace vis::graph {

namespace {

using layout::PointI;
using layout::RectI;
using util::ThreadPool;

bool Holds(const RectI& rect, PointI point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

bool Meets(const RectI& a, const RectI& b) {
    return a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom;
}

// Pauses the render pool for its lifetime, resuming it on the way out
// (also when drawing throws); the paint lets the workers run in between.
class PoolPause {
public:
    explicit PoolPause(ThreadPool& pool) : m_pool(pool) { m_pool.Pause(); }
    ~PoolPause() {
        if (m_paused)
            m_pool.Resume();
    }
    PoolPause(const PoolPause&) = delete;
    PoolPause& operator=(const PoolPause&) = delete;

    void Resume() {
        m_pool.Resume();
        m_paused = false;
    }
    void Pause() {
        m_pool.Pause();
        m_paused = true;
    }

private:
    ThreadPool& m_pool;
    bool m_paused = true;
};

std::int64_t PerformanceCounterNanoseconds() {
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    const std::int64_t perSecond = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    return count.QuadPart / perSecond * kNsPerSecond + count.QuadPart % perSecond * kNsPerSecond / perSecond;
}

// Rows of area as the context lays them out, scrolled by the row scroll bar.
vis::RowLayout LayoutOf(const GraphContext& context, const RectI& area) {
    const int scroll = context.vertScrollBar ? static_cast<int>(context.vertScrollBar->GetPosition()) : 0;
    return vis::RowLayout(area, context.metrics, context.rowStyles, scroll);
}

}  // namespace

GraphPanel::WaitClock GraphPanel::PerformanceCounterClock() {
    return WaitClock{&PerformanceCounterNanoseconds, [](unsigned milliseconds) { ::Sleep(milliseconds); }};
}

GraphPanel::GraphPanel(GraphContext* context, int priority)
    : Panel("GraphPanel", priority, {100, 100}, {0, 0}, {30000, 30000}),
      m_context(context),
      m_waitClock(PerformanceCounterClock()) {
    ThreadPool& pool = ThreadPool::Global();
    if (!pool.IsStarted())
        pool.Start(kRenderWorkers);
}

GraphPanel::~GraphPanel() {
    // A task still queued would draw into a bitmap the cache frees below.
    RemoveTasks();
    if (m_repaintTimer != 0)
        KillTimer(m_repaintTimer);
}

void GraphPanel::SetRect(const RectI& rect) {
    Panel::SetRect(rect);
    const RectI old = m_rememberedRect;
    // Remembered first: the scroll bars may lay the tree out again, which
    // comes back here with the newer rectangle.
    m_rememberedRect = rect;
    if (rect.Width() != old.Width() && m_context->horzScrollBar)
        m_context->horzScrollBar->OnGraphWidthChanged();
    if (rect.Height() != old.Height() && m_context->vertScrollBar)
        m_context->vertScrollBar->UpdateRange();
}

void GraphPanel::Paint(common::renderer::Renderer& renderer, const RectI& update) {
    const RectI curves = PaintBackground(renderer, update);
    if (m_context->document == nullptr || !m_context->horzScrollBar)
        return;
    PoolPause pause(ThreadPool::Global());
    const View view = ViewOf(*m_context->horzScrollBar);
    const CurvePlacement placement = PlaceCurves(view);
    TakePathText();
    TakeView(view);
    const vis::RowLayout layout = LayoutOf(*m_context, curves);
    const CurveRows rows{curves, vis::MakeRowRange(layout, *m_context->document)};
    const Queued queued = QueueMissingCurves(renderer, rows, placement);
    // A short wait for the workers when a row would show blank.
    if (queued.blank > 0) {
        pause.Resume();
        WaitForFirstSteps(queued.tasks);
        pause.Pause();
    }
    CopyCurves(renderer, rows, update);
    m_cache.FreeUnused();
    // This paint showed the curves as far as they are drawn.
    m_lastProgressRepaint = m_waitClock.now();
}

RectI GraphPanel::PaintBackground(common::renderer::Renderer& renderer, const RectI& update) {
    // Only the update reaches the screen.
    renderer.IntersectClip(update);
    FillBackground(renderer, *m_context, m_rect);
    const int rowMargin = m_context->metrics.rowMargin;
    const RectI curves{m_rect.left, m_rect.top + rowMargin, m_rect.right, m_rect.bottom - rowMargin};
    renderer.IntersectClip(curves.left, curves.top, curves.right, curves.bottom);
    return curves;
}

GraphPanel::View GraphPanel::ViewOf(const HorzScrollBarPanel& bar) {
    View view;
    view.offset = bar.GetPosition();
    view.scale = bar.GetScale();
    view.anchor = bar.GetGridOrigin();
    view.columns = HorzScrollBarPanel::GridColumns(view.offset, view.anchor, view.scale);
    return view;
}

CurvePlacement GraphPanel::PlaceCurves(const View& view) {
    const auto [offset, scale, anchor, columns] = view;
    // Curves are drawn on the time bar's pixel grid where the offset lies on
    // it, so that the next move along the grid moves them by whole pixels.
    CurvePlacement placement = CurvePlacement::Whole(offset, scale);
    placement.xOrigin = kHiddenColumns;
    if (columns) {
        placement.timeOrigin = anchor;
        placement.xOrigin = kHiddenColumns - static_cast<double>(*columns);
    }
    // A whole curve starts looking a column left of the bitmap.
    if (scale > 0) {
        const double before = std::min(std::ceil((kHiddenColumns + 1) / scale), 9.2e18);
        if (__builtin_sub_overflow(offset, static_cast<std::int64_t>(before), &placement.startTime))
            placement.startTime = std::numeric_limits<std::int64_t>::min();
    }
    return placement;
}

void GraphPanel::TakeView(const View& view) {
    const auto [offset, scale, anchor, columns] = view;
    if (offset == m_lastOffset && scale == m_lastScale)
        return;
    const std::set<const doc::Signal*> drawing = SignalsBeingDrawn();
    const auto finished = [&drawing](BitmapCache::Key key) {
        return drawing.count(static_cast<const doc::Signal*>(key)) == 0;
    };
    // The tasks go first: a strip's task puts its edges back as it goes.
    RemoveTasks();
    if (scale == m_lastScale && columns && m_lastColumns && anchor == m_lastAnchor) {
        // A move along the grid: the curves that can move by whole
        // pixels do; only the columns that came into view are drawn.
        const std::int64_t dx = *m_lastColumns - *columns;
        m_cache.ScrollAll(static_cast<int>(std::clamp<std::int64_t>(dx, -(1 << 30), 1 << 30)), m_lastOffset,
                          finished, [](BitmapCache::Key key) { return CanMoveCurve(key); });
    } else if (scale == m_lastScale) {
        // After another scroll every finished curve stays on show, moved
        // by whole pixels, until its row's new curve is complete.
        m_cache.KeepAll(m_lastOffset, finished);
    } else {
        // A zoom drops them.
        m_cache.ReleaseAll();
        m_cache.DropAllKept();
    }
    m_lastOffset = offset;
    m_lastScale = scale;
    m_lastAnchor = anchor;
    m_lastColumns = columns;
}

template <class Visit>
void GraphPanel::ForVisibleRows(const CurveRows& rows, Visit&& visit) {
    for (vis::RowIterator it = rows.range.begin(), end = rows.range.end(); it != end; ++it) {
        const RectI row = it.GetRowRect();
        if (row.bottom <= rows.curves.top)
            continue;
        if (row.top >= rows.curves.bottom)
            break;
        visit(it, row);
    }
}

GraphPanel::Queued GraphPanel::QueueMissingCurves(common::renderer::Renderer& renderer, const CurveRows& rows,
                                                  const CurvePlacement& placement) {
    // A task for every row without a bitmap of its size. A stack's members
    // each get their own, all at the stack's row.
    if (HWND window = m_context->GetPane() ? m_context->GetPane()->GetSafeHwnd() : nullptr)
        m_progress.SetWindow(window);
    Queued queued;
    ForVisibleRows(rows, [&](const vis::RowIterator& it, const RectI& row) {
        doc::Signal* signal = it.Current();
        BitmapCache::Bitmap* bitmap = m_cache.Find(signal, row.Width() + kHiddenColumns, row.Height());
        const BitmapCache::Columns strip = bitmap != nullptr ? m_cache.GetWaiting(signal) : BitmapCache::Columns{};
        if (bitmap != nullptr && strip.Empty())
            return;
        RemoveTask(signal);
        if (bitmap == nullptr) {
            bitmap = m_cache.Acquire(renderer, m_context->backgroundColor, signal, row.Width() + kHiddenColumns,
                                     row.Height());
            if (bitmap == nullptr)
                return;
            if (m_cache.FindKept(signal, row.Height()) == nullptr)
                ++queued.blank;
        }
        // A moved curve draws only the columns that wait; it shows the rest meanwhile.
        CurvePlacement task = placement;
        const BitmapCache::Columns waiting = m_cache.GetWaiting(signal);
        task.fromColumn = waiting.from;
        task.toColumn = waiting.to;
        std::shared_ptr<ChangedColumns> changed;
        if (CanMoveCurve(signal))
            changed = std::make_shared<ChangedColumns>();
        try {
            ThreadPool::Global().Submit(
                new RenderTask(this, bitmap, signal, it.GetIndex(), task, m_pathText.c_str(), changed));
            m_changed[signal] = std::move(changed);
        } catch (...) {
            m_cache.Release(signal);  // a bitmap without a task would stay blank
            throw;
        }
        m_cache.MarkQueued(signal);
        m_progress.ResetSteps();
        ++queued.tasks;
    });
    return queued;
}

void GraphPanel::WaitForFirstSteps(std::uint32_t tasks) {
    // At most 50 ms, or until as many steps were done as tasks were queued.
    // Only the step counter is read meanwhile.
    const std::int64_t start = m_waitClock.now();
    while (m_progress.GetSteps() < tasks && m_waitClock.now() - start < kPaintWaitNs)
        m_waitClock.sleep(kPaintCheckMs);
}

void GraphPanel::CopyCurves(common::renderer::Renderer& renderer, const CurveRows& rows, const RectI& update) {
    // Every complete bitmap; a row whose curve is still being drawn shows its
    // kept one, else its new one as far as it is drawn.
    const std::set<const doc::Signal*> drawing = SignalsBeingDrawn();
    m_drawingAreas.clear();
    m_drawingAtPaint = false;
    m_finishedAtPaint = m_progress.GetFinished();
    ForVisibleRows(rows, [&](const vis::RowIterator& it, const RectI& row) {
        doc::Signal* signal = it.Current();
        BitmapCache::Bitmap* bitmap = m_cache.Find(signal, row.Width() + kHiddenColumns, row.Height());
        const bool complete = bitmap != nullptr && drawing.count(signal) == 0;
        if (complete)
            m_cache.DropKept(signal);
        const BitmapCache::Kept* kept = complete ? nullptr : m_cache.FindKept(signal, row.Height());
        if (bitmap != nullptr && !complete) {
            m_drawingAtPaint = true;
            const auto changed = m_changed.find(signal);
            NoteDrawingArea(row, m_cache.GetQueued(signal), kept != nullptr,
                            changed != m_changed.end() ? changed->second : nullptr);
        }
        if (!Meets(row, update))
            return;
        BitmapCache::Bitmap* shown = kept != nullptr ? kept->bitmap : bitmap;
        if (shown == nullptr)
            return;
        const int shift = kept != nullptr ? KeptShift(kept->origin, m_lastOffset, m_lastScale) : 0;
        renderer.PushClip();
        renderer.IntersectClip(row);
        renderer.DrawBitmap(row.left - kHiddenColumns + shift, row.top, shown);
        renderer.PopClip();
    });
}

void GraphPanel::UpdateCursor(PointI, int) {
    if (m_dragging)
        SetCursor(m_shiftValues ? kShiftDragCursor : kDragCursor);
}

bool GraphPanel::OnMButtonDown(PointI point, int flags) {
    m_dragSignals.clear();
    auto [signals, row] = RowAt(point);
    if (signals.empty())
        return false;
    m_dragSignals = std::move(signals);
    m_dragging = true;
    m_shiftValues = (flags & layout::kShiftKey) != 0;
    m_dragRowRect = row;
    m_lastPoint = point;
    SetCapture();
    return true;
}

bool GraphPanel::OnMButtonUp(PointI, int) {
    if (m_dragging) {
        m_dragging = false;
        m_shiftValues = false;
        ReleaseCapture();
    }
    return true;
}

bool GraphPanel::OnMouseMove(PointI point, int) {
    if (!m_dragging)
        return true;
    // The curves follow the mouse by whole pixels, within the panel as the
    // time of a point is.
    const auto within = [this](int x) { return std::clamp(x, m_rect.left, std::max(m_rect.left, m_rect.right - 1)); };
    const int pixels = within(m_lastPoint.x) - within(point.x);
    if (pixels != 0 && m_context->horzScrollBar)
        m_context->horzScrollBar->ScrollByPixels(pixels);
    if (m_shiftValues)
        ShiftDragValues(point.y - m_lastPoint.y);
    m_lastPoint = point;
    return true;
}

void GraphPanel::ShiftDragValues(int dy) {
    // The value ranges of the row's signals follow the mouse as the axis's
    // own Shift drag moves them.
    m_context->signalAxis->ShiftValueRanges(m_dragSignals, m_dragRowRect, dy);
}

void GraphPanel::DiscardCurves() {
    RemoveTasks();
    m_cache.ReleaseAll();
    m_cache.DropAllKept();
    Invalidate();
}

void GraphPanel::DiscardCurve(doc::Signal* signal) {
    RemoveTask(signal);
    m_cache.Release(signal);
    m_cache.DropKept(signal);
    Invalidate();
}

std::set<const doc::Signal*> GraphPanel::SignalsBeingDrawn() {
    std::set<const doc::Signal*> signals;
    const RenderTaskOwner* self = this;
    ThreadPool::Global().RemoveIf([self, &signals](ThreadPool::Task* task, bool& remove, bool&) {
        remove = false;
        if (const auto* render = dynamic_cast<const RenderTask*>(task); render != nullptr && render->GetPanel() == self)
            signals.insert(render->GetSignal());
    });
    return signals;
}

bool GraphPanel::CanMoveCurve(BitmapCache::Key key) {
    // The numeric data types draw every column from the samples that map to
    // it alone; the text and video rows place their texts and pictures by
    // the view's edges, which a move would leave behind.
    const auto* signal = static_cast<const doc::Signal*>(key);
    return signal->IsNumericType() && !signal->IsVideo() && !signal->IsUrlType();
}

int GraphPanel::KeptShift(std::int64_t origin, std::int64_t offset, double scale) {
    // The kept curve's time at pixel 0 lies (origin - offset) * scale pixels
    // right of the row's left edge; rounded to whole pixels, within +-30000.
    const double shift = (static_cast<double>(origin) - static_cast<double>(offset)) * scale;
    return static_cast<int>(std::clamp(std::round(shift), -30000.0, 30000.0));
}

std::pair<int, RectI> GraphPanel::FindSignalRow(const doc::Signal* signal) const {
    if (m_context->document == nullptr)
        return {-1, RectI{}};
    const vis::RowLayout layout = LayoutOf(*m_context, RowArea());
    const vis::RowRange rows = vis::MakeRowRange(layout, *m_context->document);
    int entry = 0;
    for (vis::RowIterator it = rows.begin(), end = rows.end(); it != end; ++it, ++entry) {
        if (it.Current() == signal)
            return {entry, it.GetRowRect()};
    }
    return {-1, RectI{}};
}

std::pair<std::vector<doc::Signal*>, RectI> GraphPanel::GetRowSignalsAt(PointI point) const { return RowAt(point); }

std::pair<std::vector<doc::Signal*>, RectI> GraphPanel::RowAt(PointI point) const {
    if (m_context->document == nullptr)
        return {};
    const vis::RowLayout layout = LayoutOf(*m_context, RowArea());
    const vis::RowRange rows = vis::MakeRowRange(layout, *m_context->document);
    for (vis::RowIterator it = rows.begin(), end = rows.end(); it != end; ++it) {
        const RectI row = it.GetRowRect();
        if (row.top > point.y)
            break;
        if (!Holds(row, point))
            continue;
        // The first member of the row is the first visited; the rest follow.
        std::vector<doc::Signal*> members{it.Current()};
        while (it.GetRemaining() > 0 && ++it != end)
            members.push_back(it.Current());
        return {std::move(members), row};
    }
    return {};
}

RectI GraphPanel::RowArea() const {
    const GraphMetrics& metrics = m_context->metrics;
    return RectI{m_rect.left + metrics.leftMargin, m_rect.top + metrics.rowMargin, m_rect.right,
                 m_rect.bottom - metrics.rowMargin};
}

bool GraphPanel::OnChunkRendered() { return m_progress.OnChunkRendered(); }

void GraphPanel::RequestRepaint() { m_progress.RequestRepaint(); }

void GraphPanel::OnCurveFinished() { m_progress.OnCurveFinished(); }

void GraphPanel::NoteDrawingArea(const RectI& row, BitmapCache::Columns columns, bool showsKept,
                                 std::shared_ptr<ChangedColumns> changed) {
    RectI area = row;
    if (!showsKept && !columns.Empty()) {
        // A strip's task clears and draws its edges too.
        area.left = std::max(row.left, row.left - kHiddenColumns + columns.from - RenderTask::kStripEdge);
        area.right = std::min(row.right, row.left - kHiddenColumns + columns.to + RenderTask::kStripEdge);
    }
    // A row that shows its kept curve changes only when the new one is complete.
    if (showsKept)
        changed.reset();
    if (area.left < area.right && area.top < area.bottom)
        m_drawingAreas.push_back(DrawingArea{area, showsKept, std::move(changed), row.left - kHiddenColumns});
}

void GraphPanel::OnRepaintCurves() {
    m_progress.OnRepaintMessage();
    const std::int64_t now = m_waitClock.now();
    if (m_drawingAtPaint && m_lastProgressRepaint && now - *m_lastProgressRepaint < kProgressRepaintNs &&
        !CurvesComplete()) {
        m_progress.HoldRequests();
        if (m_repaintTimer == 0) {
            const std::int64_t left = kProgressRepaintNs - (now - *m_lastProgressRepaint);
            m_repaintTimer = SetTimer(static_cast<unsigned>(std::max<std::int64_t>(1, (left + kNsPerMillisecond - 1) / kNsPerMillisecond)));
            if (m_repaintTimer == 0)
                RepaintProgress(now);  // without a timer nothing would bring the rest
        }
        return;
    }
    RepaintProgress(now);
}

void GraphPanel::OnTimer(unsigned id) {
    if (id == 0 || id != m_repaintTimer)
        return;
    RepaintProgress(m_waitClock.now());
}

bool GraphPanel::CurvesComplete() {
    // Only a finished curve can leave none being drawn: removing tasks comes
    // with a paint of its own.
    const std::uint32_t finished = m_progress.GetFinished();
    if (finished == m_finishedChecked)
        return false;
    m_finishedChecked = finished;
    return SignalsBeingDrawn().empty();
}

void GraphPanel::RepaintProgress(std::int64_t now) {
    if (m_repaintTimer != 0) {
        KillTimer(m_repaintTimer);
        m_repaintTimer = 0;
    }
    m_lastProgressRepaint = now;
    m_progress.AcceptRequests();
    HWND window = m_context->GetPane() != nullptr ? m_context->GetPane()->GetSafeHwnd() : nullptr;
    if (window == nullptr || !m_drawingAtPaint) {
        // No drawing of the last paint explains the request: the whole panel.
        Invalidate();
        return;
    }
    const bool finished = m_progress.GetFinished() != m_finishedAtPaint;
    std::vector<RECT> columns;  // what tasks that tell their progress drew
    std::vector<RECT> rows;     // rows whose tasks do not tell it
    for (const DrawingArea& area : m_drawingAreas) {
        if (area.showsKept && !finished)
            continue;  // the kept curve stays until the new one is complete
        RectI changed = area.rect;
        if (area.changed) {
            // Only what the task drew since the last look.
            const auto [from, to] = area.changed->Take();
            if (from >= to)
                continue;
            changed.left = std::max(changed.left, area.bitmapLeft + from);
            changed.right = std::min(changed.right, area.bitmapLeft + to);
            if (changed.left >= changed.right)
                continue;
        }
        (area.changed ? columns : rows).push_back(RECT{changed.left, changed.top, changed.right, changed.bottom});
    }
    // A paint covers the box around what it updates: narrow columns and whole
    // rows are painted apart, the columns at once.
    for (const RECT& rect : columns)
        ::InvalidateRect(window, &rect, FALSE);
    if (!columns.empty() && !rows.empty())
        ::UpdateWindow(window);
    for (const RECT& rect : rows)
        ::InvalidateRect(window, &rect, FALSE);
}

void GraphPanel::RemoveTasks() {
    m_changed.clear();
    const RenderTaskOwner* self = this;
    ThreadPool::Global().RemoveIf([self](ThreadPool::Task* task, bool& remove, bool&) {
        const auto* render = dynamic_cast<const RenderTask*>(task);
        remove = render != nullptr && render->GetPanel() == self;
    });
}

void GraphPanel::RemoveTask(const doc::Signal* signal) {
    m_changed.erase(signal);
    const RenderTaskOwner* self = this;
    ThreadPool::Global().RemoveIf([self, signal](ThreadPool::Task* task, bool& remove, bool& goOn) {
        const auto* render = dynamic_cast<const RenderTask*>(task);
        remove = render != nullptr && render->GetPanel() == self && render->GetSignal() == signal;
        goOn = !remove;
    });
}

void GraphPanel::TakePathText() {
    std::wstring path;
    if (COrvalenVisWnd* pane = m_context->GetPane(); pane != nullptr && pane->GetView() != nullptr) {
        if (CDocument* document = pane->GetView()->GetDocument(); document != nullptr)
            path = document->GetPathName().GetString();
    }
    if (path == m_pathText)
        return;
    // The queued tasks point at the old text: they go, and their curves with them.
    RemoveTasks();
    m_cache.ReleaseAll();
    m_cache.DropAllKept();
    m_pathText = std::move(path);
}

}  // namespace vis::graph
