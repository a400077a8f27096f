// The text of an edit control split into display lines: at line breaks
// ("\r\n", "\n") and, when wrapping, at the last blank that fits the width.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::controls {

struct EditLine {
    std::size_t start = 0;   // first character
    std::size_t length = 0;  // characters shown, without the line break
};

// width(start, count): the pixel width of that part of the text.
using MeasureText = std::function<int(std::size_t start, std::size_t count)>;

// wrapWidth <= 0: no wrapping. Always at least one line.
std::vector<EditLine> LayOutLines(const std::wstring& text, int wrapWidth, const MeasureText& width);

// The line that holds a character index (the last line for the end).
std::size_t LineOfIndex(const std::vector<EditLine>& lines, std::size_t index);

// The word around an index: letters and digits, else the run of one other character.
void WordAround(const std::wstring& text, std::size_t index, std::size_t& start, std::size_t& end);
// The start of the next or previous word from an index.
std::size_t NextWordStart(const std::wstring& text, std::size_t index);
std::size_t PreviousWordStart(const std::wstring& text, std::size_t index);

}  // namespace platform::controls
