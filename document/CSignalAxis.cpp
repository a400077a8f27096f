/*
 * Derives a signal's value range from the plugin of its current data type and lends the axis and
 * unit properties to a property group. No range is stored here: GetRange and SetRange ask the
 * owner for its plugin on every call, so a change of data type takes effect at once. A selected
 * enumeration entry takes precedence over the minimum and maximum and blocks SetRange.
 */
#include "document/CSignalAxis.h"

#include <cmath>

#include "controls/CEnumTypeProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CPropertyGroup.h"
#include "datatypes/CSignalTypePlugin.h"
#include "document/CGuiSignal.h"
#include "enumtypes/EnumTypeDefinition.h"
#include "foundation/StringTable.h"
#include "resources/resource.h"

// The owner is used later without a null check, so it must be valid and outlive the axis. Both
// properties are members, hence no automatic deletion by a group.
CSignalAxis::CSignalAxis(CGuiSignal* owner)
    : m_owner(owner), m_unit(L"", L"", L"", true), m_axis(L"", L"", true, false) {
    m_unit.SetAutoDelete(false);
    m_axis.SetAutoDelete(false);
}

void CSignalAxis::AddProperties(CPropertyGroup* group) {
    if (group == nullptr)
        return;
    m_axis.SetName(LoadText(IDS_PROP_AXIS));
    m_axis.SetDescription(LoadText(IDS_PROP_AXIS_DESC));
    m_unit.SetName(LoadText(IDS_PROP_UNIT));
    m_unit.SetDescription(LoadText(IDS_PROP_UNIT_DESC));
    m_axis.SetAutoDelete(false);
    m_unit.SetAutoDelete(false);
    m_unit.SetReadOnly(true);
    group->AddProperty(&m_axis);
    group->AddProperty(&m_unit);
}

std::vector<double> CSignalAxis::GetRange() const {
    CSignalTypePlugin* plugin = m_owner->GetCurrentPlugin();
    if (plugin == nullptr)
        return {};
    // An enumeration property without a selected entry falls through to the minimum and maximum.
    if (CEnumTypeProperty* enumeration = plugin->GetEnumerationProperty()) {
        if (const EnumTypeDefinition* definition = enumeration->GetSelectedEntry())
            return {definition->ValueMin, definition->ValueMax};
    }
    CFloatProperty* min = plugin->GetMinProperty();
    CFloatProperty* max = plugin->GetMaxProperty();
    if (min != nullptr && max != nullptr)
        return {min->GetValue(), max->GetValue()};
    return {};
}

void CSignalAxis::SetRange(const std::vector<double>& range, int rounding) {
    CSignalTypePlugin* plugin = m_owner->GetCurrentPlugin();
    if (plugin == nullptr || range.size() != 2)
        return;
    CFloatProperty* min = plugin->GetMinProperty();
    CFloatProperty* max = plugin->GetMaxProperty();
    CEnumTypeProperty* enumeration = plugin->GetEnumerationProperty();
    if (min == nullptr || max == nullptr || (enumeration != nullptr && enumeration->GetSelectedEntry() != nullptr))
        return;
    double a = range[0];
    double b = range[1];
    // For {0.2, 3.7}, rounding 1 gives {0, 4} and rounding 2 gives {1, 3}.
    if (rounding == 1) {
        a = std::floor(a);
        b = std::ceil(b);
    } else if (rounding == 2) {
        a = std::ceil(a);
        b = std::floor(b);
    }
    // Tested after rounding, as narrowing can turn a range around: {0.2, 0.8} becomes {1, 0} and
    // is dropped. The negated form also rejects NaN.
    if (!(a < b))
        return;
    min->SetValue(a);
    max->SetValue(b);
}

bool CSignalAxis::HasSameRange(const CSignalAxis& other) const {
    const auto selected = [](const CSignalAxis& axis) -> const EnumTypeDefinition* {
        CSignalTypePlugin* plugin = axis.m_owner->GetCurrentPlugin();
        CEnumTypeProperty* enumeration = plugin != nullptr ? plugin->GetEnumerationProperty() : nullptr;
        return enumeration != nullptr ? enumeration->GetSelectedEntry() : nullptr;
    };
    // Compares the entries by address, so two different definitions with equal limits do not
    // match.
    if (selected(*this) != selected(other))
        return false;
    const std::vector<double> mine = GetRange();
    const std::vector<double> theirs = other.GetRange();
    // The sizes differ when only one side has a range; two empty ranges skip the loop and count as
    // equal.
    if (mine.size() != theirs.size())
        return false;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (!(mine[i] == theirs[i]))
            return false;
    }
    return true;
}
