#include "datatypes/NumericValueRange.h"

#include "controls/CBooleanProperty.h"
#include "controls/CFloatProperty.h"
#include "datatypes/PluginPropertyText.h"
#include "resources/resource.h"

void NumericValueRange::Create(CPropertyTree& tree, std::unique_ptr<CProperty> leading, double min, double max,
                               IPropertyChangeListener* listener) {
    auto rangeGroup = std::make_unique<CPropertyGroup>(LoadPluginText(IDS_GROUP_VALUE_RANGE));
    if (leading)
        AddOwnedProperty(*rangeGroup, std::move(leading));
    autoRange = AddOwnedProperty(*rangeGroup, MakePluginProperty<CBooleanProperty>(
                                                  IDS_PROP_AUTO_SCALING, IDS_PROP_AUTO_SCALING_DESC, true, false));
    maxValue = AddOwnedProperty(*rangeGroup,
                                MakePluginProperty<CFloatProperty>(IDS_PROP_MAX, IDS_PROP_MAX_DESC, max, true));
    minValue = AddOwnedProperty(*rangeGroup,
                                MakePluginProperty<CFloatProperty>(IDS_PROP_MIN, IDS_PROP_MIN_DESC, min, true));
    minValue->AddChangeListener(listener);
    minEdited = false;
    group = AddOwnedGroup(tree, std::move(rangeGroup));
}

bool NumericValueRange::SetAutoRange(double min, double max) {
    autoMin = min;
    autoMax = max;
    return autoRange->GetValue();
}

void NumericValueRange::Update(bool locked) {
    const bool automatic = autoRange->GetValue();
    if (automatic) {
        minValue->SetValue(autoMin);
        maxValue->SetValue(autoMax);
    }
    if (minValue->GetValue() >= maxValue->GetValue()) {
        if (minEdited) {
            minValue->SetValue(maxValue->GetValue() - 1.0);
            minEdited = false;  // after the change, which marks it edited again
        } else {
            maxValue->SetValue(minValue->GetValue() + 1.0);
        }
    }
    minValue->SetReadOnly(automatic || locked);
    maxValue->SetReadOnly(automatic || locked);
}

bool NumericValueRange::OnChanged(CProperty* property, const void* oldValue) {
    if (property != minValue)
        return false;
    // Not-a-number compares as changed.
    if (!(minValue->GetValue() == *static_cast<const double*>(oldValue)))
        minEdited = true;
    return true;
}
