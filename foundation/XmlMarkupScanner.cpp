/*
 * Steps through markup one item at a time without building a tree, and derives from the steps
 * where an element's content or the element itself ends and how deep a text nests. MarkupWalker
 * classifies an item and moves its position past it; the functions after it keep a depth count
 * from the start and end tags they are given. The count is a plain variable, not recursion, so
 * deep nesting costs no stack here. The scanning stops at the terminating zero, so the text passed
 * in must have one right after its end.
 */
#include "foundation/XmlMarkupScanner.h"

#include <algorithm>
#include <cstring>

#include "foundation/XmlTree.h"

namespace DM::xml {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The cast keeps a byte above 0x7F, such as part of a UTF-8 sequence, from becoming a negative
// index where char is signed. The skipping loops rely on zero being outside these classes.
bool IsWhitespace(char c) { return CharClasses::lookup_whitespace[static_cast<unsigned char>(c)]; }
bool IsNameChar(char c) { return CharClasses::lookup_node_name[static_cast<unsigned char>(c)]; }
bool IsAttributeNameChar(char c) {
    return CharClasses::lookup_attribute_name[static_cast<unsigned char>(c)];
}

// strncmp stops at the text's zero, so a prefix longer than what is left reads nothing beyond it.
bool StartsWith(const char* p, const char* prefix) { return std::strncmp(p, prefix, std::strlen(prefix)) == 0; }

bool IsXmlDeclarationStart(const char* p) {  // p after "<?"
    return (p[0] == 'x' || p[0] == 'X') && (p[1] == 'm' || p[1] == 'M') && (p[2] == 'l' || p[2] == 'L') &&
           IsWhitespace(p[3]);
}

const char* SkipWhitespace(const char* p) {
    while (IsWhitespace(*p))
        ++p;
    return p;
}

const char* SkipNameChars(const char* p) {
    while (IsNameChar(*p))
        ++p;
    return p;
}

// Past the first terminator before end, or null when there is none. Searches
// only up to the known end: a search that first measures the rest of the text
// would make a text of many comments quadratic.
const char* SkipPast(const char* p, const char* end, std::string_view terminator) {
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    const std::size_t found = rest.find(terminator);
    return found == std::string_view::npos ? nullptr : p + found + terminator.size();
}

// Skips the attributes of a start tag or declaration and the white space after
// them; null when they are malformed.
const char* SkipAttributes(const char* p) {
    // With a="1" b='2' followed by ">", two rounds leave p on the ">". The caller checks which
    // character ended the list.
    while (IsAttributeNameChar(*p)) {
        while (IsAttributeNameChar(*p))
            ++p;
        p = SkipWhitespace(p);
        if (*p != '=')
            return nullptr;
        p = SkipWhitespace(p + 1);
        // The closing quote must be the same character as the opening one, so a="it's" ends at the
        // second double quote.
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return nullptr;
        p = std::strchr(p + 1, quote);
        if (!p)
            return nullptr;
        p = SkipWhitespace(p + 1);
    }
    return p;
}

// A DOCTYPE's body up to its ">", with bracketed parts nested.
const char* SkipDoctype(const char* p) {
    while (*p != '>') {
        if (*p == '\0')
            return nullptr;
        // The step past the character happens in both cases, so after a "[" the depth count starts
        // with the first character inside it.
        if (*p++ != '[')
            continue;
        for (int depth = 1; depth > 0; ++p) {
            if (*p == '\0')
                return nullptr;
            // For "[a[b]c]" the depth goes 1, 2, 1, 0. The loop's increment still runs after the
            // last "]", which leaves p just behind it.
            depth += (*p == '[') - (*p == ']');
        }
    }
    return p + 1;
}

// One step through markup, as the parser takes it.
enum class Item {
    kText,     // a run of character data (a node)
    kNode,     // CDATA or a declaration (a node)
    kSkipped,  // comment, DOCTYPE, processing instruction (no node)
    kOpen,     // a start tag with content to follow
    kEmpty,    // an element in the "<name />" form (a node)
    kClose,    // an end tag
    kEnd,      // the end of the text, or markup the parser refuses
};

// m_position moves only when an item was recognised whole. After kEnd it therefore still marks the
// end of the last good item, and calling Next again gives kEnd again.
class MarkupWalker {
public:
    // Walks the zero-terminated text from position to end (its zero).
    MarkupWalker(const char* position, const char* end) : m_position(position), m_end(end) {}

    const char* Position() const { return m_position; }

    Item Next() {
        // White space before an item belongs to none, so blanks between two tags give no kText.
        // Blanks after a text run do count as part of it, since the run goes on to the next "<".
        const char* p = SkipWhitespace(m_position);
        if (*p == '\0')
            return Item::kEnd;
        if (*p != '<') {
            m_position = p + std::strcspn(p, "<");
            return Item::kText;
        }
        Item item = Item::kEnd;
        const char* after = nullptr;
        // p[0] is "<", so p[1] is at worst the terminating zero. That case falls to StartTag,
        // which finds no name and refuses it.
        switch (p[1]) {
            case '/': after = EndTag(p + 2), item = Item::kClose; break;
            case '?': after = QuestionMarkNode(p + 2, item); break;
            case '!': after = ExclamationMarkNode(p + 2, item); break;
            default: after = StartTag(p + 1, item); break;
        }
        // A null result overrides whatever item the helper has set already, so the helpers may set
        // it before they know that the markup is complete.
        if (!after)
            return Item::kEnd;
        m_position = after;
        return item;
    }

private:
    static const char* EndTag(const char* p) {
        // The name is passed over without being compared with the start tag's; callers pair tags
        // by depth alone.
        p = SkipWhitespace(SkipNameChars(p));
        return *p == '>' ? p + 1 : nullptr;
    }

