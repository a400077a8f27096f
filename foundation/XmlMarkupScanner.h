// Walks XML markup with the parser's own grammar, where the parsed tree cannot
// tell: where nodes end (the tree records where names and values are, and
// AppendXml copies whole stretches), and how deep a text nests before it is
// parsed (the parser recurses once per level).
#pragma once

#include <cstddef>
#include <string_view>

namespace DM::xml {

// text without a leading XML declaration (ending at the first ">" outside quotes).
std::string_view WithoutDeclaration(std::string_view text);

// The content of the element whose start tag begins fromStartTag ("<" up to
// the end of a text that parsed, which a zero follows): from just after its
// start tag to the end of its last child node (a text run, CDATA, a
// declaration, or an element with its end tag). Empty when it has no child node.
std::string_view ElementContent(std::string_view fromStartTag);

// The element whose start tag begins fromStartTag ("<" up to the end of a text
// that a zero follows), from its start tag to the end of its end tag or of its
// empty-element tag. Empty when the markup there is no whole element.
std::string_view WholeElement(std::string_view fromStartTag);

// The deepest element nesting that parsing text (which a zero follows) would
// reach before it ends or fails.
std::size_t NestingDepth(std::string_view text);

}  // namespace DM::xml
