#include "datatypes/NumericValueRange.h"

#include <cmath>
#include <limits>

#include "controls/CBooleanProperty.h"
#include "controls/CFloatProperty.h"
#include "datatypes/PluginPropertyText.h"
#include "foundation/XmlString.h"
#include "resources/resource.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One below value, or the next double below where subtracting one changes
// nothing (beyond 2^53); -inf below the lowest finite double.
double Below(double value) {
    const double lower = value - 1.0;
    return lower < value ? lower : std::nextafter(value, -kInfinity);
}

double Above(double value) {
    const double higher = value + 1.0;
    return higher > value ? higher : std::nextafter(value, kInfinity);
}

// value where it is finite, else the automatic end, else 0.
double FiniteEnd(double value, double automatic) {
    if (std::isfinite(value))
        return value;
    return std::isfinite(automatic) ? automatic : 0.0;
}

}  // namespace

void NumericValueRange::Create(CPropertyTree& tree, std::unique_ptr<CProperty> leading, double min, double max,
                               IPropertyChangeListener* listener) {
    auto rangeGroup = std::make_unique<CPropertyGroup>(LoadText(IDS_GROUP_VALUE_RANGE));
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
    // An infinite end (a stored range, say) would stay in "Min" and "Max".
    if (!std::isfinite(min) || !std::isfinite(max) || min > max)
        return false;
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
    const bool edited = minEdited;  // replacing a non-finite end is no edit
    if (!std::isfinite(minValue->GetValue()))
        minValue->SetValue(FiniteEnd(minValue->GetValue(), autoMin));
    if (!std::isfinite(maxValue->GetValue()))
        maxValue->SetValue(FiniteEnd(maxValue->GetValue(), autoMax));
    minEdited = edited;
    const double min = minValue->GetValue();
    const double max = maxValue->GetValue();
    if (min >= max) {
        // The end that gives way moves; where it would leave the doubles
        // (Max the lowest, Min the highest finite value) the other one does.
        if (minEdited) {
            if (std::isfinite(Below(max))) {
                minValue->SetValue(Below(max));
            } else {
                minValue->SetValue(max);
                maxValue->SetValue(Above(max));
            }
        } else if (std::isfinite(Above(min))) {
            maxValue->SetValue(Above(min));
        } else {
            maxValue->SetValue(min);
            minValue->SetValue(Below(min));
        }
        minEdited = false;  // after the change, which marks it edited again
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

void NumericValueRange::Save(DM::XmlString& writer) const {
    writer.WriteDoubleElement(kMinElement, minValue->GetValue());
    writer.WriteDoubleElement(kMaxElement, maxValue->GetValue());
    writer.WriteInt64Element("AutoRange", autoRange->GetValue() ? 1 : 0);
}

void NumericValueRange::Load(DM::XmlString& reader) {
    double value = 0.0;
    if (reader.FindElement(kMinElement, false, true) && reader.ReadDouble(value))
        minValue->SetValue(value);
    if (reader.FindElement(kMaxElement, false, true) && reader.ReadDouble(value))
        maxValue->SetValue(value);
    bool automatic = false;
    if (reader.FindElement("AutoRange", false, true) && reader.ReadBool(automatic))
        autoRange->SetValue(automatic);
}
