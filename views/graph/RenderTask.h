// RenderTask draws one signal's curve into one bitmap of the curve panel's
// cache, one sample block per step on a render worker: each step locks the
// block that holds the current time, lets the signal's data type draw it and
// returns to the pool, which queues the task again until the curve is done.
//
// A task reaches its panel only through RenderTaskOwner: the step counter and
// the repaint request. It touches nothing else of the panel, so it never reads
// what the user-interface thread lays out and never waits for that thread.
#pragma once

#include <cstdint>
#include <memory>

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
    // Asks for a repaint of the panel's curves. Returns at once: it must not
    // wait for the user-interface thread, which may be pausing the pool for
    // this very task, nor read the panel's layout.
    virtual void RequestRepaint() = 0;
};

class RenderTask : public util::ThreadPool::Task {
public:
    // The bitmap belongs to the panel's cache and stays in use under the
    // signal while the task lives; pathText is handed to the data type and
    // must outlive the task.
    RenderTask(RenderTaskOwner* panel, common::renderer::Bitmap* bitmap, doc::Signal* signal, int row,
               std::int64_t startTime, double scale, const wchar_t* pathText);
    // Ends the drawing in the data type (also a drawing never begun).
    ~RenderTask() override;

    int Run() override;

    doc::Signal* GetSignal() const { return m_signal; }
    RenderTaskOwner* GetPanel() const { return m_panel; }
    int GetRow() const { return m_row; }

private:
    // Implementation details follow.
    RenderTaskOwner* m_panel;
    common::renderer::Bitmap* m_bitmap;
    doc::Signal* m_signal;
    int m_row;
    std::int64_t m_startTime;    // ns at the bitmap's left edge
    std::int64_t m_currentTime;  // ns where the next step continues
    int m_pass = 0;
    double m_scale;  // pixels per ns
    const wchar_t* m_pathText;
    std::unique_ptr<DM::XmlString> m_reader;  // the signal's stored meta data, or null
    void* m_plotState = nullptr;               // the data type's, from BeginDrawing
    common::renderer::RectI m_area;            // the bitmap's pixels
};

}  // namespace vis::graph
