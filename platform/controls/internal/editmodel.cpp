/*
 * Splits text into display lines and finds lines and words by character index. LayOutLines cuts
 * the text at line breaks and passes each paragraph to WrapParagraph, which appends at least one
 * line for it. The lines hold offsets into the text, not copies, so they must be laid out again
 * once the text, font or width changes. LineOfIndex relies on their ascending starts.
 */
#include "platform/controls/internal/editmodel.h"

#include <cwctype>

namespace platform::controls {

namespace {

// Splits one paragraph (no line breaks) into lines that fit the width.
void WrapParagraph(std::size_t start, std::size_t length, int wrapWidth, const MeasureText& width,
                   std::vector<EditLine>& lines, const std::wstring& text) {
    if (wrapWidth <= 0 || length == 0 || width(start, length) <= wrapWidth) {
        lines.push_back(EditLine{start, length});
        return;
    }
    std::size_t lineStart = start;
    const std::size_t end = start + length;
    while (lineStart < end) {
        std::size_t fit = lineStart;
        // Ends at the first character that no longer fits, measuring from the line's start each
        // time.
        while (fit < end && width(lineStart, fit - lineStart + 1) <= wrapWidth)
            ++fit;
        if (fit == end) {
            lines.push_back(EditLine{lineStart, end - lineStart});
            return;
        }
        std::size_t breakAt = fit;
        // Backs up to a blank or to just behind one. For "ab cd" at three characters' width, fit
        // is 3 and the break stays there, before "cd".
        while (breakAt > lineStart && text[breakAt] != L' ' && text[breakAt - 1] != L' ')
            --breakAt;
        // Taking at least one character keeps the loop moving even when the width holds none.
        if (breakAt == lineStart)
            breakAt = std::max(fit, lineStart + 1);  // a word wider than the line is cut
        // The length is fixed before the blanks are skipped, so they are not shown, yet their
        // indexes still fall before the next line's start.
        std::size_t shown = breakAt - lineStart;
        while (breakAt < end && text[breakAt] == L' ')
            ++breakAt;  // blanks at a wrap stay on the line they end
        lines.push_back(EditLine{lineStart, shown});
        lineStart = breakAt;
    }
}

bool IsWordChar(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) || c == L'_'; }

}  // namespace

std::vector<EditLine> LayOutLines(const std::wstring& text, int wrapWidth, const MeasureText& width) {
    std::vector<EditLine> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t lf = text.find(L'\n', start);
        // A text ending in a line break gets here with nothing left and adds an empty last line.
        if (lf == std::wstring::npos) {
            WrapParagraph(start, text.size() - start, wrapWidth, width, lines, text);
            break;
        }
        std::size_t end = (lf > start && text[lf - 1] == L'\r') ? lf - 1 : lf;
        WrapParagraph(start, end - start, wrapWidth, width, lines, text);
        start = lf + 1;
    }
    return lines;
}

// Indexes inside a line break or skipped blanks belong to the line before them.
std::size_t LineOfIndex(const std::vector<EditLine>& lines, std::size_t index) {
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (index < lines[i].start)
            return i - 1;
    }
    return lines.empty() ? 0 : lines.size() - 1;
}

void WordAround(const std::wstring& text, std::size_t index, std::size_t& start, std::size_t& end) {
    start = end = std::min(index, text.size());
    if (text.empty())
        return;
    // At the end of the text, the last character decides.
    if (start == text.size())
        --start;
    const bool word = IsWordChar(text[start]);
    // Other characters join only their equals: in "a--+b", index 1 gives the range 1 to 3.
    while (start > 0 && IsWordChar(text[start - 1]) == word && (word || text[start - 1] == text[start]))
        --start;
    end = start;
    while (end < text.size() && IsWordChar(text[end]) == word && (word || text[end] == text[start]))
        ++end;
}

// Skips the rest of the current word, then what separates it from the next: in "ab, cd", 0 leads
// to 4.
std::size_t NextWordStart(const std::wstring& text, std::size_t index) {
    std::size_t i = index;
    while (i < text.size() && IsWordChar(text[i]))
        ++i;
    while (i < text.size() && !IsWordChar(text[i]))
        ++i;
    return i == index && i < text.size() ? i + 1 : i;
}

// Works in the opposite order, separators first, so in "ab, cd" 4 leads back to 0.
std::size_t PreviousWordStart(const std::wstring& text, std::size_t index) {
    std::size_t i = std::min(index, text.size());
    while (i > 0 && !IsWordChar(text[i - 1]))
        --i;
    while (i > 0 && IsWordChar(text[i - 1]))
        --i;
    return i;
}

}  // namespace platform::controls
