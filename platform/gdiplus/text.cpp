// Fonts, string formats, and strings laid out in rectangles.
#include "platform/gdiplus/internal/objects.h"

#include "platform/gdi/platformpainting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <cwchar>

using namespace platform;
using namespace platform::gdiplus;

namespace platform::gdiplus {

// Boldness comes from weight, not from the style's bold bit, so weights between normal and bold
// survive. The size is rounded to whole pixels, 12.5 to 13, and kept at 1 or more because Qt
// rejects a pixel size of zero.
QFont Font::ToQFont() const {
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(style & FontStyleItalic);
    font.setUnderline(style & FontStyleUnderline);
    font.setStrikeOut(style & FontStyleStrikeout);
    return font;
}

}  // namespace platform::gdiplus

namespace {

Graphics* AsGraphics(GpGraphics* graphics) { return dynamic_cast<Graphics*>(graphics); }
const Font* AsFont(const GpFont* font) { return dynamic_cast<const Font*>(font); }
const FontFamily* AsFamily(const GpFontFamily* family) { return dynamic_cast<const FontFamily*>(family); }

// Takes family, size and weight from the font the request resolved to, not from the request
// itself. Null when nothing resolves; otherwise the caller owns the result.
Font* FontOf(const LOGFONTW& logFont) {
    std::shared_ptr<const gdi::ResolvedFont> resolved = gdi::Resolve(logFont);
    if (!resolved)
        return nullptr;
    auto* font = new Font;
    font->family = resolved->family;
    font->size = static_cast<REAL>(resolved->pixelSize);
    font->weight = resolved->weight;
    // The style has only one bold bit, so weights from 600 up count as bold. A weight of 500
    // reports as not bold, yet ToQFont still draws it at 500.
    font->style = (resolved->weight >= 600 ? FontStyleBold : 0) | (resolved->italic ? FontStyleItalic : 0) |
                  (resolved->underline ? FontStyleUnderline : 0) | (resolved->strikeOut ? FontStyleStrikeout : 0);
    return font;
}

// A metric of the family in its design units.
GpStatus DesignMetric(const GpFontFamily* family, INT style, UINT16* out, int which) {
    // The selector which is 0 for the em height, 1 for the ascent and anything else for the
    // descent.
    const FontFamily* f = AsFamily(family);
    if (!f || !out)
        return InvalidParameter;
    QFont probe(f->family);
    // A large probe size keeps pixel rounding small against the result.
    probe.setPixelSize(1000);
    probe.setWeight((style & FontStyleBold) ? QFont::Bold : QFont::Normal);
    probe.setItalic(style & FontStyleItalic);
    QRawFont raw = QRawFont::fromFont(probe);
    if (!raw.isValid())
        return FontFamilyNotFound;
    const qreal units = raw.unitsPerEm();
    // Converts pixels back to design units: with 2048 units per em and a probe of 1000 pixels the
    // scale is 2.048, so an ascent of 900 pixels becomes 1843.
    const qreal scale = units / raw.pixelSize();
    const qreal value = which == 0 ? units : (which == 1 ? raw.ascent() * scale : raw.descent() * scale);
    *out = static_cast<UINT16>(std::lround(value));
    return Ok;
}

// Lines and widths run in parallel: widths[i] belongs to lines[i], and GdipDrawString indexes both
// with one counter.
struct Layout {
    std::vector<QString> lines;
    std::vector<qreal> widths;
    qreal lineHeight = 0;
    qreal ascent = 0;
    qreal padding = 0;  // left and right of the text
    QRectF box;         // the lines' bounding box, padding included
};

// Lays the text out in the rectangle: lines broken at line breaks and, when
// the rectangle has a width, at spaces; aligned by the format. Without
// measure, lines that start at the rectangle's left edge and top (near
// alignment, no wrapping) are not measured: their widths and the box's
// width stay 0, which drawing them does not read.
Layout LayOut(const QString& text, const Font& font, const RectF& rect, const StringFormat* format,
              bool measure = true) {
    Layout layout;
    QFontMetricsF fm(font.ToQFont());
    layout.lineHeight = fm.lineSpacing();
    layout.ascent = fm.ascent();
    // A sixth of the em is kept free on each side, 2 pixels for a 12 pixel font; wrapping, the box
    // and the drawing position all reckon with it.
    layout.padding = font.size / 6;
    const INT flags = format ? format->flags : 0;
    const qreal inner = rect.Width - 2 * layout.padding;
    const bool wrap = rect.Width > 0 && !(flags & StringFormatFlagsNoWrap);
    // Splitting keeps empty parts, so blank lines take up height and an empty string still counts
    // as one line.
    for (const QString& paragraph : text.split(u'\n')) {
        QString line = paragraph;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Breaks are measured with the same metrics as the widths below, against the rectangle's
        // width less both paddings.
        if (wrap)
            for (const QString& piece :
                 gdi::BreakAtSpaces(line, inner, [&](const QString& text) { return fm.horizontalAdvance(text); }))
                layout.lines.push_back(piece);
        else
            layout.lines.push_back(line);
    }
    const StringAlignment align = format ? format->align : StringAlignmentNear;
    const StringAlignment lineAlign = format ? format->lineAlign : StringAlignmentNear;
    // Shaping a line to measure it costs as much as drawing it.
    const bool widthsUsed = measure || wrap || align != StringAlignmentNear;
    qreal widest = 0;
    for (const QString& line : layout.lines) {
        // An entry is added even when nothing is measured, to keep widths as long as lines.
        layout.widths.push_back(widthsUsed ? fm.horizontalAdvance(line) : 0);
        widest = std::max(widest, layout.widths.back());
    }
    const qreal width = widest + 2 * layout.padding;
    const qreal height = layout.lineHeight * static_cast<qreal>(layout.lines.size());
    // A rectangle without width or height acts as an anchor point. With X 100, width 0 and a box
    // 40 wide, centring starts the box at 80 and far alignment at 60.
    qreal x = rect.X, y = rect.Y;
    if (align == StringAlignmentCenter)
        x = rect.Width > 0 ? rect.X + (rect.Width - width) / 2 : rect.X - width / 2;
    else if (align == StringAlignmentFar)
        x = rect.Width > 0 ? rect.X + rect.Width - width : rect.X - width;
    // Text taller than the rectangle is not cut here: centring a height of 50 in one of 30 starts
    // it 10 above the top.
    if (lineAlign == StringAlignmentCenter)
        y = rect.Height > 0 ? rect.Y + (rect.Height - height) / 2 : rect.Y - height / 2;
    else if (lineAlign == StringAlignmentFar)
        y = rect.Height > 0 ? rect.Y + rect.Height - height : rect.Y - height;
    layout.box = QRectF(x, y, width, height);
    return layout;
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus WINGDIPAPI GdipCreateFontFromLogfontW(HDC, const LOGFONTW* logfont, GpFont** font) {
    if (!logfont || !font)
        return InvalidParameter;
    Font* made = FontOf(*logfont);
    if (!made)
        return FontFamilyNotFound;
    *font = made;
    return Ok;
}

// The selected font is read into a local LOGFONTW and then takes the same path as an explicit one,
// so both resolve alike.
GpStatus WINGDIPAPI GdipCreateFontFromDC(HDC hdc, GpFont** font) {
    LOGFONTW selected{};
    if (!gdi::SelectedFontOf(hdc, &selected) || !font)
        return InvalidParameter;
    return GdipCreateFontFromLogfontW(hdc, &selected, font);
}

GpStatus WINGDIPAPI GdipDeleteFont(GpFont* font) {
    if (!AsFont(font))
        return InvalidParameter;
    delete font;
    return Ok;
}

// The family is a new object with its own copy of the name: it outlives the font, and the caller
// releases it with GdipDeleteFontFamily.
GpStatus WINGDIPAPI GdipGetFamily(GpFont* font, GpFontFamily** family) {
    const Font* f = AsFont(font);
    if (!f || !family)
        return InvalidParameter;
    auto* made = new FontFamily;
    made->family = f->family;
    *family = made;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeleteFontFamily(GpFontFamily* fontFamily) {
    if (!AsFamily(fontFamily))
        return InvalidParameter;
    delete fontFamily;
    return Ok;
}

// Returns the style of the resolved font, which may differ from what the LOGFONTW asked for.
GpStatus WINGDIPAPI GdipGetFontStyle(GpFont* font, INT* style) {
    const Font* f = AsFont(font);
    if (!f || !style)
        return InvalidParameter;
    *style = f->style;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetFontSize(GpFont* font, REAL* size) {
    const Font* f = AsFont(font);
    if (!f || !size)
        return InvalidParameter;
    *size = f->size;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* EmHeight) {
    return DesignMetric(family, style, EmHeight, 0);
}

GpStatus WINGDIPAPI GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* CellAscent) {
    return DesignMetric(family, style, CellAscent, 1);
}

GpStatus WINGDIPAPI GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* CellDescent) {
    return DesignMetric(family, style, CellDescent, 2);
}

// The language is ignored. Both alignments start as near, the same as passing no format at all.
GpStatus WINGDIPAPI GdipCreateStringFormat(INT formatAttributes, LANGID, GpStringFormat** format) {
    if (!format)
        return InvalidParameter;
    auto* made = new StringFormat;
    made->flags = formatAttributes;
    *format = made;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeleteStringFormat(GpStringFormat* format) {
    if (!dynamic_cast<StringFormat*>(format))
        return InvalidParameter;
    delete format;
    return Ok;
}

// Sets the alignment across the line; the range test relies on near and far being the first and
// last values.
GpStatus WINGDIPAPI GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
    auto* f = dynamic_cast<StringFormat*>(format);
    if (!f || align < StringAlignmentNear || align > StringAlignmentFar)
        return InvalidParameter;
    f->align = align;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align) {
    auto* f = dynamic_cast<StringFormat*>(format);
    if (!f || align < StringAlignmentNear || align > StringAlignmentFar)
        return InvalidParameter;
    f->lineAlign = align;
    return Ok;
}

GpStatus WINGDIPAPI GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                                   const RectF* layoutRect, const GpStringFormat* stringFormat, const GpBrush* brush) {
    Graphics* g = AsGraphics(graphics);
    const Font* f = AsFont(font);
    const auto* format = dynamic_cast<const StringFormat*>(stringFormat);
    // A null format is allowed and means the defaults, but a non-null one of another kind is
    // refused.
    if (!g || !f || !string || !layoutRect || (stringFormat && !format) || !brush)
        return InvalidParameter;
    if (g->busy)
        return ObjectBusy;
    // Passing false skips measuring where the widths are not needed; the loop below must then not
    // use them for near-aligned text.
    const Layout layout = LayOut(platform::user::ShownQString(string, length), *f, *layoutRect, format, false);
    QPainter& painter = g->Painter(false);
    // The painter is kept by the graphics between calls, so the clip, font and pen set here are
    // undone by the restore at the end.
    painter.save();
    const RectF& r = *layoutRect;
    // The text is clipped only to a rectangle with both extents, and by intersection, so the
    // graphics' own clip still holds.
    if (r.Width > 0 && r.Height > 0 && !(format && (format->flags & StringFormatFlagsNoClip)))
        painter.setClipRect(QRectF(r.X, r.Y, r.Width, r.Height), Qt::IntersectClip);
    painter.setFont(f->ToQFont());
    // Qt draws text with the pen, so the brush is wrapped in one; this lets gradients colour text
    // too.
    painter.setPen(QPen(ToQBrush(brush), 0));
    const StringAlignment align = format ? format->align : StringAlignmentNear;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        qreal x = layout.box.x() + layout.padding;
        // The box is as wide as the widest line, and free is what a shorter line leaves of it.
        // With a widest line of 60, one of 40 has 20 free and moves right by 10 when centred, by
        // 20 when far.
        const qreal free = layout.box.width() - 2 * layout.padding - layout.widths[i];
        if (align == StringAlignmentCenter)
            x += free / 2;
        else if (align == StringAlignmentFar)
            x += free;
        // Qt places text by its baseline, not its top: with a line height of 15 and an ascent of
        // 12, the second line's baseline lies 27 below the box's top.
        const qreal baseline = layout.box.y() + layout.lineHeight * static_cast<qreal>(i) + layout.ascent;
        painter.drawText(QPointF(x, baseline), layout.lines[i]);
    }
    painter.restore();
    return Ok;
}

