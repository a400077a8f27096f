/*
 * Parses XML text into a tree and reads names, attributes and typed values from it through
 * cursors. FindElement or NextElement picks the current child; the Read, attribute and
 * EnterElement calls then work on that child, so a search has to succeed first. Tree nodes point
 * into the text, which is why a cursor carries shared pointers to both. The typed reads are built
 * on ReadRawText and leave their result alone when there is no child. Failures go through
 * AddError, which also counts them in the linked parents.
 */
#include "foundation/XmlString.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/CodePageText.h"
#include "foundation/XmlMarkupScanner.h"
#include "foundation/XmlTextCodec.h"
#include "foundation/XmlTree.h"
#include "platform/win32/utf8.h"
#include "platform/win32/windows.h"

namespace DM {
namespace {

constexpr char kDeclaration[] = R"(<?xml version="1.0" encoding="utf-8"?>)";

// The parser recurses once per element level; deeper texts are refused before
// they can exhaust a thread's stack. Our records nest a handful of levels.
constexpr std::size_t kMaxNestingDepth = 1000;

using xml::Attribute;
using xml::Node;

// The parser leaves the text unwritten, so names in the tree have no zero behind them and need
// their stored size.
std::string NameOf(const Node& node) { return {node.name(), node.name_size()}; }

bool HasName(const Node& node, std::string_view name) {
    return node.type() == rapidxml::node_element && std::string_view(node.name(), node.name_size()) == name;
}

// The node passed in counts too: it comes back itself when it is an element. Null gives null.
const Node* FirstElementFrom(const Node* node) {
    while (node && node->type() != rapidxml::node_element)
        node = node->next_sibling();
    return node;
}

// The C runtime's decimal rule: leading white space, a sign, digits up to the
// first other byte; no digits give 0; out of range saturates.
std::int64_t ParseInt64(const std::string& text) { return _strtoi64(text.c_str(), nullptr, 10); }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Sizes are compared first, so that equal cannot run past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// --- Construction and whole-document operations ------------------------------

XmlString::XmlString(bool withDeclaration)
    : m_text(std::make_shared<std::string>(withDeclaration ? kDeclaration : "")), m_mode(kWriting) {}

XmlString XmlString::XmlStringFromText(const char* text, bool copy) {
    XmlString reader;
    if (!text) {
        // The error is counted, yet an empty text is still parsed, so the reader gets a tree to
        // stand on and later calls fail in the ordinary way.
        reader.AddError();
        text = "";
    }
    if (copy) {
        reader.m_text = std::make_shared<std::string>(text);
        // From here the shared copy is parsed, not the caller's buffer, because the nodes will
        // point into whatever is parsed.
        text = reader.m_text->c_str();
    }
    reader.m_tree = ParseXml(text, reader.m_errorCount);
    // The reader stands on the document, so its first search finds the root element itself, not
    // the root's children.
    reader.m_currentElement = reader.m_tree.get();
    return reader;
}

XmlString XmlString::XmlStringCursor(std::shared_ptr<std::string> text, std::shared_ptr<const Document> tree,
                                     XmlString* parent, const Node* element) {
    // The cursor begins in reading mode with no errors and no current child, so it must search
    // before it can read a value.
    XmlString cursor;
    cursor.m_text = std::move(text);
    cursor.m_tree = std::move(tree);
    cursor.m_parent = parent;
    cursor.m_currentElement = element;
    return cursor;
}

XmlString::XmlString(const XmlString& other) = default;
XmlString& XmlString::operator=(const XmlString& other) = default;
XmlString::~XmlString() = default;

// The member initialisers have already run, so the assignment meets a valid empty object.
XmlString::XmlString(XmlString&& other) noexcept { *this = std::move(other); }

XmlString& XmlString::operator=(XmlString&& other) noexcept {
    if (this == &other)
        return *this;
    m_text = std::move(other.m_text);
    m_errorCount = other.m_errorCount;
    m_parent = other.m_parent;
    m_mode = other.m_mode;
    m_tree = std::move(other.m_tree);
    m_currentElement = other.m_currentElement;
    m_currentChild = other.m_currentChild;
    m_currentAttribute = other.m_currentAttribute;
    m_openElements = std::move(other.m_openElements);
    // The moved-from object keeps no pointer into a tree it no longer holds.
    other.m_errorCount = 0;
    other.m_parent = nullptr;
    other.m_mode = kReading;
    other.m_currentElement = nullptr;
    other.m_currentChild = nullptr;
    other.m_currentAttribute = nullptr;
    other.m_openElements.clear();
    return *this;
}

std::shared_ptr<const XmlString::Document> XmlString::ParseXml(const char* text, std::uint32_t& errors) {
    // Made before any check, so callers get a tree, if perhaps an empty one, and may use its
    // address without a test for null.
    auto tree = std::make_shared<Document>();
    if (xml::NestingDepth(text) > kMaxNestingDepth) {
        ++errors;
        return tree;
    }
    try {
        // The flags keep the parser from writing into the text.
        tree->parse<xml::kParseFlags>(const_cast<char*>(text));
    } catch (const rapidxml::parse_error&) {
        ++errors;  // the top-level nodes completed before the error stay
    } catch (const std::bad_alloc&) {
        ++errors;
    }
    return tree;
}

std::string XmlString::GetText() const { return m_text ? *m_text : std::string(); }

const char* XmlString::GetBuffer() const { return m_text ? m_text->c_str() : ""; }

void XmlString::Reparse() {
    if (!m_text) {  // a reader over a caller's buffer has nothing of its own
        AddError();
        return;
    }
    // m_errorCount is not reset, so errors counted while writing still show after the change to
    // reading.
    m_mode = kReading;
    m_tree = ParseXml(m_text->c_str(), m_errorCount);
    m_currentElement = m_tree.get();
    // A reader's old positions belong to the old tree.
    m_currentChild = nullptr;
    m_currentAttribute = nullptr;
}

void XmlString::AddError() {
    // Ends only because the parent chain has no loop, which ErrorParentFor sees to when a cursor
    // is linked.
    for (XmlString* holder = this; holder; holder = holder->m_parent)
        ++holder->m_errorCount;
}

// --- Reading ----------------------------------------------------------------

bool XmlString::FindElement(const char* name, bool fromNext, bool required) {
    if (m_mode != kReading || !name || !*name) {
        AddError();
        return false;
    }
    if (!m_currentElement) {
        AddError();
        // Without a current element the call is an error in any case; a required element adds a
        // second one for not being found.
        if (required)
            AddError();
        return false;
    }
    // The attribute position belongs to the child being left.
    m_currentAttribute = nullptr;
    // With no current child, fromNext starts at the first one, so a loop may pass true from its
    // first round. After a failed search it starts over in the same way.
    const Node* node = fromNext && m_currentChild ? m_currentChild->next_sibling() : m_currentElement->first_node();
    while (node && !HasName(*node, name))
        node = node->next_sibling();
    // Null after a failed search, so a following read counts an error instead of returning the
    // value of the child found before.
    m_currentChild = node;
    if (!node && required)
        AddError();
    return node != nullptr;
}

bool XmlString::NextElement(std::string& name, bool next) {
    if (m_mode != kReading || !m_currentElement) {
        AddError();
        name.clear();
        return false;
    }
    m_currentAttribute = nullptr;
    // Text and other nodes between elements are passed over. At the end the current child becomes
    // null, so a further call with next set begins again at the first element.
    m_currentChild = FirstElementFrom(next && m_currentChild ? m_currentChild->next_sibling()
                                                             : m_currentElement->first_node());
    name = m_currentChild ? NameOf(*m_currentChild) : std::string();
    return m_currentChild != nullptr;
}

bool XmlString::NextAttribute(std::string& name, std::string& value, bool next) {
    if (!m_currentChild) {
        AddError();
        return false;
    }
    // Needs no separate start call: with no attribute position yet, next gives the first
    // attribute. The same happens after the end was reached, so a caller must stop at the first
    // false.
    m_currentAttribute = next && m_currentAttribute ? m_currentAttribute->next_attribute()
                                                    : m_currentChild->first_attribute();
    if (!m_currentAttribute) {
        name.clear();
        value.clear();
        return false;
    }
    name.assign(m_currentAttribute->name(), m_currentAttribute->name_size());
    value.assign(m_currentAttribute->value(), m_currentAttribute->value_size());
    return true;
}

bool XmlString::GetAttribute(const char* name, std::string& value, bool required) {
    if (!m_currentChild || !name || !*name) {
        AddError();
        return false;
    }
    // Names are matched with case. The attribute position is not touched, so this may be called in
    // the middle of a NextAttribute loop.
    const Attribute* attribute = m_currentChild->first_attribute(name, std::strlen(name), true);
    // value is left as it was when the attribute is missing, so a default set by the caller
    // survives.
    if (!attribute) {
        if (required)
            AddError();
        return false;
    }
    value.assign(attribute->value(), attribute->value_size());
    return true;
}

bool XmlString::GetAttributeInt64(const char* name, std::int64_t& value, bool required) {
    std::string text;
    if (!GetAttribute(name, text, required))
        return false;
    value = ParseInt64(text);
    return true;
}

bool XmlString::GetAttributeInt32(const char* name, std::int32_t& value, bool required) {
    std::int64_t wide = 0;
    if (!GetAttributeInt64(name, wide, required))
        return false;
    // Keeps the low 32 bits: 4294967297 becomes 1.
    value = static_cast<std::int32_t>(wide);
    return true;
}

bool XmlString::HasContent() const {
    // Both are asked because an element holding only child elements need not have a value of its
    // own.
    return m_currentChild && (m_currentChild->value_size() > 0 || m_currentChild->first_node());
}

// A cursor's errors count in the object that made it, unless that would close a
// loop: a cursor that already stands above this object in the chain (this object
// itself, most often) keeps the parent above it.
XmlString* XmlString::ErrorParentFor(const XmlString& cursor) {
    for (XmlString* holder = this; holder; holder = holder->m_parent) {
        // When an object enters its own child, cursor is this object. Returning it as the parent
        // would make it its own parent, and AddError would never end.
        if (holder == &cursor)
            return cursor.m_parent;
    }
    return this;
}

bool XmlString::EnterElement(XmlString& cursor, bool linkErrors) {
    if (!m_currentChild) {
        AddError();
        return false;
    }
    // Worked out before the assignment below, which overwrites cursor's old parent. The parent is
    // a plain pointer, so a linked object has to stay alive and in place while the cursor can
    // still count errors.
    XmlString* parent = linkErrors ? ErrorParentFor(cursor) : nullptr;
    // The new cursor is built completely before it is assigned, so cursor may be this object. Its
    // previous error count is replaced by 0.
    cursor = XmlStringCursor(m_text, m_tree, parent, m_currentChild);
    return true;
}

XmlString XmlString::GetElement(bool linkErrors) {
    // If there is no current child the caller gets this writer back; FindElement and NextElement
    // refuse it and count an error.
    XmlString element(true);
    EnterElement(element, linkErrors);
    return element;
}

bool XmlString::ReadRawText(std::string& text) {
    if (!m_currentChild) {
        AddError();
        return false;
    }
    text.assign(m_currentChild->value(), m_currentChild->value_size());
    return true;
}

bool XmlString::ReadText(std::string& text) {
    std::string raw;
    if (!ReadRawText(raw))
        return false;
    // Decoding comes after the raw read, so text changes only when there was a child to read.
    text = xml::DecodeText(raw);
    return true;
}

bool XmlString::ReadInt64(std::int64_t& value) {
    std::string raw;
    if (!ReadRawText(raw))
        return false;
    value = ParseInt64(raw);
    return true;
}

template <class Integer>
bool XmlString::ReadLowBits(Integer& value) {
    std::int64_t wide = 0;
    if (!ReadInt64(wide))
        return false;
    // 65537 read as 16 bits gives 1, and 300 read as 8 bits gives 44. A number too large for 64
    // bits saturates first, so a huge positive one reads as -1 in 32 bits.
    value = static_cast<Integer>(wide);
    return true;
}

bool XmlString::ReadInt32(std::int32_t& value) { return ReadLowBits(value); }
bool XmlString::ReadUInt16(std::uint16_t& value) { return ReadLowBits(value); }
bool XmlString::ReadUInt8(std::uint8_t& value) { return ReadLowBits(value); }

bool XmlString::ReadBool(bool& value) {
    std::int64_t wide = 0;
    if (!ReadInt64(wide))
        return false;
    // Tests all 64 bits, so 256 is true although its low 8 bits are 0. The word "true" has no
    // digits and gives false.
    value = wide != 0;
    return true;
}

bool XmlString::ReadDouble(double& value) {
    std::string raw;
    if (!ReadRawText(raw))
        return false;
    value = ParseDouble(std::move(raw));
    return true;
}

bool XmlString::ReadWString(std::wstring& text) {
    std::string bytes;
    // ToWide runs only after a successful read, so a missing child counts one error, not two.
    return ReadText(bytes) && ToWide(bytes, text);
}

std::string XmlString::DocumentEncoding() const {
    if (!m_tree)
        return "utf-8";  // what a writer writes
    for (const Node* node = m_tree->first_node(); node; node = node->next_sibling()) {
        // The first declaration among the top-level nodes decides. One without an encoding, like
        // no declaration at all, gives an empty string, which callers treat as UTF-8.
        if (node->type() != rapidxml::node_declaration)
            continue;
        // 8 is the length of "encoding"; the match is with case.
        const Attribute* encoding = node->first_attribute("encoding", 8, true);
        return encoding ? std::string(encoding->value(), encoding->value_size()) : std::string();
    }
    return {};
}

bool XmlString::IsWindows1252() const { return EqualsIgnoringAsciiCase(DocumentEncoding(), "windows-1252"); }

bool XmlString::ReadFileName(std::wstring& text) {
    std::string bytes;
    if (!ReadText(bytes))
        return false;
    // In windows-1252 a lone byte such as 0xE9 is a whole character, whereas as UTF-8 it would be
    // invalid, so such documents take the ordinary conversion.
    if (IsWindows1252())
        return ToWide(bytes, text);
    text = platform::NativeToWide(bytes);
    return true;
}

bool XmlString::ReadCString(CString& text) {
    std::wstring wide;
    if (!ReadWString(wide))
        return false;
    // The size is passed along, so the text is taken by its length and not up to a first zero.
    text = CString(wide.c_str(), static_cast<int>(wide.size()));
    return true;
}

bool XmlString::ToWide(const std::string& bytes, std::wstring& text) {
    // Empty text is a valid value, so it succeeds here without depending on how a conversion
    // treats zero bytes.
    if (bytes.empty()) {
        text.clear();
        return true;
    }
    // The flag makes malformed UTF-8 fail instead of being replaced silently. Any encoding name
    // other than windows-1252 takes this path too, so a lone 0xE9 in such a document counts an
    // error.
    const bool converted = IsWindows1252() ? CodePageToWide(1252, 0, bytes, text)
                                           : CodePageToWide(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, text);
    if (!converted)
        AddError();
    return converted;
}

}  // namespace DM
