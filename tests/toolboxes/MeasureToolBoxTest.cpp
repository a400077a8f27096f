// The Measure box in a test frame over a document with one signal and the
// two cursors: placement next to the mouse, the auto-closing floating frame
// and its pin, collapsible sections with their stored state, the copy menu
// on a value, the reference-lines check box, Esc, and a picture with named
// pixels.
#include "toolboxes/measure/CMeasureToolBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "docking/CMiniDockFrameEx.h"
#include "docking/COrvalenDockContext.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagList.h"
#include "foundation/gui/ScreenGeometry.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "platform/user/popupmenu.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "platform/win32/utf8.h"
#include "toolboxes/measure/MeasureSections.h"
#include "toolboxes/measure/MeasureTexts.h"

namespace measure_tool_box_test {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(MeasureBoxPlacement, HeldOnTheVirtualScreen) {
    const CSize frame(200, 180);
    const struct {
        const char* name;
        CRect screen;
        CPoint point;
        CPoint expected;
    } cases[] = {
        {"room above and right", CRect(0, 0, 1280, 800), CPoint(400, 500), CPoint(400, 305)},
        {"near the bottom-right corner", CRect(0, 0, 1280, 800), CPoint(1270, 790), CPoint(1080, 595)},
        {"near the top", CRect(0, 0, 1280, 800), CPoint(5, 40), CPoint(5, 0)},
        {"a monitor left of and above the primary", CRect(-1920, -300, 1280, 800), CPoint(-1900, -250),
         CPoint(-1900, -300)},
        {"right edge of a negative screen", CRect(-1920, -300, -640, 724), CPoint(-650, 100), CPoint(-840, -95)},
        {"a box larger than the screen", CRect(-100, -50, 50, 100), CPoint(20, 20), CPoint(-100, -50)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMeasureToolBox::PlaceNear(c.point, frame, c.screen), c.expected) << c.name;
}

class CHintView : public CView {
public:
    std::vector<LPARAM> hints;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

class CPlainDoc : public CDocument {
    DECLARE_DYNCREATE(CPlainDoc)
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

// The box measuring a given document instead of the active one.
class CTestMeasureBox : public CMeasureToolBox {
public:
    COrvalenDoc* document = nullptr;

protected:
    COrvalenDoc* GetMeasuredDocument() override { return document; }
};

// A dock context whose drag starts no loop: a press on the floating frame's
// caption leaves the frame "moving" until it moves.
class CNoLoopContext : public COrvalenDockContext {
public:
    using COrvalenDockContext::COrvalenDockContext;
    BOOL StartDrag(CPoint) override { return FALSE; }
};

// Signal "Volts" with 30 samples from 0, one every ms (values 0, 0.5, 1, ...),
// current; R at 10 ms, B at 12 ms.
class MeasureBox : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        GraphEx_Init();
        application.SetRegistryKey(L"Vantreol");
        std::vector<double> values;
        for (int i = 0; i < 30; ++i)
            values.push_back(i * 0.5);
        WriteAndOpen([&](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger");
            const std::size_t volts = writer.AddSignal(0, 0, L"Volts", test::kDoubleType, 8);
            EXPECT_EQ(writer.AppendBlock(volts, test::Stamps(0, kMs, 30), test::DoubleSamples(values)),
                      DM::StorageResult::Ok);
        });
        StorageSignal(0, 0)->SetSymbol(L"U_bat");
        doc::Signal* signal = &Make(0, 0);
        signal->SetVisible(true);
        document.GetSignals().push_back(signal);
        document.SetCurrentIndex(0);
        document.SetStartTime(0);
        document.SetEndTime(40 * kMs);
        Place(L"R", 10 * kMs);
        Place(L"B", 12 * kMs);

        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"Measure", WS_OVERLAPPEDWINDOW, CRect(0, 0, 760, 560)));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameEx);
        frame->ShowWindow(SW_SHOW);
        application.m_pMainWnd = frame;
        test::PumpMessages();
        previousDrawValues = CValueMeasureSection::GetDrawMeasureValues();
    }
    void TearDown() override {
        if (box && box->GetSafeHwnd())
            box->DestroyWindow();
        box.reset();
        application.m_pMainWnd = nullptr;
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        test::PumpMessages();
        platform::SetPopupMenuAnswerer(nullptr);
        SetDrawMeasureValues(previousDrawValues);
        document.GetSignals().clear();
        GraphEx_Exit();
        SignalTraceTest::TearDown();
    }

    // The program-wide flag back to what it was, through a box's check box.
    static void SetDrawMeasureValues(bool on) {
        if (CValueMeasureSection::GetDrawMeasureValues() == on)
            return;
        CValueMeasureSection section(nullptr);
        CWnd parent;
        parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        section.CreateControls(&parent, GraphEx_GetUIFont());
        section.GetCheckBox().SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        section.OnCommand(MAKEWPARAM(CValueMeasureSection::kCheckBoxId, BN_CLICKED), 0);
        parent.DestroyWindow();
    }

    void Place(const wchar_t* name, std::int64_t time) {
        ASSERT_TRUE(document.GetFlagList().Add(
            new doc::Flag(name, time, name[0] == L'R' ? kRed : kBlue, doc::FlagKind::Flag, true, L"")));
    }

    // Creates the box, docked at the bottom or floating at a point.
    void MakeBox(bool floating, CPoint at = CPoint(300, 120)) {
        box = std::make_unique<CTestMeasureBox>();
        box->document = &document;
        ASSERT_TRUE(box->Create(L"Measure", frame, kMeasureToolBox, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
        box->m_pDockContext = new CNoLoopContext(box.get(), true);
        box->EnableDocking(CBRS_ALIGN_ANY);
        box->m_pDockContext->m_pDockSite = frame;
        box->SetHorzSize(CSize(300, 420));
        box->SetFloatSize(CSize(260, 400));
        frame->DockControlBar(box.get(), AFX_IDW_DOCKBAR_BOTTOM);
        if (floating)
            frame->FloatControlBar(box.get(), at);
        frame->RecalcLayout();
        test::PumpMessages();
        ::UpdateWindow(box->m_hWnd);
    }

    CMiniDockFrameEx* MiniFrame() const {
        return dynamic_cast<CMiniDockFrameEx*>(box->GetParent() ? box->GetParent()->GetParent() : nullptr);
    }
    static CRect WindowOf(const CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        return r;
    }
    CPoint ToScreen(CPoint client) const {
        box->ClientToScreen(&client);
        return client;
    }
    static int LineHeight() {
        TEXTMETRICW metrics{};
        GraphEx_GetUIFontMetrics(&metrics);
        return metrics.tmHeight + 1;
    }
    COLORREF Pixel(int x, int y) const { return platform::GetWindowPixel(box->m_hWnd, x, y); }
    // How many pixels of a client rectangle have a colour.
    int Count(const CRect& rect, COLORREF colour) const {
        int n = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                n += Pixel(x, y) == colour;
        return n;
    }
    // Pumps for a while, timers included.
    static void PumpFor(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            test::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < until);
    }
    void RightClick(CPoint client) {
        const CPoint at = ToScreen(client);
        platform::SimulateMouseMove(at, ++clock);
        platform::SimulateMouseButton(platform::MouseButton::Right, true, at, ++clock);
        platform::SimulateMouseButton(platform::MouseButton::Right, false, at, ++clock);
        test::PumpMessages();
    }
    // The client rectangle of the body's cursor line n (0, 1) in section 0 (Time).
    int TimeLineTop(int n) const { return LineHeight() + 3 + n * LineHeight(); }

    CWinApp application{L"Measure Box Test"};
    COrvalenDoc document;
    CFrameWnd* frame = nullptr;  // deletes itself with its window
    std::unique_ptr<CTestMeasureBox> box;
    test::RecordingToolBoxHub hub;
    bool previousDrawValues = true;
    DWORD clock = 200000;
};

