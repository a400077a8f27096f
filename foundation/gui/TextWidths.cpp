/*
 * Measures texts in a chosen font and returns the largest pixel width, optionally with every digit
 * replaced by the widest one.
 */
#include "foundation/gui/TextWidths.h"

#include <algorithm>

namespace {

// The digit that is widest in the context's current font.
wchar_t WidestDigit(CDC& dc) {
    wchar_t widest = L'0';
    int widestWidth = -1;
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
        const int width = dc.GetTextExtent(CString(digit)).cx;
        if (width > widestWidth) {
            widestWidth = width;
            widest = digit;
        }
    }
    return widest;
}

}  // namespace

int WidestTextWidth(CDC& dc, CFont* font, std::span<const CString> texts, bool anyDigits) {
    // Selected before WidestDigit runs, because that measures with whatever font the context
    // holds.
    CFont* old = dc.SelectObject(font);
    const wchar_t digit = anyDigits ? WidestDigit(dc) : L'0';
    int widest = 0;
    // Each text is copied, so replacing digits leaves the caller's strings alone; if 8 is widest,
    // "10:25" is measured as "88:88".
    for (CString text : texts) {
        if (anyDigits)
            for (int i = 0; i < text.GetLength(); ++i)
                if (text[i] >= L'0' && text[i] <= L'9')
                    text.SetAt(i, digit);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
    }
    dc.SelectObject(old);
    return widest;
}
