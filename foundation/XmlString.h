// XmlString is the one XML reader and writer of the program: every record (trace
// meta data, settings files, view settings, flags, type properties) is written
// and read through it.
//
// An object is either a writer that appends indented XML text (UTF-8) to a string,
// or a reader over the parsed tree of such a text, with a cursor: the current
// element whose children are searched, the child found last and an attribute
// position. Cursors and copies share the text and the tree (reference counts are
// atomic, and neither changes once parsed: a writer whose text is shared copies
// it before writing), so cursors on one document may be read on different
// threads; one object is used by one thread at a time.
//
// Nothing throws: a failing operation returns false and counts an error here and
// in every parent cursor. Callers run a whole series of reads or writes and then
// test GetErrorCount() once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ParseDouble.h"
#include "platform/mfc/afx.h"

namespace rapidxml {
template <class Ch>
class xml_document;
template <class Ch>
class xml_node;
template <class Ch>
class xml_attribute;
}  // namespace rapidxml

namespace DM {

class XmlString {
public:
    // A writer. With the flag the text starts with the 38-character declaration
    // <?xml version="1.0" encoding="utf-8"?> and no line end; else it is empty.
    explicit XmlString(bool withDeclaration);

    // A reader over text (UTF-8, or 1252 when its declaration says so). With copy
    // the text is copied first; without, text is parsed where it lies, must
    // outlive the reader and every cursor on it, and the reader has no text of
    // its own (GetText is empty). A parse error counts one error here and keeps
    // the top-level nodes completed before it.
    static XmlString XmlStringFromText(const char* text, bool copy);

    XmlString(const XmlString& other);
    XmlString(XmlString&& other) noexcept;
    XmlString& operator=(const XmlString& other);
    XmlString& operator=(XmlString&& other) noexcept;
    ~XmlString();

    // The whole text, and a pointer to it (zero-terminated, valid until the text
    // changes; "" without a text).
    std::string GetText() const;
    const char* GetBuffer() const;

    // Turns a writer into a reader of what it wrote, standing on the document.
    void Reparse();

    std::uint32_t GetErrorCount() const { return m_errorCount; }
    void AddError();

    // --- Reading -----------------------------------------------------------

    // Finds the first element child of the current element named name (exact
    // bytes), searching from the first child or, with fromNext, from the one
    // after the current child. Not found: an error only when required.
    bool FindElement(const char* name, bool fromNext, bool required);
    // Steps to the first element child (next false) or the next sibling element;
    // false without an error at the end.
    bool NextElement(std::string& name, bool next);
    // Steps through the current child's attributes (raw, undecoded values);
    // false without an error at the end.
    bool NextAttribute(std::string& name, std::string& value, bool next);
    bool GetAttribute(const char* name, std::string& value, bool required);
    bool GetAttributeInt64(const char* name, std::int64_t& value, bool required);
    bool GetAttributeInt32(const char* name, std::int32_t& value, bool required);
    bool HasContent() const;
    // The current child's markup from its start tag to the end of its end tag
    // (or its empty-element tag), as it stands in the text; empty without a
    // current child.
    std::string GetChildMarkup() const;

    // Makes cursor a reader standing on the current child. With linkErrors its
    // errors also count here (or, when cursor is this object, in its parent).
    bool EnterElement(XmlString& cursor, bool linkErrors);
    XmlString GetElement(bool linkErrors);

