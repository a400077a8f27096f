// The window manager's drawing helpers: edges, frame controls, focus
// rectangles and disabled images.
#include "platform/gdi/internal/icons.h"
#include "platform/gdi/internal/raster.h"
#include "platform/gdi/internal/textdraw.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/font.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/scrollarrow.h"
#include "platform/gdi/uidraw.h"
#include "platform/user/platformwindow.h"
#include "platform/user/paint.h"

#include <algorithm>

using namespace platform::gdi;
using platform::user::ToQRect;

namespace {

// Draws edges, button and scroll arrow frames, menu check marks, focus frames and icon or bitmap
// states into a device context. DrawEdge alternates Ring, which paints a one-pixel border, with
// Shrink, which moves the rectangle inside it; DrawFrameControl builds its buttons on DrawEdge and
// adds triangles from ScrollArrow. DrawFocusRect inverts pixels through ForEachPixel, and
// DrawStateW takes an image from StateImage and draws it plain or as two offset Emboss copies. The
// entry points return FALSE when the handle gives no Dc.
QColor Sys(int index) { return QtColour(GetSysColor(index)); }

// One border of DrawEdge on the sides of flags: top-left colour first, then
// the bottom-right colour over the corners it shares.
void Ring(QPainter& painter, const RECT& r, UINT flags, const QColor& topLeft, const QColor& bottomRight) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    if (flags & BF_LEFT)
        painter.fillRect(QRect(r.left, r.top, 1, h), topLeft);
    if (flags & BF_TOP)
        painter.fillRect(QRect(r.left, r.top, w, 1), topLeft);
    // The right and bottom of a RECT are exclusive, so the last column is right - 1 and the last
    // row bottom - 1.
    if (flags & BF_RIGHT)
        painter.fillRect(QRect(r.right - 1, r.top, 1, h), bottomRight);
    if (flags & BF_BOTTOM)
        painter.fillRect(QRect(r.left, r.bottom - 1, w, 1), bottomRight);
}

// Only the sides that were drawn move: {0, 0, 10, 10} with BF_LEFT and BF_TOP becomes {1, 1, 10,
// 10}, and the next border still reaches the open sides.
void Shrink(RECT& r, UINT flags) {
    if (flags & BF_LEFT)
        ++r.left;
    if (flags & BF_TOP)
        ++r.top;
    if (flags & BF_RIGHT)
        --r.right;
    if (flags & BF_BOTTOM)
        --r.bottom;
}

// The image of DrawStateW's data, as ARGB.
QImage StateImage(UINT kind, LPARAM data) {
    // A handle that does not resolve to the expected kind gives a null image, which DrawStateW
    // reports as failure.
    if (kind == DST_ICON) {
        auto icon = LookupAs<Icon>(reinterpret_cast<HICON>(data));
        return icon ? icon->Composed() : QImage();
    }
    auto bitmap = LookupAs<Bitmap>(reinterpret_cast<HBITMAP>(data));
    if (!bitmap)
        return QImage();
    // Works on a copy, so the bitmap's own surface stays as it is.
    QImage image = bitmap->surface->Image().copy();
    // A bottom-up bitmap keeps its last row first, so it is flipped to read from the top.
    if (bitmap->bottomUp)
        image = image.mirrored(false, true);
    // Passing through RGB32 makes every pixel opaque. Converted directly, an alpha byte of 0 in
    // the bitmap would count as transparent and Emboss would skip the pixel.
    image = image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    return image;
}

// The image's dark opaque pixels (its drawing, not its light background) in one colour.
QImage Emboss(const QImage& image, const QColor& colour) {
    QImage out(image.size(), QImage::Format_ARGB32);
    const QRgb ink = colour.rgb() | 0xFF000000;
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Black at full alpha becomes ink; a grey of exactly 192, or a pixel with alpha below 128,
        // becomes transparent. Every pixel is written, so the new image needs no clearing.
        for (int x = 0; x < image.width(); ++x)
            to[x] = (qAlpha(from[x]) >= 128 && qGray(from[x]) < 192) ? ink : 0;
    }
    return out;
}

