/*
 * Loads the definitions into a list while keeping the element's markup beside it, and saves that
 * markup in preference to the list, which is written out only when no markup was kept.
 */
#include "enumtypes/EnumTypeDefinitionStore.h"

#include <string>

#include "foundation/XmlString.h"

bool EnumTypeDefinitionStore::Load(DM::XmlString& reader) {
    m_definitions.clear();
    m_markup.clear();
    DM::XmlString store(false);
    if (reader.FindElement("EnumTypeDefinitionStore", false, true) && reader.EnterElement(store, true)) {
        m_markup = reader.GetChildMarkup();
        std::string name;
        EnumTypeDefinition working;
        for (bool next = false; store.NextElement(name, next); next = true) {
            if (name == "EnumTypeDefinition")
                working.Load(store);
            else
                store.AddError();
            // Checked before push_back, so a faulty definition is left out of the list; working
            // can serve each round because its Load resets it first.
            if (store.GetErrorCount() != 0)
                break;
            m_definitions.push_back(working);
        }
    }
    return reader.GetErrorCount() == 0;
}

bool EnumTypeDefinitionStore::Save(DM::XmlString& writer) const {
    if (!m_markup.empty())
        return writer.AppendChildMarkup(m_markup, true);
    writer.OpenElement("EnumTypeDefinitionStore", true);
    for (const EnumTypeDefinition& definition : m_definitions)
        definition.Save(writer);
    return writer.CloseElement(true);
}
