// The picture of a frame with bars docked on all four sides, two of them in
// one top row, and one floating: saved as PNG and checked at named pixels,
// and the same frame on an X server, looked at in a screenshot.
#include "platform/tests/docking/DockingFixture.h"

#include <filesystem>
#include <string>

namespace docking_picture_test {
namespace {

using docking_test::CDynamicBar;
using docking_test::CTestBar;
using docking_test::DockingFrame;

// Six different colours, one per bar, so a pixel tells which bar covers it even where two windows
// overlap.
constexpr COLORREF kRed = RGB(200, 30, 30), kGreen = RGB(30, 160, 60), kBlue = RGB(40, 60, 200),
                   kYellow = RGB(230, 200, 40), kMagenta = RGB(190, 40, 190), kCyan = RGB(40, 190, 200);

// SetUp builds the whole scene and both tests only read it. They take their points from
// NamedPixels, so the drawn picture and the real screen are held to the same expectations.
class DockedPicture : public DockingFrame {
protected:
    CSize FrameSize() const override { return CSize(1280, 800); }
    void SetUp() override {
        DockingFrame::SetUp();
        CRect window;
        frame->GetWindowRect(&window);
        // Fixed coordinates such as x = 1000 and the floating position 800, 450 rely on this size.
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(window.Size(), CSize(1280, 800))
            << "the picture needs a screen of 1280 x 800 pixels: CTest gives the offscreen platform one "
               "(QT_QPA_PLATFORM=offscreen:configfile=platform/tests/docking/offscreen-1280x800.json)";
        struct Placed {
            CTestBar* bar;
            LPCTSTR title;
            UINT side;
        };
        // Ids follow this order, from 500 for A to 505 for Floating. The loop docks only A, C, D
        // and E, so the side given for B and the 0 for Floating go unread.
        const Placed placed[] = {{&a, L"A", AFX_IDW_DOCKBAR_TOP},  {&c, L"C", AFX_IDW_DOCKBAR_BOTTOM},
                                 {&d, L"D", AFX_IDW_DOCKBAR_LEFT}, {&e, L"E", AFX_IDW_DOCKBAR_RIGHT},
                                 {&b, L"B", AFX_IDW_DOCKBAR_TOP},  {&f, L"Floating", 0}};
        UINT id = 500;
        for (const Placed& p : placed) {
            ASSERT_TRUE(p.bar->Create(frame, id++, p.title, WS_VISIBLE | CBRS_TOP | (p.bar == &f ? CBRS_SIZE_DYNAMIC : 0)));
            p.bar->EnableDocking(CBRS_ALIGN_ANY);
            if (p.bar != &b && p.bar != &f)
                frame->DockControlBar(p.bar, p.side);
        }
        // B one pixel right of A, as A was laid out: after it in A's row.
        frame->RecalcLayout();
        CRect beside;
        a.GetWindowRect(&beside);
        beside.OffsetRect(1, 0);
        // The rectangle is in screen coordinates and overlaps A almost wholly; the drop must still
        // put B behind A instead of opening a row.
        frame->DockControlBar(&b, AFX_IDW_DOCKBAR_TOP, &beside);
        frame->FloatControlBar(&f, CPoint(800, 450));
        frame->RecalcLayout();
        docking_test::LetItShow();
        // The cast gives null unless the bar really floats in a mini frame. NamedPixels
        // dereferences mini unchecked, so this has to be settled here.
        mini = dynamic_cast<CMiniDockFrameWnd*>(f.GetDockingFrame());
        ASSERT_NE(mini, nullptr);
        ASSERT_EQ(Entries(*Side(AFX_IDW_DOCKBAR_TOP)), "| A B |");
    }
    static POINT Centre(const CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        return r.CenterPoint();
    }
    // Named pixels of the scene and the colours they show (screen coordinates).
    std::vector<std::tuple<std::string, POINT, COLORREF>> NamedPixels() {
        // Rectangles are read from the live windows at each call, so the points follow the layout;
        // only the offsets into them are fixed.
        CRect ra, rb, top, window, miniWindow, floating;
        a.GetWindowRect(&ra);
        b.GetWindowRect(&rb);
        Side(AFX_IDW_DOCKBAR_TOP)->GetWindowRect(&top);
        mini->GetWindowRect(&miniWindow);
        f.GetWindowRect(&floating);
        frame->GetWindowRect(&window);
        CRect client;
        frame->GetClientRect(&client);
        // Converts the rectangle in place, so client.left + 400 below is a screen position, well
        // left of the mini frame that starts at 800.
        frame->ClientToScreen(&client);
        // The small caption below the 8-pixel sizing border, its close button at its right end.
        const int captionY = miniWindow.top + 8 + 4;
        // 8 pixels of border and a 17-pixel button: with the right edge at 972 the button starts
        // at 947, and closeLeft + 8 is its middle column.
        const int closeLeft = miniWindow.right - 8 - 17;
        // Two 300-pixel bars end near x = 600, so x = 1000 meets bare dock bar. The floating bar
        // begins 2 pixels outside what its frame shows, hence floating.left + 2.
        return {
            {"A's middle", Centre(a), kRed},
            {"A before B", {ra.right - 3, ra.CenterPoint().y}, kRed},
            {"B over A's last two columns", {ra.right - 2, ra.CenterPoint().y}, kGreen},
            {"B's first column, 1 pixel past A's place", {rb.left, rb.CenterPoint().y}, kGreen},
            {"the top dock bar's border, shadow", {1000, top.bottom - 2}, ::GetSysColor(COLOR_BTNSHADOW)},
            {"the top dock bar's border, highlight", {1000, top.bottom - 1}, ::GetSysColor(COLOR_BTNHIGHLIGHT)},
            {"the top dock bar beside the row", {1000, top.top + 5}, ::GetSysColor(COLOR_BTNFACE)},
            {"the bottom bar", Centre(c), kBlue},
            {"the left bar", Centre(d), kYellow},
            {"the right bar", Centre(e), kMagenta},
            {"the frame's free middle", {client.left + 400, client.CenterPoint().y}, ::GetSysColor(COLOR_WINDOW)},
            {"the mini frame's caption", {closeLeft - 10, captionY}, ::GetSysColor(COLOR_INACTIVECAPTION)},
            {"the mini frame's close glyph", {closeLeft + 8, miniWindow.top + 8 + 8},
             ::GetSysColor(COLOR_INACTIVECAPTIONTEXT)},
            {"the mini frame's outer border", {miniWindow.left, miniWindow.CenterPoint().y}, ::GetSysColor(COLOR_3DLIGHT)},
            {"the mini frame's border face", {miniWindow.left + 4, miniWindow.CenterPoint().y},
             ::GetSysColor(COLOR_BTNFACE)},
            {"the floating bar", Centre(f), kCyan},
            {"the floating bar's first shown column", {floating.left + 2, floating.CenterPoint().y}, kCyan},
        };
    }

