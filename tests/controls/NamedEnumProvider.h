// An enumeration type provider for tests: one definition per name, in order.
#pragma once

#include <initializer_list>
#include <vector>

#include "enumtypes/IEnumTypeDefinitionProvider.h"

struct NamedEnumProvider : IEnumTypeDefinitionProvider {
    std::vector<EnumTypeDefinition> definitions;
    explicit NamedEnumProvider(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) {
            definitions.emplace_back();
            definitions.back().Name = name;
        }
    }
    const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const override { return definitions; }
};
