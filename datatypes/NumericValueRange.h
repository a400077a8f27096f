// NumericValueRange is the "Value Range" group of the integer, BCD, float and
// double plug-ins: "Automatic Scaling", "Max" and "Min", and the automatic
// range that the signal finds in its data. Each of their bases holds one.
//
// The members point into the plug-in's tree, which owns the group and its
// properties.
#pragma once

#include <memory>

class CBooleanProperty;
class CFloatProperty;
class CProperty;
class CPropertyGroup;
class CPropertyTree;
class IPropertyChangeListener;

class NumericValueRange {
public:
    // Appends the group "Value Range" to tree: leading (the integer types'
    // "Enumeration", may be null), "Automatic Scaling" (on), "Max" and "Min"
    // (both read-only, as scaling is automatic), in this order. listener
    // hears "Min".
    void Create(CPropertyTree& tree, std::unique_ptr<CProperty> leading, double min, double max,
                IPropertyChangeListener* listener);

    // Stores the automatic range; true when "Automatic Scaling" is on and so
    // the properties must follow it.
    bool SetAutoRange(double min, double max);
    // While scaling is automatic, "Min" and "Max" take the automatic range;
    // then "Min" is kept below "Max": the end the user did not edit gives
    // way. Both are read-only while scaling is automatic or locked (by a
    // selected enumeration). Listeners are told of every value set.
    void Update(bool locked);
    // The change handler's part: remembers that "Min" changed; false when
    // property is not "Min".
    bool OnChanged(CProperty* property, const void* oldValue);

    CBooleanProperty* autoRange = nullptr;
    CFloatProperty* maxValue = nullptr;
    CFloatProperty* minValue = nullptr;
    CPropertyGroup* group = nullptr;
    double autoMin = 0.0;
    double autoMax = 0.0;
    // Set when "Min" changed: then "Min" gives way when it is not below "Max".
    bool minEdited = false;
};
