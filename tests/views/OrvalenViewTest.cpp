// The document view in a test frame: its panes and tab strip, the layout of
// the bottom line, the divider's width shared with later views, the document
// hints reaching the panes, its commands, and a picture of the whole view.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/CPropertyCtrl.h"
#include "resources/resource.h"
#include "services/app/ProgramOptions.h"
#include "services/app/ViewValues.h"
#include "tests/support/PumpMessages.h"
#include "tests/views/OrvalenViewSupport.h"
#include "tests/views/PaneTestSupport.h"
#include "tests/views/PictureFile.h"
#include "views/CVisTable.h"
#include "views/graph/VertScrollBarPanel.h"

namespace view_test {
namespace {

// A second pane that records the document updates it receives, with the
// document's end time at that moment.
class RecordingPane : public COrvalenVisWnd {
public:
    explicit RecordingPane(CView* view) : COrvalenVisWnd(view, false, false) {}

    CString GetCaption() override { return L"Recorder"; }
    std::int64_t GetTimePosition() override { return 0; }
    void ScrollToTime(std::int64_t time) override { scrolledTo.push_back(time); }
    void OnNewData(bool, std::int64_t) override {}
    CString GetViewState() override { return L""; }
    void SetViewState(const std::vector<CString>&) override {}
    void GoToBeginOfDocument() override {}
    void GoToEndOfDocument() override {}
    void OnDocUpdate(CView*, LPARAM hint, CObject*) override {
        hints.push_back(hint);
        endTimes.push_back(GetDocument()->GetEndTime());
    }
    void OnActivatePane(bool active) override { activations.push_back(active); }

