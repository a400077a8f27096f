// The double-buffered view window through a test pane that fills its buffer
// with one colour and draws an overlay square: what each paint draws, read
// back from the window's pixels.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"
#include "views/CVisWnd.h"

namespace views_test {
namespace {

constexpr COLORREF kPane = RGB(20, 120, 200);
constexpr COLORREF kOverlay = RGB(250, 200, 0);
constexpr COLORREF kDirect = RGB(0, 160, 0);

// Stands in for a real pane. Counters and lists record each virtual call, while the public fields
// fill and queueJob let a test change what the next call does.
class TestPane : public CVisWnd {
public:
    // One flag feeds both buffer arguments of the base, so a run has either both on or both off.
    explicit TestPane(bool secondBuffer) : CVisWnd(nullptr, secondBuffer, secondBuffer) {}

    // Paints only the upper half, so the lower half shows what the buffer held before Draw. At 120
    // x 80 the fill covers rows 0 to 39.
    void Draw(CDC* dc, const CRect& client) override {
        ++draws;
        drawnSizes.push_back(client.Size());
        // Keeps the GDI handle, so a later draw can be checked for reuse of the same bitmap.
        bitmaps.push_back(GetBackBitmap()->GetSafeHandle());
        dc->FillSolidRect(CRect(client.left, client.top, client.right, client.bottom / 2), fill);
    }
    void DrawOverlay(CDC* dc, const CRect&) override {
        ++overlays;
        // Takes x, y, width and height, so it covers pixels 2 to 5 each way; the tests probe (3,
        // 3).
        dc->FillSolidRect(2, 2, 4, 4, kOverlay);
    }
    void DiscardCache() override { ++discards; }
    // Visibility is sampled during the call, which shows whether the window had already changed by
    // then.
    void OnActivatePane(bool active) override { activations.push_back({active, IsWindowVisible() != FALSE}); }
    void QueueJobs() override {
        if (queueJob)
            m_jobs.push_back(std::make_unique<IJob>());
    }

    using CVisWnd::IsBufferValid;
    std::size_t QueuedJobs() const { return m_jobs.size(); }

    COLORREF fill = kPane;
    bool queueJob = false;
    int draws = 0;
    int overlays = 0;
    int discards = 0;
    std::vector<CSize> drawnSizes;
    std::vector<HGDIOBJ> bitmaps;
    std::vector<std::pair<bool, bool>> activations;  // (active, visible at the call)
};

class VisWnd : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        GraphEx_Init();
        ASSERT_TRUE(pane.CreateEx(0, nullptr, L"pane", WS_POPUP | WS_VISIBLE, 50, 50, 120, 80, nullptr, nullptr));
    }
    void TearDown() override {
        if (pane.m_hWnd)
            pane.DestroyWindow();
        // Messages left by the destroyed window are drained before GraphEx_Exit.
        test::PumpMessages();
        GraphEx_Exit();
    }
    // UpdateWindow paints at once, but only if some area is invalid. Tests that call it without
    // Paint therefore rely on the pane having invalidated itself.
    void Paint() {
        pane.Invalidate(FALSE);
        pane.UpdateWindow();
    }
    COLORREF Pixel(int x, int y) { return platform::GetWindowPixel(pane.m_hWnd, x, y); }

    TestPane pane{GetParam()};
};

TEST_P(VisWnd, APaintWithoutChangeCopiesTheBufferWithoutDrawingAgain) {
    Paint();
    ASSERT_EQ(pane.draws, 1);
    EXPECT_EQ(Pixel(10, 10), kPane);
    EXPECT_EQ(Pixel(10, 60), ::GetSysColor(COLOR_WINDOW));  // the buffer was filled first
    EXPECT_EQ(Pixel(3, 3), kOverlay);
    pane.fill = RGB(255, 0, 0);  // would show if Draw ran again
    Paint();
    Paint();
    EXPECT_EQ(pane.draws, 1);
    EXPECT_EQ(pane.overlays, 3);
    EXPECT_EQ(Pixel(10, 10), kPane);
    EXPECT_EQ(Pixel(3, 3), kOverlay);
    // The last pixel of the filled half: column 119 of 120, row 39 of 80 / 2 = 40.
    EXPECT_EQ(Pixel(119, 39), kPane);
}

