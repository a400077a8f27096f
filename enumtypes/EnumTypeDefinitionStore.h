// EnumTypeDefinitionStore holds a document's enumeration types. It is filled
// only by loading the document's meta data, which happens before any signal
// of the document exists, and saved with it. Nothing changes it in between,
// so a store read from a record is written back exactly as it stood there:
// also the definitions after one that does not load, and whatever a newer
// program wrote into it.
#pragma once

#include <string>
#include <vector>

#include "enumtypes/EnumTypeDefinition.h"
#include "enumtypes/IEnumTypeDefinitionProvider.h"

class EnumTypeDefinitionStore : public IEnumTypeDefinitionProvider {
public:
    EnumTypeDefinitionStore() = default;
    ~EnumTypeDefinitionStore() = default;
    EnumTypeDefinitionStore(const EnumTypeDefinitionStore&) = delete;
    EnumTypeDefinitionStore& operator=(const EnumTypeDefinitionStore&) = delete;

    const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const override { return m_definitions; }

    // Replaces the list by the definitions of the child "EnumTypeDefinitionStore"
    // of the reader's current element (the document's element; a missing child
    // is an error there). Loading stops at the first child that is no
    // "EnumTypeDefinition" or that is faulty; the definitions before it stay.
    // True when the reader counted no error at all.
    bool Load(DM::XmlString& reader);
    // Writes the "EnumTypeDefinitionStore" element: as the last Load found
    // it, else with every definition. The writer's result of closing it.
    bool Save(DM::XmlString& writer) const;

private:
    std::vector<EnumTypeDefinition> m_definitions;  // in file order
    std::string m_markup;  // the element as the last Load found it; empty without one
};
