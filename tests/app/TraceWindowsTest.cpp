// The program with its own document template on generated traces, as a
// person meets it: a trace opens zoomed to its data with its numbers whole in
// the graph and the table, document windows maximised, restored and opened
// once more, the tool bars' buttons following their menu entries, and a
// trace with a damaged block offered for repair, also one that another
// program's request opened.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/COrvalenApp.h"
#include "app/CopyDataRequest.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/Document.h"
#include "foundation/renderer/Renderer.h"
#include "platform/commdlg/dialog_answers.h"
#include "platform/user/foreign.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf16.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ProgramSettings.h"
#include "storage/common/BlockManagerStatistics.h"
#include "storage/trace/Trace.h"
#include "tests/app/AwaitSessionEnd.h"
#include "tests/app/MenuEntryState.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/PumpMessages.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenView.h"
#include "views/CVisTable.h"
#include "views/ValueTexts.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/SampleBarPanel.h"
#include "views/graph/SignalAxisPanel.h"
#include "views/layout/GripPanel.h"
#include "views/util/ThreadPool.h"

namespace trace_windows_test {
namespace {

namespace fs = std::filesystem;

class TraceWindows : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-windows-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        platform::SetProcessMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            if (request.dialog != nullptr) return onDialog ? onDialog(request.dialog) : IDCANCEL;
            boxes.push_back(request);
            return onBox ? onBox(request) : IDOK;
        });
    }
    void TearDown() override {
        platform::SetProcessMessageBoxAnswerer({});
        fs::remove_all(m_folder);
    }

    int Run(const std::function<void(CMainFrame*)>& script) {
        app_test::CScriptedProgram app;
        app.script = script;
        return app_test::RunProgram();
    }

    // A demonstration trace: every numeric type (QWORD with 13 digits among
    // them) and the further types, 3 seconds of samples 1 ms apart.
    std::wstring Demo() {
        tools::TraceGeneratorOptions options;
        options.sources = 2;
        options.numericSignals = 12;
        options.samplesPerSignal = 3000;
        options.samplePeriod = 1'000'000;
        options.samplesPerBlock = 500;
        options.demo = true;
        return Generate(options);
    }

    std::wstring Generate(const tools::TraceGeneratorOptions& options) {
        const std::wstring path = platform::Utf8ToWide((m_folder / "demo.ovtrace").string());
        EXPECT_EQ(tools::GenerateTrace(path, options), DM::StorageResult::Ok);
        return path;
    }

    // Four numeric signals of 10 blocks each, 10 blocks damaged from the
    // first on; empty when the damage could not be done.
    std::wstring DamagedTrace() {
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 4;
        options.samplesPerSignal = 1000;
        options.samplesPerBlock = 100;
        const std::wstring path = Generate(options);
        return doc_test::DamageDataBlocks(path, 10) == 10 ? path : std::wstring();
    }

    // The active document's table pane, shown and painted; null without one.
    static CVisTable* ShowTable() {
        COrvalenView* view = GetActiveOrvalenView();
        if (view == nullptr)
            return nullptr;
        view->SelectPane(1);
        auto* table = dynamic_cast<CVisTable*>(view->GetActivePane());
        if (table == nullptr)
            return nullptr;
        test::PumpMessages();
        table->UpdateWindow();
        return table;
    }

    static CVisGraphNg* ActiveGraph() {
        COrvalenView* view = GetActiveOrvalenView();
        return view != nullptr ? view->GetGraph() : nullptr;
    }

    // Opens the trace in the main frame shown as asked; the check gets the graph.
    int RunOnOpened(const std::wstring& path, int show, const std::function<void(CVisGraphNg&)>& check) {
        return Run([&](CMainFrame* frame) {
            frame->ShowWindow(show);
            test::PumpMessages();
            ASSERT_NE(AfxGetApp()->OpenDocumentFile(path.c_str()), nullptr);
            test::PumpMessages();
            CVisGraphNg* graph = ActiveGraph();
            ASSERT_NE(graph, nullptr);
            check(*graph);
        });
    }

    fs::path m_folder;
    std::vector<platform::MessageBoxRequest> boxes;
    std::function<int(const platform::MessageBoxRequest&)> onBox;
    std::function<int(HWND dialog)> onDialog;
};

