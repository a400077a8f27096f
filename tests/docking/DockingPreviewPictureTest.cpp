// The previews of a tool-box drag as the screen shows them: a place inside a
// row of boxes and a new row after the tool bars, with the layered drag
// window over the frame, saved as PNG; on an X server, screenshots.
#include "docking/COrvalenDockContext.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/docking/DockingFixture.h"
#include "platform/user/simulate.h"
#include "tests/docking/DragScript.h"
#include "tests/support/PumpMessages.h"

#include <filesystem>
#include <string>
#include <vector>

namespace docking_preview_picture_test {
namespace {

using dock_drag_script::CTestBox;
using dock_drag_script::DockContextLoop;
using dock_drag_script::LeftUp;
using dock_drag_script::MoveTo;
using dock_drag_script::Pause;
using docking_test::CTestBar;

// The layered drag window while it is shown.
HWND ShownDragWindow(HWND anyTopLevel) {
    for (HWND top = ::GetWindow(anyTopLevel, GW_HWNDFIRST); top; top = ::GetWindow(top, GW_HWNDNEXT))
        if (::IsWindowVisible(top) && (::GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_LAYERED))
            return top;
    return nullptr;
}

class DockingPreviewPicture : public DockContextLoop {
protected:
    // Tool bar "T" alone in the first row, boxes "B1" and "B2" in the second,
    // the dragged box "D" alone in the third.
    void SetUp() override {
        DockContextLoop::SetUp();
        Add(tools, 700, L"T", AFX_IDW_DOCKBAR_TOP, false);
        Add(box1, 701, L"B1", AFX_IDW_DOCKBAR_TOP, true);
        Add(box2, 702, L"B2", AFX_IDW_DOCKBAR_TOP, true);
        context = Add(dragged, 703, L"D", AFX_IDW_DOCKBAR_TOP, true);
        box2.m_colour = RGB(60, 170, 90);
        box2.horz = CSize(200, 60);
        dragged.m_colour = RGB(230, 180, 40);
        dragged.Invalidate();
        Rows(AFX_IDW_DOCKBAR_TOP, {&tools, nullptr, &box1, &box2, nullptr, &dragged, nullptr});
        const CRect t = Window(tools), b = Window(box1);
        inRow = CPoint(b.right + 60, b.CenterPoint().y);
        newRow = CPoint(t.right + 120, t.CenterPoint().y);
    }
    // The box's centre from the point pressed (the drag rectangle is the box's window).
    CSize PressOffset() const { return Window(dragged).CenterPoint() - Inside(dragged, 10); }

