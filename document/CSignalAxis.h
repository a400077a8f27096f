// CSignalAxis is a signal's value axis: whether it is shown ("Axis") and the
// physical unit ("Unit"), both shown in the value range group of the
// signal's data type. Its range comes from the data type's enumeration or
// its "Min" and "Max".
#pragma once

#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CStringProperty.h"

class CGuiSignal;
class CPropertyGroup;

class CSignalAxis {
public:
    explicit CSignalAxis(CGuiSignal* owner);

    // Names "Axis" and "Unit", keeps them owned by the signal and appends
    // them to group in that order; nothing for a null group.
    void AddProperties(CPropertyGroup* group);
    // {lower, upper} of the selected enumeration, else {Min, Max} when the
    // data type has both, else empty.
    std::vector<double> GetRange() const;
    bool HasRange() const { return GetRange().size() == 2; }
    bool IsAxisVisible() const { return HasRange() && m_axis.GetValue(); }
    // Notifies the listeners of "Axis".
    void SetAxisVisible(bool visible) { m_axis.SetValue(visible); }
    CString GetUnit() const { return m_unit.GetValue(); }
    // Without notification.
    void SetUnit(const CString& unit) { m_unit.SetValue(unit); }

    // Sets Min and Max (notifying) to range {a, b} when the data type has both
    // and no enumeration is selected, and a < b after rounding: 1 widens to
    // whole numbers, 2 narrows to them, 0 keeps the values.
    void SetRange(const std::vector<double>& range, int rounding);
    // The same enumeration (or none on both sides) and equal ranges; a NaN
    // makes them differ.
    bool HasSameRange(const CSignalAxis& other) const;

    CStringProperty* GetUnitProperty() { return &m_unit; }
    CBooleanProperty* GetAxisProperty() { return &m_axis; }

private:
    CGuiSignal* m_owner;
    CStringProperty m_unit;
    CBooleanProperty m_axis;
};