// The width of text in the font of the renderer's stock font.
int TextWidth(common::renderer::Renderer& renderer, common::renderer::StockFont font,
              const std::wstring& text) {
    return renderer.GetTextExtentI(text.c_str(), renderer.GetStockFont(font)).width;
}

TEST_F(TraceWindows, ATraceOpensZoomedToItsDataWithItsNumbersWhole) {
    const std::wstring path = Demo();
    EXPECT_EQ(
        RunOnOpened(
            path, SW_SHOWMAXIMIZED,
            [&](CVisGraphNg& opened) {
                CVisGraphNg* graph = &opened;
                vis::graph::GraphContext& context = graph->GetContext();
                doc::Document& document = *context.document;

                // The data spans the curve area from edge to edge.
                const vis::layout::RectI area = context.graph->GetRect();
                EXPECT_LE(std::abs(context.TimeToX(document.GetStartTime()) - area.left), 1);
                EXPECT_LE(std::abs(context.TimeToX(document.GetEndTime()) - (area.right - 1)), 1);

                // The value axes are as wide as their widest labels, more
                // than the built-in 46 pixels for the QWORD's 13 digits.
                const int needed = context.signalAxis->NeededWidth();
                EXPECT_GT(needed, vis::graph::GraphMetrics{}.axisWidth);
                EXPECT_GE(context.signalAxis->GetRect().Width(), needed);
                // A stack of two signals of different ranges shows two axes side by side.
                std::vector<doc::Signal*>& signals = document.GetSignals();
                for (doc::Signal* signal : signals) signal->SetSelected(false);
                signals[0]->SetSelected(true);
                signals[1]->SetSelected(true);
                graph->SendMessage(WM_COMMAND, ID_ARRANGE_IN_STACK);
                test::PumpMessages();
                ASSERT_EQ(signals[0]->GetStackIndex(), signals[1]->GetStackIndex());
                ASSERT_NE(signals[0]->GetStackIndex(), -1);
                EXPECT_GE(context.signalAxis->GetRect().Width(), context.signalAxis->NeededWidth());

                // On this small screen the sample bar's long values would
                // leave the curves a strip: it takes half the room they share.
                const auto barWidth = [&] { return context.sampleBar->GetPreferredSize(vis::layout::kHorizontal); };
                const int shared = context.graph->GetRect().Width() + context.sampleBar->GetRect().Width();
                EXPECT_LE(barWidth(), shared / 2);
                // Where the room allows, each value column holds the numbers'
                // last values whole, also of rows out of view.
                CRect window;
                graph->GetWindowRect(&window);
                graph->SetWindowPos(nullptr, 0, 0, 2400, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
                test::PumpMessages();
                EXPECT_LT(barWidth(), (context.graph->GetRect().Width() + context.sampleBar->GetRect().Width()) / 2);
                common::renderer::Renderer* renderer = context.sampleBar->CreateRenderer();
                ASSERT_NE(renderer, nullptr);
                const int column = barWidth() / 3;  // R, B, last
                for (doc::Signal* signal : signals) {
                    // Texts of any length (strings, bytes) are shortened.
                    if (!signal->IsVisible() || !vis::ShowsNumbers(*signal) || signal->GetSampleCount() == 0)
                        continue;
                    std::wstring last;
                    ASSERT_TRUE(signal->GetSampleAtIndex(signal->GetLastValueSample(), nullptr, &last,
                                                         nullptr, nullptr));
                    EXPECT_LE(TextWidth(*renderer, common::renderer::StockFont::Bold, last) + 6, column - 1)
                        << platform::WideToUtf8(signal->GetName()) << " " << platform::WideToUtf8(last);
                }
                context.sampleBar->ReleaseRenderer(renderer);

                // The table: no time and no QWORD value shortened in its first page.
                CVisTable* table = ShowTable();
                ASSERT_NE(table, nullptr);
                ASSERT_GT(table->GetRowsDrawn(), 0);
                std::vector<std::int64_t> checked{0};  // the time column (-1) and the QWORD columns
                for (std::size_t i = 0; i < signals.size(); ++i)
                    if (signals[i]->GetGuiSignal()->GetTypeId() == 14)
                        checked.push_back(static_cast<std::int64_t>(i) + 1);
                ASSERT_GT(checked.size(), 1u);
                for (const auto& [key, tip] : table->GetToolTips()) {
                    if (key < (std::int64_t{1} << 32)) continue;  // a caption's tip
                    const std::int64_t columnKey = key & 0xFFFFFFFF;
                    EXPECT_EQ(std::find(checked.begin(), checked.end(), columnKey), checked.end())
                        << "row " << (key >> 32) - 1 << " column " << columnKey - 1 << " shortened";
                }
            }),
        0);
}

// The numbers of the graph and the table whole at the default widths in the
// interface font, on a plain trace and on the demonstration, in a format of
// each precision and in relative time, chosen once the trace is open: the
// value axes as wide as their labels take where they are drawn (what a
// double click on the column's grip gives), no time of the table's first page
// shortened.
TEST_F(TraceWindows, NumbersAreWholeAtTheDefaultWidthsInEachTimeFormat) {
    struct Case {
        const char* name;
        bool demo;
        bool relative;
        int format;  // of the time line: absolute 0..7, relative 8..15
    };
    const Case cases[] = {
        {"plain, ms", false, false, 1},        {"plain, microseconds", false, false, 2},
        {"plain, ns", false, false, 3},        {"plain, relative ns", false, true, 11},
        {"demonstration, ns", true, false, 3},
    };
    tools::TraceGeneratorOptions plain;
    plain.seed = 11;
    plain.sources = 1;
    plain.numericSignals = 2;
    plain.samplesPerSignal = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = c.demo ? Demo() : Generate(plain);
        EXPECT_EQ(Run([&](CMainFrame* frame) {
                      frame->ShowWindow(SW_SHOWMAXIMIZED);
                      test::PumpMessages();
                      ASSERT_NE(AfxGetApp()->OpenDocumentFile(path.c_str()), nullptr);
                      test::PumpMessages();
                      vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
                      const bool relative = settings.IsRelativeTime();
                      const int absoluteFormat = settings.GetStoredFormat(false);
                      const int relativeFormat = settings.GetStoredFormat(true);
                      settings.SetTimeFormats(c.relative, c.relative ? absoluteFormat : c.format,
                                              c.relative ? c.format : relativeFormat);
                      static_cast<COrvalenApp*>(AfxGetApp())->UpdateAllDocuments(kHintDisplaySettings);
                      test::PumpMessages();

                      CVisGraphNg* graph = ActiveGraph();
                      ASSERT_NE(graph, nullptr);
                      vis::graph::GraphContext& context = graph->GetContext();
                      graph->UpdateWindow();
                      const int axis = context.signalAxis->GetPreferredSize(vis::layout::kHorizontal);
                      context.signalAxis->FitWidth({}, 0);
                      graph->UpdateWindow();
                      EXPECT_EQ(context.signalAxis->GetPreferredSize(vis::layout::kHorizontal), axis);

                      CVisTable* table = ShowTable();
                      ASSERT_NE(table, nullptr);
                      ASSERT_GT(table->GetRowsDrawn(), 0);
                      for (const auto& [key, tip] : table->GetToolTips())
                          EXPECT_FALSE(key >= (std::int64_t{1} << 32) && (key & 0xFFFFFFFF) == 0)
                              << "row " << (key >> 32) - 1
                              << " shortened: " << platform::WideToUtf8(tip.texts.front());
                      settings.SetTimeFormats(relative, absoluteFormat, relativeFormat);
                  }),
                  0);
    }
}

