/*
 * Checks, on a display of more than 96 dots per inch, that sizes and fonts follow the display's
 * resolution while window pixels reach the screen unscaled. SetUp reads the resolution from the
 * server into dpi_, and both tests work out their expected values from it. The first test also
 * paints a thin line and reads it back from a capture of the screen.
 */
#include "X11Test.h"

namespace high_dpi_on_x11_test {
namespace {

constexpr int kLineX = 20;  // client pixels

// White, with a black line one pixel wide.
LRESULT CALLBACK LineWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // FillRect leaves out the right and bottom edges, so this covers exactly one column.
    RECT line{kLineX, 0, kLineX + 1, client.bottom};
    FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
    return 0;
}

class HighDpiOnX11 : public x11_test::OnX11 {
protected:
    void SetUp() override {
        OnX11::SetUp();
        if (IsSkipped())
            return;
        dpi_ = Screen().LogicalDpi();
        // At 96 the scaled and unscaled values are the same, so the tests could not tell them
        // apart.
        if (dpi_ <= 96)
            GTEST_SKIP() << "runs on a display of more than 96 dots per inch (x11_session --dpi 144)";
    }
    int dpi_ = 0;
};

// The program hears the display's resolution and lays out for it; its
// windows reach the screen pixel for pixel, never scaled.
TEST_F(HighDpiOnX11, WindowsAreDrawnPixelForPixelAndTheResolutionIsReported) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), dpi_);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), dpi_);
    ReleaseDC(nullptr, screen);
    LOGFONTW font{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0));
    // A negative lfHeight is the character height in pixels. At 144 the least accepted is 12 * 144
    // / 96 - 1 = 17, one pixel being left for rounding.
    EXPECT_GE(-font.lfHeight, 12 * dpi_ / 96 - 1) << "the interface font grows with the resolution";

    WNDCLASSW wc{};
    wc.lpfnWndProc = LineWindowProc;
    wc.lpszClassName = L"HighDpiLine";
    RegisterClassW(&wc);
    // A popup without border or caption, so its client area is the whole 200 by 100 window.
    HWND window = Keep(CreateWindowExW(0, L"HighDpiLine", L"Line", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                                       nullptr, nullptr, nullptr));
    std::optional<RECT> shown;
    ASSERT_TRUE(PumpUntil([&] { return (shown = Screen().ScreenRectOf(L"Line")).has_value(); }));
    PumpFor(300);
    // The first rectangle only shows that the window has arrived; the one read after the pause is
    // measured.
    shown = Screen().ScreenRectOf(L"Line");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->right - shown->left, 200) << "the window is as wide on the screen as the layer made it";
    EXPECT_EQ(shown->bottom - shown->top, 100);

    const RECT client = ClientOnScreen(window);
    const LONG y = client.top + 50;
    // One row of five pixels, client x 18 to 22, with the line at index 2. Stretched by 1.5, the
    // line would lie near x 30 and index 2 would be white.
    const x11_test::Picture row = Screen().Capture(RECT{client.left + kLineX - 2, y, client.left + kLineX + 3, y + 1});
    ASSERT_EQ(row.pixels.size(), 5u);
    EXPECT_EQ(row.At(2, 0), 0x000000u) << "the line is black";
    for (int x : {0, 1, 3, 4})
        EXPECT_EQ(row.At(x, 0), 0xFFFFFFu) << "beside the line, at " << x - 2 << ": white, not blurred";
}

// The sizes of the desktop's parts grow with the resolution, as Windows gives
// them to a program aware of it; lines stay one pixel.
TEST_F(HighDpiOnX11, SystemMetricsAreThoseOfTheResolution) {
    const struct {
        int index;
        int at96;
    } sizes[] = {{SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CYCAPTION, 23}, {SM_CYSMCAPTION, 17},
                 {SM_CYMENU, 20},    {SM_CXMENUCHECK, 15}, {SM_CXSIZE, 36}};
    // MulDiv rounds to the nearest, halves upwards: at 144 a 17 becomes 25.5 and so 26, where
    // plain integer division would give 25.
    for (const auto& size : sizes)
        EXPECT_EQ(GetSystemMetrics(size.index), MulDiv(size.at96, dpi_, 96)) << "metric " << size.index;
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    NONCLIENTMETRICSW metrics{};
    // The call reads the structure's size from this field, so it is set first.
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    EXPECT_EQ(metrics.iScrollWidth, MulDiv(17, dpi_, 96));
}

}  // namespace
}  // namespace high_dpi_on_x11_test
