// EnumTypeDefinitionStore holds a document's enumeration types. It is filled
// only by loading the document's meta data, which happens before any signal
// of the document exists, and saved with it.
#pragma once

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
    // Writes the "EnumTypeDefinitionStore" element with every definition; the
    // writer's result of closing it.
    bool Save(DM::XmlString& writer) const;

private:
    std::vector<EnumTypeDefinition> m_definitions;  // in file order
};
