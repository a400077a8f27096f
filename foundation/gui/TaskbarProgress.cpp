#include "foundation/gui/TaskbarProgress.h"

namespace {

// Used on the user-interface thread only, like every window.
ITaskbarProgress* g_target = nullptr;

}  // namespace

ITaskbarProgress* SetTaskbarProgressTarget(ITaskbarProgress* target) {
    ITaskbarProgress* previous = g_target;
    g_target = target;
    return previous;
}

void SetTaskbarProgress(CWnd* owner, int percent) {
    if (g_target != nullptr)
        g_target->SetTaskbarProgress(owner, percent);
}
