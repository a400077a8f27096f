// RenderProgress is the curve panel's side of its render tasks: the step
// counter that paces their repaint requests, and the request itself, which
// posts one message to the window (RepaintCurvesMessage(), wParam and
// lParam 0). The window resolves the panel's rectangle on its own thread when the
// message arrives, so a worker never reads the layout nor waits for the
// user-interface thread. While one message is on its way, further requests
// add none.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/user/handles.h"
#include "views/graph/RenderTask.h"

namespace vis::graph {

class RenderProgress : public RenderTaskOwner {
public:
    // The message a window with curves receives when tasks drew more.
    static unsigned RepaintCurvesMessage();
    // A repaint request every this many steps.
    static constexpr std::uint32_t kStepsPerRepaint = 100;

    explicit RenderProgress(HWND window = nullptr) : m_window(window) {}

    // The window that receives the requests (null: requests go nowhere).
    void SetWindow(HWND window) { m_window.store(window); }

    // Workers.
    bool OnChunkRendered() override;
    void OnCurveFinished() override { m_finished.fetch_add(1); }
    void RequestRepaint() override;

    // User-interface thread. Back to 0 when the panel queues tasks.
    void ResetSteps() { m_steps.store(0); }
    std::uint32_t GetSteps() const { return m_steps.load(); }
    // Curves completed since the progress was made (wraps around).
    std::uint32_t GetFinished() const { return m_finished.load(); }
    // The window calls it for each RepaintCurvesMessage() before repainting,
    // so that the next request posts again.
    void OnRepaintMessage() { m_posted.store(false); }

private:
    // Implementation details follow.
    std::atomic<HWND> m_window;
    std::atomic<std::uint32_t> m_steps{0};
    std::atomic<bool> m_posted{false};
    std::atomic<std::uint32_t> m_finished{0};
};

}  // namespace vis::graph
