/*
 * Edits wide strings in place or returns cut copies, with one white-space test shared by the trims
 * and one length limit shared by the cuts.
 */
#include "foundation/WStringHelpers.h"

#include <algorithm>
#include <cwctype>

namespace {

bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// The sign is tested before the cast, since a negative n would turn into a huge size.
std::size_t Clamp(const std::wstring& text, int n) {
    return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), text.size());
}

}  // namespace

void WStringTrimLeft(std::wstring& text) {
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), IsSpace));
}

void WStringTrimRight(std::wstring& text) {
    // base() points just past the last character kept; a text of white space alone yields begin(),
    // so everything is erased.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), IsSpace).base(), text.end());
}

void WStringTrim(std::wstring& text) {
    WStringTrimLeft(text);
    WStringTrimRight(text);
}

void WStringTrimEnd(std::wstring& text) { WStringTrimRight(text); }

std::wstring WStringLeft(const std::wstring& text, int n) { return text.substr(0, Clamp(text, n)); }

std::wstring WStringRight(const std::wstring& text, int n) { return text.substr(text.size() - Clamp(text, n)); }

std::size_t WStringReplace(std::wstring& text, wchar_t from, wchar_t to) {
    std::size_t replaced = 0;
    for (wchar_t& c : text)
        if (c == from) {
            c = to;
            ++replaced;
        }
    return replaced;
}
