// XmlKeptContent holds what the reader of one record element did not take:
// the attributes and child elements that another program, or a newer version
// of this one, wrote there. They are kept as they stood in the text and
// written back after what the element's owner writes itself, so that saving a
// record the program only partly understands loses nothing of it.
//
// Child markup is written back as it stood, not re-indented: an element kept
// from a record and written at the same depth comes out byte for byte.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DM {

class XmlString;

class XmlKeptContent {
public:
    using Names = std::span<const std::string_view>;

    // Replaces what is kept by the attributes of parent's current child whose
    // names are not in knownAttributes, and the child elements of that child
    // whose names are not in knownChildren, both in file order. Without a
    // current child nothing is kept. parent's cursor does not move.
    void Keep(const XmlString& parent, Names knownChildren, Names knownAttributes = {});
    // Keeps one more child element: the current child of parent, named name,
    // whole.
    void KeepChild(const XmlString& parent, const std::string& name);
    void Clear();

    bool IsEmpty() const { return m_attributes.empty() && m_children.empty(); }
    // Names of the kept children, in file order.
    std::vector<std::string> GetChildNames() const;

    // Writes the kept attributes; writer's start tag must be open.
    void WriteAttributes(XmlString& writer) const;
    // Appends the kept children, each on a line of its own, into writer's
    // open element; skipping names those to leave out.
    void WriteChildren(XmlString& writer, Names skipping = {}) const;

    // Implementation details follow.
private:
    struct Attribute {
        std::string name;
        std::string value;  // raw, as it stood between the quotes
    };
    struct Child {
        std::string name;
        std::string markup;  // from its start tag to the end of its end tag
    };

    std::vector<Attribute> m_attributes;
    std::vector<Child> m_children;
};

}  // namespace DM