    CTestBar tools{200, 30, RGB(200, 60, 60)};
    CTestBox box1, box2, dragged;
    dock_drag_script::CTestDockContext* context = nullptr;
    CPoint inRow, newRow;
};

TEST_F(DockingPreviewPicture, TheDragWindowShowsAPlaceInARowAndANewRow) {
    struct Seen {
        CRect preview, window;
        bool newRow;
        std::vector<COLORREF> pixels;
    };
    std::vector<Seen> seen;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const int inset = ::GetSystemMetrics(SM_CYCAPTION) + 2;
    auto look = [&] {
        Seen s{context->LastFeedback(), {}, !context->PreviewInOwnRow() && context->LastFeedback().Width() > 300, {}};
        HWND drag = ShownDragWindow(frame->m_hWnd);
        ASSERT_NE(drag, nullptr);
        ::GetWindowRect(drag, &s.window);
        docking_test::ScreenPicture picture(*frame);
        // The drag window over the frame, as drawn (the screen blends it half transparent).
        CRect frameRect = Window(*frame);
        CWindowDC source(CWnd::FromHandle(drag));
        picture.memory.BitBlt(s.window.left - frameRect.left, s.window.top - frameRect.top, s.window.Width(),
                              s.window.Height(), &source, 0, 0, SRCCOPY);
        const CRect& p = s.preview;
        const int y = p.CenterPoint().y;
        s.pixels = {
            picture.Pixel({p.left, y}),                    // the window's black edge
            picture.Pixel({p.right - 1, y}),               // and its right one
            picture.Pixel({p.left - 1, y}),                // outside: what lies under
            picture.Pixel({p.right, y}),
            picture.Pixel({p.left + 6, p.top + inset}),    // the face-coloured ring
            picture.Pixel({p.left + 8, p.top + inset + 2}),  // the shadow area
        };
        picture.Save(seen.empty() ? "app-docking-preview-in-row.png" : "app-docking-preview-new-row.png");
        seen.push_back(s);
    };
    const CSize offset = PressOffset();
    Drag(Inside(dragged, 10),
         {MoveTo(inRow - offset), Pause(), MoveTo(newRow - offset), Pause(), dock_drag_script::KeyDown(VK_ESCAPE)},
         nullptr, look);
    ASSERT_EQ(seen.size(), 2u);
    const CRect d = Window(*Side(AFX_IDW_DOCKBAR_TOP));
    // The second row's band starts one tool-bar row (its thickness less 2) into the dock bar.
    const int row2 = d.top + Window(tools).Height() - 2;
    // In the row: the box's preferred length from the drag rectangle, the row's band.
    EXPECT_EQ(seen[0].preview.Width(), dragged.GetPreferredHorzSize().cx);
    EXPECT_EQ(seen[0].preview.top, row2);
    // A new row: the whole dock bar's width, right after the tool bars' row.
    EXPECT_EQ(seen[1].preview.left, d.left);
    EXPECT_EQ(seen[1].preview.right, d.right);
    EXPECT_EQ(seen[1].preview.top, row2);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.window, s.preview);
        EXPECT_EQ(s.pixels[0], RGB(0, 0, 0));
        EXPECT_EQ(s.pixels[1], RGB(0, 0, 0));
        EXPECT_NE(s.pixels[2], RGB(0, 0, 0));
        EXPECT_EQ(s.pixels[4], face);
        EXPECT_EQ(s.pixels[5], shadow);
    }
    // Under the new row's right edge lies the frame; beside the in-row preview, box B2's colour or the panel.
    EXPECT_NE(seen[0].pixels[3], RGB(0, 0, 0));
    EXPECT_EQ(ShownDragWindow(frame->m_hWnd), nullptr);
}

// The same drags on an X server, as a person sees them (CTest's UnderXvfb test).
TEST_F(DockingPreviewPicture, UnderXvfb) {
    if (!docking_test::UnderX())
        GTEST_SKIP() << "runs on an X server only";
    std::vector<std::filesystem::path> shots;
    std::vector<CRect> previews;
    auto look = [&] {
        docking_test::LetItShow();
        previews.push_back(context->LastFeedback());
        shots.push_back(docking_test::Screenshot(shots.empty() ? "app-docking-xvfb-in-row.png"
                                                               : "app-docking-xvfb-new-row.png"));
    };
    const CSize offset = PressOffset();
    Drag(Inside(dragged, 10),
         {MoveTo(inRow - offset), Pause(), MoveTo(newRow - offset), Pause(), dock_drag_script::KeyDown(VK_ESCAPE)},
         nullptr, look);
    ASSERT_EQ(shots.size(), 2u);
    for (size_t i = 0; i < shots.size(); ++i) {
        ASSERT_FALSE(shots[i].empty());
        const CRect& p = previews[i];
        const int y = p.CenterPoint().y;
        const std::vector<COLORREF> colours = docking_test::PictureColours(shots[i], {{p.left + 1, y}, {p.left - 2, y}});
        ASSERT_EQ(colours.size(), 2u);
        // The drag window's dark edge over the frame, and the frame beside it.
        EXPECT_LT(GetRValue(colours[0]) + GetGValue(colours[0]) + GetBValue(colours[0]), 3 * 0x80);
        EXPECT_NE(colours[0], colours[1]);
        std::filesystem::remove(shots[i]);
    }
}

}  // namespace
}  // namespace docking_preview_picture_test
