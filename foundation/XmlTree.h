// The parsed form of an XML text: RapidXml's document, built without changing or
// copying the text (names and values point into it by pointer and length) and
// without translating any reference.
#pragma once

#include <rapidxml/rapidxml.hpp>

namespace DM::xml {

using Document = rapidxml::xml_document<char>;
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

// Non-destructive, with the XML declaration as a node of its own; comments,
// DOCTYPE and processing instructions are skipped; end tags are not compared
// with their start tags; text runs keep their surrounding white space.
constexpr int kParseFlags = rapidxml::parse_non_destructive | rapidxml::parse_declaration_node;

// The parser's own character classes, so that scanning parsed markup again
// agrees with the parser byte for byte.
using CharClasses = rapidxml::internal::lookup_tables<0>;

}  // namespace DM::xml
