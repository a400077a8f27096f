/*
 * Docks two bars of a fixed size in a frame's top dock bar on an X server, floats the first over
 * the frame's left side, and checks that a double click on the floating caption returns it to its
 * old rectangle. SetUp builds the frame and the layout, and the test then compares what the layer
 * holds with what the server shows. The bars are members of the fixture while the frame is a heap
 * object that deletes itself, so TearDown destroys the frame's window while the bars still exist.
 */
#include "X11Test.h"

#include "docking/CMiniDockFrameEx.h"
#include "docking/COrvalenDockContext.h"

#include <optional>

namespace docking_on_x11_test {
namespace {

constexpr UINT kFirstId = 301, kSecondId = 302;

// A bar of a fixed size in a flat colour, dragged by the program's dock context.
class CPlainBar : public CControlBar {
public:
    BOOL Make(CWnd* parent, UINT id, LPCTSTR title) {
        DWORD windowStyle = SplitStyle(WS_CHILD | WS_VISIBLE | CBRS_TOP, &m_dwStyle);
        // A class brush given as a system colour is its index plus one, so that index 0 differs
        // from a null brush.
        LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
        if (!CWnd::Create(cls, title, windowStyle, CRect(0, 0, 0, 0), parent, id))
            return FALSE;
        // Set before EnableDocking, which creates MFC's own dock context when it finds none.
        m_pDockContext = new COrvalenDockContext(this, false);
        EnableDocking(CBRS_ALIGN_ANY);
        return TRUE;
    }
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override {
        const int length = bStretch ? 32767 : 160;
        return bHorz ? CSize(length, 40) : CSize(40, length);
    }
    // Pure virtual in CControlBar, so it needs a body even with no commands to update.
    void OnUpdateCmdUI(CCmdTarget*, BOOL) override {}
};

class DockingOnX11 : public x11_test::OnX11 {
protected:
    void SetUp() override {
        OnX11::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is tested again here.
        if (IsSkipped())
            return;
        frame = new CFrameWnd;  // deletes itself with its window
        ASSERT_TRUE(frame->Create(nullptr, L"Docking on X11", WS_OVERLAPPEDWINDOW, CRect(100, 100, 800, 600)));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        // Comes after EnableDocking, which sets this field to MFC's own mini frame class.
        frame->m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameEx);
        ASSERT_TRUE(first.Make(frame, kFirstId, L"First"));
        ASSERT_TRUE(second.Make(frame, kSecondId, L"Second"));
        frame->DockControlBar(&first, AFX_IDW_DOCKBAR_TOP);
        // Without a rectangle MFC gives a bar a row of its own. This one, in screen coordinates
        // once converted, starts at 300, clear of the first bar's 160 pixels.
        CRect beside(CPoint(300, -2), CSize(160, 40));
        Top()->ClientToScreen(&beside);
        frame->DockControlBar(&second, Top(), &beside);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        PumpFor(300);
    }
    void TearDown() override {
        // After a skipped SetUp the frame is still null.
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        PumpFor(50);
        OnX11::TearDown();
    }
    CDockBar* Top() const { return DYNAMIC_DOWNCAST(CDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)); }
    CDockBar* Left() const { return DYNAMIC_DOWNCAST(CDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT)); }

    CFrameWnd* frame = nullptr;
    CPlainBar first, second;
};

// A person's double click on a floating frame's caption docks its bar back
// where it stood, also while the frame lies over another side of the frame
// (where the first click, were it a drag, would dock it).
TEST_F(DockingOnX11, ADoubleClickOnAFloatingCaptionDocksTheBarBackWhereItStood) {
    CRect docked;
    first.GetWindowRect(&docked);
    // Kept in the dock bar's client coordinates, as is the final rectangle it is compared with.
    Top()->ScreenToClient(&docked);
    CRect side;
    Left()->GetWindowRect(&side);
    frame->FloatControlBar(&first, CPoint(side.left - 20, side.top + 120));
    PumpFor(300);
    ASSERT_TRUE(first.IsFloating());
    CWnd* mini = first.GetDockingFrame();
    ASSERT_NE(mini, nullptr);
    CRect floating;
    mini->GetWindowRect(&floating);
    std::optional<RECT> shown;
    ASSERT_TRUE(PumpUntil([&] {
        // The click goes to a place on the screen, so the server and the layer must first agree on
        // the frame's top left corner.
        shown = Screen().ScreenRectOf(L"First");
        return shown && shown->left == floating.left && shown->top == floating.top;
    })) << "the server shows the floating frame where the layer placed it";
    // Walks down from the top edge, past the border, to the first row that answers HTCAPTION; if
    // none does, y reaches the bottom and the assertion below fails.
    POINT caption{floating.left + 30, floating.top};
    while (caption.y < floating.bottom &&
           mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)) != HTCAPTION)
        ++caption.y;
    ASSERT_LT(caption.y, floating.bottom);
    caption.y += 2;
    EXPECT_TRUE(DoubleClickOn(mini->m_hWnd, caption)) << "the first click reached the floating frame";
    EXPECT_TRUE(PumpUntil([&] { return !first.IsFloating(); }));
    PumpFor(200);
    EXPECT_EQ(first.m_pDockBar, Top());
    EXPECT_EQ(Left()->GetDockedCount(), 0) << "the first click docked nothing on the left";
    CRect now;
    first.GetWindowRect(&now);
    Top()->ScreenToClient(&now);
    EXPECT_EQ(now, docked);
    EXPECT_EQ(::GetCapture(), nullptr);
}

}  // namespace
}  // namespace docking_on_x11_test
