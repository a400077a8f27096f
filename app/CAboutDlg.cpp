#include "app/CAboutDlg.h"

#include "app/CLicenseTermsDlg.h"
#include "foundation/ModuleVersion.h"
#include "foundation/ShellCommands.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/gdi/dwmapi.h"
#include "platform/gdi/layered.h"
#include "platform/user/windowregion.h"
#include "resources/resource.h"

#include <algorithm>
#include <vector>

namespace {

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

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// Field of a "|"-separated string-table text.
CString Field(UINT id, int index) {
    const CString text = LoadText(id);
    int start = 0;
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
    l.sourceCell = CSize(digits.cx / 11, digits.cy);
    l.drawnCell = CSize(scale(digits.cx / 22), scale(digits.cy / 2));
    for (std::size_t i = 0; i < pictures.size(); ++i)
        l.halfPicture[i] = CSize(scale(pictures[i].cx / 2), scale(pictures[i].cy / 2));
    l.content = CSize(scale(500), scale(430) + noteHeight);
    l.margin = scale(20);
    l.window = CSize(l.content.cx + 2 * l.margin, l.content.cy + 2 * l.margin);
    return l;
}

CAboutDlg::CAboutDlg(const CString& note) {
    std::array<CSize, 5> sizes{};
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        m_pictures[i].Load(kPictureIds[i], L"PNG", AfxGetResourceHandle());
        sizes[i] = m_pictures[i].GetSize();  // 0 x 0 when missing: simply not drawn
    }
    const int lineBreak = note.Find(L'\n');
    if (lineBreak >= 0 && lineBreak < note.GetLength() - 1) {
        m_noteTitle = note.Left(lineBreak);
        m_noteText = note.Mid(lineBreak + 1);
        int further = 0;
        for (int i = 0; i < m_noteText.GetLength(); ++i)
            if (m_noteText[i] == L'\n' && i != m_noteText.GetLength() - 1)
                ++further;
        m_noteHeight = LineHeight() * (3 + further);
    }
    m_layout = MakeLayout(GraphEx_ScaleByDpi, sizes, m_noteHeight);
}

CAboutDlg::~CAboutDlg() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

CRect CAboutDlg::GetZoneRect(int zone) const {
    return zone >= kClose && zone <= kWeb ? m_zones[static_cast<std::size_t>(zone)] : CRect();
}

