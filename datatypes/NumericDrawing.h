// How the numeric plug-ins start a curve. Their drawing reads only a
// NumericDrawingProperties snapshot, which the plug-in makes on the
// user-interface thread after every change (construction, UpdateProperties,
// ApplyAutoFormat) and publishes whole; render workers may be drawing with
// an older one meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "datatypes/CDrawingState.h"
#include "enumtypes/EnumTypeDefinition.h"
#include "platform/mfc/afx.h"

class CColorProperty;
class CSignalTypePlugin;
class NumericDisplayProperties;

// What a numeric curve's drawing reads of the plug-in's properties.
struct NumericDrawingProperties {
    COLORREF lineColor = 0;
    int lineStyle = 1;  // 0 draws no line
    float lineWidth = 1.0f;
    bool interpolate = false;
    int markerStyle = 0;  // 0: the document's default style
    COLORREF markerColor = 0;
    float markerSize = 5.0f;
    bool boolType = false;
    bool fill = false;  // bool type: the area below the curve is filled
    COLORREF fillColor = 0;
    // "Min" and "Max", or the selected enumeration's value range.
    double minValue = 0.0;
    double maxValue = 1.0;
    // A copy of the selected enumeration, when one is selected and found.
    std::optional<EnumTypeDefinition> enumeration;
    std::vector<double> referenceLines;
};

// Copies the properties of plugin's tree: the "Display" group display, the
// bool type's "Fill Color" (null for the other types) and what the plug-in's
// accessors give ("Min", "Max", "Fill", "Enumeration").
NumericDrawingProperties MakeNumericDrawingProperties(const NumericDisplayProperties& display,
                                                      const CColorProperty* fillColor, CSignalTypePlugin& plugin,
                                                      bool boolType);

// The drawing a numeric BeginDrawing hands out: the state and the properties
// it was made from, from which DrawSamples picks its routines.
template <class T>
struct NumericCurveDrawing {
    CDrawingState<T> state;
    std::shared_ptr<const NumericDrawingProperties> properties;
};

// The pen colour of the reference lines (0x00RRGGBB): the window text colour
// moved three times halfway toward the window colour.
common::renderer::Color ReferenceLineColor();

// The parts of BeginDrawing that do not depend on the sample type: draws the
// reference lines on renderer and fills setup (painter on markerRenderer,
// pen and brush on renderer). The style 0 takes defaultMarkerStyle.
void PrepareNumericDrawing(const NumericDrawingProperties& properties, int margin, int defaultMarkerStyle,
                           common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                           plotting::DrawingSetup& setup);

// BeginDrawing of a numeric plug-in over the sample type T; margin is the
// one the plug-in keeps for this view (2 compact, else 4). Null without
// properties.
template <class T>
void* BeginNumericDrawing(std::shared_ptr<const NumericDrawingProperties> properties, int margin,
                          int defaultMarkerStyle, common::renderer::Renderer* renderer,
                          common::renderer::Renderer* markerRenderer, const common::renderer::RectI& area,
                          double xOrigin, std::int64_t startTime, double scale) {
    if (!properties)
        return nullptr;
    plotting::DrawingSetup setup;
    setup.rect = area;
    setup.xOrigin = xOrigin;
    setup.timeOrigin = startTime;
    setup.xScale = scale;
    PrepareNumericDrawing(*properties, margin, defaultMarkerStyle, renderer, markerRenderer, setup);
    return new NumericCurveDrawing<T>{CDrawingState<T>(std::move(setup)), std::move(properties)};
}

template <class T>
void EndNumericDrawing(void* drawing) {
    delete static_cast<NumericCurveDrawing<T>*>(drawing);
}
