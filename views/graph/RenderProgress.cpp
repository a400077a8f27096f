#include "views/graph/RenderProgress.h"

#include "platform/user/messagequeue.h"

namespace vis::graph {

unsigned RenderProgress::RepaintCurvesMessage() {
    static const unsigned message = ::RegisterWindowMessageW(L"Orvalen.RepaintCurves");
    return message;
}

bool RenderProgress::OnChunkRendered() { return (m_steps.fetch_add(1) + 1) % kStepsPerRepaint == 0; }

namespace {

// Posts the message once while flag is down; a window that is gone leaves
// it down, so that a later window may be asked again.
void PostOnce(HWND window, std::atomic<bool>& flag) {
    if (window == nullptr || flag.exchange(true))
        return;
    if (!::PostMessageW(window, RenderProgress::RepaintCurvesMessage(), 0, 0))
        flag.store(false);
}

}  // namespace

void RenderProgress::RequestRepaint() {
    if (!m_held.load())
        PostOnce(m_window.load(), m_posted);
}

void RenderProgress::OnCurveFinished() {
    m_finished.fetch_add(1);
    if (m_held.load())
        PostOnce(m_window.load(), m_finishPosted);
}

}  // namespace vis::graph