void CAboutDlg::RunModal(CWnd* parent) {
    HWND parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
    if (parentWindow)
        ::EnableWindow(parentWindow, FALSE);
    CWnd* main = AfxGetMainWnd();
    HMONITOR monitor = ::MonitorFromWindow(main ? main->GetSafeHwnd() : parentWindow, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(monitor, &info);
    const CRect work(info.rcWork);
    const int left = work.left + (work.Width() - m_layout.window.cx) / 2;
    const int top = work.top + (work.Height() - m_layout.window.cy) / 2;
    m_close = false;
    if (!CreateEx(WS_EX_LAYERED, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, left, top, m_layout.window.cx,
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
        const int margin = m_layout.margin;
        ::SetWindowRgn(m_hWnd, ::CreateRectRgn(margin, margin, margin + m_layout.content.cx,
                                               margin + m_layout.content.cy), FALSE);
    }
    Paint();
    while (!m_close) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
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
    if (parentWindow)
        ::EnableWindow(parentWindow, TRUE);
}

int CAboutDlg::HitTestLink(CPoint point) const {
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
    const Layout& l = m_layout;
    const int width = l.window.cx, height = l.window.cy, margin = l.margin;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
        ::DeleteDC(memory);
        return;
    }
    HGDIOBJ oldBitmap = ::SelectObject(memory, section);
    using namespace Gdiplus::DllExports;
    // GDI+ draws straight into the section's pixels as premultiplied ARGB.
    Gdiplus::GpBitmap* canvas = nullptr;
    GdipCreateBitmapFromScan0(width, height, width * 4, Gdiplus::PixelFormat32bppPARGB, static_cast<BYTE*>(bits), &canvas);
    Gdiplus::GpGraphics* g = nullptr;
    if (canvas && GdipGetImageGraphicsContext(canvas, &g) == Gdiplus::Ok) {
        GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
        GdipSetInterpolationMode(g, Gdiplus::InterpolationModeHighQualityBicubic);
        GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
        GdipGraphicsClear(g, 0x00000000);

        // The shadow: a rounded outline over the whole window, transparent at
        // its edge and darker towards the focus.
        const auto radius = static_cast<Gdiplus::REAL>(static_cast<int>(margin * 1.4));
        const auto w = static_cast<Gdiplus::REAL>(width), h = static_cast<Gdiplus::REAL>(height);
        Gdiplus::GpPath* outline = nullptr;
        GdipCreatePath(Gdiplus::FillModeAlternate, &outline);
        GdipAddPathArc(outline, 0, 0, 2 * radius, 2 * radius, 180, 90);
        GdipAddPathArc(outline, w - 2 * radius, 0, 2 * radius, 2 * radius, 270, 90);
        GdipAddPathArc(outline, w - 2 * radius, h - 2 * radius, 2 * radius, 2 * radius, 0, 90);
        GdipAddPathArc(outline, 0, h - 2 * radius, 2 * radius, 2 * radius, 90, 90);
        GdipClosePathFigure(outline);
        Gdiplus::GpPathGradient* shadow = nullptr;
        if (GdipCreatePathGradientFromPath(outline, &shadow) == Gdiplus::Ok) {
            const Gdiplus::ARGB colours[] = {0x00FFFFFF, 0x00FFFFFF, 0x10000000, 0x20000000, 0x40000000};
            const Gdiplus::REAL positions[] = {0.0f, 0.2f, 0.6f, 0.9f, 1.0f};
            GdipSetPathGradientPresetBlend(shadow, colours, positions, 5);
            const Gdiplus::GpPointF centre{w / 2, h / 2};
            GdipSetPathGradientCenterPoint(shadow, &centre);
            GdipSetPathGradientFocusScales(shadow, (w - 2.2f * margin) / w, (h - 2.2f * margin) / h);
            GdipFillPath(g, shadow, outline);
            GdipDeleteBrush(shadow);
        }
        GdipDeletePath(outline);

        Gdiplus::GpSolidFill* fill = nullptr;
        GdipCreateSolidFill(kContent, &fill);
        GdipFillRectangleI(g, fill, margin, margin, l.content.cx, l.content.cy);
        GdipDeleteBrush(fill);

        auto draw = [&](int picture, int x, int y) {
            if (auto* image = m_pictures[static_cast<std::size_t>(picture)].GetImage()) {
                const CSize size = l.halfPicture[static_cast<std::size_t>(picture)];
                const CSize full = m_pictures[static_cast<std::size_t>(picture)].GetSize();
                GdipDrawImageRectRectI(g, image, x, y, size.cx, size.cy, 0, 0, full.cx, full.cy, Gdiplus::UnitPixel,
                                       nullptr, nullptr, nullptr);
            }
        };
        draw(kCornerTop, margin, margin);
        draw(kCornerBottom, margin + l.content.cx - l.halfPicture[kCornerBottom].cx,
             margin + l.content.cy - l.halfPicture[kCornerBottom].cy);

        // The close button.
        const int captionHeight = GraphEx_ScaleByDpi(::GetSystemMetrics(SM_CYCAPTION));
        const int closeWidth = captionHeight * 3 / 2;
        const int closeLeft = width - closeWidth - margin - 1, closeTop = margin + 1;
        m_zones[kClose] = CRect(closeLeft, closeTop, closeLeft + closeWidth, closeTop + captionHeight);
        const bool hot = m_hoverZone == kClose;
        if (hot) {
            GdipCreateSolidFill(m_pressedZone == kClose ? kClosePressed : kCloseHot, &fill);
            GdipFillRectangleI(g, fill, closeLeft, closeTop, closeWidth, captionHeight);
            GdipDeleteBrush(fill);
        }
        Gdiplus::GpPen* pen = nullptr;
        GdipCreatePen1(hot ? kCrossHot : kCross, 1, Gdiplus::UnitPixel, &pen);
        const int arm = std::max(captionHeight / 6, 5);
        const int cx = closeLeft + closeWidth / 2, cy = (captionHeight + 2 * margin + 2) / 2;
        auto line = [&](int x1, int y1, int x2, int y2) {
            GdipDrawLine(g, pen, static_cast<Gdiplus::REAL>(x1), static_cast<Gdiplus::REAL>(y1),
                         static_cast<Gdiplus::REAL>(x2), static_cast<Gdiplus::REAL>(y2));
        };
        line(cx - arm, cy - arm, cx + arm, cy + arm);
        line(cx + arm, cy - arm, cx - arm, cy + arm);
        GdipDeletePen(pen);

        draw(kName, (width - l.halfPicture[kName].cx) / 2, margin + GraphEx_ScaleByDpi(70));

        // The version in digit pictures.
        CModuleVersion version;
        CString word = version.GetFileVersionInfo(nullptr) ? version.GetValue(L"ProductName") : CString();
        word.Trim();
        const int blank = word.ReverseFind(L' ');
        if (blank >= 0)
            word = word.Mid(blank + 1);
        if (auto* strip = m_pictures[kDigits].GetImage()) {
            int x = (width - static_cast<int>(l.drawnCell.cx * 5.5)) / 2;
            const int y = margin + GraphEx_ScaleByDpi(130);
            for (int i = 0; i < word.GetLength(); ++i) {
                const wchar_t c = word[i];
                if (c != L'.' && (c < L'0' || c > L'9'))
                    continue;  // only digits and points have cells
                const int cell = c == L'.' ? 10 : c - L'0';
                GdipDrawImageRectRectI(g, strip, x, y, l.drawnCell.cx, l.drawnCell.cy, cell * l.sourceCell.cx, 0,
                                       l.sourceCell.cx, l.sourceCell.cy, Gdiplus::UnitPixel, nullptr, nullptr,
                                       nullptr);
                x += c == L'.' ? l.drawnCell.cx / 2 : l.drawnCell.cx;
            }
        }
        draw(kMark, width - margin - GraphEx_ScaleByDpi(15) - l.halfPicture[kMark].cx,
             height - margin - GraphEx_ScaleByDpi(12) - l.halfPicture[kMark].cy);
        GdipDeleteGraphics(g);
    }
    if (canvas)
        GdipDisposeImage(canvas);

    // GDI's text leaves the alpha of what it touches at 0: keep it aside.
    auto* pixels = static_cast<DWORD*>(bits);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<BYTE> alpha(count);
    for (std::size_t i = 0; i < count; ++i)
        alpha[i] = static_cast<BYTE>(pixels[i] >> 24);
    DrawTexts(memory);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFF) | (static_cast<DWORD>(alpha[i]) << 24);

    POINT source{0, 0};
    SIZE size{width, height};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, nullptr, nullptr, &size, memory, &source, 0, &blend, ULW_ALPHA);
    ::SelectObject(memory, oldBitmap);
    ::DeleteObject(section);
    ::DeleteDC(memory);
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
    int top = m_layout.margin + GraphEx_ScaleByDpi(180);
    auto centred = [&](HFONT f, const CString& text) {
        return TextOutAt(dc, f, (width - TextSize(dc, f, text).cx) / 2, top, text);
    };
    auto block = [&](HFONT f, const CString& text) {
        HGDIOBJ old = ::SelectObject(dc, f);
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

    if (!m_noteTitle.IsEmpty()) {
        centred(bold, m_noteTitle);
        top += lineHeight;
        block(font, m_noteText);
        top += m_noteHeight - lineHeight;
    }

    m_zones[kLicense] = centred(m_hoverZone == kLicense ? boldUnderline : bold, Field(IDS_ABOUT_LICENSE_LINK, 0));
    top += lineHeight * 3 / 2;
    m_zones[kNotice] = centred(m_hoverZone == kNotice ? boldUnderline : bold, Field(IDS_ABOUT_NOTICE_LINK, 0));
    top += 2 * lineHeight;

    auto labelled = [&](UINT label, UINT address, int zone) {
        const CString labelText = LoadText(label) + L"  ";
        const CString addressText = LoadText(address);
        HFONT addressFont = m_hoverZone == zone ? underline : font;
        const int together = TextSize(dc, bold, labelText).cx + TextSize(dc, addressFont, addressText).cx;
        const CRect labelRect = TextOutAt(dc, bold, (width - together) / 2, top, labelText);
        m_zones[static_cast<std::size_t>(zone)] = TextOutAt(dc, addressFont, labelRect.right, top, addressText);
    };
    labelled(IDS_ABOUT_SUPPORT, IDS_ABOUT_SUPPORT_ADDRESS, kSupport);
    top += lineHeight;
    labelled(IDS_ABOUT_HOMEPAGE, IDS_ABOUT_WEB_ADDRESS, kWeb);
}

