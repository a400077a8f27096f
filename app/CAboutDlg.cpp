/*
 * Shows a modal popup whose whole picture is composed off screen and handed to a layered window.
 * The constructor loads the pictures and derives the layout; RunModal creates the window, paints
 * it and pumps messages until m_close is set. There is no WM_PAINT handler: the mouse handlers
 * change the hovered or pressed zone and call Paint themselves. Painting also records the zone
 * rectangles that HitTestLink reads, so the first Paint has to come before any hit test can find a
 * zone.
 */
#include "app/CAboutDlg.h"

#include "app/CLicenseTermsDlg.h"
#include "foundation/ModuleVersion.h"
#include "foundation/StringTable.h"
#include "foundation/gui/ShellCommands.h"
#include "foundation/renderer/Dib32Info.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/gdi/dwmapi.h"
#include "platform/gdi/layered.h"
#include "platform/user/placement.h"
#include "platform/user/windowregion.h"
#include "resources/resource.h"

#include <algorithm>
#include <vector>

namespace {

// The order must match the Picture enumeration below, because the same index selects the resource,
// the loaded bitmap and its half size in the layout.
constexpr UINT kPictureIds[5] = {IDB_ABOUT_CORNER_TOP, IDB_ABOUT_CORNER_BOTTOM, IDB_ABOUT_NAME, IDB_ABOUT_MARK,
                                 IDB_ABOUT_DIGITS};
enum Picture { kCornerTop, kCornerBottom, kName, kMark, kDigits };

// Colours, 0xAARRGGBB.
constexpr Gdiplus::ARGB kContent = 0xFFFE7A00;
constexpr Gdiplus::ARGB kCross = 0xFFBE5A00;
constexpr Gdiplus::ARGB kCrossHot = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kCloseHot = 0xFFE80F22;
constexpr Gdiplus::ARGB kClosePressed = 0xFFF1707A;
constexpr COLORREF kText = RGB(255, 255, 255);

// Where the face's parts lie, in pixels at 96 dpi below the content's top
// edge, and the mark's distance from the content's bottom right corner.
constexpr int kNameTop = 70;
constexpr int kDigitsTop = 130;
constexpr int kTextsTop = 180;
constexpr int kMarkInsetRight = 15;
constexpr int kMarkInsetBottom = 12;
// The version is centred as the width of five and a half digit cells
// ("1.2.3": three digits and two points of half a cell).
constexpr double kVersionWidthInCells = 5.5;
constexpr int kPointCell = 10;  // the strip's cells: the digits 0 to 9, then the point
constexpr int kSmallestCrossArm = 5;  // pixels of the close button's cross from its centre
// The shadow's corners are rounder than its margin is wide; its darkest part
// starts a little more than the margin inside the window's edges.
constexpr double kShadowRadiusPerMargin = 1.4;
constexpr Gdiplus::REAL kShadowFocusInsetPerMargin = 2.2f;

bool IsOk(Gdiplus::GpStatus status) { return status == Gdiplus::Ok; }

void FillRectangle(Gdiplus::GpGraphics* g, Gdiplus::ARGB colour, const CRect& rect) {
    Gdiplus::GpSolidFill* fill = nullptr;
    if (!IsOk(Gdiplus::DllExports::GdipCreateSolidFill(colour, &fill)))
        return;
    Gdiplus::DllExports::GdipFillRectangleI(g, fill, rect.left, rect.top, rect.Width(), rect.Height());
    Gdiplus::DllExports::GdipDeleteBrush(fill);
}

// The shadow: a rounded outline over the whole window, transparent at its
// edge and darker towards the focus.
void DrawShadow(Gdiplus::GpGraphics* g, CSize window, int margin) {
    using namespace Gdiplus::DllExports;
    // Cut to whole pixels: a margin of 20 gives a radius of 28.
    const auto radius = static_cast<Gdiplus::REAL>(static_cast<int>(margin * kShadowRadiusPerMargin));
    const auto w = static_cast<Gdiplus::REAL>(window.cx), h = static_cast<Gdiplus::REAL>(window.cy);
    Gdiplus::GpPath* outline = nullptr;
    if (!IsOk(GdipCreatePath(Gdiplus::FillModeAlternate, &outline)))
        return;
    // The four corner arcs go clockwise from the top left. GDI+ joins each arc to the one before
    // with a straight line, and closing the figure adds the left edge.
    GdipAddPathArc(outline, 0, 0, 2 * radius, 2 * radius, 180, 90);
    GdipAddPathArc(outline, w - 2 * radius, 0, 2 * radius, 2 * radius, 270, 90);
    GdipAddPathArc(outline, w - 2 * radius, h - 2 * radius, 2 * radius, 2 * radius, 0, 90);
    GdipAddPathArc(outline, 0, h - 2 * radius, 2 * radius, 2 * radius, 90, 90);
    GdipClosePathFigure(outline);
    Gdiplus::GpPathGradient* shadow = nullptr;
    if (IsOk(GdipCreatePathGradientFromPath(outline, &shadow))) {
        // Position 0 is the outline and 1 the focus. The first fifth of the way stays fully
        // transparent, then black rises to an alpha of 0x40, about a quarter.
        const Gdiplus::ARGB colours[] = {0x00FFFFFF, 0x00FFFFFF, 0x10000000, 0x20000000, 0x40000000};
        const Gdiplus::REAL positions[] = {0.0f, 0.2f, 0.6f, 0.9f, 1.0f};
        GdipSetPathGradientPresetBlend(shadow, colours, positions, 5);
        const Gdiplus::GpPointF centre{w / 2, h / 2};
        GdipSetPathGradientCenterPoint(shadow, &centre);
        // The focus is an area, not a point. For a window 540 wide with a margin of 20 the scale
        // is (540 - 44) / 540, so the darkest part starts 22 pixels in, 2 pixels beneath the
        // content that is drawn over it.
        GdipSetPathGradientFocusScales(shadow, (w - kShadowFocusInsetPerMargin * margin) / w,
                                       (h - kShadowFocusInsetPerMargin * margin) / h);
        GdipFillPath(g, shadow, outline);
        GdipDeleteBrush(shadow);
    }
    GdipDeletePath(outline);
}

// The last word of the product name: its version ("Orvalen 1.2.3" gives "1.2.3").
CString ProductVersionWord() {
    CModuleVersion version;
    CString word = version.GetFileVersionInfo(nullptr) ? version.GetValue(L"ProductName") : CString();
    word.Trim();
    // A name without a blank is returned whole. When the version information can't be read the
    // word is empty and DrawVersionDigits draws nothing.
    const int blank = word.ReverseFind(L' ');
    return blank >= 0 ? word.Mid(blank + 1) : word;
}

// Field of a "|"-separated string-table text.
CString Field(UINT id, int index) {
    const CString text = LoadText(id);
    int start = 0;
    // Each round moves start just past the next separator. For "a|b" and index 1 the separator is
    // at 1, start becomes 2 and "b" is returned; asking for index 2 gives an empty text.
    for (int i = 0; i < index; ++i) {
        start = text.Find(L'|', start);
        if (start < 0)
            return CString();
        ++start;
    }
    const int end = text.Find(L'|', start);
    return end < 0 ? text.Mid(start) : text.Mid(start, end - start);
}

int LineHeight() {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    return metrics.tmHeight;
}

// Measures with the given font and puts the old one back, so the device context never keeps a font
// selected beyond the call.
CSize TextSize(HDC dc, HFONT font, const CString& text) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
    SelectObject(dc, old);
    return CSize(size.cx, size.cy);
}