    static const char* StartTag(const char* p, Item& item) {
        const char* afterName = SkipNameChars(p);
        if (afterName == p)
            return nullptr;
        p = SkipAttributes(SkipWhitespace(afterName));
        if (!p)
            return nullptr;
        if (p[0] == '>') {
            item = Item::kOpen;
            return p + 1;
        }
        item = Item::kEmpty;
        return p[0] == '/' && p[1] == '>' ? p + 2 : nullptr;
    }

    const char* QuestionMarkNode(const char* p, Item& item) const {
        if (!IsXmlDeclarationStart(p)) {
            item = Item::kSkipped;
            return SkipPast(p, m_end, "?>");
        }
        item = Item::kNode;
        // The 4 covers the three letters and the one white space character that
        // IsXmlDeclarationStart has checked.
        p = SkipAttributes(SkipWhitespace(p + 4));
        return p && p[0] == '?' && p[1] == '>' ? p + 2 : nullptr;
    }

    const char* ExclamationMarkNode(const char* p, Item& item) const {
        item = Item::kSkipped;
        // The search begins behind the opening dashes, so they cannot serve as part of the closing
        // "-->" too.
        if (StartsWith(p, "--"))
            return SkipPast(p + 2, m_end, "-->");
        if (StartsWith(p, "[CDATA[")) {
            item = Item::kNode;
            return SkipPast(p + 7, m_end, "]]>");
        }
        if (StartsWith(p, "DOCTYPE") && IsWhitespace(p[7]))
            return SkipDoctype(p + 8);
        return SkipPast(p, m_end, ">");
    }

    const char* m_position;
    const char* m_end;
};

}  // namespace

std::string_view WithoutDeclaration(std::string_view text) {
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    // For a text of white space alone the search gives npos; min turns that into the size, so the
    // whole text is removed and the call stays in range.
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t\r\n")));
    // Six characters are "<?", the three letters and one white space character, which is as far as
    // IsXmlDeclarationStart reads.
    if (text.size() < 6 || !text.starts_with("<?") || !IsXmlDeclarationStart(text.data() + 2))
        return text;
    char quote = '\0';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // quote holds the open quote character, or zero outside quotes. A ">" within a quoted
        // value is passed over, and so is the other kind of quote.
        if (quote != '\0') {
            if (c == quote)
                quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return text.substr(i + 1);
        }
    }
    // A declaration that never ends leaves nothing behind it.
    return {};
}

std::string_view ElementContent(std::string_view fromStartTag) {
    MarkupWalker walker(fromStartTag.data(), fromStartTag.data() + fromStartTag.size());
    if (walker.Next() != Item::kOpen)
        return {};
    const char* begin = walker.Position();
    // Moves on only when a child of the outer element is complete. A comment after the last child
    // is thus left out, while one between two children lies inside the returned range.
    const char* lastNodeEnd = begin;
    for (int depth = 1;;) {
        const Item item = walker.Next();
        if (item == Item::kEnd)
            break;
        if (item == Item::kSkipped)
            continue;
        if (item == Item::kOpen) {
            ++depth;
            continue;
        }
        // Each end tag lowers the depth. One that brings it from 2 to 1 completes a child and
        // falls through to the update below; one that brings it to 0 ends the element.
        if (item == Item::kClose && --depth == 0)
            break;
        if (depth == 1)
            lastNodeEnd = walker.Position();
    }
    return {begin, static_cast<std::size_t>(lastNodeEnd - begin)};
}

std::string_view WholeElement(std::string_view fromStartTag) {
    const char* begin = fromStartTag.data();
    // The walker would skip leading white space by itself, so the start at "<" has to be demanded
    // here for the result to begin with the tag.
    if (fromStartTag.empty() || *begin != '<')
        return {};
    MarkupWalker walker(begin, begin + fromStartTag.size());
    const Item first = walker.Next();
    if (first == Item::kEmpty)
        return {begin, static_cast<std::size_t>(walker.Position() - begin)};
    if (first != Item::kOpen)
        return {};
    for (int depth = 1;;) {
        const Item item = walker.Next();
        // The text ran out or was malformed before the end tag, so there is no whole element to
        // return.
        if (item == Item::kEnd)
            return {};
        if (item == Item::kOpen)
            ++depth;
        else if (item == Item::kClose && --depth == 0)
            return {begin, static_cast<std::size_t>(walker.Position() - begin)};
    }
}

std::size_t NestingDepth(std::string_view text) {
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    MarkupWalker walker(text.data(), text.data() + text.size());
    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (;;) {
        const Item item = walker.Next();
        // Taken before the depth changes. An end tag at depth 0 returns here, so the unsigned
        // depth is never lowered below zero.
        const bool outside = depth == 0;
        if (item == Item::kEnd || (outside && (item == Item::kText || item == Item::kClose)))
            return deepest;  // the parser stops here too
        if (item == Item::kOpen)
            deepest = std::max(deepest, ++depth);
        else if (item == Item::kEmpty)
            deepest = std::max(deepest, depth + 1);
        else if (item == Item::kClose)
            --depth;
    }
}

}  // namespace DM::xml
