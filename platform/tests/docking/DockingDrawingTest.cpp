// The drawing calls docking uses: the caption buttons and the gripper of
// the visual styles, text turned upwards, drag rectangles inverted on a
// context, and windows whose painting is locked.
#include "platform/tests/docking/DockingFixture.h"

#include "platform/gdi/uxtheme.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

#include <filesystem>

namespace docking_drawing_test {
namespace {

constexpr COLORREF kBack = RGB(210, 225, 240);

// A memory context on a bitmap, filled with one colour.
class Bitmap {
public:
    Bitmap(int width, int height, COLORREF fill = kBack) {
        CClientDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, width, height);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~Bitmap() { dc.SelectObject(old); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    COLORREF At(int x, int y) const { return ::GetPixel(dc.m_hDC, x, y); }
    // Pixels of the rectangle not of the colour.
    int Ink(const CRect& r, COLORREF colour = kBack) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                count += At(x, y) != colour;
        return count;
    }

    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

// The strip: each caption button in its three states, the gripper, and a
// title turned upwards; cells of 20 x 20 pixels from the left.
struct Strip {
    static constexpr int kCell = 20;
    static constexpr int kWidth = 9 * kCell + 20 + 30;
    static constexpr int kHeight = 90;
    static CRect Button(int column) { return CRect(column * kCell + 3, 3, column * kCell + 17, 17); }
    // As wide as the style's handle is thick.
    static CRect Gripper() {
        HTHEME rebar = OpenThemeData(nullptr, L"REBAR");
        SIZE size{};
        GetThemePartSize(rebar, nullptr, RP_GRIPPER, 0, nullptr, TS_TRUE, &size);
        CloseThemeData(rebar);
        return CRect(9 * kCell + 10 - size.cx / 2, 3, 9 * kCell + 10 - size.cx / 2 + size.cx, 60);
    }
    static constexpr int kTitleLeft = 9 * kCell + 24;

    explicit Strip(HWND hwnd) : picture(kWidth, kHeight) {
        HTHEME window = OpenThemeData(hwnd, L"WINDOW");
        HTHEME rebar = OpenThemeData(hwnd, L"REBAR");
        int column = 0;
        for (int part : {WP_CLOSEBUTTON, WP_MINBUTTON, WP_MAXBUTTON})
            for (int state : {CBS_NORMAL, CBS_HOT, CBS_PUSHED}) {
                CRect r = Button(column++);
                drawn = drawn && DrawThemeBackground(window, picture.dc, part, state, &r, nullptr) == S_OK;
            }
        CRect gripper = Gripper();
        drawn = drawn && DrawThemeBackground(rebar, picture.dc, RP_GRIPPER, 0, &gripper, nullptr) == S_OK;
        CloseThemeData(window);
        CloseThemeData(rebar);
        LOGFONTW lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_BOLD;
        lf.lfEscapement = lf.lfOrientation = 900;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = picture.dc.SelectObject(&font);
        picture.dc.SetBkMode(TRANSPARENT);
        picture.dc.SetTextColor(RGB(0, 0, 0));
        picture.dc.TextOut(kTitleLeft, kHeight - 4, L"Measure");
        picture.dc.SelectObject(old);
    }

