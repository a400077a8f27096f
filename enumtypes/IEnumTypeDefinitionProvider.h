// IEnumTypeDefinitionProvider hands out a document's enumeration types, in the
// order of its file, to the "Enumeration" properties and the data types.
#pragma once

#include <vector>

#include "enumtypes/EnumTypeDefinition.h"

class IEnumTypeDefinitionProvider {
public:
    // The list stays in place while signals exist: holders may keep pointers
    // to its definitions.
    virtual const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const = 0;

protected:
    // Providers are never destroyed through this interface.
    ~IEnumTypeDefinitionProvider() = default;
};
