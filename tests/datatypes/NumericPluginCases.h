// The fifteen numeric plug-ins as a table of cases, a document's plug-in
// context over the program's view settings, and readers of a plug-in's tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/CProperty.h"
#include "controls/CPropertyTree.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/DataTypeViewSettings.h"
#include "datatypes/NumericPlugins.h"
#include "datatypes/PluginContext.h"
#include "datatypes/SignalDataType.h"
#include "enumtypes/IEnumTypeDefinitionProvider.h"
#include "platform/win32/utf8.h"

namespace numeric_test {

// Groups the plug-ins by the properties they have and listen to, so that a test can choose its
// expectations by family.
enum class Family { Integer, Bcd, Float, Bool };

// What a test learns of a plug-in beyond the interface: which properties
// reached its change handler, by name, in order.
struct Hearing {
    std::vector<std::wstring> heard;
};

// Puts a recorder between a plug-in and its change handler. Tests reach the record by a
// dynamic_cast to Hearing, whatever the plug-in's type.
template <class Plugin>
class HearingPlugin : public Plugin, public Hearing {
public:
    using Plugin::Plugin;
    void OnPropertyChanged(CProperty* property, const void* oldValue) override {
        // Noted before the plug-in handles the change, so a property that the handler changes in
        // turn comes later in the list.
        heard.push_back(property->GetName().GetString());
        Plugin::OnPropertyChanged(property, oldValue);
    }
};

// One row of the table. Plain function pointers hide the plug-in's type, so different types fit in
// one vector.
struct Instance {
    const char* name;
    SignalDataType id;
    Family family;
    SignalTypePluginFactory create;
    // The same instance, telling what it hears.
    SignalTypePluginFactory createHearing;
    int (*margin)(CSignalTypePlugin& plugin);
    // "Min" and "Max" right after construction; unused for bool.
    double min;
    double max;
};

// The untyped pointer must point to a PluginContext, and the caller owns the plug-in it gets back.
template <class Plugin>
CSignalTypePlugin* CreateHearing(void* context) {
    return new HearingPlugin<Plugin>(static_cast<PluginContext*>(context));
}

template <class Plugin>
int MarginOf(CSignalTypePlugin& plugin) {
    // The cast is to a reference, so a plug-in of another type than the row's throws
    // std::bad_cast.
    return dynamic_cast<Plugin&>(plugin).GetMargin();
}

// A single type argument fills all three function pointers, so they cannot belong to different
// plug-ins.
template <class Plugin>
Instance Row(const char* name, SignalDataType id, Family family, double min = 0.0, double max = 0.0) {
    return Instance{name, id, family, CreateSignalTypePlugin<Plugin>, CreateHearing<Plugin>, MarginOf<Plugin>, min, max};
}

inline const std::vector<Instance>& AllInstances() {
    using namespace plugins;
    // Tests pick rows by position (0 BOOL, 1 BYTE, 9 DINT, 11 DOUBLE), so new rows belong at the
    // end. Position and id part after REAL, because ids 11 and 12 are not used: DOUBLE is row 11
    // with id 13. The upper ends of QWORD and QINT are rounded as doubles, to 2^64 and 2^63.
    static const std::vector<Instance> rows = {
        Row<CBoolPlugin>("BOOL", 0, Family::Bool),
        Row<CBytePlugin>("BYTE", 1, Family::Integer, 0.0, 255.0),
        Row<CWordBcdPlugin>("WORD (BCD)", 2, Family::Bcd, 0.0, 10000.0),
        Row<CWordPlugin>("WORD", 3, Family::Integer, 0.0, 65535.0),
        Row<CDwordBcdPlugin>("DWORD (BCD)", 4, Family::Bcd, 0.0, 100000000.0),
        Row<CDwordPlugin>("DWORD", 5, Family::Integer, 0.0, 4294967295.0),
        Row<CIntBcdPlugin>("INT (BCD)", 6, Family::Bcd, -1000.0, 1000.0),
        Row<CIntPlugin>("INT", 7, Family::Integer, -32768.0, 32767.0),
        Row<CDintBcdPlugin>("DINT (BCD)", 8, Family::Bcd, -10000000.0, 10000000.0),
        Row<CDintPlugin>("DINT", 9, Family::Integer, -2147483648.0, 2147483647.0),
        Row<CRealPlugin>("REAL", 10, Family::Float, -10.0, 10.0),
        Row<CDoublePlugin>("DOUBLE", 13, Family::Float, -10.0, 10.0),
        Row<CQwordPlugin>("QWORD", 14, Family::Integer, 0.0, 18446744073709551615.0),
        Row<CQintPlugin>("QINT", 15, Family::Integer, -9223372036854775808.0, 9223372036854775807.0),
        Row<CSignedBytePlugin>("SIGNED BYTE", 16, Family::Integer, -128.0, 127.0),
    };
    return rows;
}

inline bool HasValueRange(Family family) { return family != Family::Bool; }

// A document's enumeration types: one definition.
class OneEnumType : public IEnumTypeDefinitionProvider {
public:
    // The definition has a name and no mapping, which is enough to be selected.
    OneEnumType() {
        EnumTypeDefinition states;
        states.Name = L"States";
        m_definitions.push_back(states);
    }
    const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const override { return m_definitions; }

private:
    std::vector<EnumTypeDefinition> m_definitions;
};

// The program's view settings and a document's context over them, with one
// enumeration type unless a test takes it away.
struct PluginDocument {
    // The context is tied to the two other members of this very object, so a copied PluginDocument
    // would still point into the one it was copied from.
    PluginDocument() {
        context.UseViewSettings(settings);
        context.enumTypeProviders.push_back(&enumTypes);
    }
    // The plug-in works on this document's context and settings, so it must be destroyed before
    // the document.
    std::unique_ptr<CSignalTypePlugin> Make(const Instance& instance) {
        return std::unique_ptr<CSignalTypePlugin>(instance.create(&context));
    }
    std::unique_ptr<CSignalTypePlugin> MakeHearing(const Instance& instance) {
        return std::unique_ptr<CSignalTypePlugin>(instance.createHearing(&context));
    }

