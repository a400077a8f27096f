// Widths that hold texts in the interface font in use. A built-in width in
// pixels was made for the font of another system; a default width measured
// here holds in this platform's font what the built-in one held in its own.
#pragma once

#include <span>

#include "platform/afxwin/afxwin.h"

// The width in pixels of the widest of texts in font on dc (0 without texts);
// the context keeps its font. With anyDigits every decimal digit counts as
// the font's widest digit, so that the width holds every text of the same
// layout whole (times, counters, values whose digits change).
int WidestTextWidth(CDC& dc, CFont* font, std::span<const CString> texts, bool anyDigits = false);