    Bitmap picture;
    bool drawn = true;
};

TEST(DockingDrawing, CaptionButtonsAndTheGripperDrawInTheirStatesAndUnknownPartsFail) {
    Strip strip(nullptr);
    ASSERT_TRUE(strip.drawn);
    const Bitmap& p = strip.picture;
    for (int column = 0; column < 9; ++column) {
        SCOPED_TRACE(column);
        const CRect r = Strip::Button(column);
        // The glyph in the middle; nothing outside the button.
        EXPECT_GT(p.Ink(CRect(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3)), 4);
        EXPECT_EQ(p.Ink(CRect(r.left - 3, r.top - 3, r.left, r.bottom + 3)), 0);
        EXPECT_EQ(p.Ink(CRect(r.left, r.bottom, r.right, r.bottom + 3)), 0);
        // Normal: the caption shows at the button's edge; hot and pushed: the button's face.
        const COLORREF edge = p.At(r.left + 1, r.CenterPoint().y);
        const int state = column % 3;
        if (state == 0)
            EXPECT_EQ(edge, kBack);
        else
            EXPECT_NE(edge, kBack);
    }
    // Each state looks its own.
    auto same = [&](int a, int b) {
        const CRect ra = Strip::Button(a), rb = Strip::Button(b);
        for (int y = 0; y < ra.Height(); ++y)
            for (int x = 0; x < ra.Width(); ++x)
                if (p.At(ra.left + x, ra.top + y) != p.At(rb.left + x, rb.top + y))
                    return false;
        return true;
    };
    for (int part = 0; part < 3; ++part) {
        EXPECT_FALSE(same(3 * part, 3 * part + 1));
        EXPECT_FALSE(same(3 * part + 1, 3 * part + 2));
    }
    const CRect gripper = Strip::Gripper();
    EXPECT_GT(p.Ink(gripper), 0);
    EXPECT_EQ(p.Ink(CRect(gripper.left - 4, 0, gripper.left, 80)), 0);
    EXPECT_EQ(p.Ink(CRect(gripper.right, 0, gripper.right + 4, 80)), 0);

    HTHEME window = OpenThemeData(nullptr, L"Window");
    HTHEME rebar = OpenThemeData(nullptr, L"ReBar");
    ASSERT_TRUE(window && rebar);
    Bitmap scratch(20, 20);
    SIZE size{};
    EXPECT_EQ(GetThemePartSize(window, scratch.dc, WP_CLOSEBUTTON, CBS_NORMAL, nullptr, TS_TRUE, &size), S_OK);
    EXPECT_EQ(size.cx, ::GetSystemMetrics(SM_CYSMCAPTION) - 3);
    EXPECT_EQ(size.cy, size.cx);
    EXPECT_EQ(GetThemePartSize(rebar, scratch.dc, RP_GRIPPER, 0, nullptr, TS_TRUE, &size), S_OK);
    EXPECT_GT(size.cx, 0);
    RECT r{0, 0, 20, 20};
    EXPECT_EQ(DrawThemeBackground(window, scratch.dc, 16, CBS_NORMAL, &r, nullptr), E_INVALIDARG);
    EXPECT_EQ(DrawThemeBackground(rebar, scratch.dc, 2, 0, &r, nullptr), E_INVALIDARG);
    EXPECT_EQ(GetThemePartSize(window, scratch.dc, 16, CBS_NORMAL, nullptr, TS_TRUE, &size), E_INVALIDARG);
    EXPECT_EQ(scratch.Ink(CRect(0, 0, 20, 20)), 0);
    CloseThemeData(window);
    CloseThemeData(rebar);
}

// A line of text drawn level at (x, y) and upwards (escapement 900) from
// (x', y'): the upward one is the level one turned counterclockwise about
// its reference point.
void ExpectTurned(BYTE quality, int tolerance) {
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfQuality = quality;
    const wchar_t text[] = L"Flag Description";
    Bitmap level(140, 24, RGB(255, 255, 255)), upward(24, 140, RGB(255, 255, 255));
    for (auto [bitmap, escapement, x, y] : {std::tuple{&level, 0, 2, 3}, std::tuple{&upward, 900, 3, 137}}) {
        lf.lfEscapement = lf.lfOrientation = escapement;
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = bitmap->dc.SelectObject(&font);
        bitmap->dc.SetBkMode(TRANSPARENT);
        bitmap->dc.SetTextColor(RGB(20, 40, 160));
        bitmap->dc.TextOut(x, y, text);
        bitmap->dc.SelectObject(old);
    }
    int ink = 0, differing = 0;
    for (int i = 0; i < 136; ++i)
        for (int j = 0; j < 20; ++j) {
            const COLORREF a = level.At(2 + i, 3 + j), b = upward.At(3 + j, 137 - i - 1);
            ink += a != RGB(255, 255, 255);
            const int d = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                                    std::abs(GetBValue(a) - GetBValue(b))});
            differing += d > tolerance;
        }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(differing, 0);
}

TEST(DockingDrawing, UpwardTextIsTheLevelTextTurnedByNinetyDegrees) {
    ExpectTurned(NONANTIALIASED_QUALITY, 0);
    ExpectTurned(DEFAULT_QUALITY, 2);
}

TEST(DockingDrawing, ADragRectangleLeavesNoTraceOnceErased) {
    // A pattern for the inversions to show on, and colours the halftone brush must not take.
    Bitmap canvas(120, 90);
    for (int y = 0; y < 90; y += 3)
        canvas.dc.FillSolidRect(0, y, 120, 1, RGB(40, 120, 90));
    canvas.dc.SetBkColor(RGB(40, 120, 90));
    canvas.dc.SetTextColor(RGB(40, 120, 90));
    auto pixels = [&] {
        std::vector<COLORREF> all;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                all.push_back(canvas.At(x, y));
        return all;
    };
    const std::vector<COLORREF> clean = pixels();
    // How many pixels of a rectangle differ from the clean canvas.
    auto changed = [&](const CRect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                count += canvas.At(x, y) != clean[static_cast<std::size_t>(y * 120 + x)];
        return count;
    };
    CBrush* white = CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    const CRect first(10, 10, 60, 50), second(30, 20, 100, 80);
    const SIZE thick{3, 3}, thin{1, 1}, none{0, 0};
    canvas.dc.DrawDragRect(&first, thick, nullptr, none);
    // Every other pixel of the 3-pixel frame is inverted by the halftone brush; nothing else.
    EXPECT_EQ(changed(CRect(10, 10, 60, 13)), 50 * 3 / 2);
    EXPECT_EQ(changed(CRect(13, 13, 57, 47)), 0);
    EXPECT_EQ(changed(CRect(0, 0, 120, 90)), (50 * 40 - 44 * 34) / 2);
    // Moved: only the new frame shows.
    canvas.dc.DrawDragRect(&second, thick, &first, thick);
    EXPECT_EQ(changed(CRect(0, 0, 120, 90)), (70 * 60 - 64 * 54) / 2);
    EXPECT_EQ(changed(CRect(10, 10, 30, 20)), 0);
    // Another brush: the last frame goes with its own, the new one comes with the white one, all inverted.
    canvas.dc.DrawDragRect(&second, thin, &second, thick, white, nullptr);
    EXPECT_EQ(changed(CRect(0, 0, 120, 90)), 70 * 60 - 68 * 58);
    EXPECT_EQ(canvas.At(30, 40), clean[40 * 120 + 30] ^ 0x00FFFFFF);
    // Erased: no trace.
    canvas.dc.DrawDragRect(&second, none, &second, thin, nullptr, white);
    EXPECT_EQ(pixels(), clean);
}

// A window that counts its paints.
class CPaintCounter : public CWnd {
public:
    int paints = 0;

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        ++paints;
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(0, 90, 0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintCounter, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(DockingDrawing, ALockedWindowPaintsNothingUntilUnlockedAndTheDesktopIsNeverLocked) {
    CPaintCounter top, child, other;
    ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), L"Locked", WS_POPUP | WS_VISIBLE, 50, 50, 200, 150, nullptr,
                             nullptr));
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &top, 5));
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), L"Other", WS_POPUP | WS_VISIBLE, 300, 50, 100, 100,
                               nullptr, nullptr));
    test::PumpMessages();
    const int topPaints = top.paints, childPaints = child.paints;

    EXPECT_FALSE(::LockWindowUpdate(::GetDesktopWindow()));
    EXPECT_FALSE(::LockWindowUpdate(nullptr));  // nothing to unlock
    ASSERT_TRUE(::LockWindowUpdate(top.m_hWnd));
    EXPECT_FALSE(::LockWindowUpdate(other.m_hWnd));  // one window at a time
    EXPECT_FALSE(::LockWindowUpdate(top.m_hWnd));
    top.Invalidate();
    child.Invalidate();
    other.Invalidate();
    test::PumpMessages();
    top.UpdateWindow();
    EXPECT_EQ(top.paints, topPaints);
    EXPECT_EQ(child.paints, childPaints);
    EXPECT_GT(other.paints, 0);
    // Its contexts draw nothing, but the one asked for the lock's sake.
    {
        CClientDC dc(&top);
        dc.FillSolidRect(0, 0, 200, 150, RGB(255, 0, 0));
    }
    EXPECT_EQ(platform::GetWindowPixel(top, 100, 100), RGB(0, 90, 0));
    HDC locking = ::GetDCEx(top.m_hWnd, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    ::SetPixel(locking, 100, 100, RGB(0, 0, 255));
    ::ReleaseDC(top.m_hWnd, locking);
    EXPECT_EQ(platform::GetWindowPixel(top, 100, 100), RGB(0, 0, 255));

    EXPECT_TRUE(::LockWindowUpdate(nullptr));
    test::PumpMessages();
    EXPECT_GT(top.paints, topPaints);
    EXPECT_GT(child.paints, childPaints);
    EXPECT_EQ(platform::GetWindowPixel(top, 100, 100), RGB(0, 90, 0));
    EXPECT_FALSE(::LockWindowUpdate(nullptr));
    // The desktop's window context, as a drag loop takes it: what is drawn there shows in no window.
    const COLORREF before = platform::GetWindowPixel(other, 1, 50);
    HDC desktop = ::GetDCEx(::GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE);
    ASSERT_NE(desktop, nullptr);
    const CRect over(300, 50, 400, 150);  // the other window, screen coordinates
    CDC::FromHandle(desktop)->DrawDragRect(&over, SIZE{4, 4}, nullptr, SIZE{0, 0},
                                           CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))));
    ::ReleaseDC(::GetDesktopWindow(), desktop);
    test::PumpMessages();
    EXPECT_EQ(platform::GetWindowPixel(other, 1, 50), before);
    // A locked window that goes takes its lock with it.
    ASSERT_TRUE(::LockWindowUpdate(other.m_hWnd));
    other.DestroyWindow();
    EXPECT_TRUE(::LockWindowUpdate(top.m_hWnd));
    EXPECT_TRUE(::LockWindowUpdate(nullptr));
    child.DestroyWindow();
    top.DestroyWindow();
}

