// The writing half of XmlString: layout, escapes and appending of markup.
#include "foundation/XmlString.h"

#include "foundation/XmlMarkupScanner.h"
#include "foundation/XmlTextCodec.h"
#include "foundation/XmlTree.h"
#include "platform/win32/utf8.h"

namespace DM {

// Copies on write: when another holder shares the text, it is cloned before the first change, so
// the other keeps what it had. Callers fetch the reference again after FinishStartTag, since the
// buffer may have been replaced.
std::string& XmlString::WritableText() {
    if (!m_text)
        m_text = std::make_shared<std::string>();
    else if (m_text.use_count() > 1)
        m_text = std::make_shared<std::string>(*m_text);
    return *m_text;
}

// Content goes through here first, because a start tag stays without its '>' until something
// follows it. The indentation is one tab per open element: with two open, a new line starts with
// "\n\t\t".
bool XmlString::FinishStartTag(bool newLine) {
    if (m_mode == kReading) {
        AddError();
        return false;
    }
    std::string& out = WritableText();
    if (m_mode == kStartTagOpen) {
        out += '>';
        m_mode = kWriting;
    }
    if (newLine) {
        out += '\n';
        out.append(m_openElements.size(), '\t');
    }
    return true;
}

bool XmlString::OpenElement(const char* name, bool newLine) {
    // The name is checked before FinishStartTag, so a bad one leaves the text and the pending
    // start tag untouched.
    if (!IsValidName(name)) {
        AddError();
        return false;
    }
    if (!FinishStartTag(newLine))
        return false;
    std::string& out = WritableText();
    out += '<';
    out += name;
    // Pushed only after FinishStartTag has indented, so an element stands at its parent's depth:
    // none for the root, one tab for its child.
    m_openElements.emplace_back(name);
    m_mode = kStartTagOpen;
    return true;
}

bool XmlString::WriteAttribute(const char* name, const char* value) {
    // Attributes fit only while the start tag is open; once text or a child is written, the mode
    // is kWriting and they are refused.
    if (m_mode != kStartTagOpen || !IsValidName(name) || !value) {
        AddError();
        return false;
    }
    std::string& out = WritableText();
    out += ' ';
    out += name;
    out += "=\"";
    xml::AppendAttributeValue(out, value);
    out += '"';
    return true;
}

bool XmlString::WriteInt64Attribute(const char* name, std::int64_t value) {
    std::string text;
    xml::AppendFormatted(text, "%lli", static_cast<long long>(value));
    return WriteAttribute(name, text.c_str());
}

bool XmlString::WriteText(const char* text, bool newLine) {
    if (!text)
        return false;
    // Empty text returns before FinishStartTag, so the start tag stays open and CloseElement can
    // still write "<a />".
    if (!*text)
        return true;
    if (!FinishStartTag(newLine))
        return false;
    // Line feeds inside the text get the same indentation as its first line. DecodeText drops
    // these tabs again, while real ones travel as "&x9;".
    std::string lineBreak = "\n";
    if (newLine)
        lineBreak.append(m_openElements.size(), '\t');
    xml::AppendEscapedText(WritableText(), text, lineBreak);
    return true;
}

bool XmlString::WriteInt64Value(std::int64_t value, bool newLine) {
    if (!FinishStartTag(newLine))
        return false;
    xml::AppendFormatted(WritableText(), "%lli", static_cast<long long>(value));
    return true;
}

bool XmlString::CloseElement(bool newLine) {
    if (m_mode == kReading || m_openElements.empty()) {
        AddError();
        return false;
    }
    std::string& out = WritableText();
    if (m_mode == kStartTagOpen) {
        out += " />";
    } else {
        if (newLine) {
            out += '\n';
            // The closing element is still on the stack, hence the minus one: with two open, its
            // end tag gets one tab, level with its start tag.
            out.append(m_openElements.size() - 1, '\t');
        }
        out += "</";
        out += m_openElements.back();
        out += '>';
    }
    m_openElements.pop_back();
    m_mode = kWriting;
    return true;
}

bool XmlString::WriteInt64Element(const char* name, std::int64_t value) {
    // The chain must stop at a failed OpenElement, or CloseElement would close the parent instead.
    return OpenElement(name, true) && WriteInt64Value(value, false) && CloseElement(false);
}

bool XmlString::WriteDoubleElement(const char* name, double value) {
    if (!OpenElement(name, true) || !FinishStartTag(false))
        return false;
    // Seventeen significant digits are enough to read back the same double; 0.1 is written as
    // 0.10000000000000001.
    xml::AppendFormatted(WritableText(), "%.17g", value);
    return CloseElement(false);
}

bool XmlString::WriteTextElement(const char* name, const char* text) {
    if (!OpenElement(name, true))
        return false;
    // A null text still closes the element, so the record stays well formed.
    const bool written = WriteText(text, false);
    // CloseElement stands first so that it runs even when written is false.
    return CloseElement(false) && written;
}

bool XmlString::WriteWTextElement(const char* name, const wchar_t* text) {
    if (!text)
        return WriteTextElement(name, nullptr);
    return WriteTextElement(name, platform::WideToUtf8(text).c_str());
}

bool XmlString::WriteFileName(const char* name, const wchar_t* text) {
    if (!text)
        return WriteTextElement(name, nullptr);
    return WriteTextElement(name, platform::WideToNative(text).c_str());
}

std::string XmlString::MarkupToAppend() const {
    if (IsWriter() || m_currentElement == m_tree.get())
        return m_text ? std::string(xml::WithoutDeclaration(*m_text)) : std::string();
    if (!m_currentElement)
        return {};
    // The parsed name points into the text itself, so the byte before it is the element's '<'.
    return std::string(xml::ElementContent(m_currentElement->name() - 1));
}

bool XmlString::AppendXml(const XmlString& other, bool newLine) {
    if (!FinishStartTag(newLine))
        return false;
    // A copy first: other may share this object's text.
    const std::string markup = other.MarkupToAppend();
    // Nested levels end up at one depth, because the markup's own tabs are dropped: at depth 2,
    // "<a>\n\t<b />" becomes "<a>\n\t\t<b />".
    xml::AppendReindented(WritableText(), markup, m_openElements.size());
    return true;
}

std::string XmlString::GetChildMarkup() const {
    if (!m_currentChild)
        return {};
    return std::string(xml::WholeElement(m_currentChild->name() - 1));
}

bool XmlString::AppendChildMarkup(const std::string& markup, bool newLine) {
    // Refuses markup that goes on after the element WholeElement finds. What passes is appended
    // with its own indentation, unlike in AppendXml.
    if (markup.empty() || xml::WholeElement(markup).size() != markup.size()) {
        AddError();
        return false;
    }
    if (!FinishStartTag(newLine))
        return false;
    WritableText() += markup;
    return true;
}

bool XmlString::CopyAttributesTo(XmlString& writer) {
    if (!m_currentChild) {
        AddError();
        return false;
    }
    bool allWritten = true;
    for (const Attribute* attribute = m_currentChild->first_attribute(); attribute;
         attribute = attribute->next_attribute()) {
        // Parsed names and values have no terminating 0, so they are copied by length before being
        // passed on as C strings.
        const std::string name(attribute->name(), attribute->name_size());
        const std::string value(attribute->value(), attribute->value_size());
        // The write comes before the &&, so one refused attribute does not keep the later ones
        // from being copied.
        allWritten = writer.WriteAttribute(name.c_str(), value.c_str()) && allWritten;
    }
    return allWritten;
}

bool XmlString::IsValidName(const char* name) {
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // An empty name fails here too, as its first character is the terminating 0. "a-1" passes,
    // "1a" does not.
    if (!name || !(isLetter(*name) || *name == ':' || *name == '_'))
        return false;
    for (const char* c = name + 1; *c; ++c) {
        const bool isDigit = *c >= '0' && *c <= '9';
        if (!(isLetter(*c) || isDigit || *c == ':' || *c == '_' || *c == '-' || *c == '.'))
            return false;
    }
    return true;
}

}  // namespace DM
