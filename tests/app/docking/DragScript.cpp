/*
 * Feeds a scripted drag to a running message loop: steps become simulated input with rising time
 * stamps until a Pause, which arms a timer. ResumeScript then runs the pause's action and queues
 * the next stretch from script.next, so the owner must set RunningScript first.
 */
#include "tests/app/docking/DragScript.h"

namespace dock_drag_script {

Script*& RunningScript() {
    static Script* running = nullptr;
    return running;
}

void CALLBACK ResumeScript(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    Script* running = RunningScript();
    if (!running)
        return;
    if (running->paused && running->atPause) {
        // Cleared before the action runs, so paused is already false inside it.
        running->paused = false;
        try {
            running->atPause();
        } catch (...) {
            QueueUntilPause(*running);  // the script goes on after a callback that throws
            throw;
        }
    }
    QueueUntilPause(*running);
}

void CALLBACK EndStuckLoop(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    ADD_FAILURE() << "the drag still ran after 20 s";
    ::ReleaseCapture();
}

void QueueUntilPause(Script& script) {
    DWORD& time = script.time;
    while (script.next < script.steps.size()) {
        // The index moves on before the step is carried out, so a resume starts after the Pause
        // instead of repeating it.
        const Step& s = script.steps[script.next++];
        switch (s.kind) {
        case Step::MoveTo: platform::SimulateMouseMove(s.at, ++time); break;
        case Step::KeyDown: platform::SimulateKey(s.key, true, {}, ++time); break;
        case Step::KeyUp: platform::SimulateKey(s.key, false, {}, ++time); break;
        case Step::LeftUp: platform::SimulateMouseButton(MouseButton::Left, false, s.at, ++time); break;
        case Step::RightDown:
            platform::SimulateMouseButton(MouseButton::Right, true, s.at, ++time);
            platform::SimulateMouseButton(MouseButton::Right, false, s.at, ++time);
            break;
        case Step::Quit: ::PostQuitMessage(7); break;
        case Step::Pause:
            script.paused = true;
            ::SetTimer(nullptr, 0, 1, ResumeScript);
            return;
        }
    }
}

}  // namespace dock_drag_script