    // The context is declared last and so destroyed first, while the settings and types it refers
    // to still exist.
    DataTypeViewSettings settings;
    OneEnumType enumTypes;
    PluginContext context;
};

inline std::vector<std::wstring> GroupNames(const CPropertyTree& tree) {
    std::vector<std::wstring> names;
    // GetNextGroup moves pos on as it returns a group, and pos is null after the last one. An
    // empty tree gives an empty list.
    for (POSITION pos = tree.GetHeadPosition(); pos;)
        names.push_back(tree.GetNextGroup(pos)->GetName().GetString());
    return names;
}

// The pointers still belong to the group and are valid as long as it is.
inline std::vector<CProperty*> PropertiesOf(const CPropertyGroup& group) {
    std::vector<CProperty*> properties;
    for (POSITION pos = group.GetHeadPosition(); pos;)
        properties.push_back(group.GetNextProperty(pos));
    return properties;
}

// Goes group by group in tree order, which decides which property FindProperty returns when two
// groups hold the same name.
inline std::vector<CProperty*> AllProperties(const CPropertyTree& tree) {
    std::vector<CProperty*> properties;
    for (POSITION pos = tree.GetHeadPosition(); pos;)
        for (CProperty* property : PropertiesOf(*tree.GetNextGroup(pos)))
            properties.push_back(property);
    return properties;
}

inline std::vector<std::wstring> PropertyNames(const CPropertyGroup& group) {
    std::vector<std::wstring> names;
    for (CProperty* property : PropertiesOf(group))
        names.push_back(property->GetName().GetString());
    return names;
}

// The first property of that name in any group; null when there is none.
inline CProperty* FindProperty(CSignalTypePlugin& plugin, const wchar_t* name) {
    for (CProperty* property : AllProperties(*plugin.GetPropertyTree()))
        if (property->GetName() == name)
            return property;
    return nullptr;
}

// The named property as its kind; fails the test when it is missing.
template <class P>
P* Get(CSignalTypePlugin& plugin, const wchar_t* name) {
    // A missing property and one of another kind both end as null. EXPECT_NE records the failure
    // but does not stop the test, so a caller that uses the result at once would go on with a null
    // pointer.
    auto* property = dynamic_cast<P*>(FindProperty(plugin, name));
    EXPECT_NE(property, nullptr) << "no property of that kind named " << platform::WideToUtf8(name);
    return property;
}

inline std::vector<std::wstring> ReadOnlyNames(CSignalTypePlugin& plugin) {
    std::vector<std::wstring> names;
    for (CProperty* property : AllProperties(*plugin.GetPropertyTree()))
        if (property->IsReadOnly())
            names.push_back(property->GetName().GetString());
    return names;
}

}  // namespace numeric_test
