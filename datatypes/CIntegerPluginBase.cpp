#include "datatypes/CIntegerPluginBase.h"

#include "controls/CBooleanProperty.h"
#include "datatypes/PluginPropertyText.h"
#include "foundation/NameHelpers.h"
#include "resources/resource.h"

namespace integer_format {

void FillNumberSystemTexts(std::vector<CString>& texts) {
    for (int i = 0; i < kNumberSystemCount; ++i)
        texts.push_back(LoadStringField(IDS_NUMBER_SYSTEMS, i));
}

CTextChoiceProperty::Texts MakeSeparatorTexts() {
    return std::make_shared<std::vector<CString>>(std::vector<CString>{L" ", L".", L",", L"'", L"_"});
}

int GroupSizeOf(int numberSystem) {
    constexpr int kGroupSizes[kNumberSystemCount] = {8, 0, 2, 3};  // a byte, none, a byte, a nine-bit group
    return numberSystem >= 0 && numberSystem < kNumberSystemCount ? kGroupSizes[numberSystem] : 0;
}

FormatProperties CreateFormatGroup(CPropertyTree& tree, CTextChoiceProperty::Texts numberSystems,
                                   CTextChoiceProperty::Texts separators, IPropertyChangeListener* listener) {
    FormatProperties format;
    auto group = std::make_unique<CPropertyGroup>(LoadPluginText(IDS_GROUP_FORMAT));
    auto system = MakePluginProperty<CTextChoiceProperty>(IDS_PROP_NUMBER_SYSTEM, IDS_PROP_NUMBER_SYSTEM_DESC,
                                                          kDecimal, false);
    system->SetItems(std::move(numberSystems));
    format.numberSystem = AddOwnedProperty(*group, std::move(system));
    format.numberSystem->AddChangeListener(listener);
    format.showPrefix = AddOwnedProperty(
        *group, MakePluginProperty<CBooleanProperty>(IDS_PROP_SHOW_PREFIX, IDS_PROP_SHOW_PREFIX_DESC, true, false));
    format.groupDigits = AddOwnedProperty(
        *group, MakePluginProperty<CIntProperty>(IDS_PROP_GROUP_DIGITS, IDS_PROP_GROUP_DIGITS_DESC, 0, false));
    format.groupDigits->AddChangeListener(listener);
    // Read-only: digits are not grouped yet.
    auto separator = MakePluginProperty<CTextChoiceProperty>(IDS_PROP_SEPARATOR, IDS_PROP_SEPARATOR_DESC, 0, true);
    separator->SetItems(std::move(separators));
    format.separator = AddOwnedProperty(*group, std::move(separator));
    AddOwnedGroup(tree, std::move(group));
    return format;
}

std::unique_ptr<CEnumTypeProperty> CreateEnumerationProperty(const PluginContext& context) {
    auto enumeration = MakePluginProperty<CEnumTypeProperty>(IDS_PROP_ENUMERATION, IDS_PROP_ENUMERATION_DESC, false);
    enumeration->SetEnumTypes(context.enumTypeProviders);
    return enumeration;
}

}  // namespace integer_format