TEST_P(VisWnd, StopJobsAndDocumentUpdatesRedrawAndDiscardTheCache) {
    Paint();
    pane.fill = RGB(255, 0, 0);
    pane.StopJobs();
    EXPECT_FALSE(pane.IsBufferValid());
    EXPECT_EQ(pane.discards, 2);  // the size message at creation, then this
    // No Invalidate here: the redraw happens only if StopJobs left the window invalid.
    pane.UpdateWindow();
    EXPECT_EQ(pane.draws, 2);
    EXPECT_EQ(Pixel(10, 10), RGB(255, 0, 0));
    pane.fill = kPane;
    pane.OnDocUpdate(nullptr, 0, nullptr);
    pane.UpdateWindow();
    EXPECT_EQ(pane.draws, 3);
    EXPECT_EQ(Pixel(10, 10), kPane);
}

TEST_P(VisWnd, AResizeRedrawsAndOneToTheSameSizeDrawsIntoTheSameBitmap) {
    Paint();
    pane.SetWindowPos(nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);  // unchanged
    // SetWindowPos to an unchanged size sends no WM_SIZE, so the message is sent by hand to reach
    // the handler.
    pane.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
    pane.UpdateWindow();
    pane.SetWindowPos(nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER);
    pane.UpdateWindow();
    // One draw each for the first paint, the repeated size and the new size.
    ASSERT_EQ(pane.draws, 3);
    EXPECT_EQ(pane.drawnSizes.back(), CSize(150, 90));
    EXPECT_EQ(pane.bitmaps[1], pane.bitmaps[0]);
    EXPECT_EQ(Pixel(149, 44), kPane);
}

TEST_P(VisWnd, DirectDrawingWaitsForTheFirstBufferAndReachesTheScreenWithoutDraw) {
    EXPECT_EQ(pane.BeginDirectDraw(), nullptr) << "before the first paint";
    Paint();
    CDC* dc = pane.BeginDirectDraw();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(30, 10, 10, 10, kDirect);
    // The same square as the fill above, now given by its edges: 30 + 10 = 40 and 10 + 10 = 20.
    const CRect changed(30, 10, 40, 20);
    pane.EndDirectDraw(dc, &changed);
    pane.UpdateWindow();
    EXPECT_EQ(pane.draws, 1);
    EXPECT_EQ(Pixel(35, 15), kDirect);
    // Five pixels right of the changed square, the earlier drawing must survive.
    EXPECT_EQ(Pixel(45, 15), kPane);
}

TEST_P(VisWnd, HidingAndShowingTellThePaneAfterTheVisibilityChanged) {
    pane.HidePane();
    pane.ShowPane();
    EXPECT_EQ(pane.activations, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));
}

TEST_P(VisWnd, QueuedJobsSetTheJobTimerAndAreDeletedByStopJobs) {
    pane.queueJob = true;
    Paint();
    EXPECT_EQ(pane.QueuedJobs(), 1u);
    // The job timer repaints the whole client area (the buffer stays).
    const int overlays = pane.overlays;
    // Sent directly, so the test needn't wait for the real timer.
    pane.SendMessage(WM_TIMER, CVisWnd::kJobTimer, 0);
    pane.UpdateWindow();
    EXPECT_EQ(pane.overlays, overlays + 1);
    EXPECT_EQ(pane.draws, 1);
    // With the flag off QueueJobs adds nothing, so a count of zero shows that StopJobs emptied the
    // list.
    pane.queueJob = false;
    pane.StopJobs();
    EXPECT_EQ(pane.QueuedJobs(), 0u);
    pane.UpdateWindow();
    EXPECT_EQ(Pixel(10, 10), kPane);
}

// Runs every test twice, with false named Single and true named Second.
INSTANTIATE_TEST_SUITE_P(Buffers, VisWnd, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Second" : "Single"; });

}  // namespace
}  // namespace views_test
