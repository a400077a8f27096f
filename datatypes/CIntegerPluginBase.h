// CIntegerPluginBase is the base of the integer and packed-BCD plug-ins over
// the stored type T read through the conversion Conv: it adds the "Value
// Range" group (with the "Enumeration" choice) and the "Format" group (number
// system and digit grouping), keeps the type's limits as the default
// automatic range, and hears its own "Min", "Number System" and "Group
// Digits". The BCD types get neither the enumeration nor the format group.
//
// CNumericPlugin derives from it; its constructor calls CreateProperties last.
#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CEnumTypeProperty.h"
#include "controls/CFloatProperty.h"
#include "enumtypes/EnumTypeDefinition.h"
#include "datatypes/NumericValueText.h"
#include "datatypes/PluginPropertyText.h"
#include "resources/resource.h"
#include "controls/CIntProperty.h"
#include "controls/CTextChoiceProperty.h"
#include "controls/IPropertyChangeListener.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/NumericDisplayProperties.h"
#include "datatypes/NumericValueRange.h"
#include "datatypes/PluginContext.h"

namespace integer_format {

// "Number System" choices: binary, decimal, hexadecimal, octal.
inline constexpr int kDecimal = 1;
inline constexpr int kNumberSystemCount = 4;

// Fills an empty list with the number systems' names from the string table.
void FillNumberSystemTexts(std::vector<CString>& texts);
// The separators between digit groups: blank, point, comma, apostrophe, underscore.
CTextChoiceProperty::Texts MakeSeparatorTexts();
// The "Group Digits" customary for a number system (8, 0, 2, 3); 0 for none.
int GroupSizeOf(int numberSystem);

// Creates the "Format" group of an integer type in tree: "Number System"
// over numberSystems (decimal; listener hears it), "Show Prefix" (on),
// "Group Digits" (0; listener hears it) and "Separator" over separators
// (read-only while digits are not grouped).
struct FormatProperties {
    CTextChoiceProperty* numberSystem = nullptr;
    CBooleanProperty* showPrefix = nullptr;
    CIntProperty* groupDigits = nullptr;
    CTextChoiceProperty* separator = nullptr;
};
FormatProperties CreateFormatGroup(CPropertyTree& tree, CTextChoiceProperty::Texts numberSystems,
                                   CTextChoiceProperty::Texts separators, IPropertyChangeListener* listener);

// "Enumeration" over the context's enumeration types, none selected.
std::unique_ptr<CEnumTypeProperty> CreateEnumerationProperty(const PluginContext& context);

// The settings of the format properties, each only where the property
// exists (none in the BCD types, none in the time type): "NumSys", "Prefix",
// "Group", "Separator", then "Enum", the selected enumeration type's name
// (empty for none).
void SaveFormat(DM::XmlString& writer, const FormatProperties& format, const CEnumTypeProperty* enumeration);
// Reads them back, all optional; the older "Hex" (non-zero: hexadecimal,
// else decimal) is read first, so a "NumSys" beside it wins. The enumeration
// is found by name, exactly or else ignoring case, else none is selected.
void LoadFormat(DM::XmlString& reader, const FormatProperties& format, CEnumTypeProperty* enumeration);

}  // namespace integer_format

template <class T, class Conv>
class CIntegerPluginBase : public CSignalTypePlugin, public IPropertyChangeListener {
public:
    // This value type's separator texts, made on the first call and shared by
    // all its plug-ins.
    static const CTextChoiceProperty::Texts& GetSeparatorTexts() {
        static const CTextChoiceProperty::Texts texts = integer_format::MakeSeparatorTexts();
        return texts;
    }

    CPropertyGroup* GetValueRangeGroup() override { return m_range.group; }
    CFloatProperty* GetMinProperty() override { return m_range.minValue; }
    CFloatProperty* GetMaxProperty() override { return m_range.maxValue; }
    CBooleanProperty* GetAutoRangeProperty() override { return m_range.autoRange; }
    // Null for the BCD types.
    CEnumTypeProperty* GetEnumerationProperty() override { return m_enumeration; }

