// Text output and measurement on a line: TextOutW, ExtTextOutW, extents and
// metrics.
#include "platform/gdi/internal/textdraw.h"

#include <QFontMetrics>
#include <QImage>
#include <QTransform>

namespace platform::gdi {

// Draws and measures single lines of text with the font selected in a device context. The public
// functions get that font through FontOf, convert the characters with ShownQString and Translate,
// and measure them with ResolvedFont::Width. ExtTextOutW, to which TextOutW forwards, finds the
// cell's corner from the alignment and passes the line, or each character when advances are given,
// to DrawTextLine. That sets up clipping and rotation, paints through PaintLine and reports the
// touched area to the Dc. BreakAtSpaces needs no context, as its caller supplies the measuring
// function.
std::shared_ptr<const ResolvedFont> FontOf(const Dc& dc) { return Resolve(dc.Values().font->logFont); }

namespace {

// The cell's text in the text colour (and its background when opaque), its
// top-left at `at` of the painter.
void PaintLine(QPainter& painter, const Dc& dc, const ResolvedFont& font, QPoint at, const QString& drawn, bool opaque,
               const std::vector<int>& underlined) {
    const int width = font.Width(drawn);
    if (opaque)
        painter.fillRect(QRect(at, QSize(width, font.metrics.tmHeight)), QtColour(dc.Values().background));
    QFont qfont = font.MakeFont();
    painter.setFont(qfont);
    painter.setPen(QtColour(dc.Values().text));
    painter.setRenderHint(QPainter::TextAntialiasing, font.antialias);
    // drawText places the baseline, while `at` is the top of the cell, hence the added ascent.
    painter.drawText(QPoint(at.x(), at.y() + font.metrics.tmAscent), drawn);
    if (underlined.empty())
        return;
    QFontMetrics fm(qfont);
    const int thickness = std::max(1, fm.lineWidth());
    const int below = at.y() + font.metrics.tmAscent + std::max(1, fm.underlinePos());
    for (int index : underlined) {
        if (index < 0 || index >= drawn.size())
            continue;
        // The underline begins where the text before the character ends: index 2 in "Save" starts
        // after the width of "Sa" and is as wide as "v".
        const int from = fm.horizontalAdvance(drawn.left(index));
        const int w = fm.horizontalAdvance(drawn.mid(index, 1));
        painter.fillRect(QRect(at.x() + from, below, w, thickness), QtColour(dc.Values().text));
    }
}

}  // namespace

// x and y give the top-left of the level cell even for turned text; the rotation about the pivot
// is applied afterwards.
void DrawTextLine(Dc& dc, const ResolvedFont& font, int x, int y, const QString& drawn, bool opaque,
                  const QRect* clip, const std::vector<int>& underlined, const Turn& turn) {
    const int width = font.Width(drawn);
    const QRect cell(x, y, width, font.metrics.tmHeight);
    if (drawn.isEmpty())
        return;
    QPainter& painter = dc.Painter();
    painter.save();
    // Set before any rotation, so the clip stays upright while the text turns, and it can only
    // narrow a clip already in force.
    if (clip)
        painter.setClipRect(*clip, Qt::IntersectClip);
    // Tenths of a degree; whole turns drop out, so 3600 is drawn as level text.
    const int escapement = turn.escapement % 3600;
    if (escapement == 0) {
        PaintLine(painter, dc, font, cell.topLeft(), drawn, opaque, underlined);
        painter.restore();
        // Glyphs can reach past their advance width, so the reported area is a line height wider
        // on both sides.
        dc.Drawn(cell.adjusted(-font.metrics.tmHeight, 0, font.metrics.tmHeight, 1));
        return;
    }
    // Turned text is the level line turned about the pivot (counterclockwise
    // on the screen); by quarter turns pixel for pixel, the level line's image turned.
    QTransform around;
    // Qt applies these to a point in reverse order: the pivot moves to the origin, the turn
    // happens there, and the pivot moves back.
    around.translate(turn.pivot.x(), turn.pivot.y());
    // Qt's positive angles run clockwise on the screen, so 900 becomes -90 degrees.
    around.rotate(-escapement / 10.0);
    around.translate(-turn.pivot.x(), -turn.pivot.y());
    const QRect room = cell.adjusted(0, 0, font.metrics.tmHeight, 1);
    if (escapement % 900 == 0) {
        QImage level(room.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents; without this, stray pixels would be drawn around
        // the glyphs.
        level.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is read for turning.
            QPainter onLevel(&level);
            PaintLine(onLevel, dc, font, QPoint(0, 0), drawn, opaque, underlined);
        }
        // With pivot and corner at (10, 10), a 40 by 20 room turned by 900 covers x 10 to 30 and y
        // -30 to 10, so the turned image is placed at (10, -30).
        const QRect turned = around.mapRect(room);
        painter.drawImage(turned.topLeft(), level.transformed(QTransform().rotate(-escapement / 10.0)));
        painter.restore();
        dc.Drawn(turned);
        return;
    }
    // The second argument combines the rotation with the painter's present transform instead of
    // replacing it.
    painter.setTransform(around, true);
    PaintLine(painter, dc, font, cell.topLeft(), drawn, opaque, underlined);
    painter.restore();
    dc.Drawn(around.mapRect(room.adjusted(-font.metrics.tmHeight, 0, 0, 0)));
}

// With a width of 10 and one unit per character, "one two three four" gives "one two" and "three
// four": adding "three" would make 13, while exactly 10 still fits. The space at a break is
// dropped, as are leading spaces, and an empty paragraph gives one empty line.
std::vector<QString> BreakAtSpaces(const QString& paragraph, qreal width,
                                   const std::function<qreal(const QString&)>& measure) {
    std::vector<QString> lines;
    QString current;
    for (const QString& word : paragraph.split(u' ')) {
        QString candidate = current.isEmpty() ? word : current + u' ' + word;
        if (!current.isEmpty() && measure(candidate) > width) {
            lines.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
    }
    lines.push_back(current);
    return lines;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// The cell's top-left corner for a reference point and the text alignment.
QPoint CellOrigin(const ResolvedFont& font, UINT align, int x, int y, int width) {
    // TA_CENTER (6) contains the TA_RIGHT bit (2), and TA_BASELINE (24) contains TA_BOTTOM (8), so
    // the wider values must be tested in full and first.
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= font.metrics.tmAscent;
    else if (align & TA_BOTTOM)
        y -= font.metrics.tmHeight;
    return QPoint(x, y);
}

}  // namespace

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(std::max(c, 0)), nullptr);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx) {
    Dc dc(hdc);
    if (!dc || (c > 0 && !lpString))
        return FALSE;
    std::shared_ptr<const ResolvedFont> font = FontOf(dc);
    if (!font)
        return FALSE;
    QRect box;
    if (lprect) {
        // The rectangle counts whichever way round its edges are given.
        box = QRect(QPoint(std::min(lprect->left, lprect->right), std::min(lprect->top, lprect->bottom)),
                    QPoint(std::max(lprect->left, lprect->right) - 1, std::max(lprect->top, lprect->bottom) - 1));
    }
    if ((options & ETO_OPAQUE) && lprect && !box.isEmpty()) {
        dc.Painter().fillRect(box, QtColour(dc.Values().background));
        dc.Drawn(box);
    }
    // This comes after the fill because a call without characters can still serve to paint the
    // rectangle.
    if (c == 0)
        return TRUE;
    const QString text = platform::user::ShownQString(lpString, static_cast<int>(c));
    const UINT align = dc.Values().textAlign;
    const bool updateCp = (align & TA_UPDATECP) != 0;
    if (updateCp) {
        // With TA_UPDATECP the current position replaces the x and y passed in.
        x = dc.Values().position.x;
        y = dc.Values().position.y;
    }
    // With advances, each character stands at its own place.
    int width = 0;
    if (lpDx) {
        for (UINT i = 0; i < c; ++i)
            width += lpDx[i];
    } else {
        width = font->Width(font->Translate(text));
    }
    QPoint origin = CellOrigin(*font, align, x, y, width);
    const QRect* clip = (options & ETO_CLIPPED) && lprect ? &box : nullptr;
    // With ETO_OPAQUE the cells paint no background of their own, whatever the background mode.
    const bool opaque = dc.Values().bkMode == OPAQUE && !(options & ETO_OPAQUE);
    // A font with an escapement turns the line about the reference point.
    const Turn turn{static_cast<int>(dc.Values().font->logFont.lfEscapement), QPoint(x, y)};
    if (lpDx) {
        int at = origin.x();
        for (UINT i = 0; i < c; ++i) {
            const QString cell = font->Translate(platform::user::ShownQString(lpString + i, 1));
            DrawTextLine(dc, *font, at, origin.y(), cell, opaque, clip, {}, turn);
            // The next character follows the caller's advance, not the drawn width. All cells
            // share one pivot, so they turn together as one line.
            at += lpDx[i];
        }
    } else {
        DrawTextLine(dc, *font, origin.x(), origin.y(), font->Translate(text), opaque, clip, {}, turn);
    }
    // From position 100, a text 30 wide moves it to 130 when left-aligned and to 70 when
    // right-aligned; centred text leaves it alone.
    if (updateCp && (align & TA_CENTER) != TA_CENTER)
        dc.Values().position.x += (align & TA_RIGHT) ? -width : width;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
    Dc dc(hdc);
    if (!dc || !psizl || c < 0 || (c > 0 && !lpString))
        return FALSE;
    std::shared_ptr<const ResolvedFont> font = FontOf(dc);
    if (!font)
        return FALSE;
    // Translated and measured as in ExtTextOutW without advances, so the extent agrees with what
    // is drawn there.
    psizl->cx = font->Width(font->Translate(platform::user::ShownQString(lpString, c)));
    psizl->cy = font->metrics.tmHeight;
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
    Dc dc(hdc);
    if (!dc || !lptm)
        return FALSE;
    std::shared_ptr<const ResolvedFont> font = FontOf(dc);
    if (!font)
        return FALSE;
    *lptm = font->metrics;
    return TRUE;
}
