// The class library's device contexts and drawing objects, and CImage.
#include "Canvas.h"
#include "ResourceModule.h"

#include "platform/afxwin/afxwin.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/user/simulate.h"
#include "platform/user/winuser.h"

namespace platform_class_library_test {

using namespace gdi_test;

namespace {

using Picture = std::vector<std::string>;

// Lets a test supply the paint code for Proc. It must be cleared before anything it captures goes
// out of scope.
std::function<void(HWND)> g_onPaint;

// While a hook is set, WM_PAINT does not reach DefWindowProcW, so the hook itself has to validate
// the window, as CPaintDC does.
LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && g_onPaint) {
        g_onPaint(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Runs until the queue is empty. WM_PAINT keeps coming while a window has an invalid area, so a
// hook that does not validate would keep this loop from ending.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

}  // namespace

TEST(ClassLibraryDc, PaintAndClientContextsOfAWindowObject) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = Proc;
    cls.lpszClassName = L"AfxGdiTestWindow";
    RegisterClassW(&cls);
    HWND hwnd = CreateWindowExW(0, L"AfxGdiTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 10, nullptr, nullptr,
                                nullptr, nullptr);
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(hwnd));
    // Captures wnd by reference, which is why the hook is reset before wnd is detached.
    g_onPaint = [&](HWND) {
        CPaintDC dc(&wnd);
        EXPECT_NE(dc.GetSafeHdc(), nullptr);
        dc.FillSolidRect(0, 0, 20, 10, kBlue);
        EXPECT_EQ(dc.GetBkColor(), kBlue);  // FillSolidRect leaves it set
    };
    Pump();
    // Pixel (19, 9) is the last one of the 20 x 10 window, so the fill reached its far corner.
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 19, 9), kBlue);
    {
        CClientDC dc(&wnd);
        dc.SetPixelV(3, 3, kRed);
        EXPECT_EQ(CDC::FromHandle(dc.m_hDC), &dc);  // the object that owns the handle
    }
    EXPECT_EQ(platform::GetWindowPixel(hwnd, 3, 3), kRed);
    g_onPaint = nullptr;
    // The window is destroyed through its raw handle, so the object gives that handle up first.
    wnd.Detach();
    DestroyWindow(hwnd);
}

TEST(ClassLibraryDc, SelectObjectHandsBackThePreviousObject) {
    Canvas canvas(4, 4);
    CDC* dc = CDC::FromHandle(canvas.dc);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(CDC::FromHandle(canvas.dc), dc);  // the same temporary object
    CPen red(PS_SOLID, 1, kRed);
    CPen* old = dc->SelectObject(&red);
    ASSERT_NE(old, nullptr);
    // A fresh context starts with the stock black pen and white brush, so these are the previous
    // objects.
    EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
    // An object that owns its handle comes back as itself.
    EXPECT_EQ(dc->SelectObject(old), &red);
    EXPECT_EQ(dc->GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN));
    CGdiObject* previous = dc->SelectStockObject(NULL_BRUSH);
    EXPECT_EQ(previous->m_hObject, GetStockObject(WHITE_BRUSH));
    // The pointers dc, old and previous are temporaries and must not be used after this; the
    // checks below go through raw handles.
    CGdiObject::DeleteTempMap();  // temporaries let go of their handles without deleting them
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
    EXPECT_EQ(GetObjectType(canvas.dc), OBJ_MEMDC);

    // Objects delete their handles; detached ones do not.
    HGDIOBJ kept = nullptr;
    {
        CBrush brush(kRed);
        CBrush other(kBlue);
        // Detach gives up ownership, so the handle outlives the block and has to be deleted by
        // hand.
        kept = other.Detach();
        EXPECT_EQ(GetObjectType(brush.m_hObject), OBJ_BRUSH);
    }
    EXPECT_EQ(GetObjectType(kept), OBJ_BRUSH);
    DeleteObject(kept);
}