// The opening zoom shows at most about 134 ms per pixel (2^-27 pixels per
// ns): a trace longer than the curves hold at that scale opens at it from its
// start, in a main window of its first size as maximised, and the time scroll
// bar reaches its end.
TEST_F(TraceWindows, ALongTraceOpensFromItsStartAtTheOpeningZoomsWidestScale) {
    tools::TraceGeneratorOptions options;
    options.sources = 1;
    options.numericSignals = 1;
    options.samplesPerSignal = 6000;
    options.samplePeriod = 100'000'000;  // 10 minutes: more than 4000 pixels at 134 ms per pixel
    options.samplesPerBlock = 500;
    const std::wstring path = Generate(options);
    for (const int show : {SW_SHOWNORMAL, SW_SHOWMAXIMIZED}) {
        SCOPED_TRACE(show);
        EXPECT_EQ(RunOnOpened(path, show,
                              [&](CVisGraphNg& graph) {
                                  vis::graph::GraphContext& context = graph.GetContext();
                                  const doc::Document& document = *context.document;
                                  const vis::layout::RectI area = context.graph->GetRect();
                                  ASSERT_GT(area.Width(), 1);
                                  EXPECT_EQ(context.horzScrollBar->GetScale(),
                                            vis::graph::GraphContext::kInitialScale);
                                  EXPECT_EQ(context.TimeToX(document.GetStartTime()), area.left);
                                  EXPECT_GT(context.TimeToX(document.GetEndTime()), area.right);
                                  graph.GoToEndOfDocument();
                                  EXPECT_LE(
                                      std::abs(context.TimeToX(document.GetEndTime()) - (area.right - 1)), 1);
                              }),
                  0);
    }
}