// Draws one line at (x, top); returns its rectangle.
CRect TextOutAt(HDC dc, HFONT font, int x, int top, const CString& text) {
    HGDIOBJ old = SelectObject(dc, font);
    TextOutW(dc, x, top, text, text.GetLength());
    // The measured extent becomes the returned rectangle, which DrawTexts stores as a click zone,
    // so it has to be taken while the drawing font is still selected.
    SIZE size{};
    GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
    SelectObject(dc, old);
    return CRect(x, top, x + size.cx, top + size.cy);
}

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CWnd)
    ON_WM_NCHITTEST()
    ON_WM_MOUSEMOVE()
    ON_WM_NCMOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_WM_KEYDOWN()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CAboutDlg::Layout CAboutDlg::MakeLayout(const std::function<int(int)>& scale, const std::array<CSize, 5>& pictures,
                                        int noteHeight) {
    Layout l;
    const CSize digits = pictures[kDigits];
    // The strip holds eleven cells side by side. One of 220 x 40 pixels gives source cells of 20 x
    // 40, drawn at 10 x 20 before scaling, because every picture is shown at half its stored size.
    l.sourceCell = CSize(digits.cx / 11, digits.cy);
    l.drawnCell = CSize(scale(digits.cx / 22), scale(digits.cy / 2));
    for (std::size_t i = 0; i < pictures.size(); ++i)
        l.halfPicture[i] = CSize(scale(pictures[i].cx / 2), scale(pictures[i].cy / 2));
    // The note's height is added after scaling, as it already comes from the line height of the UI
    // font. At 96 dpi without a note the content is 500 x 430 and the window, with a margin of 20
    // on each side, 540 x 470.
    l.content = CSize(scale(500), scale(430) + noteHeight);
    l.margin = scale(20);
    l.window = CSize(l.content.cx + 2 * l.margin, l.content.cy + 2 * l.margin);
    return l;
}

