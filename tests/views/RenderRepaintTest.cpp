// Render tasks on a running pool while the user-interface thread pauses it:
// the repaint a finishing task asks for is posted to the window and arrives
// on the window's thread, whatever that thread was waiting for; and the pool
// refuses a pause or a removal from a thread that holds a sample block,
// which a worker may be waiting for.
#include <gtest/gtest.h>

#include <memory>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <vector>

#include "document/Signal.h"
#include "platform/afxwin/afxwin.h"
#include "tests/support/PumpMessages.h"
#include "tests/views/CurveSignals.h"
#include "views/graph/RenderProgress.h"
#include "views/graph/RenderTask.h"

namespace views_test {
namespace {

using vis::graph::RenderProgress;
using vis::graph::RenderTask;
using vis::util::ThreadPool;

// Records the repaint messages it receives and the thread they arrive on.
class CurveWindow : public CWnd {
public:
    RenderProgress* progress = nullptr;
    std::vector<std::thread::id> repaints;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == RenderProgress::RepaintCurvesMessage()) {
            progress->OnRepaintMessage();
            repaints.push_back(std::this_thread::get_id());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class RenderRepaint : public CurveSignalTest {
protected:
    void SetUp() override {
        CurveSignalTest::SetUp();
        WriteAndOpen([](test::TraceFileWriter& writer) {
            const std::size_t s = writer.AddSignal(0, 0, L"Curve", kCurveType, 4);
            EXPECT_EQ(writer.AppendBlock(s, Stamps(0, 10, 100), test::EncodeFixedSamples(std::vector<std::int32_t>(100, 1))),
                      DM::StorageResult::Ok);
        });
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, L"curves", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr));
        m_progress.SetWindow(m_window.m_hWnd);
        m_window.progress = &m_progress;
    }
    void TearDown() override {
        m_window.DestroyWindow();
        test::PumpMessages();
        CurveSignalTest::TearDown();
    }

    CurveWindow m_window;
    RenderProgress m_progress;
};

TEST_F(RenderRepaint, AFinishingTaskPostsItsRepaintWhileTheWindowsThreadWaitsInPause) {
    CGuiSignal& signal = Make(0);
    CurvePlugin& plugin = PluginOf(signal);
    std::binary_semaphore entered(0), gate(0);
    plugin.script = {3};
    plugin.entered = &entered;
    plugin.gate = &gate;
    {
        ThreadPool pool(ThreadPool::Environment{[] { return 2u; }, ThreadPool::MachineEnvironment().startThread});
        ASSERT_TRUE(pool.Start(8));
        pool.Submit(new RenderTask(&m_progress, Canvas(), &signal, 0, 0, 0.1, L"curves"));
        entered.acquire();
        std::thread opener([&] {
            while (pool.GetPauseCount() == 0)
                std::this_thread::yield();
            gate.release();
        });
        // The task finishes and asks for its repaint while this thread waits here.
        pool.Pause();
        opener.join();
        EXPECT_TRUE(m_window.repaints.empty());
        pool.Resume();
    }
    test::PumpMessages();
    ASSERT_EQ(m_window.repaints.size(), 1u);
    EXPECT_EQ(m_window.repaints[0], std::this_thread::get_id());
    EXPECT_EQ(plugin.ended, std::vector<bool>{true});
}

TEST_F(RenderRepaint, RequestsWhileOneIsOnItsWayPostNoMoreAndEveryHundredthStepAsks) {
    for (int i = 0; i < 250; ++i) {
        if (m_progress.OnChunkRendered())
            m_progress.RequestRepaint();
    }
    EXPECT_EQ(m_progress.GetSteps(), 250u);
    test::PumpMessages();
    EXPECT_EQ(m_window.repaints.size(), 1u);  // the 100th and 200th steps shared one message
    m_progress.RequestRepaint();
    m_progress.RequestRepaint();
    test::PumpMessages();
    EXPECT_EQ(m_window.repaints.size(), 2u);
    m_progress.ResetSteps();
    EXPECT_EQ(m_progress.OnChunkRendered(), false);
    // A window that is gone takes no message, and a later one gets them again.
    RenderProgress orphan;
    orphan.RequestRepaint();
    orphan.SetWindow(m_window.m_hWnd);
    orphan.RequestRepaint();
    m_window.progress = &orphan;
    test::PumpMessages();
    EXPECT_EQ(m_window.repaints.size(), 3u);
}

TEST_F(RenderRepaint, PauseAndRemoveIfRefuseAThreadThatHoldsASampleBlock) {
    CGuiSignal& signal = Make(0);
    ThreadPool pool(ThreadPool::Environment{[] { return 2u; }, ThreadPool::MachineEnvironment().startThread});
    ASSERT_TRUE(pool.Start(8));
    {
        std::int64_t time = 0, end = 0, first = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        doc::SignalDataLock lock(&signal, time, end, data, times, first);
        ASSERT_EQ(lock.GetCount(), 100u);
        EXPECT_THROW(pool.Pause(), std::logic_error);
        EXPECT_THROW(pool.RemoveIf([](ThreadPool::Task*, bool& remove, bool&) { remove = true; }),
                     std::logic_error);
        EXPECT_EQ(pool.GetPauseCount(), 0);
    }
    // Given back, the pool pauses again.
    pool.Pause();
    EXPECT_EQ(pool.GetPauseCount(), 1);
    pool.Resume();
}

}  // namespace
}  // namespace views_test
