/*
 * Builds the property groups shared by the floating-point plug-ins and moves their settings to and
 * from XML.
 */
#include "datatypes/CFloatPluginBase.h"

#include "datatypes/PluginPropertyText.h"
#include "foundation/XmlString.h"
#include "resources/resource.h"

namespace float_format {

CIntProperty* CreateRangeAndFormat(CPropertyTree& tree, NumericValueRange& range, IPropertyChangeListener* listener) {
    constexpr LONGLONG kDefaultAccuracy = 6;  // digits
    auto format = std::make_unique<CPropertyGroup>(LoadText(IDS_GROUP_FORMAT));
    CIntProperty* accuracy = AddOwnedProperty(
        *format, MakePluginProperty<CIntProperty>(IDS_PROP_ACCURACY, IDS_PROP_ACCURACY_DESC, kDefaultAccuracy, false));
    // Runs before the "Format" group is added, which puts "Value Range" first in the tree.
    range.Create(tree, nullptr, kDefaultAutoMin, kDefaultAutoMax, listener);
    AddOwnedGroup(tree, std::move(format));
    return accuracy;
}

void SaveSettings(DM::XmlString& writer, const CIntProperty& accuracy, const NumericValueRange& range) {
    writer.WriteInt64Element("Accuracy", accuracy.GetValue());
    range.Save(writer);
}

void LoadSettings(DM::XmlString& reader, CIntProperty& accuracy, NumericValueRange& range) {
    std::int64_t digits = 0;
    // A missing or unreadable element keeps the current accuracy. The range is not checked here: a
    // stored 40 stays until UpdateOwnProperties clamps it, to 7 for float.
    if (reader.FindElement("Accuracy", false, true) && reader.ReadInt64(digits))
        accuracy.SetValue(digits);
    range.Load(reader);
}

}  // namespace float_format
