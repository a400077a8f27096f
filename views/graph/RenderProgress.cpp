#include "views/graph/RenderProgress.h"

#include "platform/user/messagequeue.h"

namespace vis::graph {

unsigned RenderProgress::RepaintCurvesMessage() {
    static const unsigned message = ::RegisterWindowMessageW(L"Orvalen.RepaintCurves");
    return message;
}

bool RenderProgress::OnChunkRendered() { return (m_steps.fetch_add(1) + 1) % kStepsPerRepaint == 0; }

void RenderProgress::RequestRepaint() {
    const HWND window = m_window.load();
    if (window == nullptr || m_posted.exchange(true))
        return;
    if (!::PostMessageW(window, RepaintCurvesMessage(), 0, 0))
        m_posted.store(false);  // the window is gone; a later window may ask again
}

}  // namespace vis::graph