    void SetAutoRange(double min, double max) override {
        if (m_range.SetAutoRange(min, max))
            UpdateProperties();
    }
    // The type's limits; a 64-bit unsigned limit converts as unsigned.
    void ResetAutoRange() override { SetAutoRange(static_cast<double>(m_lowest), static_cast<double>(m_highest)); }

    void OnPropertyChanged(CProperty* property, const void* oldValue) override {
        if (m_range.OnChanged(property, oldValue))
            return;
        if (property != nullptr && property == m_numberSystem) {
            if (m_numberSystem->GetSelection() != *static_cast<const int*>(oldValue))
                m_groupDigits->SetValue(integer_format::GroupSizeOf(m_numberSystem->GetSelection()));
        } else if (property != nullptr && property == m_groupDigits) {
            m_separator->SetReadOnly(m_groupDigits->GetValue() == 0);
        }
    }

protected:
    explicit CIntegerPluginBase(PluginContext* context) : CSignalTypePlugin(context) {}

    // Adds "Value Range" and, for plain integers, "Format" to tree, then runs
    // ResetAutoRange, which brings every property up to date once.
    void CreateProperties(CPropertyTree* tree, PluginContext* context) {
        const bool bcd = TakesBcdBranch();
        SetLimits(bcd);
        std::unique_ptr<CEnumTypeProperty> enumeration;
        if (!bcd) {
            enumeration = integer_format::CreateEnumerationProperty(*context);
            m_enumeration = enumeration.get();
        }
        m_range.Create(*tree, std::move(enumeration), static_cast<double>(m_lowest), static_cast<double>(m_highest),
                       this);
        if (!bcd) {
            const integer_format::FormatProperties format =
                integer_format::CreateFormatGroup(*tree, NumberSystemTexts(), GetSeparatorTexts(), this);
            m_numberSystem = format.numberSystem;
            m_showPrefix = format.showPrefix;
            m_groupDigits = format.groupDigits;
            m_separator = format.separator;
        }
        ResetAutoRange();
    }

    bool IsEnumerationSelected() const { return m_enumeration != nullptr && m_enumeration->GetSelectedEntry(); }

    // The selected enumeration type; null when there is none (and in BCD types).
    const EnumTypeDefinition* SelectedEnumeration() const {
        return m_enumeration != nullptr ? m_enumeration->GetSelectedEntry() : nullptr;
    }

