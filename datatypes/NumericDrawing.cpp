/*
 * Copies the display settings, value range and enumeration out of a plug-in's property tree into a
 * self-contained snapshot, and later turns such a snapshot into the range, pens, brush and marker
 * painter a curve is drawn with. Drawing reads the snapshot and not the tree, so the two halves
 * can run at different times. The second half expects setup.rect to be filled already, as
 * BeginNumericDrawing does, because it places the reference lines from it and draws them at once,
 * ahead of the curve.
 */
#include "datatypes/NumericDrawing.h"

#include <cmath>

#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CEnumTypeProperty.h"
#include "controls/CFloatListProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CImageChoiceProperty.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/NumericDisplayProperties.h"
#include "foundation/renderer/GraphEx.h"

namespace {

using common::renderer::Color;

}  // namespace

NumericDrawingProperties MakeNumericDrawingProperties(const NumericDisplayProperties& display,
                                                      const CColorProperty* fillColor, CSignalTypePlugin& plugin,
                                                      bool boolType) {
    NumericDrawingProperties properties;
    properties.lineColor = display.lineColor->GetColor();
    properties.lineStyle = display.lineStyle->GetSelection();
    properties.lineWidth = static_cast<float>(display.lineWidth->GetValue());
    properties.interpolate = display.interpolate != nullptr && display.interpolate->GetValue();
    properties.markerStyle = display.markerStyle->GetSelection();
    properties.markerColor = display.markerColor->GetColor();
    properties.markerSize = static_cast<float>(display.markerSize->GetValue());
    properties.boolType = boolType;
    properties.fill = plugin.GetFillProperty() != nullptr && plugin.GetFillProperty()->GetValue();
    if (fillColor != nullptr)
        properties.fillColor = fillColor->GetColor();
    // The range is settled in steps where a later one wins: the snapshot's own 0 to 1, then "Min"
    // and "Max" if both exist, then a selected enumeration.
    if (boolType) {
        properties.minValue = 0.0;
        properties.maxValue = 1.0;
    } else if (plugin.GetMinProperty() != nullptr && plugin.GetMaxProperty() != nullptr) {
        properties.minValue = plugin.GetMinProperty()->GetValue();
        properties.maxValue = plugin.GetMaxProperty()->GetValue();
    }
    // Runs last so that the enumeration's range replaces the one above: with "Min" 0, "Max" 100
    // and an enumeration spanning 0 to 3, the curve is scaled to 0 to 3. Without a found entry,
    // the earlier range stays.
    if (CEnumTypeProperty* enumeration = plugin.GetEnumerationProperty()) {
        if (const EnumTypeDefinition* definition = enumeration->GetSelectedEntry()) {
            properties.enumeration = *definition;
            properties.minValue = definition->ValueMin;
            properties.maxValue = definition->ValueMax;
        }
    }
    if (display.referenceLines != nullptr) {
        for (int i = 0; i < display.referenceLines->GetCount(); ++i) {
            double value = 0.0;
            // An entry that gives no value is skipped, so indexes in the snapshot may differ from
            // those in the property.
            if (display.referenceLines->GetAt(i, value))
                properties.referenceLines.push_back(value);
        }
    }
    return properties;
}

Color ReferenceLineColor() {
    // Three halvings leave an eighth of the contrast: black text on a white window gives a light
    // grey of about 223 per channel.
    return Color::FromColorRef(
        GraphEx_BlendColor(GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW), 3));
}

void PrepareNumericDrawing(const NumericDrawingProperties& properties, int margin, int defaultMarkerStyle,
                           common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                           plotting::DrawingSetup& setup) {
    setup.margin = margin;
    setup.minValue = properties.minValue;
    setup.maxValue = properties.maxValue;
    if (!properties.referenceLines.empty()) {
        // Made from the same rectangle, margin and range that setup carries, so that the lines and
        // the curve share one scale.
        const plotting::RowMapping mapping =
            plotting::RowMapping::Make(setup.rect, margin, properties.minValue, properties.maxValue);
        const std::unique_ptr<common::renderer::Pen> pen(
            renderer->CreatePen(ReferenceLineColor(), common::renderer::PenStyle::Solid, 1.0f));
        for (const double value : properties.referenceLines) {
            int row = 0;
            if (mapping.RowOf(value, &row))  // a NaN or infinite value has no row
                renderer->DrawLine(setup.rect.left, row, setup.rect.right, row, pen.get());
        }
    }
    // Resolved before the painter is made, because DrawNumericMarkers looks at the painter's style
    // to decide whether there are markers to draw.
    const int style =
        properties.markerStyle == CMarkerPainter::kDefaultStyle ? defaultMarkerStyle : properties.markerStyle;
    const Color lineColor = Color::FromColorRef(properties.lineColor);
    setup.markerPainter = std::make_unique<CMarkerPainter>(
        markerRenderer, Color::FromColorRef(properties.markerColor), lineColor, style, properties.markerSize);
    // The selection is cast directly, so the numbering of the line style choices must agree with
    // PenStyle. Style 0 gets a pen too, but DrawNumericLine returns before drawing with it.
    setup.linePen.reset(renderer->CreatePen(
        lineColor, static_cast<common::renderer::PenStyle>(properties.lineStyle), properties.lineWidth));
    if (properties.boolType && properties.fill)
        setup.fillBrush.reset(renderer->CreateBrush(Color::FromColorRef(properties.fillColor)));
}
