// The byte-level text rules of XmlString: how element text and attribute values
// are escaped on writing, how element text is decoded on reading, and how copied
// markup is re-indented. They are part of the trace-file format.
#pragma once

#include <string>
#include <string_view>

namespace DM::xml {

// Appends text with tab as "&x9;", "&", "<" and ">" as "&amp;", "&lt;", "&gt;",
// and every line feed as lineBreak (a line feed, maybe followed by indentation);
// all other bytes unchanged.
void AppendEscapedText(std::string& out, std::string_view text, std::string_view lineBreak);

// Appends an attribute value with every double quote as "&quot;" and nothing
// else escaped.
void AppendAttributeValue(std::string& out, std::string_view value);

// Undoes AppendEscapedText on an element's raw value: drops the framing line
// feeds and indentation that writing on new lines adds, every tab, and replaces
// exactly "&gt;", "&lt;", "&amp;" and "&x9;". Other references stay as they are.
std::string DecodeText(std::string_view value);

// Appends markup without its tabs and leading line feeds; each run of line feeds
// before further markup becomes one line feed and depth tabs.
void AppendReindented(std::string& out, std::string_view markup, std::size_t depth);

// Appends text formatted by the C runtime's rules (the Windows conventions, the
// current locale's decimal point), measured first and formatted in place.
void AppendFormatted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace DM::xml
