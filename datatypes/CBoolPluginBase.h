// CBoolPluginBase is the base of the bool plug-in: it appends "Fill" and
// "Fill Color" (the area below the curve) to the "Display" group. The bool
// type has no value range, no format and no automatic range.
//
// CNumericPlugin derives from it; its constructor calls CreateProperties last.
#pragma once

#include "controls/IPropertyChangeListener.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/NumericDisplayProperties.h"
#include "datatypes/SampleTypes.h"
#include "enumtypes/EnumTypeDefinition.h"

class CColorProperty;
namespace DM {
class XmlString;
}

class CBoolPluginBase : public CSignalTypePlugin, public IPropertyChangeListener {
public:
    CBooleanProperty* GetFillProperty() override { return m_fill; }

    // The bool type hears none of its own properties.
    void OnPropertyChanged(CProperty*, const void*) override {}

protected:
    const EnumTypeDefinition* SelectedEnumeration() const { return nullptr; }

    // "1" for any byte but 0, else "0".
    CString FormatSample(BoolSample raw) const { return raw != 0 ? CString(L"1") : CString(L"0"); }

    // The bool type has no value axis.
    bool GetMappedRange(double*, double*) const { return false; }

    explicit CBoolPluginBase(PluginContext* context) : CSignalTypePlugin(context) {}

    // Appends "Fill" (on) and "Fill Color" to the tree's "Display" group.
    void CreateProperties(CPropertyTree* tree, PluginContext* context);

    bool IsEnumerationSelected() const { return false; }

    // "Fill" is read-only without a line; "Fill Color" also while the
    // automatic format sets the colour or nothing is filled.
    void UpdateOwnProperties(const NumericDisplayProperties::LineState& line);

    // The fill takes the curve colour (COLORREF) lightened towards white.
    void ApplyAutoFormatColor(COLORREF color);

    // "Fill" and "FillColor", after the "Display" group's settings. Loading
    // takes the fill colour from "Color" where it exists (older files), else
    // from "FillColor", without telling listeners.
    void SaveOwnSettings(DM::XmlString& writer) const;
    void LoadOwnSettings(DM::XmlString& reader);

    CBooleanProperty* m_fill = nullptr;
    CColorProperty* m_fillColor = nullptr;
};
