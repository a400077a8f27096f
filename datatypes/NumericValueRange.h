// NumericValueRange is the "Value Range" group of the integer, BCD, float and
// double plug-ins: "Automatic Scaling", "Max" and "Min", and the automatic
// range that the signal finds in its data. Each of their bases holds one.
//
// The members point into the plug-in's tree, which owns the group and its
// properties.
#pragma once

#include <memory>

namespace DM {
class XmlString;
}

class CBooleanProperty;
class CFloatProperty;
class CProperty;
class CPropertyGroup;
class CPropertyTree;
class IPropertyChangeListener;

class NumericValueRange {
public:
    // The elements of the range's ends in a plug-in's settings.
    static constexpr const char* kMinElement = "Min";
    static constexpr const char* kMaxElement = "Max";

    // Appends the group "Value Range" to tree: leading (the integer types'
    // "Enumeration", may be null), "Automatic Scaling" (on), "Max" and "Min"
    // (both read-only, as scaling is automatic), in this order. listener
    // hears "Min".
    void Create(CPropertyTree& tree, std::unique_ptr<CProperty> leading, double min, double max,
                IPropertyChangeListener* listener);

    // Stores the automatic range; true when "Automatic Scaling" is on and so
    // the properties must follow it. A range with an end that is not finite,
    // or upside down, is refused (false).
    bool SetAutoRange(double min, double max);
    // While scaling is automatic, "Min" and "Max" take the automatic range;
    // a "Min" or "Max" that is not finite (a settings file may hold "nan" or
    // "inf") takes its end of the automatic range. Then "Min" is kept below
    // "Max": the end the user did not edit gives way by one, or by the
    // smallest step a double takes where one is lost in its magnitude. Both
    // are read-only while scaling is automatic or locked (by a selected
    // enumeration). Listeners are told of every value set.
    void Update(bool locked);
    // The change handler's part: remembers that "Min" changed; false when
    // property is not "Min".
    bool OnChanged(CProperty* property, const void* oldValue);

    // "Min", "Max" and "AutoRange" as child elements of the writer's current
    // element, and back; a missing element leaves its property as it is and
    // counts an error on the reader.
    void Save(DM::XmlString& writer) const;
    void Load(DM::XmlString& reader);

    CBooleanProperty* autoRange = nullptr;
    CFloatProperty* maxValue = nullptr;
    CFloatProperty* minValue = nullptr;
    CPropertyGroup* group = nullptr;
    double autoMin = 0.0;
    double autoMax = 0.0;
    // Set when "Min" changed: then "Min" gives way when it is not below "Max".
    bool minEdited = false;
};