TEST_F(TraceWindows, DocumentWindowsMaximisedRestoredAndOpenedOnceMore) {
    const std::wstring path = Demo();
    EXPECT_EQ(Run([&](CMainFrame* frame) {
                  frame->ShowWindow(SW_SHOWMAXIMIZED);
                  ASSERT_NE(AfxGetApp()->OpenDocumentFile(path.c_str()), nullptr);
                  test::PumpMessages();
                  CChildFrame* first = GetActiveChildFrame();
                  ASSERT_NE(first, nullptr);

                  // Maximised: the window's buttons stand at the right end of the menu bar.
                  frame->MDIMaximize(first);
                  test::PumpMessages();
                  HMENU bar = ::GetMenu(frame->m_hWnd);
                  const int items = ::GetMenuItemCount(bar);
                  ASSERT_GE(items, 4);
                  EXPECT_EQ(::GetMenuItemID(bar, items - 2), static_cast<UINT>(SC_RESTORE));
                  EXPECT_EQ(::GetMenuItemID(bar, items - 1), static_cast<UINT>(SC_CLOSE));

                  // Restored: the view paints its whole bottom line.
                  frame->MDIRestore(first);
                  test::PumpMessages();
                  COrvalenView* view = GetActiveOrvalenView();
                  ASSERT_NE(view, nullptr);
                  view->UpdateWindow();
                  test::PumpMessages();
                  CRect client;
                  view->GetClientRect(&client);
                  const int h = view->GetTabStrip().GetHeight();
                  const int x = view->GetDivider().GetPosition() + COrvalenView::kDividerWidth + 40;
                  ASSERT_LT(x, client.right - h);
                  EXPECT_EQ(platform::GetWindowPixel(view->m_hWnd, x, client.bottom - h / 2),
                            ::GetSysColor(COLOR_BTNFACE));

                  // New Window: a second window of the document, numbered, with
                  // the first one's columns.
                  const int axisWidth = ActiveGraph()->GetContext().axisColumn->GetPreferredSize(0);
                  frame->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
                  test::PumpMessages();
                  CChildFrame* second = GetActiveChildFrame();
                  ASSERT_NE(second, first);
                  CString title;
                  first->GetWindowText(title);
                  EXPECT_EQ(title, CString(L"demo.ovtrace:1"));
                  second->GetWindowText(title);
                  EXPECT_EQ(title, CString(L"demo.ovtrace:2"));
                  EXPECT_EQ(ActiveGraph()->GetContext().axisColumn->GetPreferredSize(0), axisWidth);
              }),
              0);
}

using app_test::EntryState;
using app_test::MenuEntryState;

