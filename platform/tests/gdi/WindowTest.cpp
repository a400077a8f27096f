// GDI on windows' device contexts, and the window-side companions: visual
// styles, desktop composition and layered windows.
#include "Canvas.h"

#include "platform/user/simulate.h"
#include "platform/user/winuser.h"

#include <functional>

namespace gdi_platform_window_test {

using namespace gdi_test;

namespace {

// What the current test does on WM_PAINT. The window procedure is a plain function without state,
// so each test hands its painting over here, and TearDown clears it.
std::function<void(HWND, HDC, const PAINTSTRUCT&)> g_paint;

// With a painter set, WM_PAINT runs it between BeginPaint and EndPaint; without one the message
// goes to DefWindowProcW like all others.
LRESULT CALLBACK PaintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && g_paint) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region. Were it left out, WM_PAINT would keep
        // coming back and the loop in Pump would not end.
        HDC dc = BeginPaint(hwnd, &ps);
        g_paint(hwnd, dc, ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers the window class, keeps the windows a test opens through Window and destroys them
// afterwards. A test sets g_paint, then calls Pump to have the painting done before it looks at
// pixels.
class GdiWindows : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW cls{};
        cls.lpfnWndProc = PaintingProc;
        cls.lpszClassName = L"GdiTestWindow";
        // A class may name a system colour in place of a brush, as its index plus one so that
        // index 0 differs from no brush. Erasing then leaves COLOR_WINDOW, which the tests expect
        // wherever nothing was drawn.
        cls.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        RegisterClassW(&cls);
    }
    void TearDown() override {
        // Cleared before the windows go, so no message during their destruction can run a finished
        // test's painter.
        g_paint = nullptr;
        for (HWND w : windows_)
            DestroyWindow(w);
    }
    // A popup without a frame, so client and window coordinates differ only by its corner: on the
    // screen it covers (50, 60) to (90, 90). TearDown destroys it, so a test must not do so
    // itself.
    HWND Window(DWORD exStyle = 0) {
        HWND w = CreateWindowExW(exStyle, L"GdiTestWindow", L"", WS_POPUP | WS_VISIBLE, 50, 60, 40, 30, nullptr,
                                 nullptr, nullptr, nullptr);
        windows_.push_back(w);
        return w;
    }
    // Handles what is waiting and returns instead of blocking. WM_PAINT is produced while a window
    // has an update region, so painting that is due happens in here too.
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

private:
    std::vector<HWND> windows_;
};

}  // namespace

TEST_F(GdiWindows, PaintContextsKeepTheirObjectsAndDrawOnlyTheUpdateRegion) {
    HWND hwnd = Window();
    g_paint = [](HWND, HDC dc, const PAINTSTRUCT&) {
        HPEN pen = CreatePen(PS_SOLID, 1, kRed);
        HGDIOBJ old = SelectObject(dc, pen);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        // The box is the whole client area, so the outline runs through pixels (0, 0) and (39,
        // 29). The null brush leaves the inside in the window's colour.
        Rectangle(dc, 0, 0, 40, 30);
        // A raster operation in between does not lose the selected pen.
        PatBlt(dc, 5, 5, 2, 2, DSTINVERT);
        MoveToEx(dc, 0, 10, nullptr);
        // LineTo leaves out its end point, so going to 40 draws columns 0 to 39. The line turns
        // red only if the pen is still selected after PatBlt.
        LineTo(dc, 40, 10);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    Pump();
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 0, 0), kRed);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 39, 29), kRed);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 20, 10), kRed);
    // DSTINVERT turned the background over, so black here relies on COLOR_WINDOW being white.
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 5, 5), kBlack);

    // Painting again draws only where the window was invalidated.
    g_paint = [](HWND, HDC dc, const PAINTSTRUCT& ps) {
        RECT box{};
        // One invalid rectangle makes a simple region. Its box must agree with what BeginPaint
        // reported, although the fill below asks for the entire window.
        EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
        EXPECT_EQ(box.left, ps.rcPaint.left);
        EXPECT_EQ(box.bottom, ps.rcPaint.bottom);
        RECT all{0, 0, 40, 30};
        FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    };
    RECT part{20, 15, 30, 25};
    // FALSE leaves out the erasing, so any change within the part comes from the painter.
    InvalidateRect(hwnd, &part, FALSE);
    Pump();
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 20, 15), kBlack);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 0, 0), kRed);
    // The part ends before column 30 and row 25, so this pixel is the first one outside its
    // corner; (0, 0) keeps the red of the first painting.
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 30, 25), GetSysColor(COLOR_WINDOW));
}

