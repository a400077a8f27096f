/*
 * Creates the "Format" properties and the enumeration choice of the integer plug-ins, and saves
 * and loads them, without depending on the stored type. The tree takes ownership of the group,
 * while the plug-in keeps plain pointers and passes them back in a FormatProperties to save or
 * load. The properties also act on each other through the listener: a new number system sets the
 * group size through GroupSizeOf, and the group size decides whether the separator can be edited.
 */
#include "datatypes/CIntegerPluginBase.h"

#include "controls/CBooleanProperty.h"
#include "datatypes/PluginPropertyText.h"
#include "foundation/NameHelpers.h"
#include "foundation/XmlString.h"
#include "resources/resource.h"

namespace integer_format {

// Appends without clearing, so a list that already has entries would get them twice; the caller
// checks for empty first.
void FillNumberSystemTexts(std::vector<CString>& texts) {
    for (int i = 0; i < kNumberSystemCount; ++i)
        texts.push_back(LoadStringField(IDS_NUMBER_SYSTEMS, i));
}

// The position in this list is what "Separator" stores and FormatSample looks up, so 2 means the
// comma. Reordering the entries would change the meaning of saved settings.
CTextChoiceProperty::Texts MakeSeparatorTexts() {
    return std::make_shared<std::vector<CString>>(std::vector<CString>{L" ", L".", L",", L"'", L"_"});
}

int GroupSizeOf(int numberSystem) {
    constexpr int kGroupSizes[kNumberSystemCount] = {8, 0, 2, 3};  // a byte, none, a byte, a nine-bit group
    // An unknown number system gives 0, which means no grouping.
    return numberSystem >= 0 && numberSystem < kNumberSystemCount ? kGroupSizes[numberSystem] : 0;
}

FormatProperties CreateFormatGroup(CPropertyTree& tree, CTextChoiceProperty::Texts numberSystems,
                                   CTextChoiceProperty::Texts separators, IPropertyChangeListener* listener) {
    FormatProperties format;
    auto group = std::make_unique<CPropertyGroup>(LoadText(IDS_GROUP_FORMAT));
    auto system = MakePluginProperty<CTextChoiceProperty>(IDS_PROP_NUMBER_SYSTEM, IDS_PROP_NUMBER_SYSTEM_DESC,
                                                          kDecimal, false);
    system->SetItems(std::move(numberSystems));
    format.numberSystem = AddOwnedProperty(*group, std::move(system));
    format.numberSystem->AddChangeListener(listener);
    format.showPrefix = AddOwnedProperty(
        *group, MakePluginProperty<CBooleanProperty>(IDS_PROP_SHOW_PREFIX, IDS_PROP_SHOW_PREFIX_DESC, true, false));
    format.groupDigits = AddOwnedProperty(
        *group, MakePluginProperty<CIntProperty>(IDS_PROP_GROUP_DIGITS, IDS_PROP_GROUP_DIGITS_DESC, 0, false));
    // The start value 0 matches the read-only separator below; the listener unlocks it once the
    // size is not 0. The plug-in stores its pointers only after this function returns, so its
    // number-system and group-digits branches match nothing before then.
    format.groupDigits->AddChangeListener(listener);
    // Read-only: digits are not grouped yet.
    auto separator = MakePluginProperty<CTextChoiceProperty>(IDS_PROP_SEPARATOR, IDS_PROP_SEPARATOR_DESC, 0, true);
    separator->SetItems(std::move(separators));
    format.separator = AddOwnedProperty(*group, std::move(separator));
    AddOwnedGroup(tree, std::move(group));
    return format;
}

// The caller owns the result; CreateProperties keeps a plain pointer before moving it into the
// value range.
std::unique_ptr<CEnumTypeProperty> CreateEnumerationProperty(const PluginContext& context) {
    auto enumeration = MakePluginProperty<CEnumTypeProperty>(IDS_PROP_ENUMERATION, IDS_PROP_ENUMERATION_DESC, false);
    enumeration->SetEnumTypes(context.enumTypeProviders);
    return enumeration;
}

void SaveFormat(DM::XmlString& writer, const FormatProperties& format, const CEnumTypeProperty* enumeration) {
    if (format.numberSystem)
        writer.WriteInt64Element("NumSys", format.numberSystem->GetSelection());
    if (format.showPrefix)
        writer.WriteInt64Element("Prefix", format.showPrefix->GetValue() ? 1 : 0);
    if (format.groupDigits)
        writer.WriteInt64Element("Group", format.groupDigits->GetValue());
    if (format.separator)
        writer.WriteInt64Element("Separator", format.separator->GetSelection());
    if (enumeration) {
        const EnumTypeDefinition* selected = enumeration->GetSelectedEntry();
        writer.WriteWTextElement("Enum", selected ? selected->Name.c_str() : L"");
    }
}

// Each setting is applied only if its element is found and read, so a missing one leaves its
// property unchanged and no value left in number or flag reaches the next.
void LoadFormat(DM::XmlString& reader, const FormatProperties& format, CEnumTypeProperty* enumeration) {
    constexpr int kHexadecimal = 2;
    std::int64_t number = 0;
    bool flag = false;
    if (format.numberSystem && reader.FindElement("Hex", false, false) && reader.ReadBool(flag))
        format.numberSystem->SetSelection(flag ? kHexadecimal : kDecimal);
    if (format.numberSystem && reader.FindElement("NumSys", false, false) && reader.ReadInt64(number))
        format.numberSystem->SetSelection(static_cast<int>(number));
    if (format.showPrefix && reader.FindElement("Prefix", false, false) && reader.ReadBool(flag))
        format.showPrefix->SetValue(flag);
    // Comes after the number system, whose change makes the listener put in the customary size.
    // With "NumSys" 2 and "Group" 4, the listener's 2 gives way to the stored 4.
    if (format.groupDigits && reader.FindElement("Group", false, false) && reader.ReadInt64(number))
        format.groupDigits->SetValue(number);
    if (format.separator && reader.FindElement("Separator", false, false) && reader.ReadInt64(number))
        format.separator->SetSelection(static_cast<int>(number));
    CString name;
    if (enumeration && reader.FindElement("Enum", false, false) && reader.ReadCString(name))
        enumeration->SelectByText(name);
}

}  // namespace integer_format
