/*
 * Formats one signed byte through a plug-in with an enumeration selected and checks the text, the
 * scaled value and the raw value. The provider hands its definitions to the plug-in through the
 * context, and selecting entry 1 brings them into use. A sample is first matched against the
 * mapped ranges; without a match the default entry supplies the scale and, unless raw numbers are
 * asked for, the text.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "NumericPluginCases.h"
#include "controls/CEnumTypeProperty.h"

namespace numeric_plugin_enum_text_test {

namespace {

using namespace numeric_test;

// One enumeration type: raw 1..1 "On", raw 3..3 with no text scaled by 0.5
// and 1, the default "Other" (A 2, B 0).
class StatesType : public IEnumTypeDefinitionProvider {
public:
    // The flag changes only what an unmapped value shows as text. The scale of the default entry
    // applies either way.
    explicit StatesType(bool rawAsDefault) {
        EnumTypeDefinition definition;
        definition.Name = L"States";
        definition.Mapping[1] = EnumTypeMappingEntry{1, 1, L"On", 1.0, 0.0};
        definition.Mapping[3] = EnumTypeMappingEntry{3, 3, L"", 0.5, 1.0};
        definition.Default = EnumTypeMappingEntry{0, 0, L"Other", 2.0, 0.0};
        definition.RawAsDefault = rawAsDefault;
        m_definitions.push_back(definition);
    }
    // Returns a reference to the member, so the provider has to outlive whoever keeps using the
    // list.
    const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const override { return m_definitions; }

private:
    std::vector<EnumTypeDefinition> m_definitions;
};

TEST(NumericPluginEnumText, TheSelectedEnumerationNamesAndScalesTheSample) {
    struct Case {
        bool rawAsDefault;
        std::int8_t raw;
        const wchar_t* text;
        double displayValue;
    };
    // The display value is raw * factor + offset: 3 gives 3 * 0.5 + 1 = 2.5, and 5 takes the
    // default's factor and gives 5 * 2 + 0 = 10. With raw numbers as default, 5 is shown as "5"
    // although its display value stays 10.
    const Case cases[] = {
        {false, 1, L"On", 1.0},
        {false, 3, L"2.5", 2.5},     // empty text: the scaled value
        {false, 5, L"Other", 10.0},  // the default entry
        {true, 5, L"5", 10.0},       // raw number instead of the default's text
        {true, 1, L"On", 1.0},
        {false, -2, L"Other", -4.0},  // sign-extended before the lookup
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // Settings, provider and context are declared before the plug-in, so they are destroyed
        // after it and the pointers it was given stay valid.
        DataTypeViewSettings settings;
        StatesType states(c.rawAsDefault);
        PluginContext context;
        context.UseViewSettings(settings);
        context.enumTypeProviders.push_back(&states);
        std::unique_ptr<CSignalTypePlugin> plugin(CreateSignalTypePlugin<plugins::CSignedBytePlugin>(&context));
        // Index 0 stands for no enumeration, so 1 is the first definition of the provider.
        plugin->GetEnumerationProperty()->SetSelection(1);
        EXPECT_EQ(std::wstring(plugin->FormatValue(&c.raw, 0, false, false, nullptr, nullptr).GetString()), c.text);
        EXPECT_EQ(plugin->GetDisplayValue(&c.raw, 0), c.displayValue);
        // The raw value is not scaled by the enumeration: 3 stays 3 while its display value is
        // 2.5.
        EXPECT_EQ(plugin->GetValue(&c.raw, 0), c.raw);
    }
}

}  // namespace

}  // namespace numeric_plugin_enum_text_test
