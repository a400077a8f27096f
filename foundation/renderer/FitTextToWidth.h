// Shortens a text with "..." until it fits a width, as list and graph
// painters show names and paths that are too long for their room.
#pragma once

#include <string>

namespace common::renderer {

class Font;
class Renderer;

// Shortens text in place until its width (measured with the renderer's
// integer text extent and font) is at most maxWidth pixels, and returns the
// width of the last measurement. Characters go from the end, or from the
// start when cutAtStart, and "..." marks the cut. In path mode the text
// before the first '/' and from the last '/' on stay while the folders
// between are shortened; only then the file name, never below the '/' and
// one character. A text of one character is never shortened, and neither is
// one that measures no height. A UTF-16 surrogate pair is never split.
int FitTextToWidth(std::wstring& text, Renderer* renderer, Font* font, int maxWidth, bool pathMode,
                   bool cutAtStart);

}  // namespace common::renderer