    bool ReadRawText(std::string& text);
    bool ReadText(std::string& text);
    // Numbers never fail on bad text: the C runtime's decimal rule applies
    // ("12abc" is 12, "abc" is 0, overflow saturates).
    bool ReadInt64(std::int64_t& value);
    bool ReadInt32(std::int32_t& value);    // low 32 bits
    bool ReadUInt16(std::uint16_t& value);  // low 16 bits
    bool ReadUInt8(std::uint8_t& value);    // low 8 bits
    bool ReadBool(bool& value);
    bool ReadDouble(double& value);
    bool ReadWString(std::wstring& text);
    bool ReadCString(CString& text);
    // A file name: as ReadWString, but in a UTF-8 document a byte that is not
    // UTF-8 is kept (see NativeToWide) instead of refused, since a name here
    // is bytes and its writer may have written them as they are.
    bool ReadFileName(std::wstring& text);
    // Converts bytes of this document by its declared encoding ("windows-1252"
    // in any case, else UTF-8).
    bool ToWide(const std::string& bytes, std::wstring& text);

    // --- Writing -----------------------------------------------------------

    bool FinishStartTag(bool newLine);
    bool OpenElement(const char* name, bool newLine);
    bool WriteAttribute(const char* name, const char* value);
    bool WriteInt64Attribute(const char* name, std::int64_t value);
    bool WriteText(const char* text, bool newLine);
    bool WriteInt64Value(std::int64_t value, bool newLine);
    bool CloseElement(bool newLine);
    // <name>value</name> on a line of its own: "%lli", "%.17g" in the current
    // C locale, escaped UTF-8 text ("<name />" when empty).
    bool WriteInt64Element(const char* name, std::int64_t value);
    bool WriteDoubleElement(const char* name, double value);
    bool WriteTextElement(const char* name, const char* text);
    bool WriteWTextElement(const char* name, const wchar_t* text);
    // A file name that ReadFileName read: every byte it kept goes back as that
    // byte (see WideToNative), the rest as UTF-8, the writer's only encoding,
    // so a name read from a UTF-8 record comes out byte for byte and one read
    // from a windows-1252 record as the UTF-8 of its characters.
    bool WriteFileName(const char* name, const wchar_t* text);
    // Copies the markup of other (a writer's or a whole document's text without
    // its declaration, or a cursor's element content) re-indented one level
    // below the innermost open element.
    bool AppendXml(const XmlString& other, bool newLine);
    // Appends markup that GetChildMarkup gave, as it is: not re-indented, so an
    // element read from a record written at the same depth comes out byte for
    // byte. Anything but one whole element counts an error and writes nothing.
    bool AppendChildMarkup(const std::string& markup, bool newLine);
    // Writes every attribute of this reader's current child on writer, which must
    // have an open start tag.
    bool CopyAttributesTo(XmlString& writer);

    static bool IsValidName(const char* name);

private:
    // Implementation details follow.
    using Document = rapidxml::xml_document<char>;
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    enum Mode : std::int32_t { kReading = 0, kWriting = 1, kStartTagOpen = 2 };

    XmlString() = default;
    static XmlString XmlStringCursor(std::shared_ptr<std::string> text,
                                     std::shared_ptr<const Document> tree, XmlString* parent,
                                     const Node* element);
    // Parses text without changing or copying it; a parse error adds 1 to errors.
    static std::shared_ptr<const Document> ParseXml(const char* text, std::uint32_t& errors);

    bool IsWriter() const { return m_mode != kReading; }
    XmlString* ErrorParentFor(const XmlString& cursor);
    // The text to append to, unshared first so that no other holder (nor a
    // tree parsed from it) sees it change.
    std::string& WritableText();
    template <class Integer>
    bool ReadLowBits(Integer& value);  // truncated, not clamped
    std::string MarkupToAppend() const;
    std::string DocumentEncoding() const;
    bool IsWindows1252() const;  // by the declaration, in any case

    std::shared_ptr<std::string> m_text;  // null in a reader over a caller's buffer
    std::uint32_t m_errorCount = 0;
    XmlString* m_parent = nullptr;  // not owned
    Mode m_mode = kReading;
    std::shared_ptr<const Document> m_tree;
    const Node* m_currentElement = nullptr;
    const Node* m_currentChild = nullptr;
    const Attribute* m_currentAttribute = nullptr;
    std::vector<std::string> m_openElements;
};

}  // namespace DM
