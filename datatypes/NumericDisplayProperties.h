// NumericDisplayProperties is the "Display" group of a numeric plug-in: how its
// curve is drawn (height, line, markers, reference lines) and whether the
// automatic format sets colour and styles. CNumericPlugin holds one and lets
// it create, check and change those properties.
//
// The members point into the plug-in's tree, which owns the properties; they
// are null only where the type has no such property (the bool type has no
// "Interpolate" and no "Reference Lines").
#pragma once

#include <atomic>

#include <cstdint>
#include <optional>

#include "platform/mfc/afx.h"

namespace DM {
class XmlString;
}

class CBooleanProperty;
class CColorProperty;
class CFloatListProperty;
class CFloatProperty;
class CImageChoiceProperty;
class CIntProperty;
class CProperty;
class CPropertyTree;
class IOrvalenDocument;
class IPropertyChangeListener;
struct PluginContext;

class NumericDisplayProperties {
public:
    // The "Line Style" choice that draws no line.
    static constexpr int kNoLineStyle = 0;
    // "Height" limits: the smallest row, and the default rows in the normal
    // and the compact graph view (bool rows are smaller), in pixels.
    static constexpr int kMinHeight = 15;
    static constexpr int kHeight = 128;
    static constexpr int kCompactHeight = 64;
    static constexpr int kBoolHeight = 32;
    static constexpr int kCompactBoolHeight = 15;

    // Whether the type draws values (all but bool): it gets "Interpolate" and
    // "Reference Lines" and the taller rows.
    enum class Kind { Values, Bool };

    // What the plug-in's own groups need to know after Update.
    struct LineState {
        bool noLine;       // "Line Style" draws no line
        bool colorByAuto;  // the automatic format sets the curve colour
    };

    // Creates the group "Display" with its properties in display order and
    // appends it to tree; listener hears "Line Color". Also sets the margin
    // from the context's compact view.
    void Create(CPropertyTree& tree, const PluginContext& context, Kind kind, IPropertyChangeListener* listener);

    // Keeps heights, widths and sizes within their limits (a width or size
    // that is not a number takes the smallest) and sets every
    // read-only state from "Autoformat", the context's flags and the line and
    // marker styles; the marker colour follows the line colour here when the
    // line colour changed while they were equal. enumerated: an enumeration
    // is selected (then "Interpolate" is read-only).
    LineState Update(const PluginContext& context, int maxHeight, bool enumerated);

    // The change handler's part for these properties; false when property is
    // none of them.
    bool OnChanged(CProperty* property, const void* oldValue);

    // Writes the group as child elements of the writer's current element:
    // "Height", "AutoFormat", "LineStyle", "LineColor", "Width",
    // "Interpolate" (where the type has it), "MarkerStyle", "MarkerColor",
    // "MarkerSize", then the reference lines' "FloatListProperty" (where the
    // type has them). Integers as decimals, colours as the COLORREF number.
    void Save(DM::XmlString& writer) const;
    // Reads what Save writes, and what older files wrote: "Color" for the
    // line colour (not for the bool type, whose "Color" is its fill colour)
    // and "ShowSamples" for marker style 4 in the line colour, or no marker.
    // A missing element leaves its property as it is, except that settings
    // without "AutoFormat" turn it off. The colours are set without telling
    // listeners; the caller brings the states up to date afterwards.
    void Load(DM::XmlString& reader, Kind kind);

    // The automatic format, in three steps that the plug-in runs in order
    // (the bool type sets its fill colour between the first two):
    // false while "Autoformat" is off; else an index of -1 is replaced by a
    // new one from document, and true.
    bool PrepareAutoFormat(std::int32_t* index, IOrvalenDocument* document);
    // The curve colour of index (COLORREF) in "Line Color", and in "Marker
    // Color" when markers are formatted too, without telling listeners; none
    // when the context's flags leave colours alone.
    std::optional<COLORREF> ApplyAutoColor(const PluginContext& context, std::int32_t index);
    // Line and marker style of index where the context's flags ask for them
    // (listeners told).
    void ApplyAutoStyles(const PluginContext& context, std::int32_t index);

    CBooleanProperty* autoFormat = nullptr;
    CIntProperty* height = nullptr;
    CImageChoiceProperty* lineStyle = nullptr;
    CColorProperty* lineColor = nullptr;
    CFloatProperty* lineWidth = nullptr;
    CBooleanProperty* interpolate = nullptr;
    CImageChoiceProperty* markerStyle = nullptr;
    CColorProperty* markerColor = nullptr;
    CFloatProperty* markerSize = nullptr;
    CFloatListProperty* referenceLines = nullptr;
    // Set when "Line Color" changed while "Marker Color" still equalled the
    // old line colour; Update copies the colour and clears it.
    bool markerColorFollowsLine = false;
    // Pixels kept free above and below the curve: 2 in the compact graph
    // view, else 4. Drawing sets it again for the view it draws in, on the
    // render workers, while the interface thread maps values with it.
    static constexpr int kCompactMargin = 2, kMargin = 4;
    std::atomic<int> margin{kMargin};
};
