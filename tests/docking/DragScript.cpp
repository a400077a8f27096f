#include "tests/docking/DragScript.h"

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

std::optional<int> RunDrag(CPoint from, const std::vector<Step>& steps, DWORD& clock,
                           const std::function<void()>& observe, std::function<void()> atPause) {
    // Presses seconds apart: no two make a double click.
    Script script{steps, 0, clock += 10000, std::move(atPause), false};
    platform::SimulateMouseMove(from, ++script.time);
    platform::SimulateMouseButton(MouseButton::Left, true, from, ++script.time);
    RunningScript() = &script;
    // The rest comes once the loop holds the mouse (input outside every
    // window reaches only the capture); a quit first comes with the press.
    if (!steps.empty() && steps.front().kind == Step::Quit)
        QueueUntilPause(script);
    else
        ::SetTimer(nullptr, 0, 1, ResumeScript);
    // A loop that waits for input that never comes loses the mouse and ends.
    const UINT_PTR watchdog = ::SetTimer(nullptr, 0, 20000, EndStuckLoop);
    std::optional<int> quit;
    std::exception_ptr thrown;
    MSG msg;
    // Until the script is done and the queue empty.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (script.next < script.steps.size() || ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (std::chrono::steady_clock::now() > until)
                break;
            continue;
        }
        if (msg.message == WM_QUIT) {
            quit = static_cast<int>(msg.wParam);
            continue;
        }
        if (observe)
            observe();
        ::TranslateMessage(&msg);
        try {
            ::DispatchMessageW(&msg);
        } catch (...) {
            thrown = std::current_exception();  // the script goes on; the test sees it at the end
        }
    }
    ::KillTimer(nullptr, watchdog);
    RunningScript() = nullptr;
    EXPECT_EQ(script.next, script.steps.size());
    for (int key : {VK_CONTROL, VK_SHIFT})
        if (::GetAsyncKeyState(key) < 0)
            platform::SimulateKey(key, false, {}, ++script.time);
    if (::GetAsyncKeyState(VK_LBUTTON) < 0)
        platform::SimulateMouseButton(MouseButton::Left, false, from, ++script.time);
    test::PumpMessages();
    if (thrown)
        std::rethrow_exception(thrown);
    return quit;
}

}  // namespace dock_drag_script