GpStatus WINGDIPAPI GdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                                      const RectF* layoutRect, const GpStringFormat* stringFormat,
                                      RectF* boundingBox, INT* codepointsFitted, INT* linesFilled) {
    const Font* f = AsFont(font);
    const auto* format = dynamic_cast<const StringFormat*>(stringFormat);
    if (!AsGraphics(graphics) || !f || !string || !layoutRect || (stringFormat && !format) || !boundingBox)
        return InvalidParameter;
    const QString text = platform::user::ShownQString(string, length);
    // Measures in full, unlike GdipDrawString, since the box's width is part of the answer.
    const Layout layout = LayOut(text, *f, *layoutRect, format);
    QRectF box = layout.box;
    // Only the width is capped to the rectangle; x and the height stay as laid out, so a height
    // beyond the rectangle's shows that the text runs over.
    if (layoutRect->Width > 0)
        box.setWidth(std::min<qreal>(box.width(), layoutRect->Width));
    *boundingBox = RectF{static_cast<REAL>(box.x()), static_cast<REAL>(box.y()), static_cast<REAL>(box.width()),
                         static_cast<REAL>(box.height())};
    // Counts the whole string, not what the rectangle holds; a negative length means the string
    // ends at its terminator.
    if (codepointsFitted)
        *codepointsFitted = length < 0 ? static_cast<INT>(std::wcslen(string)) : length;  // the caller's units
    if (linesFilled)
        *linesFilled = static_cast<INT>(layout.lines.size());
    return Ok;
}

}  // namespace Gdiplus::DllExports