CAboutDlg::CAboutDlg(const CString& note) {
    // The pictures are loaded before the layout is made, which needs their sizes.
    std::array<CSize, 5> sizes{};
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        m_pictures[i].Load(kPictureIds[i], L"PNG", AfxGetResourceHandle());
        sizes[i] = m_pictures[i].GetSize();  // 0 x 0 when missing: simply not drawn
    }
    const int lineBreak = note.Find(L'\n');
    // The break must have text after it: in "Title\n" it sits at index 5 of a length of 6, so 5 <
    // 5 fails and the note stays empty.
    if (lineBreak >= 0 && lineBreak < note.GetLength() - 1) {
        m_noteTitle = note.Left(lineBreak);
        m_noteText = note.Mid(lineBreak + 1);
        // Counts the breaks inside the text, leaving out one at its very end. "T\na\nb" has one,
        // which makes 3 + 1 lines: the title, "a", "b" and a blank line as distance to the links.
        int further = 0;
        for (int i = 0; i < m_noteText.GetLength(); ++i)
            if (m_noteText[i] == L'\n' && i != m_noteText.GetLength() - 1)
                ++further;
        m_noteHeight = LineHeight() * (3 + further);
    }
    m_layout = MakeLayout(GraphEx_ScaleByDpi, sizes, m_noteHeight);
}

