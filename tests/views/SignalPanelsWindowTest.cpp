// The header and axis columns in a document's graph window, driven by the
// window layer's simulated mouse: six numeric signals, the middle three a
// stack with two value ranges, the stack's front member selected while the
// graph has the focus. During a header drag the window's surface shows the
// selected cell's gradient, the black drop mark, the stack's two axes and
// the halo of the selected signal's axis; it is saved as PNG (kept in
// ORVALEN_PICTURE_DIR when that is set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/views/OrvalenViewSupport.h"
#include "tests/views/PictureFile.h"
#include "document/CGuiSignal.h"
#include "tests/views/SignalPanelsSupport.h"
#include "views/graph/SignalAxisPanel.h"
#include "views/graph/SignalHeaderPanel.h"

namespace views_test {
namespace {

class SignalPanelsWindow : public view_test::ViewFrameTest {
protected:
    void SetUp() override {
        ViewFrameTest::SetUp();
        RegisterNumericTypes();
        tools::TraceGeneratorOptions options = doc_test::SmallTrace();
        // No DOUBLE: its curve's drawing reads misaligned samples.
        options.numericSignals = kPanelSignals + 1;
        document = Open(Generate("view.ovtrace", options));
        ASSERT_NE(document, nullptr);
        for (int i = static_cast<int>(document->GetSignals().size()); i-- > 0;)
            if (!At(i).IsNumericType() || At(i).GetGuiSignal()->GetTypeId() == 13)
                document->RemoveSignal(i);
        MakeFrame();
        ASSERT_EQ(document->GetSignals().size(), static_cast<std::size_t>(kPanelSignals));
        for (int i = 0; i < kPanelSignals; ++i) {
            At(i).SetVisible(true);
            At(i).SetSelected(false);
            At(i).SetHeight(kRowHeight);
            At(i).GetAxis().SetAxisVisible(true);
            At(i).GetAxis().SetRange({0, 100}, 0);
            At(i).SetStackIndex(i >= 1 && i <= 3 ? 0 : -1);
            At(i).SetBackground(i == 1 || i == 2);
        }
        At(3).GetAxis().SetRange({-1, 1}, 0);  // the stack's second axis
        document->SetCurrentIndex(-1);
        document->SetAnchorIndex(-1);
        document->UpdateAllViews(nullptr, kHintAll, nullptr);
        Pump();
    }

    doc::Signal& At(int i) { return *document->GetSignals()[static_cast<std::size_t>(i)]; }
    vis::graph::SignalHeaderPanel& Header() { return *Context().signalHeader; }
    vis::graph::SignalAxisPanel& Axis() { return *Context().signalAxis; }
    POINT Screen(PointI client) {
        POINT p{client.x, client.y};
        ::ClientToScreen(graph->m_hWnd, &p);
        return p;
    }
    void Move(PointI at) {
        platform::SimulateMouseMove(Screen(at), clock += 20);
        Pump();
    }
    void Button(bool down, PointI at) {
        platform::SimulateMouseButton(platform::MouseButton::Left, down, Screen(at), clock += 20);
        Pump();
    }
    COLORREF At(PointI at) { return Pixel(*graph, at.x, at.y); }

    DWORD clock = 100000;
};

bool IsBlueish(COLORREF c) { return GetBValue(c) > GetRValue(c) + 20 && GetBValue(c) > 200; }

TEST_F(SignalPanelsWindow, AHeaderDragShowsTheSelectedCellTheDropMarkBothStackAxesAndTheHalo) {
    // Rows: 0 at 5..45, the stack 1-2-3 at 50..120 (cards 15, 15, 40), 4, 5.
    const RectI header = Header().GetRect();
    const RectI axis = Axis().GetRect();
    ASSERT_EQ(axis.Width(), 46);
    const int top = header.top + 5;
    const int stackTop = top + kRowHeight + 5;
    const int front = stackTop + 30;  // the front card (signal 3), 40 high
    const PointI press{header.left + 30, front + 20};

    doc::Signal* dragged = &At(3);
    // A click on the front card selects signal 3 and gives the graph the focus.
    Move(press);
    Button(true, press);
    Button(false, press);
    EXPECT_EQ(document->GetCurrentIndex(), 3);
    EXPECT_TRUE(At(3).IsSelected());
    EXPECT_TRUE(Context().IsGraphFocused());

    // 3 pixels are a click; 4 start the drag.
    Button(true, press);
    Move(PointI{press.x + 2, press.y + 1});
    EXPECT_FALSE(Header().IsDragging());
    Move(PointI{press.x + 2, press.y + 2});
    EXPECT_TRUE(Header().IsDragging());
    // Over the upper half of the stack's first card: after row 0.
    const PointI over{header.left + 60, stackTop + 5};
    Move(over);
    ::UpdateWindow(graph->m_hWnd);
    Pump();

    // The drop mark: 5 pixels under row 0, inset to 3, black inside a
    // one-pixel outline.
    const int mark = top + kRowHeight;
    EXPECT_EQ(At(PointI{header.left + 60, mark + 2}), RGB(0, 0, 0));
    EXPECT_NE(At(PointI{header.left + 60, mark}), RGB(0, 0, 0));
    // The selected front card: the focused selection gradient.
    const COLORREF cell = At(PointI{header.left + 8, front + 30});
    EXPECT_TRUE(IsBlueish(cell)) << std::hex << cell;
    // The stack's row has two axes: {1, 2} over 0..100 and the selected {3}
    // over -1..1, whose halo tints the white beside its axis line.
    const int y = stackTop + 33;
    const COLORREF firstLine = At(PointI{axis.left + 20, y});
    const COLORREF secondLine = At(PointI{axis.right - 1, y});
    EXPECT_NE(firstLine, RGB(255, 255, 255));
    EXPECT_NE(secondLine, RGB(255, 255, 255));
    EXPECT_EQ(At(PointI{axis.left + 20 - 6, y}), RGB(255, 255, 255));
    // Beside the selected axis's "0" label (right-aligned 9 pixels left of
    // the axis's right edge) the halo shines through.
    const COLORREF halo = At(PointI{axis.right - 19, y});
    EXPECT_TRUE(IsBlueish(halo)) << std::hex << halo;

    // The surface as a person sees it.
    CRect client;
    graph->GetClientRect(&client);
    renderer_test::DibCanvas canvas(client.Width(), client.Height());
    for (int py = 0; py < client.Height(); ++py)
        for (int px = 0; px < client.Width(); ++px)
            canvas.SetPixel(px, py, platform::GetWindowPixel(graph->m_hWnd, px, py));
    SavePicture(canvas.dc, "signal-panels-drag.png");

    Button(false, over);
    EXPECT_FALSE(Header().IsDragging());
    EXPECT_EQ(document->GetSignals()[1], dragged);  // now after row 0
    EXPECT_EQ(document->GetCurrentIndex(), 1);
}

}  // namespace
}  // namespace views_test