TEST_F(GdiWindows, WindowContextsClipAndReachTheScreen) {
    HWND hwnd = Window();
    // Gets the first erasing and painting over with. Left pending, it would come in the second
    // Pump and wipe out what is drawn in between.
    Pump();
    HDC dc = GetDC(hwnd);
    // Leaves columns and rows 10 to 19, so of the fill below (10, 10) turns blue and (20, 20) does
    // not.
    IntersectClipRect(dc, 10, 10, 20, 20);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, blue);
    SetPixelV(dc, 12, 12, kRed);
    EXPECT_EQ(GetPixel(dc, 12, 12), kRed);
    // A pixel outside the clip cannot be read, whatever colour it has.
    EXPECT_EQ(GetPixel(dc, 5, 5), CLR_INVALID);
    ReleaseDC(hwnd, dc);
    DeleteObject(blue);
    Pump();
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 10, 10), kBlue);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 20, 20), GetSysColor(COLOR_WINDOW));
    // Screen coordinates add the window's corner to the client's: (12, 12) is at (62, 72).
    EXPECT_EQ(platform::GetScreenPixel(POINT{50 + 12, 60 + 12}), kRed);
    EXPECT_EQ(WindowFromDC(dc), nullptr);  // released
}

TEST_F(GdiWindows, DoubleBufferedPaintCopiesItsBackBufferToTheWindow) {
    HWND hwnd = Window();
    g_paint = [](HWND window, HDC dc, const PAINTSTRUCT&) {
        RECT client{};
        GetClientRect(window, &client);
        HDC back = CreateCompatibleDC(dc);
        // Made from the window's context on purpose. A fresh memory context holds a monochrome
        // bitmap of one pixel, and a bitmap compatible with that would have one bit per pixel.
        HBITMAP buffer = CreateCompatibleBitmap(dc, client.right, client.bottom);
        BITMAP bm{};
        GetObjectW(buffer, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmBitsPixel, 32);  // compatible with the window, not with the fresh memory context
        HGDIOBJ old = SelectObject(back, buffer);
        HBRUSH red = CreateSolidBrush(kRed);
        FillRect(back, &client, red);
        DeleteObject(red);
        // A single pixel off the diagonal shows that the copy neither shifts the picture nor swaps
        // its axes.
        SetPixelV(back, 7, 8, kBlue);
        BitBlt(dc, 0, 0, client.right, client.bottom, back, 0, 0, SRCCOPY);
        // The buffer has to leave the context before it is deleted, and the context goes last.
        SelectObject(back, old);
        DeleteObject(buffer);
        DeleteDC(back);
    };
    Pump();
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 0, 0), kRed);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 39, 29), kRed);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 7, 8), kBlue);
}

// A window with a frame: its client area lies inside the window's surface,
// and copies to and from the client's context count from the client's corner.
TEST_F(GdiWindows, CopiesToAndFromAFramedWindowsClientAreaCountFromItsCorner) {
    // Opened directly rather than through Window, so TearDown does not know it and the test
    // destroys it at its end.
    HWND hwnd = CreateWindowExW(0, L"GdiTestWindow", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 120, 90, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    HDC client = GetDC(hwnd);
    HBRUSH blue = CreateSolidBrush(kBlue);
    // This is the size of the whole window. The client area is smaller, and the context clips the
    // fill to it.
    RECT all{0, 0, 120, 90};
    FillRect(client, &all, blue);
    DeleteObject(blue);
    SetPixelV(client, 0, 0, kRed);

    Canvas copy(10, 10);
    ASSERT_TRUE(BitBlt(copy.dc, 0, 0, 10, 10, client, 0, 0, SRCCOPY));
    EXPECT_EQ(copy.Pixel(0, 0), kRed);
    // Of the 10 x 10 pixels copied one is the red corner, so 99 stay blue. A copy counted from the
    // window's corner would bring in the frame instead.
    EXPECT_EQ(copy.Count(kBlue), 99);

    Canvas red(3, 3, kRed);
    // Lands on columns 4 to 6 and rows 5 to 7. The checks below take the first and last pixel of
    // that block and its neighbours at columns 3 and 7.
    ASSERT_TRUE(BitBlt(client, 4, 5, 3, 3, red.dc, 0, 0, SRCCOPY));
    ReleaseDC(hwnd, client);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 4, 5), kRed);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 6, 7), kRed);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 7, 7), kBlue);
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 3, 5), kBlue);
    DestroyWindow(hwnd);
}