CAboutDlg::~CAboutDlg() {
    // This is where the window is really destroyed: OnClose only sets m_close, so the window
    // outlives RunModal until the object goes.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

// Returns an empty rectangle for kNone and for numbers outside the enumeration, so that callers
// can't index past m_zones.
CRect CAboutDlg::GetZoneRect(int zone) const {
    return zone >= kClose && zone <= kWeb ? m_zones[static_cast<std::size_t>(zone)] : CRect();
}

void CAboutDlg::RunModal(CWnd* parent) {
    HWND parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
    if (parentWindow)
        ::EnableWindow(parentWindow, FALSE);
    CWnd* main = AfxGetMainWnd();
    // The box appears on the monitor of the main window, or on the parent's when there is no main
    // window.
    HMONITOR monitor = ::MonitorFromWindow(main ? main->GetSafeHwnd() : parentWindow, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(monitor, &info);
    // Centred in the work area; one larger than it keeps its top-left corner there.
    const POINT at = platform::CentredWithin(m_layout.window, info.rcWork, info.rcWork);
    // Cleared before the window exists, since its handlers may set the flag as soon as messages
    // arrive.
    m_close = false;
    // WS_EX_LAYERED is what lets Paint supply the window's pixels with their own alpha through
    // UpdateLayeredWindow. Until that first call nothing of the window can be seen.
    if (!CreateEx(WS_EX_LAYERED, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, at.x, at.y, m_layout.window.cx,
                  m_layout.window.cy, parentWindow, nullptr)) {
        // Nothing to wait for: give the parent back at once.
        if (parentWindow)
            ::EnableWindow(parentWindow, TRUE);
        return;
    }
    // Without a compositor the shadow's translucency would show as a black
    // frame: the box is its face alone then.
    BOOL composed = TRUE;
    if (FAILED(::DwmIsCompositionEnabled(&composed)) || !composed) {
        // The region is in window coordinates and cuts away the shadow border. The system owns it
        // once SetWindowRgn succeeds, so it isn't deleted here.
        const int margin = m_layout.margin;
        ::SetWindowRgn(m_hWnd, ::CreateRectRgn(margin, margin, margin + m_layout.content.cx,
                                               margin + m_layout.content.cy), FALSE);
    }
    // Has to come before the loop: it gives the window its first image and fills the zones that
    // the mouse handlers test against.
    Paint();
    while (!m_close) {
        MSG msg;
        // Without a window filter the loop serves every window of the thread, so the disabled
        // parent still repaints while the box is open.
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessage has taken WM_QUIT off the queue; unless it is posted again the outer message
        // loop would never see it and the program would go on running.
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (m_hWnd && ::IsWindow(m_hWnd))
        PostMessage(WM_CLOSE);
    // The parent is enabled while this window still exists. Were the box destroyed first, Windows
    // would find the parent disabled and could activate some other program's window.
    if (parentWindow)
        ::EnableWindow(parentWindow, TRUE);
}

int CAboutDlg::HitTestLink(CPoint point) const {
    // Compared by hand with the same half-open edges that PtInRect uses for the links. Zones that
    // were never painted are empty and contain no point, so the answer is then kNone.
    const CRect& close = m_zones[kClose];
    if (point.x >= close.left && point.x < close.right && point.y >= close.top && point.y < close.bottom)
        return kClose;
    for (int zone = kLicense; zone <= kWeb; ++zone)
        if (m_zones[static_cast<std::size_t>(zone)].PtInRect(point))
            return zone;
    return kNone;
}

void CAboutDlg::Paint() {
    if (!m_hWnd)
        return;
    const CSize size = m_layout.window;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    // The image covers the whole window, shadow border included, at four bytes a pixel. DrawFace,
    // the alpha copy and the layered update all rely on this same size.
    const BITMAPINFO info = common::renderer::Dib32Info(size.cx, size.cy, true);
    void* bits = nullptr;
    // The pixel memory belongs to the section: bits is valid only until the section is deleted at
    // the end.
    HBITMAP section = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
        ::DeleteDC(memory);
        return;
    }
    HGDIOBJ oldBitmap = ::SelectObject(memory, section);
    // The face comes first because it sets the alpha of each pixel, which the text step then saves
    // and restores.
    DrawFace(static_cast<BYTE*>(bits));
    DrawTextsKeepingAlpha(memory, static_cast<DWORD*>(bits));
    // Only the size and the image are passed, with no target position, so repainting leaves the
    // window where the user dragged it.
    POINT source{0, 0};
    SIZE layeredSize{size.cx, size.cy};
    // The constant alpha of 255 leaves the per-pixel alpha alone to decide. AC_SRC_ALPHA expects
    // premultiplied colours, which is why DrawFace uses a PARGB canvas.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, nullptr, nullptr, &layeredSize, memory, &source, 0, &blend, ULW_ALPHA);
    ::SelectObject(memory, oldBitmap);
    ::DeleteObject(section);
    ::DeleteDC(memory);
}

void CAboutDlg::DrawFace(BYTE* bits) {
    using namespace Gdiplus::DllExports;
    const CSize size = m_layout.window;
    const int margin = m_layout.margin;
    // GDI+ draws straight into the section's pixels as premultiplied ARGB.
    Gdiplus::GpBitmap* canvas = nullptr;
    // No pixels are copied: the canvas wraps the section's memory. The positive stride makes the
    // first row in memory the top one.
    if (!IsOk(GdipCreateBitmapFromScan0(size.cx, size.cy, size.cx * 4, Gdiplus::PixelFormat32bppPARGB, bits,
                                        &canvas)))
        return;
    Gdiplus::GpGraphics* g = nullptr;
    if (IsOk(GdipGetImageGraphicsContext(canvas, &g))) {
        GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
        GdipSetInterpolationMode(g, Gdiplus::InterpolationModeHighQualityBicubic);
        GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
        // Pixels outside the shadow's rounded outline keep this full transparency.
        GdipGraphicsClear(g, 0x00000000);
        // Later parts cover earlier ones. The content hides the middle of the shadow, and the
        // close button has to follow the corner picture to lie on top of it.
        DrawShadow(g, size, margin);
        FillRectangle(g, kContent, CRect(CPoint(margin, margin), m_layout.content));
        // One past the content's last pixel, so subtracting a picture's drawn size puts it flush
        // into the bottom right corner.
        const CPoint contentEnd(margin + m_layout.content.cx, margin + m_layout.content.cy);
        DrawPicture(g, kCornerTop, CPoint(margin, margin));
        DrawPicture(g, kCornerBottom, contentEnd - m_layout.halfPicture[kCornerBottom]);
        DrawCloseButton(g);
        DrawPicture(g, kName, CPoint((size.cx - m_layout.halfPicture[kName].cx) / 2,
                                     margin + GraphEx_ScaleByDpi(kNameTop)));
        DrawVersionDigits(g);
        const CSize markInset(GraphEx_ScaleByDpi(kMarkInsetRight), GraphEx_ScaleByDpi(kMarkInsetBottom));
        const CPoint markEnd = CPoint(size.cx - margin, size.cy - margin) - markInset;
        DrawPicture(g, kMark, markEnd - m_layout.halfPicture[kMark]);
        // The graphics object goes before the bitmap it draws on, and both are gone before Paint
        // lets GDI write text into the same pixels.
        GdipDeleteGraphics(g);
    }
    GdipDisposeImage(canvas);
}

void CAboutDlg::DrawPicture(Gdiplus::GpGraphics* g, int picture, CPoint at) const {
    const CGdiPlusBitmap& bitmap = m_pictures[static_cast<std::size_t>(picture)];
    Gdiplus::GpBitmap* image = bitmap.GetImage();
    // A picture that failed to load has no image and is left out; the rest of the face is still
    // drawn.
    if (image == nullptr)
        return;
    const CSize size = m_layout.halfPicture[static_cast<std::size_t>(picture)];
    const CSize full = bitmap.GetSize();
    using namespace Gdiplus::DllExports;
    // Scales the full picture to its half size from the layout in one step.
    GdipDrawImageRectRectI(g, image, at.x, at.y, size.cx, size.cy, 0, 0, full.cx, full.cy, Gdiplus::UnitPixel,
                           nullptr, nullptr, nullptr);
}

void CAboutDlg::DrawCloseButton(Gdiplus::GpGraphics* g) {
    using namespace Gdiplus::DllExports;
    const int margin = m_layout.margin;
    const int height = GraphEx_ScaleByDpi(::GetSystemMetrics(SM_CYCAPTION));
    const int width = height * 3 / 2;
    // One pixel inside the content's top and right edges. The zone is stored before anything is
    // drawn, so the button can be hit even if the pen can't be created.
    const CPoint topLeft(m_layout.window.cx - width - margin - 1, margin + 1);
    m_zones[kClose] = CRect(topLeft, CSize(width, height));
    const bool hot = m_hoverZone == kClose;
    // The background appears only while the mouse is over the button; the pressed colour needs
    // both the hover and a press that began here.
    if (hot)
        FillRectangle(g, m_pressedZone == kClose ? kClosePressed : kCloseHot, m_zones[kClose]);
    Gdiplus::GpPen* pen = nullptr;
    if (!IsOk(GdipCreatePen1(hot ? kCrossHot : kCross, 1, Gdiplus::UnitPixel, &pen)))
        return;
    // A height of 22 gives 22 / 6 = 3, so the minimum of 5 is used; from a height of 36 on the
    // division decides.
    const int arm = std::max(height / 6, kSmallestCrossArm);
    // The vertical centre is the zone's top plus half its height: with a height of 22 and a margin
    // of 20, (22 + 40 + 2) / 2 = 32, which is 21 + 11.
    const CPoint centre(topLeft.x + width / 2, (height + 2 * margin + 2) / 2);
    auto line = [&](CPoint from, CPoint to) {
        GdipDrawLine(g, pen, static_cast<Gdiplus::REAL>(from.x), static_cast<Gdiplus::REAL>(from.y),
                     static_cast<Gdiplus::REAL>(to.x), static_cast<Gdiplus::REAL>(to.y));
    };
    line(centre + CSize(-arm, -arm), centre + CSize(arm, arm));
    line(centre + CSize(arm, -arm), centre + CSize(-arm, arm));
    GdipDeletePen(pen);
}

void CAboutDlg::DrawVersionDigits(Gdiplus::GpGraphics* g) const {
    Gdiplus::GpBitmap* strip = m_pictures[kDigits].GetImage();
    if (strip == nullptr)
        return;
    const CString word = ProductVersionWord();
    const CSize cell = m_layout.drawnCell;
    // With cells 20 pixels wide and a window of 540, the row starts at (540 - 110) / 2 = 215.
    int x = (m_layout.window.cx - static_cast<int>(cell.cx * kVersionWidthInCells)) / 2;
    const int y = m_layout.margin + GraphEx_ScaleByDpi(kDigitsTop);
    for (int i = 0; i < word.GetLength(); ++i) {
        const wchar_t c = word[i];
        if (c != L'.' && (c < L'0' || c > L'9'))
            continue;  // only digits and points have cells
        // The index times the cell width is the source offset: with cells of 20 pixels, "7" is
        // read from 140 and the point from 200.
        const int index = c == L'.' ? kPointCell : c - L'0';
        const CSize source = m_layout.sourceCell;
        Gdiplus::DllExports::GdipDrawImageRectRectI(g, strip, x, y, cell.cx, cell.cy, index * source.cx, 0,
                                                    source.cx, source.cy, Gdiplus::UnitPixel, nullptr, nullptr,
                                                    nullptr);
        // The point is drawn a full cell wide but moves on by only half of one, so the next digit
        // overlaps the right half of its cell.
        x += c == L'.' ? cell.cx / 2 : cell.cx;
    }
}

void CAboutDlg::DrawTextsKeepingAlpha(HDC dc, DWORD* pixels) {
    // GDI's text leaves the alpha of what it touches at 0: keep it aside.
    const std::size_t count =
        static_cast<std::size_t>(m_layout.window.cx) * static_cast<std::size_t>(m_layout.window.cy);
    // Rows of 32-bit pixels have no padding, so width times height covers the section exactly and
    // one index serves both arrays.
    std::vector<BYTE> alpha(count);
    for (std::size_t i = 0; i < count; ++i)
        alpha[i] = static_cast<BYTE>(pixels[i] >> 24);
    DrawTexts(dc);
    // The content is opaque, and at an alpha of 255 premultiplied and plain colours are the same,
    // so GDI's text colours there need no conversion.
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFF) | (static_cast<DWORD>(alpha[i]) << 24);
}

void CAboutDlg::DrawTexts(HDC dc) {
    const int width = m_layout.window.cx;
    const int lineHeight = LineHeight();
    HFONT font = static_cast<HFONT>(GraphEx_GetUIFont()->GetSafeHandle());
    HFONT bold = static_cast<HFONT>(GraphEx_GetBoldFont()->GetSafeHandle());
    HFONT boldUnderline = static_cast<HFONT>(GraphEx_GetBoldUnderlineFont()->GetSafeHandle());
    HFONT underline = static_cast<HFONT>(GraphEx_GetUnderlineFont()->GetSafeHandle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kText);
    // The running top edge of the next line. The lambdas below capture it by reference and so draw
    // at its current value; each caller moves it on afterwards.
    int top = m_layout.margin + GraphEx_ScaleByDpi(kTextsTop);
    auto centred = [&](HFONT f, const CString& text) {
        return TextOutAt(dc, f, (width - TextSize(dc, f, text).cx) / 2, top, text);
    };
    auto block = [&](HFONT f, const CString& text) {
        HGDIOBJ old = ::SelectObject(dc, f);
        // The height of 100 lines is just a generous limit. DT_CENTER centres each line across the
        // window, and DT_NOPREFIX keeps an "&" in the text from turning into an underline.
        CRect area(0, top, width, top + 100 * lineHeight);
        CString copy = text;
        ::DrawTextW(dc, copy.GetBuffer(), copy.GetLength(), &area, DT_CENTER | DT_NOPREFIX);
        copy.ReleaseBuffer();
        ::SelectObject(dc, old);
    };

    CString fileVersion;
    unsigned ms = 0, ls = 0;
    QueryOwnFileVersion(fileVersion, ms, ls);
    centred(font, LoadText(IDS_ABOUT_VERSION) + L" " + fileVersion + L" (" + LoadText(IDS_ABOUT_64_BIT) + L")");
    top += 2 * lineHeight;

    CModuleVersion version;
    CString holder = version.GetFileVersionInfo(nullptr) ? version.GetValue(L"LegalCopyright") : CString();
    if (holder.IsEmpty())
        holder = L"The Orvalen developers";
    CString copyright = LoadText(IDS_ABOUT_COPYRIGHT);
    copyright.Replace(L"%1", holder);
    block(font, copyright);
    top += 3 * lineHeight;

    // The two steps down add up to m_noteHeight, the amount by which MakeLayout enlarged the
    // content, so the links below keep their distance from the bottom edge.
    if (!m_noteTitle.IsEmpty()) {
        centred(bold, m_noteTitle);
        top += lineHeight;
        block(font, m_noteText);
        top += m_noteHeight - lineHeight;
    }

    // Field 0 of the text is the link's caption; ActOnZone uses field 1 as the title of the dialog
    // it opens. The zone is exactly the rectangle of the drawn caption.
    m_zones[kLicense] = centred(m_hoverZone == kLicense ? boldUnderline : bold, Field(IDS_ABOUT_LICENSE_LINK, 0));
    top += lineHeight * 3 / 2;
    m_zones[kNotice] = centred(m_hoverZone == kNotice ? boldUnderline : bold, Field(IDS_ABOUT_NOTICE_LINK, 0));
    top += 2 * lineHeight;

    auto labelled = [&](UINT label, UINT address, int zone) {
        const CString labelText = LoadText(label) + L"  ";
        const CString addressText = LoadText(address);
        HFONT addressFont = m_hoverZone == zone ? underline : font;
        // The address is measured in the font it will be drawn in, so that label and address are
        // centred as one line. Only the address becomes a zone; the two blanks after the label
        // form the gap.
        const int together = TextSize(dc, bold, labelText).cx + TextSize(dc, addressFont, addressText).cx;
        const CRect labelRect = TextOutAt(dc, bold, (width - together) / 2, top, labelText);
        m_zones[static_cast<std::size_t>(zone)] = TextOutAt(dc, addressFont, labelRect.right, top, addressText);
    };
    labelled(IDS_ABOUT_SUPPORT, IDS_ABOUT_SUPPORT_ADDRESS, kSupport);
    top += lineHeight;
    labelled(IDS_ABOUT_HOMEPAGE, IDS_ABOUT_WEB_ADDRESS, kWeb);
}

// HTCAPTION lets Windows drag the window by any point outside a zone. It also turns mouse moves
// there into non-client ones, so OnNcMouseMove has to pass them on, or no zone would ever become
// hovered.
LRESULT CAboutDlg::OnNcHitTest(CPoint) { return m_hoverZone == kNone ? HTCAPTION : HTCLIENT; }

void CAboutDlg::OnMouseMove(UINT, CPoint point) {
    const int zone = HitTestLink(point);
    // Each Paint redraws the entire window, so it runs only when the hovered zone changes.
    if (zone != m_hoverZone) {
        m_hoverZone = zone;
        Paint();
    }
    // The capture is held while a zone is hovered. Moves that leave the window then still arrive
    // here, and the highlight can be taken back.
    if (zone == kNone) {
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    } else if (::GetCapture() != m_hWnd) {
        // While the mouse is captured Windows sends no WM_SETCURSOR, so the hand set here stays
        // until the capture ends.
        SetCapture();
        if (zone >= kLicense)
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    }
}

void CAboutDlg::OnNcMouseMove(UINT, CPoint point) {
    // Non-client mouse messages carry screen coordinates, while the zones are in client ones.
    ScreenToClient(&point);
    OnMouseMove(0, point);
}

void CAboutDlg::OnLButtonDown(UINT, CPoint point) {
    // Only remembers where the press began; the action waits for the release in OnLButtonUp.
    m_pressedZone = HitTestLink(point);
    Paint();
}

void CAboutDlg::OnLButtonUp(UINT, CPoint point) {
    m_hoverZone = HitTestLink(point);
    // The press is copied and cleared before the action, which may run a dialog with its own
    // message loop. A release over another zone than the press does nothing.
    const int pressed = m_pressedZone;
    m_pressedZone = kNone;
    if (m_hoverZone == pressed && pressed != kNone)
        ActOnZone(pressed);
    // Messages handled during the action may have ended the window, so it is checked again before
    // painting.
    if (m_hWnd && ::IsWindow(m_hWnd))
        Paint();
}

void CAboutDlg::OnCaptureChanged(CWnd*) {
    // Once another window has the capture, the release may never arrive here, so the press is
    // dropped.
    m_pressedZone = kNone;
    Paint();
}

void CAboutDlg::OnKeyDown(UINT nChar, UINT, UINT) {
    // RunModal sees the flag when the dispatched message returns to its loop.
    if (nChar == VK_ESCAPE)
        m_close = true;
}

// The base handler isn't called, as it would destroy the window while RunModal is still using it.
void CAboutDlg::OnClose() { m_close = true; }

void CAboutDlg::ActOnZone(int zone) {
    switch (zone) {
    case kClose:
        m_close = true;
        break;
    case kLicense:
    case kNotice: {
        const bool license = zone == kLicense;
        CLicenseTermsDlg terms(Field(license ? IDS_ABOUT_LICENSE_LINK : IDS_ABOUT_NOTICE_LINK, 1),
                               license ? IDR_HTML_LICENSE : IDR_HTML_NOTICE);
        terms.DoModal();
        // The mouse has probably moved while the dialog was open, so the link isn't left
        // highlighted.
        m_hoverZone = kNone;
        break;
    }
    case kSupport:
        // The prefix makes the shell open the address in the user's mail program.
        ExecuteShellCommand(m_hWnd, nullptr, L"mailto:" + LoadText(IDS_ABOUT_SUPPORT_ADDRESS), SW_SHOWNORMAL, nullptr,
                            nullptr, false, nullptr);
        break;
    case kWeb:
        ExecuteShellCommand(m_hWnd, nullptr, LoadText(IDS_ABOUT_WEB_ADDRESS), SW_SHOWNORMAL, nullptr, nullptr, false,
                            nullptr);
        break;
    default:
        break;
    }
}
