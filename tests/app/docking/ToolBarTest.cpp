// The program's tool bars with the program's own tool-bar resources and
// bitmaps, in the platform docking tests' frame: sizes, the computed
// disabled images and the transparent mask colour, the separator lines
// along and across, the layout answers, the rebuild when the desktop's
// style changes, and resources a bar refuses. Also the floating frame's
// moving and sizing flags.
#include "app/docking/CMiniDockFrameEx.h"
#include "app/docking/COrvalenToolBar.h"
#include "foundation/renderer/Color.h"
#include "foundation/renderer/DisabledBtnFilter.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "platform/user/simulate.h"
#include "platform/win32/module.h"
#include "resources/resource.h"
#include "tests/support/PumpMessages.h"

#include <memory>
#include <optional>
#include <string>

namespace tool_bar_test {
namespace {

// The transparent colour handed to SetImages and to the disabled-image filter, so both treat the
// same pixels as background.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A pixel of a bitmap resource.
class BitmapPixels {
public:
    explicit BitmapPixels(UINT id) {
        m_bitmap.LoadBitmap(id);
        m_dc.CreateCompatibleDC(nullptr);
        m_old = m_dc.SelectObject(&m_bitmap);
    }
    // The original bitmap goes back first, so m_bitmap is no longer selected when the members are
    // destroyed.
    ~BitmapPixels() { m_dc.SelectObject(m_old); }
    COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }

private:
    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_old = nullptr;
};

// The expected colour comes from DisabledBtnFilter itself, so a test using it checks that the bar
// shows the filter's output, not the filter's arithmetic. The position is passed as 0, 0 for every
// pixel, so the expectation does not vary with place.
COLORREF Disabled(COLORREF normal, COLORREF base) {
    common::renderer::DisabledBtnFilter filter(kMagenta, base);
    const std::uint32_t value = common::renderer::Color::FromColorRef(normal).GetValue();
    return common::renderer::Color(filter.FilterPixel(&value, 0, 0)).ToColorRef();
}

// Owns the one bar under test and the optional switch to the classic look. Make, Repaint, Item and
// Pixel all work on the current bar, so Make has to come first in a test.
class ToolBars : public docking_test::DockingFrame {
protected:
    void SetUp() override {
        GraphEx_Init();
        DockingFrame::SetUp();
    }
    void TearDown() override {
        // The bar's window is destroyed while the frame still exists, but the C++ object is
        // released only after the frame's own teardown. The hidden export comes back before
        // GraphEx_Exit.
        if (bar && ::IsWindow(bar->m_hWnd))
            bar->DestroyWindow();
        DockingFrame::TearDown();
        bar.reset();
        classic.reset();
        GraphEx_Exit();
    }
    // The classic look: no desktop composition, so no themed look.
    void Classic() {
        // GraphEx_Init runs a second time because the call in SetUp was made while the export
        // could still be found. The look stays classic until classic is reset and GraphEx_Init
        // runs again.
        classic.emplace("dwmapi.dll", "DwmIsCompositionEnabled");
        GraphEx_Init();
        ASSERT_FALSE(GraphEx_IsThemeActive());
    }
    // A new bar of that resource docked at side.
    void Make(UINT id, UINT bitmap, UINT side = AFX_IDW_DOCKBAR_TOP) {
        if (bar && ::IsWindow(bar->m_hWnd))
            bar->DestroyWindow();
        // Any earlier bar's window is already destroyed here, so replacing the pointer deletes an
        // object without a live window and a test can call Make repeatedly.
        bar = std::make_unique<COrvalenToolBar>();
        ASSERT_TRUE(bar->CreateBar(frame, id));
        ASSERT_TRUE(bar->SetImages(id, bitmap, kMagenta));
        bar->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(bar.get(), side);
        frame->RecalcLayout();
        Repaint();
    }
    void Repaint() {
        ::RedrawWindow(bar->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        test::PumpMessages();
    }
    CRect Item(int index) const {
        CRect r;
        bar->GetItemRect(index, &r);
        return r;
    }
    COLORREF Pixel(int x, int y) const { return platform::GetWindowPixel(bar->m_hWnd, x, y); }

    std::unique_ptr<COrvalenToolBar> bar;
    std::optional<platform::testing::HiddenSystemExport> classic;
};

TEST_F(ToolBars, ButtonAndImageSizesFollowTheBitmap) {
    struct Case {
        UINT bar, bitmap;
        int items, buttons;
        CSize image;
    };
    // Zoom has six items but five images, because its separator counts as an item and has no
    // picture. A bitmap of 0 stands for the bar's own small images, and the large bitmaps give 24
    // x 24.
    const Case cases[] = {{IDR_ZOOM_TOOLBAR, 0, 6, 5, {16, 15}},
                          {IDR_ZOOM_TOOLBAR, IDB_ZOOM_TOOLBAR_LARGE, 6, 5, {24, 24}},
                          {IDR_MARK_TOOLBAR, 0, 3, 3, {16, 15}},
                          {IDR_MARK_TOOLBAR, IDB_MARK_TOOLBAR_LARGE, 3, 3, {24, 24}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bar) + " with " + std::to_string(c.bitmap));
        Make(c.bar, c.bitmap);
        EXPECT_EQ(bar->GetCount(), c.items);
        // A button is 7 pixels larger than its image each way: 16 x 15 gives 23 x 22, and 24 x 24
        // gives 31 x 31.
        EXPECT_EQ(Item(0).Size(), c.image + CSize(7, 7));
        for (const CImageList* list : {&bar->NormalImages(), &bar->DisabledImages()}) {
            EXPECT_EQ(list->GetImageCount(), c.buttons);
            int cx = 0, cy = 0;
            list->GetIconSize(&cx, &cy);
            EXPECT_EQ(CSize(cx, cy), c.image);
        }
    }
}

TEST_F(ToolBars, DisabledButtonsShowTheFilteredImageAndTheMaskColourShowsThrough) {
    // The themed round has to come first, because Classic stays in force for the rest of the test.
    for (bool themed : {true, false}) {
        SCOPED_TRACE(themed ? "themed" : "classic");
        if (!themed)
            Classic();
        Make(IDR_ZOOM_TOOLBAR, IDB_ZOOM_TOOLBAR_LARGE);
        // The message takes a command id, not an index; the loop below relies on that button being
        // item 0.
        bar->SendMessage(TB_ENABLEBUTTON, ID_ZOOM_IN, FALSE);
        Repaint();
        const COLORREF background = themed ? GraphEx_GetPanelColor() : ::GetSysColor(COLOR_BTNFACE);
        BitmapPixels source(IDB_ZOOM_TOOLBAR_LARGE);
        // Button 0 disabled, button 1 enabled: its image is the second one in the bitmap.
        int masked = 0, mismatches = 0;
        for (int button : {0, 1}) {
            const CRect r = Item(button);
            // The image is centred in its button, so a button 31 wide leaves (31 - 24) / 2 = 3
            // pixels to its left.
            const int left = r.left + (r.Width() - 24) / 2, top = r.top + (r.Height() - 24) / 2;
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    // The images stand side by side in the bitmap, so button 1 reads columns 24 to
                    // 47.
                    const COLORREF normal = source.At(button * 24 + x, y);
                    // Mask pixels must show the bar's background on both buttons; only the others
                    // depend on whether the button is disabled.
                    COLORREF expected = normal == kMagenta ? background
                                        : button == 0      ? Disabled(normal, background)
                                                           : normal;
                    masked += normal == kMagenta;
                    // Each mismatch is counted but only the first three are printed, so a wholly
                    // wrong image does not flood the log.
                    if (Pixel(left + x, top + y) != expected && ++mismatches < 4)
                        ADD_FAILURE() << "button " << button << " at " << x << "," << y << ": " << std::hex
                                      << Pixel(left + x, top + y) << " not " << expected;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        // Guards against an empty proof: of the 2 x 576 pixels compared, more than 100 must have
        // been mask pixels, or the transparency was hardly tested.
        EXPECT_GT(masked, 100);
    }
}

TEST_F(ToolBars, SeparatorsAreLinesAcrossAHorizontalBarAndAlongAVerticalOne) {
    const COLORREF line = GraphEx_AdjustColorHLS(GraphEx_GetPanelColor(), 0.9, 1.0);
    // If the line had the panel's own colour, finding it would prove nothing about a line being
    // drawn.
    ASSERT_NE(line, GraphEx_GetPanelColor());
    // Zoom's third item is its separator.
    Make(IDR_ZOOM_TOOLBAR, 0, AFX_IDW_DOCKBAR_TOP);
    CRect s = Item(2);
    // The line runs down the middle from 2 below the top to 3 above the exclusive bottom. In an
    // item 22 high that is rows 2 to 19, and the pixels just beyond either end must differ.
    const int middle = s.left + s.Width() / 2;
    EXPECT_EQ(Pixel(middle, s.top + 2), line);
    EXPECT_EQ(Pixel(middle, s.bottom - 3), line);
    EXPECT_NE(Pixel(middle, s.top + 1), line);
    EXPECT_NE(Pixel(middle, s.bottom - 2), line);
    // The neighbouring column must differ too, so the line is one pixel wide here.
    EXPECT_NE(Pixel(middle + 1, s.top + 5), line);

    Make(IDR_ZOOM_TOOLBAR, 0, AFX_IDW_DOCKBAR_LEFT);
    s = Item(2);
    // On a vertical bar the line's length is checked against a button's width, not the separator's
    // own. With a button 23 wide it covers columns 0 to 21 and stops before column 22.
    const int buttonWidth = Item(1).Width();
    // The line lies in a single row, so the rows above and below it are checked as well.
    const int y = s.bottom - 3;
    EXPECT_EQ(Pixel(s.left, y), line);
    EXPECT_EQ(Pixel(s.left + buttonWidth - 2, y), line);
    EXPECT_NE(Pixel(s.left + buttonWidth - 1, y), line);
    EXPECT_NE(Pixel(s.left, y - 1), line);
    EXPECT_NE(Pixel(s.left, y + 1), line);
}

TEST_F(ToolBars, DockedBarsAnswerTheFrameAsTheirLayoutSays) {
    Make(IDR_ZOOM_TOOLBAR, 0);
    struct Case {
        int length;
        DWORD mode;
        CSize expected;
    };
    // The expected sizes come from the bar's other layout calls, so the table states which of them
    // answers each mode. A commit while docked is the exception and must give an empty size.
    const Case cases[] = {
        {-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT, CSize(0, 0)},
        {-1, LM_HORZDOCK | LM_HORZ, bar->CalcFixedLayout(FALSE, TRUE)},
        {-1, LM_VERTDOCK | LM_STRETCH, bar->CalcFixedLayout(TRUE, FALSE)},
        {40, LM_HORZ | LM_LENGTHY, bar->CalcLayout(LM_HORZ | LM_LENGTHY, 40)},
        {-1, LM_HORZ | LM_MRUWIDTH, bar->CalcLayout(LM_HORZ | LM_MRUWIDTH, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(bar->CalcDynamicLayout(c.length, c.mode), c.expected);
    }
    // Without these two checks the table could pass with sizes that are all empty, or with the
    // horizontal and vertical answers the same.
    EXPECT_NE(cases[1].expected, CSize(0, 0));
    EXPECT_NE(cases[1].expected, cases[2].expected);
    // Floating, the commit is the tool bar's own.
    frame->FloatControlBar(bar.get(), CPoint(300, 300));
    EXPECT_NE(bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT), CSize(0, 0));
}

// A floating bar of few buttons and a long title (the three buttons of
// "Mark and Measure") is as wide as its frame's caption needs to show the
// title whole beside the close button; docked, it is as long as its buttons.
TEST_F(ToolBars, AFloatingBarsFrameShowsItsTitleWhole) {
    Make(IDR_MARK_TOOLBAR, 0);
    bar->SetWindowText(L"Mark and Measure");
    // Taken before floating, as the size the bar must return to when it is docked again at the
    // end.
    const CSize docked = bar->CalcFixedLayout(FALSE, TRUE);
    frame->FloatControlBar(bar.get(), CPoint(300, 300));
    auto* mini = dynamic_cast<CMiniDockFrameWnd*>(bar->GetDockingFrame());
    ASSERT_NE(mini, nullptr);
    NONCLIENTMETRICSW metrics{};
    // The call uses cbSize to tell which version of the structure it has been given, so it is set
    // first.
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    CFont font;
    // The title is measured in the system's small caption font, which is the one a tool window's
    // caption uses.
    ASSERT_TRUE(font.CreateFontIndirect(&metrics.lfSmCaptionFont));
    CClientDC dc(nullptr);
    CFont* old = dc.SelectObject(&font);
    const int title = dc.GetTextExtent(CString(L"Mark and Measure")).cx;
    dc.SelectObject(old);
    CRect window, client;
    mini->GetWindowRect(&window);
    mini->GetClientRect(&client);
    const int captionWidth = client.Width();  // the caption spans the frame inside its borders
    // The small caption's height stands for the width of a square close button, and 6 pixels are
    // allowed as margin.
    EXPECT_GE(captionWidth, title + ::GetSystemMetrics(SM_CYSMCAPTION) + 6)
        << "the title, its margin and the close button";
    EXPECT_GT(window.Width(), docked.cx) << "wider than its three buttons";
    // Docked again: only its buttons.
    frame->DockControlBar(bar.get(), AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    EXPECT_EQ(PlaceOf(*bar).Size(), docked);
}

TEST_F(ToolBars, ADesktopStyleChangeRebuildsImagesAndStyle) {
    Make(IDR_ZOOM_TOOLBAR, 0);
    constexpr DWORD kFlat = TBSTYLE_FLAT | TBSTYLE_TRANSPARENT;
    // The themed bar has neither flag; the classic one must gain both, and lose them again when
    // themes return.
    EXPECT_EQ(bar->GetStyle() & kFlat, 0u);
    Classic();
    platform::SimulateDesktopStyleChange();
    test::PumpMessages();
    EXPECT_EQ(bar->GetStyle() & kFlat, kFlat);
    EXPECT_EQ(bar->NormalImages().GetImageCount(), 5);
    EXPECT_EQ(bar->DisabledImages().GetImageCount(), 5);
    // The control keeps only a handle to an image list, so after a rebuild it must have been given
    // the handles of the lists the bar now owns.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(bar->SendMessage(TB_GETIMAGELIST)), bar->NormalImages().GetSafeHandle());
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(bar->SendMessage(TB_GETDISABLEDIMAGELIST)),
              bar->DisabledImages().GetSafeHandle());
    // The export has to be visible again before GraphEx_Init, which decides afresh whether the
    // themed look applies.
    classic.reset();
    GraphEx_Init();
    platform::SimulateDesktopStyleChange();
    test::PumpMessages();
    EXPECT_EQ(bar->GetStyle() & kFlat, 0u);
    EXPECT_EQ(bar->NormalImages().GetImageCount(), 5);
}

TEST_F(ToolBars, ResourcesWithoutButtonsOrMissingOnesAreRefused) {
    COrvalenToolBar refused;
    ASSERT_TRUE(refused.CreateBar(frame, 0xE810));
    EXPECT_FALSE(refused.SetImages(9999, 0, kMagenta));
    // Loaded as data only, so its resources can be read without running any of its code. The empty
    // wide literal in front makes the macro's joined string wide.
    HMODULE odd = ::LoadLibraryExW(L"" ORV_ODD_TOOLBARS_MODULE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(odd, nullptr);
    const HINSTANCE program = AfxGetResourceHandle();
    AfxSetResourceHandle(odd);
    // The result is kept and checked later, so the program's resource handle is back in place
    // before an expectation can fail.
    const bool built = refused.SetImages(901, 0, kMagenta);
    AfxSetResourceHandle(program);
    ::FreeLibrary(odd);
    EXPECT_FALSE(built);
    // The count is still two after both refusals, and no image list was left behind.
    EXPECT_EQ(refused.GetCount(), 2);
    EXPECT_EQ(refused.NormalImages().GetSafeHandle(), nullptr);
    refused.DestroyWindow();
}

// --- The floating frame ------------------------------------------------------

class FloatingFrame : public docking_test::DockingFrame {
protected:
    void SetUp() override {
        DockingFrame::SetUp();
        // Set before the bar floats, because the frame creates its floating window from this class
        // at that moment.
        frame->m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameEx);
        ASSERT_TRUE(bar.Create(frame, 0xE811, L"Floating", WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
        docking_test::EnableRecordedDocking(bar);
        frame->FloatControlBar(&bar, CPoint(200, 150));
        test::PumpMessages();
        // Gives null if the floating window is of another class, which the assertion below then
        // reports.
        mini = DYNAMIC_DOWNCAST(CMiniDockFrameEx, bar.GetDockingFrame());
        ASSERT_NE(mini, nullptr);
    }
    docking_test::CDynamicBar bar{120, 40, RGB(80, 120, 200)};
    CMiniDockFrameEx* mini = nullptr;
};

TEST_F(FloatingFrame, APressOnTheBorderSizesAndOnTheCaptionMovesUntilTheFrameChanged) {
    struct Case {
        UINT hit;
        bool sizing, moving;
    };
    // The eight sizing edges and corners set only the sizing flag and the caption only the moving
    // one. A hit on the client area or on HTBORDER sets neither.
    const Case cases[] = {{HTLEFT, true, false},       {HTRIGHT, true, false},   {HTTOP, true, false},
                          {HTTOPLEFT, true, false},    {HTTOPRIGHT, true, false}, {HTBOTTOM, true, false},
                          {HTBOTTOMLEFT, true, false}, {HTBOTTOMRIGHT, true, false}, {HTCAPTION, false, true},
                          {HTCLIENT, false, false},    {HTBORDER, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        CRect r;
        mini->GetWindowRect(&r);
        mini->SendMessage(WM_NCLBUTTONDOWN, c.hit, MAKELPARAM(r.left + 5, r.top + 5));
        EXPECT_EQ(mini->IsSizing(), c.sizing);
        EXPECT_EQ(mini->IsMoving(), c.moving);
        // Moved: the moving flag goes, the sizing one stays until the frame was sized.
        mini->SetWindowPos(nullptr, r.left + 1, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_FALSE(mini->IsMoving());
        EXPECT_EQ(mini->IsSizing(), c.sizing);
        // Sent directly with the unchanged size, so the flag is cleared by the message itself. It
        // also leaves both flags off for the next case.
        mini->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
        EXPECT_FALSE(mini->IsSizing());
    }
}

}  // namespace
}  // namespace tool_bar_test
