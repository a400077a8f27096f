/*
 * Keeps three marker properties and turns them into the state that draws a row of markers. Changes
 * reach the drawing through a published copy: construction, UpdateProperties and LoadSettings each
 * end by publishing, and BeginDrawing reads that copy instead of the properties. BeginDrawing
 * hands out a heap-allocated state that has to come back through EndDrawing.
 */
#include "datatypes/CMarkerRowPlugin.h"

#include <memory>

#include "controls/CColorProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "datatypes/MarkerStyleImages.h"
#include "datatypes/PluginContext.h"
#include "datatypes/PluginPropertyText.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"

namespace plugins {

namespace {

constexpr int kInitialMarkerStyle = 1;
constexpr COLORREF kInitialMarkerColor = RGB(255, 0, 0);
// The minimum matches the painter, which draws nothing below size 1.
constexpr double kInitialMarkerSize = 9.0, kMinMarkerSize = 1.0, kMaxMarkerSize = 9.0;  // pixels
// The filled styles and "no marker" cannot be chosen.
constexpr int kFilledCircleStyle = 6, kFilledSquareStyle = 9;

// The value range puts the value 1 of every marked sample on the middle row.
constexpr double kRangeMin = 0.0, kRangeMax = 2.0;

int InterfaceFontRowHeight() {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

}  // namespace

// The group takes over each property and the tree takes over the group, so the members are plain
// pointers that must not be deleted here. Publishing comes last because it reads all three
// properties.
CMarkerRowPlugin::CMarkerRowPlugin(PluginContext* context) : CSignalTypePlugin(context) {
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    auto group = std::make_unique<CPropertyGroup>(LoadText(IDS_GROUP_DISPLAY));
    auto style = MakePluginProperty<CImageChoiceProperty>(IDS_PROP_MARKER_STYLE, IDS_PROP_MARKER_STYLE_DESC,
                                                          kInitialMarkerStyle, false);
    style->SetImages(GetMarkerStyleImages(InterfaceFontRowHeight(), text, window));
    style->SetHiddenEntries({kFilledCircleStyle, kFilledSquareStyle, PluginContext::kNoMarkerStyle});
    m_markerStyle = AddOwnedProperty(*group, std::move(style));
    m_markerColor = AddOwnedProperty(*group, MakePluginProperty<CColorProperty>(
                                                 IDS_PROP_MARKER_COLOR, IDS_PROP_MARKER_COLOR_DESC,
                                                 kInitialMarkerColor, false));
    m_markerSize = AddOwnedProperty(*group, MakePluginProperty<CFloatProperty>(
                                                IDS_PROP_MARKER_SIZE, IDS_PROP_MARKER_SIZE_DESC,
                                                kInitialMarkerSize, false));
    m_displayGroup = AddOwnedGroup(*GetPropertyTree(), std::move(group));
    PublishMarkers();
}

// The values go in by position, in the order of the fields of Markers: style, colour, size.
void CMarkerRowPlugin::PublishMarkers() {
    m_markers.Publish({m_markerStyle->GetSelection(), m_markerColor->GetColor(),
                       static_cast<float>(m_markerSize->GetValue())});
}

void* CMarkerRowPlugin::BeginDrawing(common::renderer::Renderer*, common::renderer::Renderer* markerRenderer,
                                     const common::renderer::RectI& area, double xOrigin, std::int64_t startTime,
                                     double scale, bool, const wchar_t*, DM::XmlString*) {
    // Fetched once, so style, colour and size come from the same publication; holding the pointer
    // keeps them alive if a newer set is published meanwhile.
    const std::shared_ptr<const Markers> markers = m_markers.Get();
    std::int32_t style = markers->style;
    // Style 0 is resolved here because the painter draws nothing for it: with a context default of
    // 3 the row shows upright crosses, and without a context the style becomes 11, which draws
    // nothing.
    if (style == CMarkerPainter::kDefaultStyle)
        style = GetPluginContext() ? GetPluginContext()->defaultMarkerStyle : PluginContext::kNoMarkerStyle;
    plotting::DrawingSetup setup;
    setup.rect = area;
    // With no margin the range 0 to 2 covers the whole row, so the value 1 falls at (1 - 0) / 2,
    // half the height.
    setup.margin = 0;
    setup.minValue = kRangeMin;
    setup.maxValue = kRangeMax;
    setup.xOrigin = xOrigin;
    setup.timeOrigin = startTime;
    setup.xScale = scale;
    // Made with the marker renderer, the one DrawMarkerBlock later flushes the markers to. The
    // fill colour 0 is black and shows only in styles 6 and 9, which the style property hides.
    setup.markerPainter = std::make_unique<CMarkerPainter>(
        markerRenderer, common::renderer::Color::FromColorRef(markers->color), common::renderer::Color(0),
        style, markers->size);
    return new MarkerRowState(std::move(setup));
}

// The cast must name the same type that BeginDrawing allocated, since a void pointer carries no
// type; null is harmless to delete.
void CMarkerRowPlugin::EndDrawing(void* state) { delete static_cast<MarkerRowState*>(state); }

void CMarkerRowPlugin::UpdateProperties() {
    // Clamping comes before publishing, otherwise the next drawing would still get the size
    // outside the range.
    m_markerSize->Clamp(kMinMarkerSize, kMaxMarkerSize);
    PublishMarkers();
}

void CMarkerRowPlugin::SaveSettings(DM::XmlString& writer) {
    writer.WriteInt64Element("MarkerStyle", m_markerStyle->GetSelection());
    // The colour is written as a COLORREF number with red in the lowest byte, so the initial red
    // is 255.
    writer.WriteInt64Element("MarkerColor", static_cast<std::uint32_t>(m_markerColor->GetColor()));
    writer.WriteDoubleElement("MarkerSize", m_markerSize->GetValue());
}

void CMarkerRowPlugin::LoadSettings(DM::XmlString& reader) {
    std::int64_t number = 0;
    // A property is set only when its element is found and read; otherwise it keeps the value it
    // had.
    if (reader.FindElement("MarkerStyle", false, true) && reader.ReadInt64(number))
        m_markerStyle->SetSelection(static_cast<std::int32_t>(number));
    // Older files kept the marker colour as "Color".
    if ((reader.FindElement("MarkerColor", false, true) || reader.FindElement("Color", false, true)) &&
        reader.ReadInt64(number))
        m_markerColor->SetColor(static_cast<COLORREF>(number));
    double size = 0.0;
    if (reader.FindElement("MarkerSize", false, true) && reader.ReadDouble(size))
        m_markerSize->SetValue(size);
    PublishMarkers();
}

bool CMarkerRowPlugin::GetEventTime(double, std::int64_t, double value, std::int64_t time, double, std::int64_t,
                                    std::int64_t* eventTime) {
    // An exact comparison with no interpolation between neighbours; on false, eventTime is left
    // untouched.
    if (value != 1.0)
        return false;
    *eventTime = time;
    return true;
}

}  // namespace plugins
