/*
 * Builds the display settings of a curve, keeps them consistent, stores them and lets the
 * automatic format overwrite them. Create comes first, because the other methods dereference the
 * property pointers it fills in. Load takes values as they are found, and Update afterwards limits
 * them and works out which properties are read-only. A change of line colour passes through two
 * steps: OnChanged only notes that the marker should follow, and the next Update copies the
 * colour.
 */
#include "datatypes/NumericDisplayProperties.h"

#include <cmath>

#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CFloatListProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "controls/CIntProperty.h"
#include "datatypes/IOrvalenDocument.h"
#include "datatypes/LineStyleImages.h"
#include "datatypes/MarkerStyleImages.h"
#include "datatypes/PluginContext.h"
#include "datatypes/PluginPropertyText.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"

namespace {

constexpr int kLineStyleImageWidth = 190;  // pixels
// A selection is an index into the images of GetLineStyleImages, where 1 is the solid line.
constexpr int kSolidLineStyle = 1;
constexpr int kDefaultMarkerStyle = 0;  // the document's default marker
constexpr double kLineWidth = 1.0, kMinLineWidth = 1.0, kMaxLineWidth = 5.0;     // pixels
constexpr double kMarkerSize = 5.0, kMinMarkerSize = 1.0, kMaxMarkerSize = 9.0;  // pixels
constexpr COLORREF kMarkerColor = RGB(0, 0, 0);
// What older files meant by "ShowSamples": on, crosses (style 4); off, none.
constexpr int kShownSamplesMarkerStyle = 4;

// Clamps a width in pixels; one that is not a number (a settings file may
// hold "nan") takes the smallest, as pens and markers have no NaN width.
void ClampWidth(CFloatProperty& width, double min, double max) {
    if (std::isnan(width.GetValue()))
        width.SetValue(min);
    else
        width.Clamp(min, max);
}

// A COLORREF element: the colour as an unsigned number.
void WriteColor(DM::XmlString& writer, const char* name, COLORREF color) {
    // The unsigned 32-bit step keeps the number from turning negative when widened: RGB(0, 0, 255)
    // is written as 16711680.
    writer.WriteInt64Element(name, static_cast<std::uint32_t>(color));
}

// The height of one row of the interface font: the style images are as high.
int PropertyImageRowHeight() {
    // Zeroed first, so the sum below is defined even if the call fills nothing in.
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

}  // namespace

void NumericDisplayProperties::Create(CPropertyTree& tree, const PluginContext& context, Kind kind,
                                      IPropertyChangeListener* listener) {
    const bool compact = *context.compactGraphView;
    margin = compact ? kCompactMargin : kMargin;
    const int rowHeight = PropertyImageRowHeight();
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    int initialHeight = compact ? kCompactHeight : kHeight;
    // A compact bool row starts at 15 pixels, which is exactly kMinHeight, so the lower limit in
    // Update leaves it unchanged.
    if (kind == Kind::Bool)
        initialHeight = compact ? kCompactBoolHeight : kBoolHeight;

    // The member pointers are taken while the group is still local. They stay valid after the
    // hand-over at the end, because moving the unique_ptr does not move the group or its
    // properties.
    auto group = std::make_unique<CPropertyGroup>(LoadText(IDS_GROUP_DISPLAY));
    autoFormat = AddOwnedProperty(*group, MakePluginProperty<CBooleanProperty>(
                                              IDS_PROP_AUTOFORMAT, IDS_PROP_AUTOFORMAT_DESC,
                                              context.autoFormatFlags->IsEnabled(), false));
    height = AddOwnedProperty(*group, MakePluginProperty<CIntProperty>(IDS_PROP_HEIGHT, IDS_PROP_HEIGHT_DESC,
                                                                       initialHeight, false));
    auto style = MakePluginProperty<CImageChoiceProperty>(IDS_PROP_LINE_STYLE, IDS_PROP_LINE_STYLE_DESC,
                                                          kSolidLineStyle, false);
    // The images are shared, so the row height and system colours of the first request hold for
    // later plug-ins too, until the list is freed. They are set before std::move below, which
    // leaves this pointer null.
    style->SetImages(GetLineStyleImages(kLineStyleImageWidth, rowHeight, text, window));
    lineStyle = AddOwnedProperty(*group, std::move(style));
    lineColor = AddOwnedProperty(
        *group, MakePluginProperty<CColorProperty>(IDS_PROP_LINE_COLOR, IDS_PROP_LINE_COLOR_DESC, text, false));
    // Only this property gets the listener here, as OnChanged needs the old line colour to decide
    // whether the marker follows.
    lineColor->AddChangeListener(listener);
    lineWidth = AddOwnedProperty(*group, MakePluginProperty<CFloatProperty>(
                                             IDS_PROP_LINE_WIDTH, IDS_PROP_LINE_WIDTH_DESC, kLineWidth, false));
    auto marker = MakePluginProperty<CImageChoiceProperty>(IDS_PROP_MARKER_STYLE, IDS_PROP_MARKER_STYLE_DESC,
                                                           kDefaultMarkerStyle, false);
    marker->SetImages(GetMarkerStyleImages(rowHeight, text, window));
    markerStyle = AddOwnedProperty(*group, std::move(marker));
    // The marker starts in fixed black while the line starts in the window text colour. Where that
    // text colour is black the two are equal, so the marker follows the first change of the line
    // colour.
    markerColor = AddOwnedProperty(*group, MakePluginProperty<CColorProperty>(
                                               IDS_PROP_MARKER_COLOR, IDS_PROP_MARKER_COLOR_DESC, kMarkerColor, false));
    markerColorFollowsLine = false;
    markerSize = AddOwnedProperty(*group, MakePluginProperty<CFloatProperty>(
                                              IDS_PROP_MARKER_SIZE, IDS_PROP_MARKER_SIZE_DESC, kMarkerSize, false));
    // For the bool type both pointers stay null, which is why Update, Save and Load test them
    // before use.
    if (kind == Kind::Values) {
        interpolate = AddOwnedProperty(*group, MakePluginProperty<CBooleanProperty>(
                                                   IDS_PROP_INTERPOLATE, IDS_PROP_INTERPOLATE_DESC, false, false));
        referenceLines = AddOwnedProperty(*group, MakePluginProperty<CFloatListProperty>(
                                                      IDS_PROP_REFERENCE_LINES, IDS_PROP_REFERENCE_LINES_DESC, false));
    }
    AddOwnedGroup(tree, std::move(group));
}

NumericDisplayProperties::LineState NumericDisplayProperties::Update(const PluginContext& context, int maxHeight,
                                                                     bool enumerated) {
    height->Clamp(kMinHeight, maxHeight);
    ClampWidth(*lineWidth, kMinLineWidth, kMaxLineWidth);
    ClampWidth(*markerSize, kMinMarkerSize, kMaxMarkerSize);

    // One copy for the whole call, so that all states below are derived from the same settings.
    const AutoFormatFlags flags = *context.autoFormatFlags;
    const bool automatic = autoFormat->GetValue();
    const bool colorByAuto = automatic && flags.AppliesColor();
    const bool lineStyleByAuto = automatic && flags.AppliesLineStyle();
    const bool markerByAuto = automatic && flags.AppliesMarkerStyle();
    autoFormat->SetReadOnly(!flags.IsEnabled());
    // This clears the choice rather than just locking it: when the flags are enabled again, Update
    // makes the property editable but does not turn it back on.
    if (!flags.IsEnabled())
        autoFormat->SetValue(false);

    lineStyle->SetReadOnly(lineStyleByAuto);
    markerStyle->SetReadOnly(markerByAuto);
    const bool noMarker = markerStyle->GetSelection() == PluginContext::kNoMarkerStyle;
    // The marker colour is tied to the marker flag, not to the colour flag alone, because
    // ApplyAutoColor writes it only when markers are formatted too.
    markerColor->SetReadOnly(noMarker || markerByAuto);
    // Size and line width stay editable under the automatic format, which sets only colours and
    // styles.
    markerSize->SetReadOnly(noMarker);
    const bool noLine = lineStyle->GetSelection() == kNoLineStyle;
    lineColor->SetReadOnly(noLine || colorByAuto);
    lineWidth->SetReadOnly(noLine);
    if (interpolate)
        interpolate->SetReadOnly(noLine || enumerated);

    // With line and marker both black, changing the line to red turns the marker red here; a blue
    // marker would have stayed blue. Clearing the flag keeps later calls from overwriting a marker
    // colour chosen separately.
    if (markerColorFollowsLine) {
        markerColor->SetColor(lineColor->GetColor());
        markerColorFollowsLine = false;
    }
    return LineState{noLine, colorByAuto};
}

bool NumericDisplayProperties::OnChanged(CProperty* property, const void* oldValue) {
    if (property != lineColor)
        return false;
    // The untyped pointer is read as a COLORREF only once the property is known to be the line
    // colour; the old value of another property may have a different type.
    const COLORREF old = *static_cast<const COLORREF*>(oldValue);
    if (lineColor->GetColor() != old && markerColor->GetColor() == old)
        markerColorFollowsLine = true;
    return true;
}

// The index is read and written through the pointer, so the caller keeps what was allocated. An
// index of 3 stays 3 on later calls, and the curve keeps its colour and styles.
bool NumericDisplayProperties::PrepareAutoFormat(std::int32_t* index, IOrvalenDocument* document) {
    if (!autoFormat->GetValue())
        return false;
    // Without a document (none is active) the index stays -1, which formats
    // as index 0.
    if (*index == -1 && document != nullptr)
        *index = document->AllocateCscIndex();
    return true;
}

// The flags are read at each step: they are the program's settings, not the plug-in's.
std::optional<COLORREF> NumericDisplayProperties::ApplyAutoColor(const PluginContext& context,
                                                                 std::int32_t index) {
    // Without the colour flag the marker colour is left alone as well, even when marker styles are
    // applied.
    if (!context.autoFormatFlags->AppliesColor())
        return std::nullopt;
    const COLORREF color = AutoFormatFlags::GetColor(index).ToColorRef();
    // No listener is told, so OnChanged does not run and the marker colour has to be set
    // explicitly below.
    lineColor->SetColor(color);
    if (context.autoFormatFlags->AppliesMarkerStyle())
        markerColor->SetColor(color);
    return color;
}

void NumericDisplayProperties::ApplyAutoStyles(const PluginContext& context, std::int32_t index) {
    // The two styles are tested separately, so one can follow the index while the other keeps the
    // user's choice.
    if (context.autoFormatFlags->AppliesLineStyle())
        lineStyle->SetSelection(context.autoFormatFlags->GetLineStyle(index));
    if (context.autoFormatFlags->AppliesMarkerStyle())
        markerStyle->SetSelection(context.autoFormatFlags->GetMarkerStyle(index));
}

void NumericDisplayProperties::Save(DM::XmlString& writer) const {
    writer.WriteInt64Element("Height", height->GetValue());
    writer.WriteInt64Element("AutoFormat", autoFormat->GetValue() ? 1 : 0);
    writer.WriteInt64Element("LineStyle", lineStyle->GetSelection());
    WriteColor(writer, "LineColor", lineColor->GetColor());
    writer.WriteDoubleElement("Width", lineWidth->GetValue());
    if (interpolate)
        writer.WriteInt64Element("Interpolate", interpolate->GetValue() ? 1 : 0);
    writer.WriteInt64Element("MarkerStyle", markerStyle->GetSelection());
    WriteColor(writer, "MarkerColor", markerColor->GetColor());
    writer.WriteDoubleElement("MarkerSize", markerSize->GetValue());
    if (referenceLines)
        referenceLines->Save(writer);
}

void NumericDisplayProperties::Load(DM::XmlString& reader, Kind kind) {
    // These three are reused from element to element. Each setter runs only after a successful
    // read, so a value left from an earlier element never reaches the wrong property.
    std::int64_t number = 0;
    double real = 0.0;
    bool flag = false;
    if (reader.FindElement("Height", false, true) && reader.ReadInt64(number))
        height->SetValue(number);
    if (reader.FindElement("AutoFormat", false, true)) {
        if (reader.ReadBool(flag))
            autoFormat->SetValue(flag);
    } else {
        // Create may have turned the property on from the program's flags. Settings without the
        // element must turn it off, or the automatic format could replace the colours and styles
        // they contain. An element that is present but unreadable changes nothing.
        autoFormat->SetValue(false);
    }
    if (reader.FindElement("LineStyle", false, true) && reader.ReadInt64(number))
        lineStyle->SetSelection(static_cast<int>(number));
    // The older name is tried only when "LineColor" is absent. The last argument is false while
    // another name is still to be tried and true for the final one; the marker lookup below keeps
    // the same pattern.
    const bool lineColorFound = kind == Kind::Bool
                                    ? reader.FindElement("LineColor", false, true)
                                    : reader.FindElement("LineColor", false, false) ||
                                          reader.FindElement("Color", false, true);
    if (lineColorFound && reader.ReadInt64(number))
        lineColor->SetColor(static_cast<COLORREF>(number));
    // No limit is applied here: a width of 12 stays 12 until Update reduces it to 5.
    if (reader.FindElement("Width", false, true) && reader.ReadDouble(real))
        lineWidth->SetValue(real);
    if (interpolate && reader.FindElement("Interpolate", false, true) && reader.ReadBool(flag))
        interpolate->SetValue(flag);
    if (reader.FindElement("MarkerStyle", false, false)) {
        if (reader.ReadInt64(number))
            markerStyle->SetSelection(static_cast<int>(number));
    } else if (reader.FindElement("ShowSamples", false, true) && reader.ReadBool(flag)) {
        markerStyle->SetSelection(flag ? kShownSamplesMarkerStyle : PluginContext::kNoMarkerStyle);
        // This relies on the line colour having been read above. An explicit "MarkerColor" is read
        // afterwards and therefore wins.
        markerColor->SetColor(lineColor->GetColor());
    }
    if (reader.FindElement("MarkerColor", false, true) && reader.ReadInt64(number))
        markerColor->SetColor(static_cast<COLORREF>(number));
    if (reader.FindElement("MarkerSize", false, true) && reader.ReadDouble(real))
        markerSize->SetValue(real);
    if (referenceLines)
        referenceLines->Load(reader);
}