    std::vector<LPARAM> hints;
    std::vector<std::int64_t> endTimes;
    std::vector<std::int64_t> scrolledTo;
    std::vector<bool> activations;
};

class OrvalenView : public ViewFrameTest {
protected:
    void SetUp() override {
        ViewFrameTest::SetUp();
        savedTabBarWidth = ViewValues::Instance().initialTabBarWidth;
        // Bare rows, whatever plug-ins earlier tests of the process registered:
        // another plug-in's value ranges can change when the document
        // resynchronises, which adds an update of its own.
        pane_test::UseBarePlugins();
        OpenInFrame();
    }
    void TearDown() override {
        ViewValues::Instance().initialTabBarWidth = savedTabBarWidth;
        SetProgramOptionsHandler(nullptr);
        ViewFrameTest::TearDown();
    }
    // The view's client size.
    void Resize(int cx, int cy) {
        CRect frameRect, client;
        frame->GetWindowRect(&frameRect);
        frame->GetClientRect(&client);
        frame->SetWindowPos(nullptr, 0, 0, cx + frameRect.Width() - client.Width(),
                            cy + frameRect.Height() - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
        Pump();
    }
    CRect ChildRect(CWnd& child) {
        CRect rect;
        child.GetWindowRect(&rect);
        view->ScreenToClient(&rect);
        return rect;
    }
    RecordingPane* AddRecorder() {
        auto pane = std::make_unique<RecordingPane>(view);
        RecordingPane* recorder = pane.get();
        EXPECT_TRUE(view->AddPane(std::move(pane)));
        CRect client;
        view->GetClientRect(&client);
        view->LayoutPanes(client.Width(), client.Height());
        return recorder;
    }
    void MoveDivider(int position) {
        CDivider::Notification notification{
            {view->GetDivider().m_hWnd, COrvalenView::kDividerId, OCN_VALUECHANGED}, position};
        view->SendMessage(WM_NOTIFY, COrvalenView::kDividerId, reinterpret_cast<LPARAM>(&notification));
        Pump();
    }

    std::int32_t savedTabBarWidth = 0;
};

TEST_F(OrvalenView, ADocumentInAFrameShowsItsGraphOnTheFirstTab) {
    // The graph and the table.
    EXPECT_EQ(view->GetPaneCount(), 2);
    ASSERT_NE(dynamic_cast<CVisTable*>(view->GetPane(1)), nullptr);
    EXPECT_EQ(view->GetPane(1)->GetDlgCtrlID(), 1);
    EXPECT_FALSE(view->GetPane(1)->IsWindowVisible());
    EXPECT_EQ(view->GetActivePane(), graph);
    EXPECT_EQ(view->GetTabStrip().GetCurSel(), 0);
    EXPECT_TRUE(graph->IsWindowVisible());
    EXPECT_EQ(graph->GetDlgCtrlID(), 0);
    EXPECT_EQ(view->GetTabStrip().GetDlgCtrlID(), static_cast<int>(COrvalenView::kTabStripId));
    EXPECT_EQ(view->GetDivider().GetDlgCtrlID(), static_cast<int>(COrvalenView::kDividerId));
    EXPECT_NE(view->GetStyle() & WS_CLIPCHILDREN, 0u);
    // The document finds the view and its panes.
    EXPECT_EQ(dynamic_cast<IOrvalenView*>(view), static_cast<IOrvalenView*>(view));
    EXPECT_EQ(view->SelectPane(5), nullptr);
    EXPECT_EQ(view->SelectPane(0), graph);
}

TEST_F(OrvalenView, PanesStripDividerAndBandShareTheClientArea) {
    Resize(1000, 600);
    const int h = view->GetTabStrip().GetHeight();
    const int width = view->GetTabBarWidth();
    EXPECT_EQ(ChildRect(view->GetTabStrip()), CRect(0, 600 - h, width, 600));
    EXPECT_EQ(ChildRect(view->GetDivider()), CRect(width, 600 - h, width + 6, 600));
    EXPECT_EQ(ChildRect(*graph), CRect(0, 0, 1000, 600 - h - 4));
}

TEST_F(OrvalenView, ANarrowViewNarrowsTheStripButKeepsTheWidthForWhenItGrows) {
    MoveDivider(300);
    Resize(250, 400);
    const int h = view->GetTabStrip().GetHeight();
    EXPECT_EQ(ChildRect(view->GetTabStrip()), CRect(0, 400 - h, 244, 400));
    EXPECT_EQ(ChildRect(view->GetDivider()).left, 244);
    EXPECT_EQ(view->GetTabBarWidth(), 300);
    Resize(800, 400);
    EXPECT_EQ(ChildRect(view->GetTabStrip()).Width(), 300);
}

TEST_F(OrvalenView, TheDividersWidthIsKeptForViewsOpenedLater) {
    MoveDivider(321);
    EXPECT_EQ(view->GetTabBarWidth(), 321);
    EXPECT_EQ(ViewValues::Instance().initialTabBarWidth, 321);
    EXPECT_EQ(ChildRect(view->GetTabStrip()).Width(), 321);
    COrvalenView later;
    EXPECT_EQ(later.GetTabBarWidth(), 321);
}

TEST_F(OrvalenView, HintZeroReachesThePanesAsElevenOnly) {
    RecordingPane* recorder = AddRecorder();
    document->UpdateAllViews(nullptr, kHintAll, nullptr);
    document->UpdateAllViews(nullptr, kHintFlags, nullptr);
    EXPECT_EQ(recorder->hints, (std::vector<LPARAM>{kHintMarkerStyle, kHintFlags}));
}

TEST_F(OrvalenView, HintSevenResynchronisesTheDocumentBeforeThePanesSeeIt) {
    RecordingPane* recorder = AddRecorder();
    const std::int64_t end = document->GetEndTime();
    document->SetEndTime(end - 1'000'000);
    document->UpdateAllViews(nullptr, kHintExternal, nullptr);
    ASSERT_EQ(recorder->hints, std::vector<LPARAM>{kHintExternal});
    EXPECT_EQ(recorder->endTimes, std::vector<std::int64_t>{end});
}

TEST_F(OrvalenView, TheTabsSwitchPanesAndTheGraphAndTableCommandsSelectAndMarkThem) {
    CVisTable* table = dynamic_cast<CVisTable*>(view->GetPane(1));
    ASSERT_NE(table, nullptr);
    view->SendMessage(WM_COMMAND, ID_VIEW_TABLE, 0);
    Pump();
    EXPECT_EQ(view->GetActivePane(), table);
    EXPECT_TRUE(table->IsWindowVisible());
    EXPECT_FALSE(graph->IsWindowVisible());

    struct RadioProbe : CCmdUI {
        int radio = -1;
        void SetRadio(BOOL on) override { radio = on ? 1 : 0; }
    };
    RadioProbe graphEntry, tableEntry;
    graphEntry.m_nID = ID_VIEW_GRAPH;
    tableEntry.m_nID = ID_VIEW_TABLE;
    view->OnCmdMsg(ID_VIEW_GRAPH, CN_UPDATE_COMMAND_UI, &graphEntry, nullptr);
    view->OnCmdMsg(ID_VIEW_TABLE, CN_UPDATE_COMMAND_UI, &tableEntry, nullptr);
    EXPECT_EQ(graphEntry.radio, 0);
    EXPECT_EQ(tableEntry.radio, 1);

    view->SendMessage(WM_COMMAND, ID_VIEW_GRAPH, 0);
    Pump();
    EXPECT_TRUE(graph->IsWindowVisible());
    EXPECT_FALSE(table->IsWindowVisible());

    // A recorder added later hears of its activation and deactivation.
    RecordingPane* recorder = AddRecorder();
    view->SelectPane(2);
    Pump();
    view->SelectPane(0);
    Pump();
    EXPECT_EQ(recorder->activations, (std::vector<bool>{true, false}));
}

TEST_F(OrvalenView, CtrlTShowsTheTableAndCtrlGTheGraph) {
    HACCEL keys = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_ORVALENTYPE));
    ASSERT_NE(keys, nullptr);
    auto press = [&](int key) {
        view->SetFocus();
        platform::SimulateKey(VK_CONTROL, true);
        platform::SimulateKey(key, true);
        platform::SimulateKey(key, false);
        platform::SimulateKey(VK_CONTROL, false);
        // The frame's accelerators, as the application's message loop uses them.
        test::PumpMessages([&](MSG& msg) { return ::TranslateAcceleratorW(frame->m_hWnd, keys, &msg) != 0; });
    };
    press('T');
    CVisTable* table = dynamic_cast<CVisTable*>(view->GetActivePane());
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsWindowVisible());
    // The table shows the document's first rows.
    ::UpdateWindow(table->m_hWnd);
    Pump();
    EXPECT_GT(table->GetRowsDrawn(), 0);
    EXPECT_EQ(table->GetFirstShownTime(), table->BuildTable(document->GetStartTime(), 1).StepRows(0));
    press('G');
    EXPECT_EQ(view->GetActivePane(), graph);
    EXPECT_FALSE(table->IsWindowVisible());

