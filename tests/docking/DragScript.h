// Shared by the dock context's tests: a test tool box, a dock context that
// records what its loops answered, and drags scripted as simulated input in
// the platform docking tests' frame.
#pragma once

#include "docking/COrvalenDockContext.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace dock_drag_script {

using docking_test::CTestBar;
using docking_test::DockingFrame;
using platform::MouseButton;

// A tool box as the dock context sees it, painted in one colour.
class CTestBox : public CTestBar, public IDockedToolBox {
public:
    CTestBox() : CTestBar(300, 60, RGB(40, 120, 200)) {}
    CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? horz : vert; }
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override {
        if (dwMode & (LM_HORZDOCK | LM_VERTDOCK))
            return CalcFixedLayout(FALSE, (dwMode & LM_HORZDOCK) != 0);
        if (nLength >= 0 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)))
            ((dwMode & LM_LENGTHY) ? floating.cy : floating.cx) = std::max(nLength, 40);
        // A committed width is the box's from now on (the most recent width stays as it is).
        if ((dwMode & LM_COMMIT) && !(dwMode & LM_MRUWIDTH) && nLength >= 0)
            committed = floating.cx = nLength;
        return floating;
    }

    CSize GetHorzSize() const override { return horz; }
    void SetHorzSize(CSize size) override { horz = size; }
    CSize GetVertSize() const override { return vert; }
    void SetVertSize(CSize size) override { vert = size; }
    CSize GetFloatSize() const override { return floating; }
    void SetFloatSize(CSize size) override { floating = size; }
    CSize GetPreferredHorzSize() const override { return CSize(250, 80); }
    CSize GetPreferredVertSize() const override { return CSize(90, 220); }
    bool GetKeepSize() const override { return keepSize; }
    void SetKeepSize(bool keep) override { keepSize = keep; }
    bool IsMinimized() const override { return minimized; }
    void Restore() override {
        minimized = false;
        ++restored;
    }

    CSize horz{300, 60}, vert{70, 200}, floating{200, 120};
    bool keepSize = false, minimized = false;
    int restored = 0, committed = -1;
};

// Records what each loop answered; the feedback path is chosen per test.
class CTestDockContext : public COrvalenDockContext {
public:
    using COrvalenDockContext::COrvalenDockContext;
    BOOL StartDrag(CPoint pt) override {
        results.push_back(COrvalenDockContext::StartDrag(pt));
        return results.back();
    }
    BOOL StartResize(int nHitTest, CPoint pt) override {
        results.push_back(COrvalenDockContext::StartResize(nHitTest, pt));
        return results.back();
    }
    bool UseDragWindow() const override { return dragWindow && COrvalenDockContext::UseDragWindow(); }
    void Observe() { lockedDuringLoop = lockedDuringLoop || DesktopLocked(); }

    std::vector<BOOL> results;
    bool dragWindow = true;
    bool lockedDuringLoop = false;
};

// What the user does after pressing the left button on a bar.
struct Step {
    enum Kind { MoveTo, KeyDown, KeyUp, LeftUp, RightDown, Quit, Pause } kind;
    CPoint at{0, 0};
    int key = 0;
};
inline Step MoveTo(CPoint at) { return {Step::MoveTo, at}; }
inline Step KeyDown(int key) { return {Step::KeyDown, {}, key}; }
inline Step KeyUp(int key) { return {Step::KeyUp, {}, key}; }
inline Step LeftUp(CPoint at) { return {Step::LeftUp, at}; }
inline Step RightDown(CPoint at) { return {Step::RightDown, at}; }
inline Step Quit() { return {Step::Quit}; }
// The steps after it come once the loop has handled those before it (and
// the drag's pause callback has run).
inline Step Pause() { return {Step::Pause}; }

// The input of one drag, queued up to its next pause.
struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    DWORD time = 0;
    std::function<void()> atPause;
    bool paused = false;  // stopped at a pause step
};
// Queues a script's steps up to its next pause; the pause's timer runs the
// script's callback and queues the rest.
void QueueUntilPause(Script& script);
// The script whose pause timer is running, if any.
Script*& RunningScript();
// Timer procedures: the running script goes on after a pause; a loop that
// still runs long after is ended (and the test fails).
void CALLBACK ResumeScript(HWND, UINT, UINT_PTR id, DWORD);
void CALLBACK EndStuckLoop(HWND, UINT, UINT_PTR id, DWORD);

// Presses the left button at a point and does the steps; every message is
// handled as the main loop would (observe runs before each). Answers the
// quit code the queue held afterwards, if any; buttons and keys are let go
// again. clock: the input's time stamps (ms), advanced.
std::optional<int> RunDrag(CPoint from, const std::vector<Step>& steps, DWORD& clock,
                           const std::function<void()>& observe = {}, std::function<void()> atPause = {});

class DockContextLoop : public DockingFrame {
protected:
    void SetUp() override {
        GraphEx_Init();
        DockingFrame::SetUp();
        frame->GetClientRect(&client);
        frame->ClientToScreen(&client);
    }
    void TearDown() override {
        DockingFrame::TearDown();
        GraphEx_Exit();
    }

    // Creates a bar on a side with the program's dock context.
    CTestDockContext* Add(CTestBar& bar, UINT id, LPCTSTR title, UINT side, bool toolBoxMode) {
        EXPECT_TRUE(bar.Create(frame, id, title, WS_VISIBLE | CBRS_TOP));
        auto* context = new CTestDockContext(&bar, toolBoxMode);
        delete bar.m_pDockContext;
        bar.m_pDockContext = context;
        bar.EnableDocking(CBRS_ALIGN_ANY);
        context->m_pDockSite = frame;
        frame->DockControlBar(&bar, side);
        frame->RecalcLayout();
        test::PumpMessages();
        return context;
    }

    // Presses the left button at a point and does the steps (RunDrag).
    std::optional<int> Drag(CPoint from, const std::vector<Step>& steps, CTestDockContext* observed = nullptr,
                            std::function<void()> atPause = {}) {
        std::function<void()> observe;
        if (observed)
            observe = [observed] { observed->Observe(); };
        return RunDrag(from, steps, clock, observe, std::move(atPause));
    }

    static CPoint Inside(const CWnd& bar, int dx = 20) {
        CRect r;
        bar.GetWindowRect(&r);
        return CPoint(r.left + dx, r.CenterPoint().y);
    }
    CRect Window(const CWnd& w) const {
        CRect r;
        w.GetWindowRect(&r);
        return r;
    }
    // Sets a side's rows (each bar in the row order given, a null ends a row) and lays the frame out.
    void Rows(UINT side, const std::vector<CControlBar*>& entries) {
        CDockBar& dockBar = *Side(side);
        dockBar.m_arrBars.RemoveAll();
        dockBar.m_arrBars.Add(nullptr);
        for (CControlBar* bar : entries)
            dockBar.m_arrBars.Add(bar);
        frame->RecalcLayout();
        test::PumpMessages();
    }

    CRect client;
    DWORD clock = 0;
};

}  // namespace dock_drag_script