    CTestBar a{300, 30, kRed};
    CTestBar b{300, 30, kGreen};
    CTestBar c{400, 30, kBlue};
    CTestBar d{300, 30, kYellow};
    CTestBar e{250, 30, kMagenta};
    // Floating, it takes the 160 x 90 of m_floating, not this length and thickness.
    CDynamicBar f{200, 30, kCyan};
    CMiniDockFrameWnd* mini = nullptr;
};

TEST_F(DockedPicture, BarsOnAllSidesTwoInOneRowAndOneFloatingShowAtTheirPlaces) {
    docking_test::ScreenPicture picture(*frame);
    // Saved before the checks, so a failing run can still leave its picture to look at.
    picture.Save("docking-frame.png");
    for (const auto& [name, at, colour] : NamedPixels())
        EXPECT_EQ(picture.Pixel(at), colour) << name << " at " << at.x << ", " << at.y;
}

using DockingUnderXvfb = DockedPicture;

// The alias gives this test a suite name of its own, by which CTest can pick it, with the same
// fixture.
TEST_F(DockingUnderXvfb, TheSameFrameOnAnXServer) {
    if (!docking_test::UnderX())
        GTEST_SKIP() << "runs under xvfb-run (CTest's platform_docking_tests.UnderXvfb)";
    const std::filesystem::path shot = docking_test::Screenshot("docking-screen.png");
    ASSERT_FALSE(shot.empty());
    const auto named = NamedPixels();
    std::vector<POINT> points;
    for (const auto& [name, at, colour] : named)
        points.push_back(at);
    // Colours are matched to names by index alone, so the points must keep the order of named; the
    // size check guards the indexing below.
    const std::vector<COLORREF> seen = docking_test::PictureColours(shot, points);
    ASSERT_EQ(seen.size(), named.size());
    for (std::size_t i = 0; i < named.size(); ++i) {
        const auto& [name, at, colour] = named[i];
        EXPECT_EQ(seen[i], colour) << name << " at " << at.x << ", " << at.y;
    }
    // Mismatched colours do not end the test early, so the temporary file is removed after them
    // too.
    std::filesystem::remove(shot);
}

}  // namespace
}  // namespace docking_picture_test
