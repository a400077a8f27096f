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
#include "datatypes/PluginContext.h"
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

// Frees a drawing with everything it holds (a line not yet drawn, the marker
// image, pens, painter); draws nothing. Accepts null.
template <class T>
void EndNumericDrawing(void* drawing) {
    delete static_cast<NumericCurveDrawing<T>*>(drawing);
}

// One block of the line pass; returns 1 to go on with the next block, 2 when
// the pass is done. The routine follows the properties the curve began with:
// enumeration steps, the bool type's filled or plain steps, else a linear or
// stepped line. count 0 (or the right edge reached) ends the pass: where the
// data stop inside the area one gap sample at the last block's end closes
// the last column (steps hold their last value up to it), then the line is
// drawn. Style 0 draws no line.
//
// summary, where not null, is the block's (see plotting::BlockSummary): a
// column of many samples is reduced from it, to the same picture.
template <class T, class Conv, class Stamps>
int DrawNumericLine(NumericCurveDrawing<T>& drawing, common::renderer::Renderer* renderer, const T* samples,
                    const Stamps& times, int count, const plotting::SampleSummary* summary = nullptr) {
    const NumericDrawingProperties& properties = *drawing.properties;
    if (properties.lineStyle == 0)
        return 2;
    CDrawingState<T>& state = drawing.state;
    // Called with the block's stamps, and with an array of one gap stamp
    // when the pass ends.
    auto plot = [&state, &properties](common::renderer::Renderer* target, const T* data, const auto& stamps, int n) {
        if (properties.enumeration)
            return state.PlotEnumSteps(target, data, stamps, n, *properties.enumeration);
        if (properties.boolType)
            return properties.fill ? state.PlotBoolFilled(target, data, stamps, n)
                                   : state.PlotBoolSteps(target, data, stamps, n);
        return properties.interpolate ? state.template PlotLinear<Conv>(target, data, stamps, n)
                                      : state.template PlotSteps<Conv>(target, data, stamps, n);
    };
    if (count > 0) {
        const auto* typed = dynamic_cast<const plotting::BlockSummary<T>*>(summary);
        state.summary = typed != nullptr && typed->GetCount() == static_cast<std::uint32_t>(count) ? typed : nullptr;
        const bool more = plot(renderer, samples, times, count);
        state.summary = nullptr;
        if (more)
            return 1;
    }
    state.FinishLine(renderer, plot);
    return 2;
}

// One block of the line pass from its summary alone (see
// CDrawingState::TakeBlockFromSummary): true when taken, and the pass goes
// on with the next block. Values that may be no number (packed BCD) are
// always read.
template <class T, class Conv>
bool DrawNumericLineFromSummary(NumericCurveDrawing<T>& drawing, const plotting::SampleSummary& summary,
                                std::int64_t first, std::int64_t last, std::int64_t end) {
    if constexpr (std::is_same_v<Conv, plotting::BcdConversion>) {
        return false;
    } else {
        const auto* typed = dynamic_cast<const plotting::BlockSummary<T>*>(&summary);
        return drawing.properties->lineStyle != 0 && typed != nullptr &&
               drawing.state.TakeBlockFromSummary(*typed, first, last, end);
    }
}

// One block of the marker pass; returns 1 to go on, 3 when the curve is
// done. Markers are copied from the curve's cached marker image; the last
// column's are drawn when the pass ends. No marker style ends at once.
template <class T, class Conv, class Stamps>
int DrawNumericMarkers(NumericCurveDrawing<T>& drawing, common::renderer::Renderer* markerRenderer,
                       const T* samples, const Stamps& times, int count) {
    CDrawingState<T>& state = drawing.state;
    if (!state.markerPainter || state.markerPainter->GetStyle() == PluginContext::kNoMarkerStyle)
        return 3;
    const std::optional<EnumTypeDefinition>& enumeration = drawing.properties->enumeration;
    if (count > 0) {
        const bool more =
            enumeration
                ? state.template PlotEnumMarkers<Conv>(markerRenderer, samples, times, count, *enumeration, false)
                : state.template PlotMarkers<Conv>(markerRenderer, samples, times, count, false);
        if (more)
            return 1;
    }
    state.FlushMarkers(markerRenderer);
    return 3;
}
