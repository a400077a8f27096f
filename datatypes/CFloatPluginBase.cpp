#include "datatypes/CFloatPluginBase.h"

#include "datatypes/PluginPropertyText.h"
#include "resources/resource.h"

namespace float_format {

CIntProperty* CreateRangeAndFormat(CPropertyTree& tree, NumericValueRange& range, IPropertyChangeListener* listener) {
    constexpr LONGLONG kDefaultAccuracy = 6;  // digits
    auto format = std::make_unique<CPropertyGroup>(LoadPluginText(IDS_GROUP_FORMAT));
    CIntProperty* accuracy = AddOwnedProperty(
        *format, MakePluginProperty<CIntProperty>(IDS_PROP_ACCURACY, IDS_PROP_ACCURACY_DESC, kDefaultAccuracy, false));
    range.Create(tree, nullptr, kDefaultAutoMin, kDefaultAutoMax, listener);
    AddOwnedGroup(tree, std::move(format));
    return accuracy;
}

}  // namespace float_format