// The arrow of a scroll button pointing along direction (DFCS_SCROLLUP ..
// DFCS_SCROLLRIGHT), centred in area, in one colour: rows of 1, 3, 5, ...
// pixels from the tip.
void ScrollArrow(QPainter& painter, const QRect& area, UINT direction, const QColor& colour) {
    // A 17 by 17 area gives (17 - 2) / 4 = 3 rows of 1, 3 and 5 pixels; very small areas still get
    // one row.
    const int depth = std::max(1, (std::min(area.width(), area.height()) - 2) / 4);  // rows
    const int cx = area.left() + area.width() / 2, cy = area.top() + area.height() / 2;
    // Half the depth lies before the centre: with 3 rows the up arrow runs from cy - 1 to cy + 1.
    const int tip = depth / 2;  // from the centre
    for (int i = 0; i < depth; ++i) {
        QRect row;
        // Row i lies i pixels from the tip and is 2 * i + 1 long, so the triangle is symmetrical
        // about the centre line. Up and left count forward from the tip, down and right backward.
        switch (direction) {
        case DFCS_SCROLLUP: row = QRect(cx - i, cy - tip + i, 2 * i + 1, 1); break;
        case DFCS_SCROLLDOWN: row = QRect(cx - i, cy + tip - i, 2 * i + 1, 1); break;
        case DFCS_SCROLLLEFT: row = QRect(cx - tip + i, cy - i, 1, 2 * i + 1); break;
        default: row = QRect(cx + tip - i, cy - i, 1, 2 * i + 1); break;
        }
        painter.fillRect(row, colour);
    }
}

}  // namespace

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
    Dc dc(hdc);
    if (!dc || !qrc)
        return FALSE;
    // The borders shrink this copy; the caller's rectangle changes only with BF_ADJUST.
    RECT r = *qrc;
    const QRect whole = ToQRect(r);
    QPainter& painter = dc.Painter();
    // BF_MONO is tested before BF_FLAT below, so it wins when both are set.
    const bool mono = grfFlags & BF_MONO, flat = grfFlags & BF_FLAT;
    if (edge & BDR_OUTER) {
        QColor tl, br;
        if (mono)
            tl = br = Sys(COLOR_WINDOWFRAME);
        else if (flat)
            tl = br = Sys(COLOR_3DSHADOW);
        else if (edge & BDR_RAISEDOUTER)
            tl = Sys(COLOR_3DLIGHT), br = Sys(COLOR_3DDKSHADOW);
        else
            tl = Sys(COLOR_3DSHADOW), br = Sys(COLOR_3DHIGHLIGHT);
        Ring(painter, r, grfFlags, tl, br);
        Shrink(r, grfFlags);
    }
    // Drawn in the rectangle left by the outer border, or at the very edge when no outer border
    // was asked for.
    if (edge & BDR_INNER) {
        QColor tl, br;
        if (mono)
            tl = br = Sys(COLOR_WINDOW);
        else if (flat)
            tl = br = Sys(COLOR_3DFACE);
        else if (edge & BDR_RAISEDINNER)
            tl = Sys(COLOR_3DHIGHLIGHT), br = Sys(COLOR_3DSHADOW);
        else
            tl = Sys(COLOR_3DDKSHADOW), br = Sys(COLOR_3DLIGHT);
        Ring(painter, r, grfFlags, tl, br);
        Shrink(r, grfFlags);
    }
    // Fills only what the borders left over; in a very small rectangle that can be nothing.
    if ((grfFlags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        painter.fillRect(ToQRect(r), Sys(mono ? COLOR_WINDOW : COLOR_3DFACE));
    // Reports the rectangle as it was passed in, since r has shrunk by now.
    dc.Drawn(whole);
    if (grfFlags & BF_ADJUST)
        *qrc = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
    Dc dc(hdc);
    if (!dc || !lprc)
        return FALSE;
    // The low byte of the state names the control; the pushed, checked, flat and similar flags lie
    // above it.
    if (uType == DFC_BUTTON && (uState & 0xFF) == DFCS_BUTTONPUSH) {
        // A checked button looks the same as a pressed one.
        const bool down = uState & (DFCS_PUSHED | DFCS_CHECKED);
        UINT flags = BF_RECT | BF_MIDDLE | ((uState & DFCS_FLAT) ? BF_FLAT : 0) | ((uState & DFCS_MONO) ? BF_MONO : 0);
        if (uState & DFCS_ADJUSTRECT)
            flags |= BF_ADJUST;
        return DrawEdge(hdc, lprc, down ? EDGE_SUNKEN : EDGE_RAISED, flags);
    }
    if (uType == DFC_SCROLL && (uState & 0xFF) <= DFCS_SCROLLRIGHT) {
        const QRect area = ToQRect(*lprc);
        if (area.isEmpty())
            return TRUE;
        const bool pushed = uState & DFCS_PUSHED;
        RECT face = *lprc;
        if (pushed) {
            // With BF_FLAT the raised and sunken bits no longer choose colours; they only ask for
            // both borders, the outer in COLOR_3DSHADOW and the inner in COLOR_3DFACE.
            DrawEdge(hdc, &face, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_FLAT);
        } else {
            DrawEdge(hdc, &face, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        }
        QPainter& painter = dc.Painter();
        const UINT direction = uState & 0xFF;
        if (uState & DFCS_INACTIVE) {
            // The highlight goes first, one pixel down and right, so that the shadow arrow covers
            // it except along the lower right rim. An inactive arrow does not shift when pushed.
            ScrollArrow(painter, area.translated(1, 1), direction, Sys(COLOR_3DHIGHLIGHT));
            ScrollArrow(painter, area, direction, Sys(COLOR_3DSHADOW));
        } else {
            ScrollArrow(painter, pushed ? area.translated(1, 1) : area, direction, Sys(COLOR_BTNTEXT));
        }
        dc.Drawn(area);
        return TRUE;
    }
    if (uType == DFC_MENU && (uState & 0xFF) == DFCS_MENUCHECK) {
        // The check mark, black on white, as large as the rectangle allows.
        const QRect area(lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top);
        if (area.isEmpty())
            return TRUE;
        dc.Painter().fillRect(area, Qt::white);
        dc.Drawn(area);
        LOGFONTW lf{};
        // A negative height asks for the em height rather than the cell height, here the shorter
        // side of the rectangle.
        lf.lfHeight = -std::min(area.width(), area.height());
        lf.lfQuality = NONANTIALIASED_QUALITY;
        std::wcsncpy(lf.lfFaceName, L"Marlett", LF_FACESIZE - 1);
        std::shared_ptr<const ResolvedFont> font = Resolve(lf);
        if (!font)
            return FALSE;
        // Marlett is a symbol font whose letter "a" shows a check mark.
        const QString check = font->Translate(QStringLiteral("a"));
        const int x = area.left() + (area.width() - font->Width(check)) / 2;
        const int y = area.top() + (area.height() - font->metrics.tmHeight) / 2;
        // DrawTextLine takes its colour from the context, so black is set there for the call and
        // the caller's colour is put back afterwards.
        const COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
        // Not opaque, so the white ground stays, and clipped to the area because the glyph's cell
        // may be larger.
        DrawTextLine(dc, *font, x, y, check, false, &area);
        SetTextColor(hdc, text);
        return TRUE;
    }
    return FALSE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
    Dc dc(hDC);
    if (!dc || !lprc)
        return FALSE;
    const int l = lprc->left, t = lprc->top, r = lprc->right, b = lprc->bottom;
    if (r <= l || b <= t)
        return TRUE;
    // Every other pixel of the frame, by its place, XORed with the background
    // colour; the others with the text colour.
    const QRgb text = ToRgb(dc.Values().text) & 0x00FFFFFF, paper = ToRgb(dc.Values().background) & 0x00FFFFFF;
    // The colour depends on x + y, so (10, 10) takes the background colour and (11, 10) the text
    // colour, and the pattern runs on around corners. Drawing the same frame again with the same
    // colours restores the pixels.
    auto invert = [&](int x, int y, QRgb d) { return d ^ (((x + y) & 1) ? text : paper); };
    ForEachPixel(dc, QRect(l, t, r - l, 1), invert);
    // A pixel inverted twice would return to its old value, so a frame one pixel high gets a
    // single row.
    if (b - t > 1)
        ForEachPixel(dc, QRect(l, b - 1, r - l, 1), invert);
    if (b - t > 2) {
        // The sides leave out the top and bottom rows, whose corner pixels are already inverted.
        ForEachPixel(dc, QRect(l, t + 1, 1, b - t - 2), invert);
        if (r - l > 1)
            ForEachPixel(dc, QRect(r - 1, t + 1, 1, b - t - 2), invert);
    }
    return TRUE;
}

BOOL DrawStateW(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM lData, WPARAM, int x, int y, int cx, int cy, UINT uFlags) {
    Dc dc(hdc);
    const UINT kind = uFlags & 0x000F;
    // Only icons and bitmaps are drawn; the brush, the callback and its WPARAM are unnamed and
    // have no effect, and other kinds fail.
    if (!dc || (kind != DST_ICON && kind != DST_BITMAP))
        return FALSE;
    QImage image = StateImage(kind, lData);
    if (image.isNull())
        return FALSE;
    // A cx or cy of 0 or less takes the image's own size in that direction.
    const QRect area(x, y, cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height());
    if (area.size() != image.size())
        image = image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter& painter = dc.Painter();
    if (uFlags & DSS_DISABLED) {
        // The highlight copy must come first, so that the shadow copy lies over it and leaves only
        // a light rim at the lower right.
        painter.drawImage(area.topLeft() + QPoint(1, 1), Emboss(image, Sys(COLOR_3DHIGHLIGHT)));
        painter.drawImage(area.topLeft(), Emboss(image, Sys(COLOR_3DSHADOW)));
        // One pixel more to the right and bottom, for the offset highlight copy.
        dc.Drawn(area.adjusted(0, 0, 1, 1));
    } else {
        painter.drawImage(area.topLeft(), image);
        dc.Drawn(area);
    }
    return TRUE;
}