TEST_F(GdiWindows, ButtonThemeDrawsInsideItsRectangleAndUnknownClassesHaveNone) {
    EXPECT_TRUE(IsThemeActive());
    HWND hwnd = Window();
    EXPECT_EQ(OpenThemeData(hwnd, L"NoSuchClass"), nullptr);
    // The class list is tried from left to right, so the unknown name is passed over and BUTTON is
    // found.
    HTHEME theme = OpenThemeData(hwnd, L"NoSuchClass;BUTTON");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(SetWindowTheme(hwnd, L"Explorer", nullptr), S_OK);

    for (int state : {PBS_NORMAL, PBS_HOT, PBS_PRESSED, PBS_DISABLED, PBS_DEFAULTED}) {
        Canvas canvas(40, 30, kRed);
        RECT button{5, 5, 35, 25};
        ASSERT_EQ(DrawThemeBackground(theme, canvas.dc, BP_PUSHBUTTON, state, &button, nullptr), S_OK);
        RECT inside{};
        ASSERT_EQ(GetThemeBackgroundContentRect(theme, canvas.dc, BP_PUSHBUTTON, state, &button, &inside), S_OK);
        EXPECT_NE(canvas.Pixel(20, 15), kRed) << state;
        // Rows 2 and 27 lie outside the button, which takes rows 5 to 24, so they must keep the
        // canvas's red over the full width.
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(canvas.Pixel(x, 2), kRed);
            EXPECT_EQ(canvas.Pixel(x, 27), kRed);
        }
        // The content lies within the borders, so it must be narrower than the button on both
        // sides.
        EXPECT_GT(inside.left, button.left);
        EXPECT_LT(inside.right, button.right);
    }

    // The clip rectangle limits the part; the text draws in the button-text colour.
    Canvas canvas(40, 30, kRed);
    RECT button{0, 0, 40, 30}, clip{0, 0, 20, 30};
    DrawThemeBackground(theme, canvas.dc, BP_PUSHBUTTON, PBS_NORMAL, &button, &clip);
    // Column 30 is inside the button but beyond the clip, which ends before column 20.
    EXPECT_EQ(canvas.Pixel(30, 15), kRed);
    ASSERT_EQ(DrawThemeText(theme, canvas.dc, BP_PUSHBUTTON, PBS_NORMAL, L"OK", -1,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, &button),
              S_OK);
    EXPECT_GT(canvas.Count(GetSysColor(COLOR_BTNTEXT)), 0);

    SIZE size{};
    ASSERT_EQ(GetThemePartSize(theme, canvas.dc, BP_CHECKBOX, CBS_CHECKEDNORMAL, nullptr, TS_TRUE, &size), S_OK);
    EXPECT_GT(size.cx, 4);
    EXPECT_GT(size.cy, 4);
    EXPECT_EQ(CloseThemeData(theme), S_OK);
}

TEST_F(GdiWindows, CompositionIsOnWithTheHighlightAsAccentAndTheWindowAsFrame) {
    BOOL enabled = FALSE;
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    DWORD colour = 0;
    BOOL opaque = FALSE;
    ASSERT_EQ(DwmGetColorizationColor(&colour, &opaque), S_OK);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // A COLORREF holds its bytes as 0x00BBGGRR and the colorization colour as 0xAARRGGBB, so red
    // and blue change places: 0x00D77800 becomes 0xFF0078D7.
    EXPECT_EQ(colour, 0xFF000000u | (DWORD{GetRValue(highlight)} << 16) | (DWORD{GetGValue(highlight)} << 8) |
                          GetBValue(highlight));
    HWND hwnd = Window();
    RECT bounds{};
    ASSERT_EQ(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof(bounds)), S_OK);
    EXPECT_EQ(bounds.left, 50);
    // Without a frame the bounds are the window's own rectangle, so the bottom is 60 + 30.
    EXPECT_EQ(bounds.bottom, 90);
    EXPECT_NE(DwmGetWindowAttribute(hwnd, 2, &bounds, sizeof(bounds)), S_OK);
}

