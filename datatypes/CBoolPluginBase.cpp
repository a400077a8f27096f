/*
 * Manages the two fill settings of the bool curve: creating them, enabling them for editing,
 * colouring them automatically and storing them. CreateProperties has to run first, because the
 * other methods use the property pointers it sets without testing them.
 */
#include "datatypes/CBoolPluginBase.h"

#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "datatypes/PluginPropertyText.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"

namespace {

constexpr COLORREF kFillColor = RGB(0xC0, 0xFF, 0xC0);  // light green
// Two halving steps towards white leave about a quarter of the curve colour.
constexpr int kAutoFillBlendSteps = 2;

}  // namespace

void CBoolPluginBase::CreateProperties(CPropertyTree* tree, PluginContext*) {
    auto fill = MakePluginProperty<CBooleanProperty>(IDS_PROP_FILL, IDS_PROP_FILL_DESC, true, false);
    auto fillColor =
        MakePluginProperty<CColorProperty>(IDS_PROP_FILL_COLOR, IDS_PROP_FILL_COLOR_DESC, kFillColor, false);
    // The group must already exist in the tree. The properties are moved into it, and the members
    // keep plain pointers for later access.
    CPropertyGroup* display = tree->FindGroup(LoadText(IDS_GROUP_DISPLAY));
    m_fill = AddOwnedProperty(*display, std::move(fill));
    m_fillColor = AddOwnedProperty(*display, std::move(fillColor));
}

void CBoolPluginBase::UpdateOwnProperties(const NumericDisplayProperties::LineState& line) {
    m_fill->SetReadOnly(line.noLine);
    // Uses the fill's current value, so this must run again after that value changes for the state
    // to follow.
    m_fillColor->SetReadOnly(line.noLine || line.colorByAuto || !m_fill->GetValue());
}

void CBoolPluginBase::ApplyAutoFormatColor(COLORREF color) {
    // Only the colour changes; whether the area is filled stays as set.
    m_fillColor->SetColor(GraphEx_BlendColor(color, RGB(0xFF, 0xFF, 0xFF), kAutoFillBlendSteps));
}

void CBoolPluginBase::SaveOwnSettings(DM::XmlString& writer) const {
    writer.WriteInt64Element("Fill", m_fill->GetValue() ? 1 : 0);
    writer.WriteInt64Element("FillColor", static_cast<std::uint32_t>(m_fillColor->GetColor()));
}

void CBoolPluginBase::LoadOwnSettings(DM::XmlString& reader) {
    bool fill = false;
    // A missing or unreadable element leaves the current setting alone.
    if (reader.FindElement("Fill", false, true) && reader.ReadBool(fill))
        m_fill->SetValue(fill);
    std::int64_t color = 0;
    // "FillColor" is looked for only if "Color" is not found; if the number cannot be read, the
    // colour stays as it was.
    if ((reader.FindElement("Color", false, false) || reader.FindElement("FillColor", false, true)) &&
        reader.ReadInt64(color))
        m_fillColor->SetColor(static_cast<COLORREF>(color));
}
