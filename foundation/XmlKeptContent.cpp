/*
 * Collects the attributes and child elements of one element that the caller's name lists leave
 * out, and writes them out again later. Keep and KeepChild fill two lists in reading order, which
 * the Write methods preserve. Attributes belong in an open start tag, so WriteAttributes has to
 * run before WriteChildren.
 */
#include "foundation/XmlKeptContent.h"

#include <algorithm>

#include "foundation/XmlString.h"

namespace DM {
namespace {

bool IsNamed(XmlKeptContent::Names names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void XmlKeptContent::Keep(const XmlString& parent, Names knownChildren, Names knownAttributes) {
    Clear();
    // Cursors of their own: the caller's positions stay where they are.
    XmlString attributes = parent;
    std::string name;
    std::string value;
    // Passing false restarts at the first attribute, whatever attribute position was copied from
    // parent.
    for (bool found = attributes.NextAttribute(name, value, false); found;
         found = attributes.NextAttribute(name, value, true)) {
        if (!IsNamed(knownAttributes, name))
            m_attributes.push_back({name, value});
    }
    XmlString element(false);
    XmlString walker = parent;
    if (!walker.EnterElement(element, false))
        return;
    for (bool found = element.NextElement(name, false); found; found = element.NextElement(name, true)) {
        // GetChildMarkup reads the child NextElement has just reached, so the markup must be taken
        // before the next step.
        if (!IsNamed(knownChildren, name))
            m_children.push_back({name, element.GetChildMarkup()});
    }
}

void XmlKeptContent::KeepChild(const XmlString& parent, const std::string& name) {
    std::string markup = parent.GetChildMarkup();
    // Empty markup means there was no element to take, so no nameless or blank entry gets into the
    // list.
    if (!markup.empty())
        m_children.push_back({name, std::move(markup)});
}

void XmlKeptContent::Clear() {
    m_attributes.clear();
    m_children.clear();
}

std::vector<std::string> XmlKeptContent::GetChildNames() const {
    std::vector<std::string> names;
    // A name comes up once for each kept child that bears it, so repeats stay in.
    for (const Child& child : m_children)
        names.push_back(child.name);
    return names;
}

void XmlKeptContent::WriteAttributes(XmlString& writer) const {
    for (const Attribute& attribute : m_attributes)
        writer.WriteAttribute(attribute.name.c_str(), attribute.value.c_str());
}

void XmlKeptContent::WriteChildren(XmlString& writer, Names skipping) const {
    for (const Child& child : m_children) {
        if (!IsNamed(skipping, child.name))
            writer.AppendChildMarkup(child.markup, true);
    }
}

}  // namespace DM