LRESULT CAboutDlg::OnNcHitTest(CPoint) { return m_hoverZone == kNone ? HTCAPTION : HTCLIENT; }

void CAboutDlg::OnMouseMove(UINT, CPoint point) {
    const int zone = HitTestLink(point);
    if (zone != m_hoverZone) {
        m_hoverZone = zone;
        Paint();
    }
    if (zone == kNone) {
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    } else if (::GetCapture() != m_hWnd) {
        SetCapture();
        if (zone >= kLicense)
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    }
}

void CAboutDlg::OnNcMouseMove(UINT, CPoint point) {
    ScreenToClient(&point);
    OnMouseMove(0, point);
}

void CAboutDlg::OnLButtonDown(UINT, CPoint point) {
    m_pressedZone = HitTestLink(point);
    Paint();
}

void CAboutDlg::OnLButtonUp(UINT, CPoint point) {
    m_hoverZone = HitTestLink(point);
    const int pressed = m_pressedZone;
    m_pressedZone = kNone;
    if (m_hoverZone == pressed && pressed != kNone)
        ActOnZone(pressed);
    if (m_hWnd && ::IsWindow(m_hWnd))
        Paint();
}

void CAboutDlg::OnCaptureChanged(CWnd*) {
    m_pressedZone = kNone;
    Paint();
}

void CAboutDlg::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_ESCAPE)
        m_close = true;
}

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
        m_hoverZone = kNone;
        break;
    }
    case kSupport:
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