TEST_F(MeasureBox, ShowNearPlacesAHiddenFloatingBoxAndOnlyFlashesAVisibleOne) {
    MakeBox(true);
    CMiniDockFrameEx* mini = MiniFrame();
    ASSERT_NE(mini, nullptr);
    const CRect before = WindowOf(*mini);
    box->ShowNear(500, 450);  // visible: stays where it is
    EXPECT_EQ(WindowOf(*mini), before);
    EXPECT_FALSE(box->IsAutoClose());
    EXPECT_EQ(hub.shown, std::vector<int>{kMeasureToolBox});

    frame->ShowControlBar(box.get(), FALSE, FALSE);
    test::PumpMessages();
    ASSERT_FALSE(box->IsWindowVisible());
    box->ShowNear(-1, -1);  // no point: stays too
    EXPECT_EQ(WindowOf(*mini).TopLeft(), before.TopLeft());
    EXPECT_FALSE(box->IsAutoClose());

    // At the mouse, as the callers ask (else a slow run lets the auto-close
    // tick find the mouse far away).
    platform::SimulateMouseMove(CPoint(150, 500), ++clock);
    box->ShowNear(150, 500);
    frame->ShowControlBar(box.get(), TRUE, FALSE);  // as the main frame does
    test::PumpMessages();
    // Left at the point, the bottom just above it (the hidden frame's size is
    // estimated from its borders and the box).
    const CRect placed = WindowOf(*mini);
    EXPECT_EQ(placed.Size(), before.Size());
    EXPECT_EQ(placed.left, 150);
    EXPECT_LE(placed.bottom, 500 - 15);
    EXPECT_GE(placed.bottom, 500 - 15 - 6);
    EXPECT_TRUE(box->IsAutoClose());
    EXPECT_FALSE(box->GetPinButton().IsChecked());
    EXPECT_EQ(hub.shown, (std::vector<int>{kMeasureToolBox, kMeasureToolBox, kMeasureToolBox}));

    // Hidden with a window of another size than its floating one (after a
    // restart it comes out of the frame's first layout as wide as the
    // frame): placed the same, and it stays open with the mouse at the point.
    box->SetAutoClose(false);
    frame->ShowControlBar(box.get(), FALSE, FALSE);
    test::PumpMessages();
    box->SetWindowPos(nullptr, 0, 0, 700, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    box->ShowNear(150, 500);
    frame->ShowControlBar(box.get(), TRUE, FALSE);
    PumpFor(300);
    EXPECT_EQ(WindowOf(*mini), placed);
    EXPECT_TRUE(mini->IsWindowVisible());
    EXPECT_TRUE(box->IsAutoClose());
}

TEST_F(MeasureBox, AutoCloseKeepsTheFrameOpenNearTheMouseAndWhileMoved) {
    MakeBox(true);
    CMiniDockFrameEx* mini = MiniFrame();
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(box->GetPinButton().IsWindowVisible());
    EXPECT_TRUE(box->GetPinButton().IsChecked());  // pinned until told otherwise
    const CRect area = WindowOf(*mini);
    const auto moveTo = [&](CPoint at) {
        platform::SimulateMouseMove(at, ++clock);
        test::PumpMessages();
    };

    moveTo(area.CenterPoint());
    box->SetAutoClose(true);
    PumpFor(300);
    EXPECT_TRUE(mini->IsWindowVisible()) << "the mouse inside";
    moveTo(CPoint(area.right + 25, area.CenterPoint().y));
    PumpFor(300);
    EXPECT_TRUE(mini->IsWindowVisible()) << "within 30 pixels";

    // A press on the caption: moving until the frame has moved.
    CPoint client(0, 0);
    mini->ClientToScreen(&client);
    const CPoint caption(area.left + 40, (area.top + client.y) / 2);
    ASSERT_EQ(mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
    mini->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(caption.x, caption.y));
    ASSERT_TRUE(mini->IsMoving());
    moveTo(CPoint(area.right + 200, area.bottom + 100));
    PumpFor(300);
    EXPECT_TRUE(mini->IsWindowVisible()) << "while moved";

    mini->SetWindowPos(nullptr, area.left + 10, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(mini->IsMoving());
    PumpFor(400);
    EXPECT_FALSE(mini->IsWindowVisible()) << "a tick after the mouse left";
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_FALSE(box->IsAutoClose());
    EXPECT_TRUE(box->GetPinButton().IsChecked());
}

TEST_F(MeasureBox, PinnedOrDockedBoxesNeverCloseThemselves) {
    MakeBox(true);
    CMiniDockFrameEx* mini = MiniFrame();
    ASSERT_NE(mini, nullptr);
    box->SetAutoClose(true);
    ASSERT_FALSE(box->GetPinButton().IsChecked());
    // A click on the pin pins the box.
    CRect pin = WindowOf(box->GetPinButton());
    docking_test::Click(pin.CenterPoint(), ++clock);
    EXPECT_TRUE(box->GetPinButton().IsChecked());
    EXPECT_FALSE(box->IsAutoClose());
    platform::SimulateMouseMove(CPoint(WindowOf(*mini).right + 300, 500), ++clock);
    PumpFor(300);
    EXPECT_TRUE(mini->IsWindowVisible());
    // Unpinning switches it back on.
    docking_test::Click(pin.CenterPoint(), ++clock);
    EXPECT_TRUE(box->IsAutoClose());

    // Docked: no pin, and auto-close cannot come on.
    frame->DockControlBar(box.get(), AFX_IDW_DOCKBAR_BOTTOM);
    frame->RecalcLayout();
    test::PumpMessages();
    EXPECT_FALSE(box->GetPinButton().IsWindowVisible());
    PumpFor(300);  // the running timer finds the box docked
    EXPECT_FALSE(box->IsAutoClose());
    box->SetAutoClose(true);
    EXPECT_FALSE(box->IsAutoClose());
    EXPECT_TRUE(box->IsWindowVisible());
}

TEST_F(MeasureBox, AStoredCollapsedSectionStartsCollapsedAndATitleClickExpandsIt) {
    application.WriteProfileInt(L"Settings", L"TimeMeasureSection", 1);
    MakeBox(false);
    const int h = LineHeight();
    CMeasureSection& time = box->GetSection(0);
    EXPECT_TRUE(time.IsCollapsed());
    EXPECT_EQ(time.GetTitle(), L"Time");
    EXPECT_EQ(box->GetSection(1).GetTitle(), L"Samples");
    EXPECT_EQ(box->GetSection(2).GetTitle(), L"Values");
    // The down triangle, and the next title straight below (no body).
    const int glyphTop = h / 2 - 6;
    EXPECT_EQ(Pixel(5, glyphTop + 4), kBlack);
    EXPECT_NE(Pixel(1, glyphTop + 8), kBlack);
    EXPECT_EQ(box->GetSection(1).GetTitleRect().top, h + 3);

    docking_test::Click(ToScreen(time.GetTitleRect().CenterPoint()), ++clock);
    ::UpdateWindow(box->m_hWnd);
    EXPECT_FALSE(time.IsCollapsed());
    EXPECT_EQ(Pixel(1, glyphTop + 8), kBlack);  // the up triangle
    EXPECT_EQ(box->GetSection(1).GetTitleRect().top, h + 3 + (4 * h + 3) + 2 + 3);  // body inset, height, border, spacing

    application.WriteProfileInt(L"Settings", L"TimeMeasureSection", 7);
    box->DestroyWindow();
    box.reset();  // the sections write their states as they go
    EXPECT_EQ(application.GetProfileInt(L"Settings", L"TimeMeasureSection", 9), 0u);
}

TEST_F(MeasureBox, RightClickOnAValueCopiesItsFullTextAndOnEmptySpaceOffersNothing) {
    MakeBox(false);
    // So narrow that R's time is shortened.
    box->SetWindowPos(nullptr, 0, 0, 160, 420, SWP_NOMOVE | SWP_NOZORDER);
    ::UpdateWindow(box->m_hWnd);
    CRect client;
    box->GetClientRect(&client);
    std::vector<std::wstring> offered;
    platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) -> UINT {
        wchar_t text[64] = {};
        ::GetMenuStringW(request.menu, 0, text, 63, MF_BYPOSITION);
        offered.push_back(text);
        EXPECT_EQ(request.owner, box->m_hWnd);
        EXPECT_EQ(::GetMenuItemCount(request.menu), 1);
        return ::GetMenuItemID(request.menu, 0);
    });
    const std::wstring full = static_cast<doc::Document&>(document).Format(10 * kMs, 1, false);

    RightClick(CPoint(client.right - 12, TimeLineTop(0) + 2));
    ASSERT_EQ(offered, std::vector<std::wstring>{L"&Copy"});
    test::PumpMessages();
    EXPECT_FALSE(full.empty());
    std::wstring copied = L"<none>";
    if (::OpenClipboard(nullptr)) {
        if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
            copied = static_cast<const wchar_t*>(::GlobalLock(block));
            ::GlobalUnlock(block);
        }
        ::CloseClipboard();
    }
    EXPECT_EQ(copied, full);

    offered.clear();
    RightClick(CPoint(client.right - 12, LineHeight() / 2));  // the title row, right of the title
    RightClick(CPoint(client.right - 12, TimeLineTop(2) + 1));  // between the cursor and the row lines
    ::UpdateWindow(box->m_hWnd);
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(box->GetCopyText().empty());
}