TEST(ClassLibraryDc, Draw3dRectHalftoneAndPointFonts) {
    Canvas canvas(5, 4);
    CDC* dc = CDC::FromHandle(canvas.dc);
    // The second colour wins the top right and bottom left corners, and the inside is left alone.
    dc->Draw3dRect(0, 0, 5, 4, kRed, kBlue);
    EXPECT_EQ(canvas.Picture(kRed), (Picture{"####.", "#....", "#....", "....."}));
    EXPECT_EQ(canvas.Picture(kBlue), (Picture{"....#", "....#", "....#", "#####"}));

    Canvas halftone(4, 2);
    CDC* hdc = CDC::FromHandle(halftone.dc);
    CBrush* old = hdc->SelectObject(CDC::GetHalftoneBrush());
    // The brush is a monochrome checkerboard that takes its colours from the context. With black
    // and white, PATINVERT flips the white squares and leaves the black ones.
    hdc->SetTextColor(kBlack);
    hdc->SetBkColor(kWhite);
    hdc->PatBlt(0, 0, 4, 2, PATINVERT);
    EXPECT_EQ(halftone.Picture(kBlack), (Picture{".#.#", "#.#."}));
    // The same XOR again restores the white canvas, all 4 * 2 = 8 pixels.
    hdc->PatBlt(0, 0, 4, 2, PATINVERT);
    EXPECT_EQ(halftone.Count(kWhite), 8);
    hdc->SelectObject(old);

    // Points in tenths at 96 pixels per inch: 9 points are 12 pixels.
    CFont font;
    // 90 tenths of a point give 90 * 96 / 720 = 12 pixels. The height is negative because it
    // measures the character and not the cell.
    ASSERT_TRUE(font.CreatePointFont(90, L"MS Shell Dlg", dc));
    LOGFONTW lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -12);
    CFont marlett;
    const int h = 18;
    // Turns 16 pixels into tenths of a point, 160 * 72 / 96 = 120, which CreatePointFont turns
    // back into 16.
    marlett.CreatePointFont(MulDiv((h - 2) * 10, 72, dc->GetDeviceCaps(LOGPIXELSY)), L"Marlett", dc);
    marlett.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -(h - 2));
    dc->SelectObject(&marlett);
    EXPECT_GT(dc->GetTextExtent(L"6", 1).cx, 0);
    // Takes marlett out of the context before its destructor deletes the font.
    dc->SelectStockObject(SYSTEM_FONT);
    CGdiObject::DeleteTempMap();
}

TEST(ClassLibraryDc, BitmapsLoadFromTheResourceModuleWithMappedColours) {
    ResourceModule resources;
    resources.Write("glyph.bmp", BmpFile(2, 1, 24, {0x000000, 0xC0C0C0}));
    HMODULE module = resources.Compile("40 BITMAP \"glyph.bmp\"\n");
    // LoadBitmap and LoadMappedBitmap look in this module, so it is set before them and reset once
    // loading is done.
    AfxSetResourceHandle(module);
    CBitmap plain, mapped;
    EXPECT_TRUE(plain.LoadBitmap(40));
    EXPECT_TRUE(mapped.LoadMappedBitmap(40));
    // The module has no bitmap 41, so the load must fail.
    EXPECT_FALSE(CBitmap().LoadBitmap(41));
    AfxSetResourceHandle(nullptr);
    BITMAP bm{};
    mapped.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 2);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&mapped);
    // Mapping turned black into the button text colour and 0xC0C0C0 into the button face; the
    // plain copy below keeps its grey.
    EXPECT_EQ(dc.GetPixel(0, 0), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(dc.GetPixel(1, 0), GetSysColor(COLOR_BTNFACE));
    dc.SelectObject(&plain);
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(0xC0, 0xC0, 0xC0));
    // Frees plain from the context before the bitmap objects delete their handles.
    dc.SelectObject(old);
}

TEST(ClassLibraryDc, CImageSavesTheColourChannelsOnly) {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    Canvas canvas(3, 2);
    canvas.bits[0] = 0x80FF0000;  // an alpha byte that is not to be written
    // DWORD 5 is row 1, column 2 of the 3-pixel rows, the pixel read back at (2, 1).
    canvas.bits[5] = 0x00123456;
    ResourceModule folder;
    const std::wstring path = folder.Path("saved.bmp").wstring();  // PNG whatever the name says
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    HBITMAP section = canvas.bitmap;
    CImage image;
    image.Attach(section);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.Save(path.c_str(), ImageFormatPNG), S_OK);
    // The canvas owns the section and deletes it, so the image must let go of the handle before
    // its destructor runs.
    EXPECT_EQ(image.Detach(), section);

    GpBitmap* loaded = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(path.c_str(), &loaded), Ok);
    PixelFormat format = 0;
    GdipGetImagePixelFormat(loaded, &format);
    EXPECT_EQ(format, PixelFormat32bppRGB);
    ARGB colour = 0;
    GdipBitmapGetPixel(loaded, 0, 0, &colour);
    // The 0x80 written above is gone: a format without alpha reads back as opaque, 0xFF.
    EXPECT_EQ(colour, 0xFFFF0000u);
    GdipBitmapGetPixel(loaded, 2, 1, &colour);
    EXPECT_EQ(colour, 0xFF123456u);
    GdipDisposeImage(loaded);
}

}  // namespace platform_class_library_test
