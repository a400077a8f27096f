// RenderTask draws one signal's curve into one bitmap of the curve panel's
// cache, one sample block per step on a render worker: each step locks the
// block that holds the current time, lets the signal's data type draw it and
// returns to the pool, which queues the task again until the curve is done.
//
// A task reaches its panel only through RenderTaskOwner: the step counter and
// the repaint request. It touches nothing else of the panel, so it never reads
// what the user-interface thread lays out and never waits for that thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/renderer/RendererTypes.h"
#include "views/util/ThreadPool.h"

namespace common::renderer {
class Bitmap;
}

namespace doc {
class Signal;
}

namespace DM {
class XmlString;
}

namespace vis::graph {

// What a render task may call on the panel that queued it, from a worker.
class RenderTaskOwner {
public:
    virtual ~RenderTaskOwner() = default;
    // Counts one step; true on every 100th since the panel last queued tasks.
    virtual bool OnChunkRendered() = 0;
    // A curve is complete (called before its repaint request).
    virtual void OnCurveFinished() {}
    // Asks for a repaint of the panel's curves. Returns at once: it must not
    // wait for the user-interface thread, which may be pausing the pool for
    // this very task, nor read the panel's layout.
    virtual void RequestRepaint() = 0;
};

// The bitmap columns a task's drawing changed since its panel last took
// them, [from, to): widened by the task after each step (a worker), taken by
// the panel for its progress repaints (the user-interface thread).
class ChangedColumns {
public:
    void Widen(int from, int to);
    // The columns changed since the last call, none left; from >= to when
    // none changed.
    std::pair<int, int> Take();

private:
    // Implementation details follow.
    static constexpr std::uint64_t kNone = 0x7FFFFFFF00000000ull;  // from INT_MAX, to 0
    std::atomic<std::uint64_t> m_range{kNone};  // from in the high half, to in the low one
};

// Where a curve lies in its bitmap, and which of its columns a task draws.
// A time t lies at column trunc((t - timeOrigin) * scale + xOrigin + 0.5), as
// the data types map it; curves drawn at one time origin and scale, with
// xOrigin apart by whole pixels, are the same picture moved by whole pixels.
struct CurvePlacement {
    std::int64_t startTime = 0;   // ns at column 0: where a whole curve's first step looks
    std::int64_t timeOrigin = 0;  // ns
    double xOrigin = 0.0;         // the column of timeOrigin
    double scale = 0.0;           // pixels per ns
    // The columns drawn, [fromColumn, toColumn) within the bitmap.
    int fromColumn = 0;
    int toColumn = 1 << 30;

    // A whole curve from startTime at column 0.
    static CurvePlacement Whole(std::int64_t startTime, double scale) {
        return CurvePlacement{startTime, startTime, 0.0, scale};
    }
};

class RenderTask : public util::ThreadPool::Task {
public:
    // Columns drawn on each side of a strip and clipped away, so that lines,
    // pen widths and markers that cross the strip's edges come out as in a
    // whole curve.
    static constexpr int kStripEdge = 32;
    // Blocks of the line pass a step at most takes from their kept summaries
    // alone (each a few lookups, so that a pause still waits little).
    static constexpr int kSummarizedBlocksPerStep = 64;

    // The bitmap belongs to the panel's cache and stays in use under the
    // signal while the task lives; pathText is handed to the data type and
    // must outlive the task. A strip (columns short of the whole bitmap) is
    // drawn with kStripEdge columns on each side, which the task keeps aside
    // at its first step and puts back when it is done or goes: the columns
    // beside the strip stay as they were.
    // changed, when given, learns after each step which columns it drew
    // (for a data type that draws each column from the samples mapped to it
    // and those around it: a step changes the columns from the previous
    // block's last sample to the end of its own, kStripEdge either side).
    RenderTask(RenderTaskOwner* panel, common::renderer::Bitmap* bitmap, doc::Signal* signal, int row,
               const CurvePlacement& placement, const wchar_t* pathText,
               std::shared_ptr<ChangedColumns> changed = nullptr);
    // A whole curve from startTime at column 0.
    RenderTask(RenderTaskOwner* panel, common::renderer::Bitmap* bitmap, doc::Signal* signal, int row,
               std::int64_t startTime, double scale, const wchar_t* pathText)
        : RenderTask(panel, bitmap, signal, row, CurvePlacement::Whole(startTime, scale), pathText) {}
    // Ends the drawing in the data type (also a drawing never begun) and
    // puts a strip's edge columns back.
    ~RenderTask() override;

    int Run() override;

    doc::Signal* GetSignal() const { return m_signal; }
    RenderTaskOwner* GetPanel() const { return m_panel; }
    int GetRow() const { return m_row; }

private:
    // Implementation details follow.
    // A strip's edges: kept aside (and the area cleared) at the first step,
    // put back when the curve is done or the task goes.
    void KeepEdges();
    void RestoreEdges();
    // Takes the blocks ahead that the signal's data type draws from their
    // kept summaries alone (see doc::Signal::DrawSummaryOnly); whether any.
    bool TakeSummarizedBlocks();
    // The bitmap column of time t, within the area.
    int ColumnOf(std::int64_t t) const;
    // Tells m_changed what the step that answered result drew, the block
    // ending at blockEnd (ns).
    void NoteChange(int result, std::int64_t blockEnd);

    RenderTaskOwner* m_panel;
    common::renderer::Bitmap* m_bitmap;
    doc::Signal* m_signal;
    int m_row;
    std::int64_t m_startTime;    // ns where the first step of a pass looks
    std::int64_t m_currentTime;  // ns where the next step continues
    int m_pass = 0;
    std::int64_t m_timeOrigin;  // ns
    double m_xOrigin;           // column of m_timeOrigin
    double m_scale;             // pixels per ns
    const wchar_t* m_pathText;
    std::unique_ptr<DM::XmlString> m_reader;  // the signal's stored meta data, or null
    void* m_plotState = nullptr;               // the data type's, from BeginDrawing
    common::renderer::RectI m_area;            // what the data type draws: the columns and their edges
    common::renderer::RectI m_clip;            // the columns drawn
    bool m_whole;                              // m_clip is the whole bitmap
    bool m_edgesKept = false;
    std::vector<std::uint32_t> m_leftEdge;   // columns [m_area.left, m_clip.left)
    std::vector<std::uint32_t> m_rightEdge;  // columns [m_clip.right, m_area.right)
    std::shared_ptr<ChangedColumns> m_changed;  // may be null
    // The pass's last sample drawn so far (ns), where the next step's
    // changes may begin; none at the start of a pass.
    std::optional<std::int64_t> m_lastSample;
};

}  // namespace vis::graph