TEST_F(MeasureBox, TheCheckBoxWritesTheSettingAndUpdatesEveryDocument) {
    auto* docTemplate =
        new CMultiDocTemplate(IDR_ORVALENTYPE, RUNTIME_CLASS(CPlainDoc), RUNTIME_CLASS(CFrameWnd), nullptr);
    application.AddDocTemplate(docTemplate);
    CPlainDoc first, second;
    CHintView views[2];
    first.m_bAutoDelete = second.m_bAutoDelete = FALSE;  // on the stack
    docTemplate->AddDocument(&first);
    docTemplate->AddDocument(&second);
    first.AddView(&views[0]);
    second.AddView(&views[1]);
    application.WriteProfileInt(L"Settings", L"DrawMeasureValues", 1);

    MakeBox(false);
    auto* check = static_cast<CButton*>(box->GetDlgItem(CValueMeasureSection::kCheckBoxId));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->IsWindowVisible());
    EXPECT_EQ(check->GetCheck(), BST_CHECKED);
    EXPECT_TRUE(box->GetDrawMeasureValues());
    EXPECT_TRUE(dynamic_cast<IMeasureToolBox*>(static_cast<CWnd*>(box.get()))->GetDrawMeasureValues());

    docking_test::Click(WindowOf(*check).TopLeft() + CPoint(6, 6), ++clock);
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(box->GetDrawMeasureValues());
    EXPECT_EQ(application.GetProfileInt(L"Settings", L"DrawMeasureValues", 7), 0u);
    for (CHintView& view : views)
        EXPECT_EQ(view.hints, std::vector<LPARAM>{9});

    // Without a current signal the check box goes.
    document.GetSignals()[0]->SetVisible(false);
    box->Invalidate();
    ::UpdateWindow(box->m_hWnd);
    EXPECT_FALSE(check->IsWindowVisible());
    first.RemoveView(&views[0]);
    second.RemoveView(&views[1]);
}