// The buttons of both tool bars take their states from the same command
// update as the menus (the frame's idle update), with the graph focused
// and without any document, and a click sends the button's command to the
// active view.
TEST_F(TraceWindows, ToolBarButtonsAreEnabledAsTheirMenuEntriesAndSendTheirCommands) {
    const std::wstring path = Demo();
    EXPECT_EQ(Run([&](CMainFrame* frame) {
                  frame->ShowWindow(SW_SHOWMAXIMIZED);
                  test::PumpMessages();
                  const auto buttonsOf = [&](COrvalenToolBar& bar) {
                      std::vector<UINT> ids;
                      for (int i = 0; i < bar.GetCount(); ++i)
                          if (bar.GetItemID(i) != ID_SEPARATOR)
                              ids.push_back(bar.GetItemID(i));
                      return ids;
                  };
                  const auto buttonState = [](COrvalenToolBar& bar, UINT id) {
                      return EntryState{bar.SendMessage(TB_ISBUTTONENABLED, id) != 0,
                                        bar.SendMessage(TB_ISBUTTONCHECKED, id) != 0};
                  };
                  const auto idle = [] {
                      test::PumpMessages();
                      AfxGetApp()->OnIdle(0);
                  };
                  ASSERT_EQ(buttonsOf(frame->m_zoomBar).size() + buttonsOf(frame->m_markBar).size(), 8u);

                  // Without a document no button has a command to send.
                  idle();
                  for (COrvalenToolBar* bar : {&frame->m_zoomBar, &frame->m_markBar})
                      for (UINT id : buttonsOf(*bar))
                          EXPECT_FALSE(buttonState(*bar, id).enabled) << id;

                  ASSERT_NE(AfxGetApp()->OpenDocumentFile(path.c_str()), nullptr);
                  test::PumpMessages();
                  CVisGraphNg* graph = ActiveGraph();
                  ASSERT_NE(graph, nullptr);
                  graph->SetFocus();
                  idle();
                  HMENU menu = ::GetMenu(frame->m_hWnd);
                  int enabled = 0;
                  for (COrvalenToolBar* bar : {&frame->m_zoomBar, &frame->m_markBar})
                      for (UINT id : buttonsOf(*bar)) {
                          const std::optional<EntryState> entry = MenuEntryState(frame, menu, id);
                          ASSERT_TRUE(entry.has_value()) << id;
                          EXPECT_EQ(buttonState(*bar, id), *entry) << id;
                          enabled += entry->enabled ? 1 : 0;
                      }
                  EXPECT_GE(enabled, 6);  // all but zooming out and to the cursors

                  // A click on a button: its command, as the menu entry's.
                  const auto click = [&](COrvalenToolBar& bar, UINT id, DWORD time) {
                      CRect button;
                      bar.GetItemRect(bar.CommandToIndex(id), &button);
                      CPoint at = button.CenterPoint();
                      bar.ClientToScreen(&at);
                      platform::SimulateMouseButton(platform::MouseButton::Left, true, at, time);
                      platform::SimulateMouseButton(platform::MouseButton::Left, false, at, time + 10);
                      idle();
                  };
                  vis::graph::GraphContext& context = graph->GetContext();
                  const doc::Document& document = *context.document;
                  const auto shownWidth = [&] {
                      return context.TimeToX(document.GetEndTime()) - context.TimeToX(document.GetStartTime());
                  };
                  const int before = shownWidth();
                  click(frame->m_zoomBar, ID_ZOOM_IN, 1000);
                  EXPECT_GT(shownWidth(), before);
                  EXPECT_TRUE(buttonState(frame->m_zoomBar, ID_ZOOM_OUT).enabled);
                  click(frame->m_markBar, ID_SET_FLAGS, 3000);
                  EXPECT_EQ(buttonState(frame->m_markBar, ID_SET_FLAGS), (EntryState{true, true}));
                  EXPECT_EQ(MenuEntryState(frame, menu, ID_SET_FLAGS), (EntryState{true, true}));
              }),
              0);
}

