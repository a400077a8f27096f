// GraphPanel is the curve area of the graph: for every visible signal row it
// shows the signal's curve over the visible time span. It never draws a curve
// itself: a render task on the render pool draws each curve into a bitmap of
// the panel's cache, and the paint only decides which bitmaps are still good,
// queues tasks for the missing ones, waits a short while for the workers and
// copies the bitmaps, finished or not. The tasks' repaint requests bring in
// the rest of each curve. A scroll along the time bar's pixel grid moves
// each numeric row's bitmap by whole pixels and a task draws only the strip
// that came into view. After another scroll a row keeps showing its finished
// curve, moved by whole pixels, until the new one is complete (a zoom drops
// it); a paint whose every new task has such a curve to show does not wait.
//
// The panel also offers the middle-button drag over the curves (the curves
// follow the mouse in time; with Shift the row's value ranges follow it up and
// down), the row look-ups of the flag strip and the mouse zoom, and the
// discarding of cached curves when the document changes.
//
// Threads: everything here runs on the user-interface thread except
// OnChunkRendered and RequestRepaint, which the render tasks call from the
// workers and which touch only atomics. The cache is touched only while the
// pool is paused, or after this panel's tasks were removed from it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "views/graph/BitmapCache.h"
#include "views/graph/RenderProgress.h"
#include "views/graph/RenderTask.h"
#include "views/graph/SignalRows.h"
#include "views/layout/Panel.h"

namespace doc {
class Signal;
}

namespace vis::graph {

class GraphContext;
class HorzScrollBarPanel;

class GraphPanel : public layout::Panel, public RenderTaskOwner {
public:
    // The longest wait of a paint for the workers, and how often it checks.
    static constexpr std::int64_t kPaintWaitNs = 50'000'000;
    static constexpr unsigned kPaintCheckMs = 10;
    // While curves are being drawn, their progress is repainted at most this
    // often (ns), a paint of the panel included: each repaint costs the
    // interface thread a paint and pauses the workers. The request that finds
    // every curve complete repaints at once.
    static constexpr std::int64_t kProgressRepaintNs = 50'000'000;
    // Columns each curve bitmap holds left of its row, never shown: the
    // curve comes into the row's left edge from the samples before it, as it
    // does into a column that a scroll moved there.
    static constexpr int kHiddenColumns = 16;
    // The workers the panel starts the render pool with.
    static constexpr int kRenderWorkers = 8;
    // The window's cursor kinds of a drag: time only, and time with values.
    static constexpr int kDragCursor = 10;
    static constexpr int kShiftDragCursor = 11;

    // How the paint's wait reads the time (ns) and sleeps (ms): the
    // performance counter and Sleep, unless a test gives its own.
    struct WaitClock {
        std::function<std::int64_t()> now;
        std::function<void(unsigned milliseconds)> sleep;
    };
    static WaitClock PerformanceCounterClock();

    // Starts the render pool when it has no workers yet.
    GraphPanel(GraphContext* context, int priority);
    // Removes this panel's queued tasks (a running one after its step), then
    // frees the bitmaps.
    ~GraphPanel() override;

    // A new width lays the time bar out again; a new height recomputes the
    // row bar's range.
    void SetRect(const layout::RectI& rect) override;
    // update: in the window's client coordinates.
    void Paint(common::renderer::Renderer& renderer, const layout::RectI& update) override;
    // Cursor 10 while dragging, 11 when Shift was held at the press.
    void UpdateCursor(layout::PointI point, int flags) override;
    // The middle drag: a press over a row starts it (false elsewhere).
    bool OnMButtonDown(layout::PointI point, int flags) override;
    bool OnMButtonUp(layout::PointI point, int flags) override;
    bool OnMouseMove(layout::PointI point, int flags) override;

    // Drops every cached curve (or the one of signal), removing the tasks
    // that draw them, and repaints.
    void DiscardCurves();
    void DiscardCurve(doc::Signal* signal);

    // Where signal's row lies: how many visible signals come before it in
    // display order (each stack member counts), and its row's rectangle;
    // {-1, empty} when it has no row.
    std::pair<int, layout::RectI> FindSignalRow(const doc::Signal* signal) const;
    // The visible signals of the row that holds point (a stack's members in
    // display order) and the row's rectangle; {empty, empty} when none does.
    std::pair<std::vector<doc::Signal*>, layout::RectI> GetRowSignalsAt(layout::PointI point) const;

    // Render workers: one step done; true on every 100th since tasks were
    // last queued.
    bool OnChunkRendered() override;
    // Render workers: one curve complete.
    void OnCurveFinished() override;
    // Render workers: posts RenderProgress::RepaintCurvesMessage() to the
    // graph window, at most one at a time.
    void RequestRepaint() override;
    // The graph window calls it when that message arrives: the next request
    // may post again, and what the tasks drew since the last such repaint is
    // repainted: the columns each drawing row's task drew, where the row
    // shows that bitmap (all the columns it draws, for a curve that does not
    // tell its progress); a row that shows its kept curve meanwhile changes
    // only when a curve completed. Without any row drawn at the last paint,
    // the whole panel. Within kProgressRepaintNs of the last such repaint,
    // while curves are still being drawn, the repaint waits for a timer and
    // progress requests are held until then.
    void OnRepaintCurves();
    void OnTimer(unsigned id) override;