TEST_F(MeasureBox, EscapeFocusesTheMainWindowWithoutAView) {
    MakeBox(false);
    CWnd* check = box->GetDlgItem(CValueMeasureSection::kCheckBoxId);
    ASSERT_NE(check, nullptr);
    check->SetFocus();
    ASSERT_EQ(::GetFocus(), check->m_hWnd);
    platform::SimulateKey(VK_ESCAPE, true, {}, ++clock);
    platform::SimulateKey(VK_ESCAPE, false, {}, ++clock);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!CWnd::WalkPreTranslateTree(frame->m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    EXPECT_EQ(::GetFocus(), frame->m_hWnd);
}

// At its default floating size, in the interface font in use, the box shows
// its Time and Samples sections whole: both cursor times, the sample rate and
// the time per sample end at the body's right edge and begin where their
// whole text begins, not cut short.
TEST_F(MeasureBox, AtItsDefaultFloatingSizeTheTimesAndTheSampleRateReadWhole) {
    MakeBox(true, CPoint(300, 100));
    box->ApplyDefaultSizes();
    frame->FloatControlBar(box.get(), CPoint(300, 100));
    frame->RecalcLayout();
    test::PumpMessages();
    ::UpdateWindow(box->m_hWnd);
    CRect client;
    box->GetClientRect(&client);
    const int h = LineHeight();
    const int right = client.right - 8;  // the body's right edge
    const int samples = box->GetSection(1).GetTitleRect().top + h + 3;
    const struct {
        std::wstring text;
        int top;
    } lines[] = {
        {document.Format(10 * kMs, 1, false), TimeLineTop(0)},
        {document.Format(12 * kMs, 1, false), TimeLineTop(1)},
        // Two samples in 2 ms.
        {measure::FormatResource(IDS_MEASURE_RATE_FORMAT, 1000.0), samples + 4 * h + 6},
        {measure::FormatResource(IDS_MEASURE_DURATION_FORMAT, 1.0), samples + 5 * h + 6},
    };
    CClientDC dc(box.get());
    CFont* old = dc.SelectObject(GraphEx_GetUIFont());
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (const auto& line : lines) {
        SCOPED_TRACE(platform::WideToUtf8(line.text));
        ASSERT_LE(line.top + h, client.bottom) << "the line is inside the box";
        const int start = right - dc.GetTextExtent(line.text.c_str(), static_cast<int>(line.text.size())).cx;
        EXPECT_GT(Count(CRect(start, line.top, start + 4, line.top + h), face), 0);
        EXPECT_LT(Count(CRect(start, line.top, start + 4, line.top + h), face), 4 * h) << "ink where the text begins";
        EXPECT_LT(Count(CRect(right - 4, line.top, right, line.top + h), face), 4 * h) << "ink where it ends";
    }
    dc.SelectObject(old);
}

TEST_F(MeasureBox, PictureOfTheCursorsAndAHighlightedValue) {
    MakeBox(true, CPoint(300, 100));
    CRect client;
    box->GetClientRect(&client);
    const int h = LineHeight();
    // The Samples section's R index, "10", at the right of its first cursor line.
    const int samplesBody = box->GetSection(1).GetTitleRect().top + h + 3;
    const CPoint onValue(client.right - 8 - 3, samplesBody + h + 3 + h / 2);
    bool pictured = false;
    platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest&) -> UINT {
        // While the menu is up the box shows the value highlighted.
        docking_test::ScreenPicture picture(*frame);
        picture.Save("measure-box.png");
        pictured = true;
        const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
        EXPECT_GT(Count(CRect(onValue.x - 12, onValue.y - h / 2, onValue.x + 3, onValue.y + h / 2), highlight), 20);
        // " R " white on red on the first line, " B " white on blue on the second.
        const CRect rLabel(5, TimeLineTop(0), 25, TimeLineTop(0) + h - 1);
        const CRect bLabel(5, TimeLineTop(1), 25, TimeLineTop(1) + h - 1);
        EXPECT_EQ(Pixel(6, TimeLineTop(0) + 1), kRed);
        EXPECT_GT(Count(rLabel, kWhite), 5);
        EXPECT_EQ(Pixel(6, TimeLineTop(1) + 1), kBlue);
        EXPECT_GT(Count(bLabel, kWhite), 5);
        // The up triangles of the expanded sections, and the pin.
        for (std::size_t i = 0; i < box->GetSectionCount(); ++i) {
            const int glyphTop = box->GetSection(i).GetTitleRect().top + h / 2 - 6;
            EXPECT_EQ(Pixel(1, glyphTop + 8), kBlack) << i;
            EXPECT_EQ(Pixel(5, glyphTop + 4), kBlack) << i;
        }
        CGlyphButton& pin = box->GetPinButton();
        int ink = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 20; ++x)
                ink += platform::GetWindowPixel(pin.m_hWnd, x, y) == ::GetSysColor(COLOR_BTNTEXT);
        EXPECT_GT(ink, 10);
        EXPECT_EQ(box->GetCopyText(), L"10");
        return 0;
    });
    RightClick(onValue);
    EXPECT_TRUE(pictured);
}

}  // namespace
}  // namespace measure_tool_box_test