TEST_F(TraceWindows, ADamagedBlockIsToldOnceAndTheRepairOpensTheTraceAgain) {
    const std::wstring path = doc_test::WriteTraceWithADamagedMiddleBlock(
        platform::Utf8ToWide((m_folder / "damaged.ovtrace").string()));
    CString damaged;
    damaged.LoadString(IDS_TRACE_DAMAGED);
    onBox = [&](const platform::MessageBoxRequest& request) {
        return request.text == damaged.GetString() ? IDYES : IDOK;
    };
    int repairs = 0;
    onDialog = [&](HWND dialog) {
        ++repairs;
        return doc_test::PressRepair(dialog);
    };
    EXPECT_EQ(
        Run([&](CMainFrame*) {
            auto* document = dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(path.c_str()));
            ASSERT_NE(document, nullptr);
            // A reader (here the table's) reaches the damaged block.
            std::wstring text;
            EXPECT_FALSE(document->GetSignals()[0]->GetSampleAtIndex(15, nullptr, &text, nullptr, nullptr));
            document->UpdateData(false);
            document->UpdateData(false);
            test::PumpMessages();
            // The document closed, the file was repaired and opened again.
            EXPECT_EQ(repairs, 1);
            EXPECT_EQ(AfxGetApp()->GetOpenDocumentCount(), 1);
            COrvalenDoc* repaired = GetActiveOrvalenDoc();
            ASSERT_NE(repaired, nullptr);
            EXPECT_EQ(repaired->GetPathName(), CString(path.c_str()));
            doc::Signal& signal = *repaired->GetSignals()[0];
            for (std::int64_t i = 0; i < signal.GetSampleCount(); ++i)
                EXPECT_TRUE(signal.GetSampleAtIndex(i, nullptr, &text, nullptr, nullptr)) << i;
            DM::BlockManagerStatistics statistics;
            repaired->GetTraceHandle()->GetStatistics(statistics);
            EXPECT_EQ(statistics.damagedReads, 0u);
        }),
        0);
    int told = 0;
    for (const platform::MessageBoxRequest& box : boxes) told += box.text == damaged.GetString() ? 1 : 0;
    EXPECT_EQ(told, 1);
}