    // The text of one stored sample. Plain integers: the selected
    // enumeration's text (its scaled value where the text is empty) unless
    // the sample falls to the default entry with "RawAsDefault" set; else the
    // number in its number system, grouped and prefixed. BCD: the decoded
    // decimal, or "nan" for a digit above 9.
    CString FormatSample(T raw) const {
        if (TakesBcdBranch()) {
            const double value = static_cast<double>(Conv::Load(&raw, 0));
            if (std::isnan(value))
                return LoadText(IDS_VALUE_NAN);
            return numeric_text::FormatInteger(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)), 8, true,
                                               1, 0, CString(), false);
        }
        const auto signedRaw = static_cast<std::int64_t>(raw);
        if (const EnumTypeDefinition* definition = SelectedEnumeration()) {
            bool usedDefault = false;
            const EnumTypeMappingEntry& entry = definition->FindEntry(signedRaw, usedDefault);
            if (!usedDefault || !definition->RawAsDefault)
                return entry.Text.empty() ? numeric_text::ScaledValueText(signedRaw * entry.A + entry.B)
                                          : CString(entry.Text.c_str());
        }
        const int group = m_groupDigits != nullptr ? static_cast<int>(m_groupDigits->GetValue()) : 0;
        const auto& separators = *GetSeparatorTexts();
        const int separator = m_separator != nullptr ? m_separator->GetSelection() : 0;
        return numeric_text::FormatInteger(
            static_cast<std::uint64_t>(signedRaw), sizeof(T), std::is_signed_v<T>,
            m_numberSystem != nullptr ? m_numberSystem->GetSelection() : 1, group,
            separator >= 0 && separator < static_cast<int>(separators.size()) ? separators[separator] : CString(L" "),
            m_showPrefix != nullptr && m_showPrefix->GetValue());
    }

    // The range the value axis shows: the selected enumeration's scaled
    // values, else "Min" to "Max".
    bool GetMappedRange(double* min, double* max) const {
        if (const EnumTypeDefinition* definition = m_enumeration ? m_enumeration->GetSelectedEntry() : nullptr) {
            *min = definition->ValueMin;
            *max = definition->ValueMax;
        } else {
            *min = m_range.minValue->GetValue();
            *max = m_range.maxValue->GetValue();
        }
        return true;
    }

    // The base's share of UpdateProperties, after the "Display" group's.
    void UpdateOwnProperties(const NumericDisplayProperties::LineState&) {
        constexpr LONGLONG kMaxGroupDigits = 1024;
        if (m_groupDigits)
            m_groupDigits->Clamp(0, kMaxGroupDigits);
        const bool enumerated = IsEnumerationSelected();
        m_range.autoRange->SetReadOnly(enumerated);
        m_range.Update(enumerated);
    }

    // The automatic colour touches nothing of the integer types' own.
    void ApplyAutoFormatColor(COLORREF) {}

    // The format and value range settings, after the "Display" group's.
    void SaveOwnSettings(DM::XmlString& writer) const {
        integer_format::SaveFormat(writer, Format(), m_enumeration);
        m_range.Save(writer);
    }
    void LoadOwnSettings(DM::XmlString& reader) {
        integer_format::LoadFormat(reader, Format(), m_enumeration);
        m_range.Load(reader);
    }

    // Null in the BCD types; the time type removes the four format properties.
    CTextChoiceProperty* m_numberSystem = nullptr;
    CBooleanProperty* m_showPrefix = nullptr;
    CIntProperty* m_groupDigits = nullptr;
    CTextChoiceProperty* m_separator = nullptr;
    CEnumTypeProperty* m_enumeration = nullptr;
    NumericValueRange m_range;
    // The type's smallest and largest value: the default automatic range.
    T m_lowest{};
    T m_highest{};

private:
    integer_format::FormatProperties Format() const {
        return {m_numberSystem, m_showPrefix, m_groupDigits, m_separator};
    }

    // Packed BCD is the conversion that cannot read a raw 10 (its low byte
    // 0x0A holds a nibble above 9).
    static bool TakesBcdBranch() {
        const T ten = 10;
        return std::isnan(static_cast<double>(Conv::Load(&ten, 0)));
    }

    // BCD limits lie one above the largest magnitude its digits hold: 100 to
    // the power of the byte width, a tenth of it for the signed forms (whose
    // top byte holds one digit and the sign).
    void SetLimits(bool bcd) {
        if (!bcd) {
            m_lowest = std::numeric_limits<T>::lowest();
            m_highest = std::numeric_limits<T>::max();
            return;
        }
        const double power = std::pow(100.0, static_cast<double>(sizeof(T)));
        if constexpr (std::is_signed_v<T>) {
            m_highest = static_cast<T>(power / 10.0);
            m_lowest = static_cast<T>(-power / 10.0);
        } else {
            m_highest = static_cast<T>(power);
            m_lowest = 0;
        }
    }

    // This value type's number-system texts, shared by all its plug-ins and
    // filled again whenever they are found empty.
    static CTextChoiceProperty::Texts NumberSystemTexts() {
        static const CTextChoiceProperty::Texts texts = std::make_shared<std::vector<CString>>();
        if (texts->empty())
            integer_format::FillNumberSystemTexts(*texts);
        return texts;
    }
};
