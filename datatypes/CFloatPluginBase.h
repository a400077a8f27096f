// CFloatPluginBase is the base of the float and double plug-ins over the
// stored type T read through the conversion Conv: it adds the "Value Range"
// group and the "Format" group with the number of digits shown, and hears its
// own "Min". The floating types have no enumeration.
//
// CNumericPlugin derives from it; its constructor calls CreateProperties last.
#pragma once

#include <type_traits>

#include "controls/CFloatProperty.h"
#include "datatypes/NumericValueText.h"
#include "enumtypes/EnumTypeDefinition.h"
#include "controls/CIntProperty.h"
#include "controls/IPropertyChangeListener.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/NumericDisplayProperties.h"
#include "datatypes/NumericValueRange.h"

namespace float_format {

// The default automatic range, before the signal finds one in its data.
inline constexpr double kDefaultAutoMin = -10.0;
inline constexpr double kDefaultAutoMax = 10.0;

// Appends "Value Range" (the default range) and then "Format" with
// "Accuracy" (6) to tree; returns "Accuracy".
CIntProperty* CreateRangeAndFormat(CPropertyTree& tree, NumericValueRange& range, IPropertyChangeListener* listener);

// "Accuracy" and the value range as child elements of the writer's current
// element, and back.
void SaveSettings(DM::XmlString& writer, const CIntProperty& accuracy, const NumericValueRange& range);
void LoadSettings(DM::XmlString& reader, CIntProperty& accuracy, NumericValueRange& range);

}  // namespace float_format

template <class T, class Conv>
class CFloatPluginBase : public CSignalTypePlugin, public IPropertyChangeListener {
public:
    // "Accuracy" reaches the digits the type holds: 7 for float, 16 for double.
    static constexpr LONGLONG kMaxAccuracy = std::is_same_v<T, float> ? 7 : 16;

    CPropertyGroup* GetValueRangeGroup() override { return m_range.group; }
    CFloatProperty* GetMinProperty() override { return m_range.minValue; }
    CFloatProperty* GetMaxProperty() override { return m_range.maxValue; }
    CBooleanProperty* GetAutoRangeProperty() override { return m_range.autoRange; }

    void SetAutoRange(double min, double max) override {
        if (m_range.SetAutoRange(min, max))
            UpdateProperties();
    }
    // Only stores the default range: the properties already show it.
    void ResetAutoRange() override {
        m_range.autoMin = float_format::kDefaultAutoMin;
        m_range.autoMax = float_format::kDefaultAutoMax;
    }

    void OnPropertyChanged(CProperty* property, const void* oldValue) override {
        m_range.OnChanged(property, oldValue);
    }

protected:
    explicit CFloatPluginBase(PluginContext* context) : CSignalTypePlugin(context) {}

    void CreateProperties(CPropertyTree* tree, PluginContext*) {
        m_accuracy = float_format::CreateRangeAndFormat(*tree, m_range, this);
        ResetAutoRange();
    }

    bool IsEnumerationSelected() const { return false; }

    const EnumTypeDefinition* SelectedEnumeration() const { return nullptr; }

    // The sample to "Accuracy" significant digits; "nan", "inf", "-inf".
    CString FormatSample(T raw) const {
        return numeric_text::FloatText(static_cast<double>(raw), static_cast<int>(m_accuracy->GetValue()));
    }

    // The range the value axis shows: "Min" to "Max".
    bool GetMappedRange(double* min, double* max) const {
        *min = m_range.minValue->GetValue();
        *max = m_range.maxValue->GetValue();
        return true;
    }

    // The base's share of UpdateProperties, after the "Display" group's.
    void UpdateOwnProperties(const NumericDisplayProperties::LineState&) {
        m_accuracy->Clamp(1, kMaxAccuracy);
        m_range.Update(false);
    }

    // The automatic colour touches nothing of the floating types' own.
    void ApplyAutoFormatColor(COLORREF) {}

    // The format and value range settings, after the "Display" group's.
    void SaveOwnSettings(DM::XmlString& writer) const { float_format::SaveSettings(writer, *m_accuracy, m_range); }
    void LoadOwnSettings(DM::XmlString& reader) { float_format::LoadSettings(reader, *m_accuracy, m_range); }

    CIntProperty* m_accuracy = nullptr;
    NumericValueRange m_range;
};