// Another program's request opens a trace whose first blocks are damaged
// (the open's own refresh reads them): the request is answered once the open
// is done, and the damage is told afterwards, outside the request's handling,
// over the main window with the trace's window shown.
TEST_F(TraceWindows, ADamagedTraceOpenedByARequestIsAnsweredBeforeItsDamageIsTold) {
    const std::wstring path = DamagedTrace();
    ASSERT_FALSE(path.empty());
    CString damaged;
    damaged.LoadString(IDS_TRACE_DAMAGED);
    std::atomic<bool> answered{false};
    std::atomic<bool> told{false};
    struct Told {
        bool answered = false;
        bool inRequest = false;
        bool overMainWindow = false;
        bool windowShowsTheTrace = false;
    };
    std::optional<Told> whenTold;
    onBox = [&](const platform::MessageBoxRequest& request) {
        if (request.text != damaged.GetString())
            return IDOK;
        CChildFrame* frame = GetActiveChildFrame();
        CDocument* shown = frame != nullptr ? frame->GetActiveDocument() : nullptr;
        whenTold = Told{answered.load(), ::InSendMessage() != FALSE, request.owner == AfxGetMainWnd()->m_hWnd,
                        shown != nullptr && shown->GetPathName() == CString(path.c_str()) &&
                            frame->IsWindowVisible() != FALSE};
        told = true;
        return IDNO;
    };
    std::thread sender;
    app_test::CScriptedProgram app;
    app.closeAfterScript = false;
    app.script = [&](CMainFrame* frame) {
        const HWND target = frame->m_hWnd;
        sender = std::thread([&, target] {
            std::u16string text = platform::WideToUtf16(path);
            text.push_back(u'\0');
            platform::DeliverForeignCopyData(target, static_cast<ULONG_PTR>(CopyDataCode::kOpen), text.data(),
                                             static_cast<DWORD>(text.size() * sizeof(char16_t)));
            answered = true;
            // The refresh tells within a second or two; ten is plenty.
            for (int i = 0; i < 1000 && !told; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::PostMessageW(target, WM_CLOSE, 0, 0);
        });
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
    sender.join();
    ASSERT_TRUE(whenTold.has_value()) << "the damage was told";
    EXPECT_TRUE(whenTold->answered) << "the request was answered first";
    EXPECT_FALSE(whenTold->inRequest);
    EXPECT_TRUE(whenTold->overMainWindow);
    EXPECT_TRUE(whenTold->windowShowsTheTrace);
}

// A damaged trace whose repair was declined costs nothing at rest: once its
// graph and table are drawn, the refresh each second, and the paint after
// it, read no block again (a damaged one neither) and draw nothing anew.
TEST_F(TraceWindows, ADamagedTraceWhoseRepairWasDeclinedReadsAndDrawsNothingAtRest) {
    const std::wstring path = DamagedTrace();
    ASSERT_FALSE(path.empty());
    CString damaged;
    damaged.LoadString(IDS_TRACE_DAMAGED);
    int told = 0;
    onBox = [&](const platform::MessageBoxRequest& request) {
        told += request.text == damaged.GetString() ? 1 : 0;
        return IDNO;
    };
    EXPECT_EQ(Run([&](CMainFrame* frame) {
                  frame->ShowWindow(SW_SHOWMAXIMIZED);
                  auto* document = dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(path.c_str()));
                  ASSERT_NE(document, nullptr);
                  CChildFrame* child = GetActiveChildFrame();
                  COrvalenView* view = GetActiveOrvalenView();
                  ASSERT_TRUE(child != nullptr && view != nullptr);
                  const auto refresh = [&] {
                      child->SendMessage(WM_TIMER, 0);
                      test::PumpMessages();
                      view->UpdateWindow();
                      test::PumpMessages();
                  };
                  const auto damagedReads = [&] {
                      DM::BlockManagerStatistics statistics;
                      document->GetTraceHandle()->GetStatistics(statistics);
                      return statistics.damagedReads;
                  };
                  for (int pane : {0, 1}) {
                      SCOPED_TRACE(pane == 0 ? "the graph" : "the table");
                      view->SelectPane(pane);
                      // Drawn whole (no curve's task is left) and the value ranges scanned.
                      vis::util::ThreadPool& pool = vis::util::ThreadPool::Global();
                      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                      for (bool drawn = false; !drawn && std::chrono::steady_clock::now() < deadline;) {
                          refresh();
                          pool.Pause();  // no step running: a task is either queued or gone
                          drawn = pool.GetQueuedCount() == 0;
                          pool.Resume();
                      }
                      refresh();
                      ASSERT_EQ(told, 1) << "the damage was told and the repair declined";
                      ASSERT_GT(damagedReads(), 0u);
                      const std::uint64_t before = damagedReads();
                      for (int second = 0; second < 5; ++second) {
                          refresh();
                          RECT invalid{};
                          EXPECT_FALSE(::GetUpdateRect(view->GetActivePane()->m_hWnd, &invalid, FALSE))
                              << "nothing to draw anew after refresh " << second;
                      }
                      EXPECT_EQ(damagedReads(), before) << "no damaged block read again";
                  }
              }),
              0);
}

// Another program writes another trace over the open one in place: the
// blocks the windows then read are that program's, no damage of the trace.
// No repair of that program's file is offered; the user is told once that
// the file is left as that program wrote it and the changes it lacks are
// lost; and File > Quit writes nothing into it and tells nothing more.
TEST_F(TraceWindows, ATraceWrittenOverInPlaceIsNotOfferedForRepairNorSavedAtQuit) {
    const std::wstring path = platform::Utf8ToWide((m_folder / "run.ovtrace").string());
    ASSERT_EQ(tools::GenerateTrace(path, doc_test::SmallTrace()), DM::StorageResult::Ok);
    tools::TraceGeneratorOptions otherOptions = doc_test::SmallTrace();
    otherOptions.samplesPerSignal = 900;
    const std::wstring otherPath = platform::Utf8ToWide((m_folder / "other.ovtrace").string());
    ASSERT_EQ(tools::GenerateTrace(otherPath, otherOptions), DM::StorageResult::Ok);
    const std::string other = doc_test::ReadBytes(otherPath);
    std::string left;
    EXPECT_EQ(Run([&](CMainFrame* frame) {
                  auto* document = dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(path.c_str()));
                  ASSERT_NE(document, nullptr);
                  test::PumpMessages();
                  document->AddFlag(L"lost", document->GetStartTime() + 1'000'000, 0x0000FF, 255, true, L"", 0, 0,
                                    L"", L"", false, false);
                  doc_test::WriteBytes(path, other);
                  left = doc_test::ReadBytes(path);
                  // The windows read what is there now, nothing of it kept in memory.
                  document->GetTraceHandle()->SetMemoryLimit(0);
                  std::wstring text;
                  for (doc::Signal* signal : document->GetSignals())
                      for (std::int64_t i = 0; i < signal->GetSampleCount(); i += 50)
                          signal->GetSampleAtIndex(i, nullptr, &text, nullptr, nullptr);
                  DM::BlockManagerStatistics statistics;
                  document->GetTraceHandle()->GetStatistics(statistics);
                  EXPECT_GT(statistics.damagedReads, 0u);
                  document->UpdateData(false);
                  document->UpdateData(false);
                  test::PumpMessages();
                  EXPECT_EQ(boxes.size(), 1u) << "told as soon as the reads found it";
                  frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
              }),
              0);
    CString told;
    told.Format(doc_test::Text(IDS_FILE_WRITTEN_ELSEWHERE).c_str(), path.c_str());
    std::vector<std::wstring> texts;
    for (const platform::MessageBoxRequest& box : boxes)
        texts.push_back(box.text);
    EXPECT_EQ(texts, std::vector<std::wstring>{told.GetString()});
    EXPECT_EQ(doc_test::ReadBytes(path), left);
    EXPECT_EQ(left, other);
}