    // "Graph View" of the table shows the graph at the table's current row.
    press('T');
    table->SetFocus();
    platform::SimulateKey(VK_END, true);
    platform::SimulateKey(VK_END, false);
    Pump();
    ASSERT_TRUE(table->GetCurrentTime());
    table->SendMessage(WM_COMMAND, CVisTable::kCmdGraphView);
    Pump();
    EXPECT_EQ(view->GetActivePane(), graph);
}

TEST_F(OrvalenView, TheKeysFollowTheTabsAndAClickIntoTheTableTakesThem) {
    CVisTable* table = dynamic_cast<CVisTable*>(view->GetPane(1));
    ASSERT_NE(table, nullptr);
    DWORD clock = 1000;
    auto click = [&](CWnd& window, CPoint point) {
        ::ClientToScreen(window.m_hWnd, &point);
        clock += 1000;  // never a double click
        platform::SimulateMouseButton(platform::MouseButton::Left, true, point, clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, point, clock + 10);
        Pump();
    };
    auto key = [](int vk) {
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
        Pump();
    };
    // A click on the table's tab while the graph has the keys.
    graph->SetFocus();
    ASSERT_EQ(::GetFocus(), graph->m_hWnd);
    CTabTool& strip = view->GetTabStrip();
    for (int x = 2; strip.GetCurSel() != 1 && x < ChildRect(strip).Width(); x += 4)
        click(strip, CPoint(x, strip.GetHeight() / 2));
    ASSERT_EQ(view->GetActivePane(), table);
    EXPECT_EQ(::GetFocus(), table->m_hWnd);

    // The keys move the table, not the hidden graph's rows and current signal.
    const int currentSignal = document->GetCurrentIndex();
    const auto graphRows = Context().vertScrollBar->GetPosition();
    key(VK_DOWN);  // the first row becomes the current one
    key(VK_DOWN);
    ASSERT_TRUE(table->GetCurrentTime().has_value());
    const std::int64_t second = *table->GetCurrentTime();
    for (int vk : {VK_NEXT, VK_END})
        key(vk);
    EXPECT_GT(*table->GetCurrentTime(), second);
    key(VK_HOME);
    EXPECT_LT(*table->GetCurrentTime(), second);
    EXPECT_EQ(document->GetCurrentIndex(), currentSignal);
    EXPECT_EQ(Context().vertScrollBar->GetPosition(), graphRows);

    // The graph's command takes them back to the graph, the table's to the table.
    view->SendMessage(WM_COMMAND, ID_VIEW_GRAPH, 0);
    Pump();
    EXPECT_EQ(::GetFocus(), graph->m_hWnd);
    view->SendMessage(WM_COMMAND, ID_VIEW_TABLE, 0);
    Pump();
    EXPECT_EQ(::GetFocus(), table->m_hWnd);

    // A click into the table's rows gives it the keys, as one into the graph does.
    strip.SetFocus();
    ASSERT_EQ(::GetFocus(), strip.m_hWnd);
    CRect rows;
    table->GetClientRect(&rows);
    click(*table, CPoint(rows.Width() / 2, rows.Height() / 2));
    EXPECT_EQ(::GetFocus(), table->m_hWnd);
}