TEST_F(GdiWindows, LayeredWindowsTakeTheirAlpha) {
    HWND layered = Window(WS_EX_LAYERED), plain = Window();
    // Alpha is refused to a window without WS_EX_LAYERED.
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 128, LWA_ALPHA));
    BYTE alpha = 0;
    DWORD flags = 0;
    // Even a layered window has no attributes to report until some have been set. The colour key
    // is optional here, hence the nullptr.
    EXPECT_FALSE(GetLayeredWindowAttributes(layered, nullptr, &alpha, &flags));
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0, 128, LWA_ALPHA));
    ASSERT_TRUE(GetLayeredWindowAttributes(layered, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
}

TEST_F(GdiWindows, UpdateLayeredWindowShowsAPremultipliedPicture) {
    HWND layered = Window(WS_EX_LAYERED), plain = Window();
    // A top-down 32-bit section: its top byte is the alpha.
    BITMAPINFO info{};
    // Width 4 and height -3: the negative height puts the top row first in memory. With four
    // pixels to a row, pixels[4] is column 0 of the second row.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(section);
    auto* pixels = static_cast<DWORD*>(bits);
    pixels[0] = 0x00000000;  // transparent
    pixels[1] = 0x80400000;  // red 0x80 at alpha 0x80, premultiplied
    pixels[2] = 0xFF00FF00;  // opaque green
    pixels[4] = 0xFF0000FF;  // second row: opaque blue
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, section);
    POINT to{70, 80}, from{0, 0};
    SIZE size{4, 3};
    // Holds the operation, flags that must be 0, the constant alpha and the source format. A
    // constant of 255 leaves the source's own alpha unchanged.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Two refusals before the real update: a window that is not layered, then a layered one asked
    // for colour keying with this blend.
    EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, &to, &size, memory, &from, 0, &blend, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(layered, nullptr, &to, &size, memory, &from, 0, &blend, ULW_COLORKEY));
    // One call moves, resizes and fills the window: from 40 x 30 at (50, 60) to 4 x 3 at (70, 80).
    ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &to, &size, memory, &from, 0, &blend, ULW_ALPHA));
    RECT r{};
    GetWindowRect(layered, &r);
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right - r.left, 4);
    EXPECT_EQ(r.bottom - r.top, 3);
    Pump();  // no WM_PAINT or erasing wipes the picture
    EXPECT_EQ(platform::GetWindowPixelArgb(layered, 0, 0) >> 24, 0u);
    // Reading back divides the colour by the alpha again: 0x40 x 255 / 0x80 is 127.5, rounded to
    // 0x80.
    EXPECT_EQ(platform::GetWindowPixelArgb(layered, 1, 0), 0x80800000u);  // straight again
    EXPECT_EQ(platform::GetWindowPixelArgb(layered, 2, 0), 0xFF00FF00u);
    EXPECT_EQ(platform::GetWindowPixelArgb(layered, 0, 1), 0xFF0000FFu);

    // Half the constant alpha halves every pixel; without AC_SRC_ALPHA the source is opaque.
    struct Case {
        BYTE constant, format;
        DWORD flags;
        DWORD expectTransparent, expectGreen;
    } cases[] = {
        {128, AC_SRC_ALPHA, ULW_ALPHA, 0x00000000, 0x8000FF00},
        {255, 0, ULW_ALPHA, 0xFF000000, 0xFF00FF00},
        {255, AC_SRC_ALPHA, ULW_OPAQUE, 0xFF000000, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        blend.SourceConstantAlpha = c.constant;
        blend.AlphaFormat = c.format;
        // Without a position and a size the window keeps those of the first update; only the
        // picture changes.
        ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, nullptr, nullptr, memory, nullptr, 0, &blend, c.flags));
        EXPECT_EQ(platform::GetWindowPixelArgb(layered, 0, 0), c.expectTransparent) << int(c.constant);
        EXPECT_EQ(platform::GetWindowPixelArgb(layered, 2, 0), c.expectGreen) << int(c.constant);
    }
    // The section must be out of the context before either is deleted. Its pixel memory belongs to
    // it, so pixels is not used after this.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
}

}  // namespace gdi_platform_window_test
