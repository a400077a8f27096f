// RenderProgress is the curve panel's side of its render tasks: the step
// counter that paces their repaint requests, and the request itself, which
// posts one message to the window (RepaintCurvesMessage(), wParam and
// lParam 0). The window resolves the panel's rectangle on its own thread when the
// message arrives, so a worker never reads the layout nor waits for the
// user-interface thread. While one message is on its way, further requests
// add none; the panel may also hold progress requests back for a while
// (HoldRequests). A finished curve posts on its own flag, so its completion
// always reaches the window.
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
    // Counts the curve; while requests are held, posts the message unless a
    // finish notice is on its way (else the task's own request brings it).
    void OnCurveFinished() override;
    void RequestRepaint() override;

    // User-interface thread. Back to 0 when the panel queues tasks.
    void ResetSteps() { m_steps.store(0); }
    std::uint32_t GetSteps() const { return m_steps.load(); }
    // Curves completed since the progress was made (wraps around).
    std::uint32_t GetFinished() const { return m_finished.load(); }
    // The window calls it for each RepaintCurvesMessage() before repainting,
    // so that the next request posts again.
    void OnRepaintMessage() {
        m_posted.store(false);
        m_finishPosted.store(false);
    }
    // Progress requests add nothing while held; a finished curve still posts.
    void HoldRequests() { m_held.store(true); }
    void AcceptRequests() { m_held.store(false); }

private:
    // Implementation details follow.
    std::atomic<HWND> m_window;
    std::atomic<std::uint32_t> m_steps{0};
    std::atomic<bool> m_posted{false};        // a request is on its way
    std::atomic<bool> m_held{false};          // the panel holds progress requests back
    std::atomic<bool> m_finishPosted{false};  // a finish notice is on its way
    std::atomic<std::uint32_t> m_finished{0};
};

}  // namespace vis::graph