TEST_F(OrvalenView, ScrollingGoesToEveryPaneOrTheActiveOne) {
    RecordingPane* recorder = AddRecorder();
    view->ScrollToTime(5, false);
    EXPECT_TRUE(recorder->scrolledTo.empty());
    view->ScrollToTime(7, true);
    EXPECT_EQ(recorder->scrolledTo, std::vector<std::int64_t>{7});
}

TEST_F(OrvalenView, RefreshRedrawsThePanesAndAdjustTimeFormatOpensTheOptionsAtPageOne) {
    RecordingPane* recorder = AddRecorder();
    view->SendMessage(WM_COMMAND, ID_VIEW_REFRESH, 0);
    EXPECT_EQ(recorder->hints, std::vector<LPARAM>{kHintMarkerStyle});

    static int page = -1;
    SetProgramOptionsHandler([](int p) { page = p; });
    view->SendMessage(WM_COMMAND, ID_ADJUST_TIME_FORMAT, 0);
    EXPECT_EQ(page, 1);
}

TEST_F(OrvalenView, PictureOfANarrowedViewShowsTheSelectedTabButtonsDividerAndBottomBand) {
    AddRecorder();
    view->GetTabStrip().SelectTab(0);
    Resize(1280, 800);
    // So narrow that "Graph" and "Recorder" no longer fit.
    MoveDivider(60);
    CRect client;
    view->GetClientRect(&client);
    const int h = view->GetTabStrip().GetHeight();
    ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    ASSERT_TRUE(view->GetTabStrip().IsOverflowing());

    // The scroll buttons at the strip's right end, the divider right of it,
    // the button-face bottom line and the band above it.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const CRect strip = ChildRect(view->GetTabStrip());
    EXPECT_EQ(strip, CRect(0, client.bottom - h, 60, client.bottom));
    const CRect right = view->GetTabStrip().RightButtonRect();
    EXPECT_EQ(platform::GetWindowPixel(view->GetTabStrip().m_hWnd, right.left + 3, right.top + 3), face);
    EXPECT_EQ(platform::GetWindowPixel(view->m_hWnd, 400, client.bottom - h / 2), face);
    EXPECT_EQ(platform::GetWindowPixel(view->m_hWnd, 400, client.bottom - h - 2), face);
    EXPECT_EQ(ChildRect(view->GetDivider()).left, 60);

    // The whole view, as the surfaces of the view and its children hold it.
    CClientDC source(view);
    CDC memory;
    memory.CreateCompatibleDC(&source);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&source, client.Width(), client.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.BitBlt(0, 0, client.Width(), client.Height(), &source, 0, 0, SRCCOPY);
    for (CWnd* child : {static_cast<CWnd*>(graph), static_cast<CWnd*>(&view->GetTabStrip()),
                        static_cast<CWnd*>(&view->GetDivider())}) {
        const CRect rect = ChildRect(*child);
        CClientDC childDc(child);
        memory.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &childDc, 0, 0, SRCCOPY);
    }
    // What the screen shows, pixel for pixel, at a few points.
    for (const CPoint point : {CPoint(right.left + 3, client.bottom - h + right.top + 3), CPoint(400, client.bottom - 2),
                               CPoint(400, client.bottom - h - 2), CPoint(200, 200)}) {
        POINT screen = point;
        ::ClientToScreen(view->m_hWnd, &screen);
        EXPECT_EQ(memory.GetPixel(point.x, point.y), platform::GetScreenPixel(screen)) << point.x << "," << point.y;
    }
    views_test::SavePicture(memory, "orvalen-view.png");
    memory.SelectObject(old);
}

}  // namespace
}  // namespace view_test