TEST(DockingDrawing, TheStripOfCaptionButtonsGripperAndUpwardTitleIsSaved) {
    Strip strip(nullptr);
    docking_test::SavePicture(strip.picture.dc, "docking-drawing.png");
    // The upward title's ink lies in its column, from near the bottom upwards.
    const CRect title(Strip::kTitleLeft - 1, 0, Strip::kTitleLeft + 17, Strip::kHeight);
    EXPECT_GT(strip.picture.Ink(title), 40);
    EXPECT_EQ(strip.picture.Ink(CRect(Strip::kTitleLeft - 1, Strip::kHeight - 3, Strip::kWidth, Strip::kHeight)), 0);
    EXPECT_EQ(strip.picture.Ink(CRect(Strip::kTitleLeft + 17, 0, Strip::kWidth, Strip::kHeight)), 0);
}

// The strip shown in a window.
class CStripWindow : public CWnd {
public:
    explicit CStripWindow(Strip& strip) : m_strip(strip) {}

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        dc.BitBlt(0, 0, Strip::kWidth, Strip::kHeight, &m_strip.picture.dc, 0, 0, SRCCOPY);
    }
    DECLARE_MESSAGE_MAP()

private:
    Strip& m_strip;
};

BEGIN_MESSAGE_MAP(CStripWindow, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(DockingDrawingUnderXvfb, TheStripInAWindowOnAnXServer) {
    if (!docking_test::UnderX())
        GTEST_SKIP() << "runs under xvfb-run (CTest's platform_docking_tests.UnderXvfb)";
    Strip strip(nullptr);
    CStripWindow window(strip);
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), L"Strip", WS_POPUP | WS_VISIBLE, 100, 100, Strip::kWidth,
                                Strip::kHeight, nullptr, nullptr));
    docking_test::LetItShow();
    const std::filesystem::path shot = docking_test::Screenshot("docking-drawing-screen.png");
    ASSERT_FALSE(shot.empty());
    std::vector<POINT> named;
    for (int column = 0; column < 9; ++column)
        named.push_back(Strip::Button(column).CenterPoint());
    named.push_back(POINT{Strip::Button(1).left + 1, 10});
    named.push_back(Strip::Gripper().CenterPoint());
    for (int y = 10; y < Strip::kHeight; y += 7)
        named.push_back(POINT{Strip::kTitleLeft + 6, y});
    std::vector<POINT> onScreen;
    for (POINT p : named)
        onScreen.push_back(POINT{p.x + 100, p.y + 100});
    const std::vector<COLORREF> seen = docking_test::PictureColours(shot, onScreen);
    ASSERT_EQ(seen.size(), named.size());
    for (std::size_t i = 0; i < named.size(); ++i)
        EXPECT_EQ(seen[i], strip.picture.At(named[i].x, named[i].y)) << named[i].x << ", " << named[i].y;
    std::filesystem::remove(shot);
    window.DestroyWindow();
}

}  // namespace
}  // namespace docking_drawing_test
