#include "foundation/Wildcard.h"

#include <locale>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kNoMatch = 0;

// Made once from the user's default locale.
const std::ctype<wchar_t>& UserCharacterTypes() {
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();  // the environment names a locale that does not exist
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(locale);
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

class Matcher {
public:
    Matcher(std::wstring_view pattern, std::wstring_view text, bool caseSensitive)
        : m_pattern(pattern), m_text(text), m_caseSensitive(caseSensitive) {}

    bool Run(std::size_t* skippedFirst, std::size_t* skippedLast);

private:
    // How many text units the pattern character at p takes at t (0: no match).
    std::size_t TakeOne(std::size_t p, std::size_t t) const;
    bool SameCharacter(wchar_t a, wchar_t b) const;

    std::wstring_view m_pattern;
    std::wstring_view m_text;
    bool m_caseSensitive;
};

std::size_t Matcher::TakeOne(std::size_t p, std::size_t t) const {
    if (t >= m_text.size())
        return kNoMatch;
    if (m_pattern[p] == L'?')
        return IsHighSurrogate(m_text[t]) && t + 1 < m_text.size() ? 2 : 1;
    return SameCharacter(m_pattern[p], m_text[t]) ? 1 : kNoMatch;
}

bool Matcher::SameCharacter(wchar_t a, wchar_t b) const {
    if (a == b)
        return true;
    if (m_caseSensitive)
        return false;
    const std::ctype<wchar_t>& types = UserCharacterTypes();
    return types.tolower(a) == types.tolower(b);
}

// Backtracks only to the latest '*'. Giving an earlier '*' more characters can
// never help: the stretches between stars have a fixed number of characters, so
// placing a stretch leftmost ends it no later than any other placement, and the
// next '*' absorbs the difference. This finds the same match as trying every
// split recursively (each '*' as short as possible, leftmost first), without
// the exponential cost.
bool Matcher::Run(std::size_t* skippedFirst, std::size_t* skippedLast) {
    std::size_t p = 0;
    std::size_t t = 0;
    int stars = 0;
    std::size_t resumePattern = 0;  // the pattern just after the latest '*'
    std::size_t starEntry = 0;      // where the text stood when the latest '*' was reached
    std::size_t starTaken = 0;      // the characters the latest '*' takes for now
    std::size_t firstTaken = 0;
    for (;;) {
        if (p < m_pattern.size() && m_pattern[p] == L'*') {
            while (p < m_pattern.size() && m_pattern[p] == L'*')
                ++p;
            if (++stars == 2)
                firstTaken = starTaken;  // the first '*' is settled
            resumePattern = p;
            starEntry = t;
            starTaken = 0;
            continue;
        }
        if (p == m_pattern.size() && t == m_text.size())
            break;
        if (p < m_pattern.size()) {
            if (const std::size_t taken = TakeOne(p, t)) {
                ++p;
                t += taken;
                continue;
            }
        }
        // A mismatch: the latest '*' takes one character more, if any is left.
        if (stars == 0 || starEntry + starTaken >= m_text.size())
            return false;
        ++starTaken;
        p = resumePattern;
        t = starEntry + starTaken;
    }
    if (stars == 1)
        firstTaken = starTaken;
    if (stars > 0) {
        if (skippedFirst)
            *skippedFirst = firstTaken;
        if (skippedLast)
            *skippedLast = starTaken;
    }
    return true;
}

std::wstring_view ViewOf(LPCWSTR text) { return text ? std::wstring_view(text) : std::wstring_view(); }

}  // namespace

bool MatchWildcard(LPCWSTR pattern, LPCWSTR text, bool caseSensitive, std::size_t* skippedFirst,
                   std::size_t* skippedLast) {
    return Matcher(ViewOf(pattern), ViewOf(text), caseSensitive).Run(skippedFirst, skippedLast);
}

bool FindWildcard(LPCWSTR pattern, LPCWSTR text, bool caseSensitive, std::size_t* start, std::size_t* length) {
    const std::wstring_view inner = ViewOf(pattern);
    std::size_t before = 0;  // text before the occurrence
    std::size_t after = 0;   // text after it
    bool found = true;
    if (!inner.empty()) {
        const std::wstring wrapped = L"*" + std::wstring(inner) + L"*";
        found = MatchWildcard(wrapped.c_str(), text, caseSensitive, &before, &after);
        if (inner.front() == L'*')
            before = 0;
        if (inner.back() == L'*')
            after = 0;
    }
    if (start)
        *start = inner.empty() ? 0 : before;
    if (length)
        *length = found && !inner.empty() ? ViewOf(text).size() - before - after : 0;
    return found;
}
