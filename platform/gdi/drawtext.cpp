// DrawTextW: lines, word breaks, prefixes, alignment, ellipses and the
// calculation of the text's rectangle.
#include "platform/gdi/internal/textdraw.h"

#include <vector>

using namespace platform::gdi;

namespace {

// Lays out text in a rectangle and draws it line by line, or only measures it. The text is split
// at line breaks, then at spaces if asked. Each piece becomes a Line: prefix marks are removed,
// the characters are translated for the font, and the width is measured, in this order. Ellipsize
// relies on that width, and the total height and widest line come from the finished list.
// DT_CALCRECT stops before DrawTextLine and writes the measured size into the rectangle instead.
struct Line {
    QString text;             // as drawn (translated, prefixes removed)
    std::vector<int> marked;  // indices of underlined characters
    int width = 0;
};

// Removes the prefix marks: "&x" underlines x, "&&" is one "&".
Line StripPrefixes(const QString& text, bool underline) {
    Line line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            // The index is the length of the text built so far, because removed marks shift the
            // later characters: "S&&P &x" becomes "S&P x" with index 4 marked.
            if (text[i] != u'&' && underline)
                line.marked.push_back(static_cast<int>(line.text.size()));
        } else if (text[i] == u'&') {
            continue;  // a trailing mark
        }
        line.text += text[i];
    }
    return line;
}

std::vector<QString> Paragraphs(const QString& text, bool singleLine) {
    if (singleLine)
        return {text};
    std::vector<QString> paragraphs;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            paragraphs.push_back(current);
            current.clear();
        } else {
            current += text[i];
        }
    }
    // Pushed even when empty: "a\n" gives two paragraphs, and an empty text gives one, whose line
    // DrawTextW clears so that the height is 0.
    paragraphs.push_back(current);
    return paragraphs;
}

// Shortens the line with "..." until it fits the width.
void Ellipsize(Line& line, int width, const ResolvedFont& font) {
    if (line.width <= width)
        return;
    const QString dots = QStringLiteral("...");
    QString kept = line.text;
    // Measured together with the dots each time. If nothing fits, the dots remain alone, even when
    // they are wider than the width.
    while (!kept.isEmpty() && font.Width(kept + dots) > width)
        kept.chop(1);
    line.text = kept + dots;
    // Marks at or past the cut would underline the dots, so they are dropped.
    std::erase_if(line.marked, [&](int i) { return i >= kept.size(); });
    line.width = font.Width(line.text);
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    Dc dc(hdc);
    if (!dc || !lprc || (!lpchText && cchText != 0))
        return 0;
    std::shared_ptr<const ResolvedFont> font = FontOf(dc);
    if (!font)
        return 0;
    const QString text = platform::user::ShownQString(lpchText, cchText);
    const bool single = format & DT_SINGLELINE;
    const bool prefixes = !(format & DT_NOPREFIX);
    const int boxWidth = lprc->right - lprc->left;
    const int lineHeight = font->metrics.tmHeight + ((format & DT_EXTERNALLEADING) ? font->metrics.tmExternalLeading : 0);

    std::vector<Line> lines;
    for (const QString& paragraph : Paragraphs(text, single)) {
        std::vector<QString> pieces = {paragraph};
        if ((format & DT_WORDBREAK) && !single)
            pieces = BreakAtSpaces(paragraph, boxWidth,
                                   [&](const QString& text) { return font->Width(font->Translate(text)); });
        for (const QString& piece : pieces) {
            Line line = prefixes ? StripPrefixes(piece, !(format & DT_HIDEPREFIX)) : Line{piece, {}, 0};
            line.text = font->Translate(line.text);
            line.width = font->Width(line.text);
            if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
                Ellipsize(line, boxWidth, *font);
            lines.push_back(std::move(line));
        }
    }
    if (text.isEmpty())
        lines.clear();

    const int textHeight = static_cast<int>(lines.size()) * lineHeight;
    int widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, line.width);

    int top = lprc->top;
    // Needs the total height, so it waits until the lines are complete: 16 of text in a box of 30
    // starts 7 below its top.
    if (single && (format & DT_VCENTER))
        top = lprc->top + (lprc->bottom - lprc->top - textHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = lprc->bottom - textHeight;

    // Only right and bottom change. The width passed in has already been used to break the lines,
    // so a caller who wants wrapped text sets it beforehand.
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + textHeight;
        return textHeight;
    }

    const QRect box(lprc->left, lprc->top, boxWidth, lprc->bottom - lprc->top);
    const QRect* clip = (format & DT_NOCLIP) ? nullptr : &box;
    const bool opaque = dc.Values().bkMode == OPAQUE;
    int y = top;
    for (const Line& line : lines) {
        int x = lprc->left;
        // A line wider than the box gives a negative offset and extends past both sides.
        if (format & DT_CENTER)
            x = lprc->left + (boxWidth - line.width) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - line.width;
        DrawTextLine(dc, *font, x, y, line.text, opaque, clip, line.marked);
        y += lineHeight;
    }
    // For text placed lower in the box, the result is the distance from the box's top to the
    // text's bottom: 7 + 16 = 23 when 16 of text is centred in 30.
    return (single && (format & (DT_VCENTER | DT_BOTTOM))) ? top - lprc->top + textHeight : textHeight;
}
