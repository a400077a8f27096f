/*
 * Shortens a text by cutting characters and measuring again until it fits. In path mode the text
 * is split into prefix, middle and suffix; ShortenText cuts the middle first, and ShortenSuffix
 * touches the file name only if that was not enough. Each measurement covers the joined parts, and
 * the shared extent carries the latest one from step to step up to the returned width.
 */
#include "foundation/renderer/FitTextToWidth.h"

#include <algorithm>

#include "foundation/renderer/Renderer.h"

namespace common::renderer {

namespace {

constexpr wchar_t kEllipsis[] = L"...";
// Paths are native: '/' is the one separator.
constexpr wchar_t kSeparator = L'/';

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Removes at least count characters from the start or the end of kept,
// taking the other half of a surrogate pair along.
void RemoveCharacters(std::wstring& kept, int count, bool atStart) {
    // A pair counts as two, so one character more than count may go.
    for (int removed = 0; removed < count && !kept.empty();) {
        if (atStart) {
            const bool pair = kept.size() >= 2 && IsHighSurrogate(kept[0]) && IsLowSurrogate(kept[1]);
            const int n = pair ? 2 : 1;
            kept.erase(0, n);
            removed += n;
        } else {
            const std::size_t size = kept.size();
            const bool pair = size >= 2 && IsLowSurrogate(kept[size - 1]) && IsHighSurrogate(kept[size - 2]);
            const int n = pair ? 2 : 1;
            kept.erase(size - n);
            removed += n;
        }
    }
}

class Measure {
public:
    Measure(Renderer* renderer, Font* font) : m_renderer(renderer), m_font(font) {}
    SizeI operator()(const std::wstring& text) const { return m_renderer->GetTextExtentI(text.c_str(), m_font); }

private:
    Renderer* m_renderer;
    Font* m_font;
};

// Shortens text (the middle part in path mode) from its cut end.
void ShortenText(std::wstring& text, const std::wstring& prefix, const std::wstring& suffix, SizeI& extent,
                 int maxWidth, bool cutAtStart, const Measure& measure) {
    // Holds the surviving characters without the dots, so repeated rounds do not pile up ellipses.
    std::wstring kept = text;
    if (kept.size() <= 1)
        return;
    while (extent.width > maxWidth && extent.height > 0) {
        const int limit = static_cast<int>(kept.size()) - 1;
        // Estimates the cut from the excess width, taking the height as a rough character size and
        // halving it to avoid cutting too much: 80 pixels over at height 16 removes 2. The minimum
        // of 1 guarantees progress, and the limit is at least 1 because kept has two or more
        // characters here.
        const int count = std::clamp((extent.width - maxWidth) / extent.height / 2, 1, limit);
        RemoveCharacters(kept, count, cutAtStart);
        // Possible when the last cut took a whole surrogate pair; text then keeps its previous
        // form.
        if (kept.empty())
            return;
        text = cutAtStart ? kEllipsis + kept : kept + kEllipsis;
        extent = measure(prefix + text + suffix);
        if (kept.size() < 2)
            return;
    }
}

// Shortens the file name of a path, never below its separator and one
// character.
void ShortenSuffix(const std::wstring& prefix, const std::wstring& text, std::wstring& suffix, SizeI& extent,
                   int maxWidth, const Measure& measure) {
    if (suffix.size() <= 2)
        return;
    std::wstring kept = suffix;
    while (extent.width > maxWidth) {
        const std::size_t size = kept.size();
        const std::size_t keep = size - (size >= 2 && IsLowSurrogate(kept[size - 1]) ? 2 : 1);
        // Only the separator would be left, as when a single surrogate pair follows it, so the
        // suffix stays as it is.
        if (keep <= 1)
            return;
        kept.resize(keep);
        suffix = kept + kEllipsis;
        extent = measure(prefix + text + suffix);
        if (keep <= 2)
            return;
    }
}

}  // namespace

int FitTextToWidth(std::wstring& text, Renderer* renderer, Font* font, int maxWidth, bool pathMode,
                   bool cutAtStart) {
    const Measure measure(renderer, font);
    SizeI extent = measure(text);
    std::wstring prefix, suffix;
    if (pathMode) {
        const std::size_t first = text.find(kSeparator);
        const std::size_t last = text.rfind(kSeparator);
        // Needs two different separators: "home/user/docs/a.txt" splits into "home", "/user/docs"
        // and "/a.txt". Otherwise the whole text is the middle and the empty suffix makes
        // ShortenSuffix return at once.
        if (first != std::wstring::npos && first < last) {
            prefix = text.substr(0, first);
            suffix = text.substr(last);
            text = text.substr(first, last - first);
        }
    }
    ShortenText(text, prefix, suffix, extent, maxWidth, cutAtStart, measure);
    if (pathMode)
        ShortenSuffix(prefix, text, suffix, extent, maxWidth, measure);
    text = prefix + text + suffix;
    return extent.width;
}

}  // namespace common::renderer