    // For tests.
    void SetWaitClock(WaitClock clock) { m_waitClock = std::move(clock); }
    const BitmapCache& GetBitmapCache() const { return m_cache; }
    std::uint32_t GetStepsSinceQueued() const { return m_progress.GetSteps(); }
    bool IsDragging() const { return m_dragging; }

private:
    // Implementation details follow.
    // The rows that reach into the curve area.
    struct CurveRows {
        layout::RectI curves;  // the panel less the row margins
        vis::RowRange range;
    };
    // What QueueMissingCurves queued: tasks, and of them rows with nothing
    // kept to show meanwhile.
    struct Queued {
        std::uint32_t tasks = 0;
        std::uint32_t blank = 0;
    };
    // The steps of a paint. Fills the panel and clips to the update and the
    // curve area, which it returns.
    layout::RectI PaintBackground(common::renderer::Renderer& renderer, const layout::RectI& update);
    // What the time bar shows: its offset (ns) and scale (pixels per ns),
    // the origin of its pixel grid and the offset's columns from it (none
    // off the grid).
    struct View {
        std::int64_t offset = 0;
        double scale = 0;
        std::int64_t anchor = 0;
        std::optional<std::int64_t> columns;
    };
    static View ViewOf(const HorzScrollBarPanel& bar);
    // Where a whole curve lies in its bitmap.
    static CurvePlacement PlaceCurves(const View& view);
    // A new offset or scale: the tasks go, and the cached curves move with
    // the scroll, stay on show until redrawn or, after a zoom, go. Expects
    // the pool paused.
    void TakeView(const View& view);
    // visit(iterator, row rectangle) for each row that reaches into the curves.
    template <class Visit>
    static void ForVisibleRows(const CurveRows& rows, Visit&& visit);
    // A task for each row without a bitmap of its size, or with columns
    // waiting; expects the pool paused.
    Queued QueueMissingCurves(common::renderer::Renderer& renderer, const CurveRows& rows,
                              const CurvePlacement& placement);
    // Lets the workers run until each task made a step, kPaintWaitNs at most.
    void WaitForFirstSteps(std::uint32_t tasks);
    // Copies each row's curve where it meets update; notes what is still
    // being drawn for OnRepaintCurves. Expects the pool paused.
    void CopyCurves(common::renderer::Renderer& renderer, const CurveRows& rows, const layout::RectI& update);
    // The rectangle rows are hit in: the panel without the left margin and
    // the row margins.
    layout::RectI RowArea() const;
    // The row of the row area that holds point (left and top inclusive):
    // its members and rectangle.
    std::pair<std::vector<doc::Signal*>, layout::RectI> RowAt(layout::PointI point) const;
    // Removes this panel's queued tasks, or the first one for signal.
    void RemoveTasks();
    void RemoveTask(const doc::Signal* signal);
    // The signals whose curves this panel's queued tasks are drawing; under
    // a pause of the pool.
    std::set<const doc::Signal*> SignalsBeingDrawn();
    // Notes what a row's task draws for OnRepaintCurves: the bitmap columns
    // given (the whole row without any), or the whole row where it shows a
    // kept curve.
    // changed: what the row's task reports it drew, when it does.
    void NoteDrawingArea(const layout::RectI& row, BitmapCache::Columns columns, bool showsKept,
                         std::shared_ptr<ChangedColumns> changed);
    // Invalidates what the tasks drew (see OnRepaintCurves) and lets progress requests post again.
    void RepaintProgress(std::int64_t now);
    // Whether no curve is being drawn any more; asks the pool only after a
    // curve finished since the last asking.
    bool CurvesComplete();
    // Whether the key's curve may move by whole pixels with a scroll.
    static bool CanMoveCurve(BitmapCache::Key key);
    // Where a kept curve drawn from origin lies at offset and scale: whole
    // pixels right of the row's left edge.
    static int KeptShift(std::int64_t origin, std::int64_t offset, double scale);
    // The document's path for the data types; a new path drops the curves,
    // whose tasks point at the old one.
    void TakePathText();
    // With Shift held at the press, the value ranges of the dragged row follow dy.
    void ShiftDragValues(int dy);

    GraphContext* m_context;  // not owned
    bool m_dragging = false;
    layout::PointI m_lastPoint;
    bool m_shiftValues = false;
    std::vector<doc::Signal*> m_dragSignals;
    layout::RectI m_rememberedRect;
    layout::RectI m_dragRowRect;
    BitmapCache m_cache;  // keyed by the signal
    std::int64_t m_lastOffset = -1;
    double m_lastScale = 0;
    std::int64_t m_lastAnchor = 0;               // the time bar's grid origin at the last offset
    std::optional<std::int64_t> m_lastColumns;  // pixels from it to the last offset; none off the grid
    RenderProgress m_progress;  // the chunk counter and the repaint requests
    // What the last paint left being drawn: where each such row's task
    // draws (window client coordinates) and whether the row shows a kept
    // curve meanwhile; and the curves completed by then.
    struct DrawingArea {
        layout::RectI rect;
        bool showsKept = false;
        // The columns the row's task drew since the last progress repaint
        // (bitmap columns), where it tells them; else the whole rect is.
        std::shared_ptr<ChangedColumns> changed;
        int bitmapLeft = 0;  // where the bitmap's column 0 lies, window client coordinates
    };
    std::vector<DrawingArea> m_drawingAreas;  // of the rows on show
    bool m_drawingAtPaint = false;            // any row was being drawn
    std::uint32_t m_finishedAtPaint = 0;
    std::optional<std::int64_t> m_lastProgressRepaint;  // wait clock ns of the last paint or progress repaint
    unsigned m_repaintTimer = 0;                         // a held repaint's timer
    std::uint32_t m_finishedChecked = 0;                 // finished curves at the last CurvesComplete
    std::wstring m_pathText;    // what the queued tasks hand to the data types
    // What each row's task tells of its progress, by signal (curves that move
    // by whole pixels only: their columns are drawn from their own samples).
    std::map<const doc::Signal*, std::shared_ptr<ChangedColumns>> m_changed;
    WaitClock m_waitClock;
};

}  // namespace vis::graph
