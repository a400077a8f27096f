/*
 * Upper-cases each character in a fixed C.UTF-8 locale, created once on the first call and kept;
 * if that locale is unavailable, only a to z change.
 */
#include "platform/win32/casefold.h"

#include <locale.h>
#include <wctype.h>

namespace platform {

std::wstring FoldCase(std::wstring_view text) {
    static const locale_t folding = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::wstring folded(text);
    for (wchar_t& c : folded) {
        if (folding)
            c = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), folding));
        else if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return folded;
}

}  // namespace platform