// Four flags, then the file touched, written back as it was by a sync tool,
// or another file put at its name as git does when it checks out an older
// version, then one more flag and File > Quit: every flag is kept, in the
// trace's file, or, where another file took its name, in the file the user
// chooses when asked where to keep the changes; the other file stays as it
// is, and no box says anything was lost.
TEST_F(TraceWindows, EveryFlagIsKeptAtQuitWhateverTouchedTheTraceOrTookItsName) {
    enum class Change { Touched, WrittenBackInPlace, NameTaken };
    const std::vector<std::pair<const char*, Change>> changes = {
        {"touched", Change::Touched},
        {"its bytes written back in place", Change::WrittenBackInPlace},
        {"its name taken by another file", Change::NameTaken},
    };
    const std::vector<std::wstring> flags = {L"one", L"two", L"three", L"four", L"five"};
    for (const auto& [what, how] : changes) {
        SCOPED_TRACE(what);
        const Change change = how;
        boxes.clear();
        const std::wstring path = Generate(doc_test::SmallTrace());
        const fs::path file(path);
        const std::string older = doc_test::ReadBytes(path);
        const fs::path kept = m_folder / "kept.ovtrace";
        std::vector<std::wstring> asked;
        platform::SetFileDialogAnswerer([&](platform::FileDialogRequest& request) {
            asked.push_back(request.title);
            request.files = {kept.wstring()};
            return true;
        });
        EXPECT_EQ(Run([&](CMainFrame* frame) {
                      auto* document = dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(path.c_str()));
                      ASSERT_NE(document, nullptr);
                      test::PumpMessages();
                      const auto add = [&](const std::wstring& name) {
                          document->AddFlag(name, document->GetStartTime() + 1'000'000, 0x0000FF, 255, true, L"",
                                            0, 0, L"", L"", false, false);
                      };
                      for (std::size_t i = 0; i < 4; ++i)
                          add(flags[i]);
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the clock's tick
                      if (change == Change::Touched) {
                          fs::last_write_time(file, fs::file_time_type::clock::now());
                      } else if (change == Change::WrittenBackInPlace) {
                          const std::string same = doc_test::ReadBytes(path);
                          std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << same;
                      } else {
                          doc_test::WriteBytes(path + L".new", older);
                          fs::rename(path + L".new", file);
                      }
                      add(flags[4]);
                      frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
                  }),
                  0);
        platform::SetFileDialogAnswerer(nullptr);
        EXPECT_TRUE(boxes.empty()) << platform::WideToUtf8(boxes.front().text);
        const std::string record = app_test::SavedDocumentRecord(change == Change::NameTaken ? kept : file);
        for (const std::wstring& flag : flags)
            EXPECT_NE(record.find(">" + platform::WideToUtf8(flag) + "<"), std::string::npos)
                << platform::WideToUtf8(flag) << " in " << record;
        if (change == Change::NameTaken) {
            EXPECT_EQ(asked, std::vector<std::wstring>{L"Keep the Changes to demo.ovtrace As"});
            EXPECT_EQ(doc_test::ReadBytes(path), older) << "the other file as it is";
        } else {
            EXPECT_TRUE(asked.empty());
        }
        fs::remove(kept);
    }
}

}  // namespace
}  // namespace trace_windows_test
