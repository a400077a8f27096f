// CNumericPlugin is the data-type plug-in of every numeric type: the stored
// type T read through the conversion Conv, with the base Base that adds the
// properties of its kind of number (CIntegerPluginBase, CFloatPluginBase or
// CBoolPluginBase). It owns the "Display" group, keeps it consistent with the
// view settings' automatic format, and applies that format.
//
// The property tree after construction: "Display", then what Base adds
// ("Value Range" and "Format" where the type has them). The plug-in is its own
// change listener on "Line Color" and on the properties its base listens to.
// User-interface thread only, except where drawing reads properties.
#pragma once

#include <cstdint>
#include <type_traits>

#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "datatypes/CBoolPluginBase.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/DrawingSnapshot.h"
#include "datatypes/NumericCompareFuncs.h"
#include "datatypes/NumericDisplayProperties.h"
#include "datatypes/NumericDrawing.h"
#include "datatypes/NumericEventTime.h"
#include "datatypes/PluginContext.h"
#include "datatypes/ValueMapping.h"
#include "enumtypes/EnumTypeDefinition.h"
#include "platform/user/metrics.h"

template <class T, class Conv, class Base>
class CNumericPlugin : public Base, public NumericCompareFuncs<T, Conv> {
public:
    // A complete plug-in for the document's context, which must outlive it.
    // Every property is made and linked into the tree; the integer types then
    // bring their states up to date once (UpdateProperties).
    explicit CNumericPlugin(PluginContext* context) : Base(context) {
        m_display.Create(*this->GetPropertyTree(), *context, kKind, this);
        Base::CreateProperties(this->GetPropertyTree(), context);
        PublishDrawing();
    }

    CIntProperty* GetHeightProperty() override { return m_display.height; }
    int GetMinHeight() override { return NumericDisplayProperties::kMinHeight; }
    // The height of the virtual screen.
    int GetMaxHeight() override { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }
    CBooleanProperty* GetAutoFormatProperty() override { return m_display.autoFormat; }
    // The line colour; the bool type's fill colour where it fills.
    COLORREF GetCurveColor() override {
        if constexpr (kKind == NumericDisplayProperties::Kind::Bool) {
            if (!this->m_fill->IsReadOnly() && this->m_fill->GetValue())
                return this->m_fillColor->GetColor();
        }
        return m_display.lineColor->GetColor();
    }
    bool IsNumeric() override { return true; }

    void UpdateProperties() override {
        const NumericDisplayProperties::LineState line =
            m_display.Update(*this->GetPluginContext(), GetMaxHeight(), this->IsEnumerationSelected());
        Base::UpdateOwnProperties(line);
        PublishDrawing();
    }

    // The colour and styles of the signal's automatic-format index (see
    // NumericDisplayProperties); the bool type also lightens the colour for
    // its fill. Read-only states are left to UpdateProperties.
    void ApplyAutoFormat(int* autoFormatIndex, IOrvalenDocument* document) override {
        if (!m_display.PrepareAutoFormat(autoFormatIndex, document))
            return;
        const PluginContext& context = *this->GetPluginContext();
        if (const auto color = m_display.ApplyAutoColor(context, *autoFormatIndex))
            Base::ApplyAutoFormatColor(*color);
        m_display.ApplyAutoStyles(context, *autoFormatIndex);
        PublishDrawing();
    }

    // The "Display" group's elements, then the base's (format and value
    // range, or fill); loading ends with UpdateProperties.
    void SaveSettings(DM::XmlString& writer) override {
        m_display.Save(writer);
        Base::SaveOwnSettings(writer);
    }
    void LoadSettings(DM::XmlString& reader) override {
        m_display.Load(reader, kKind);
        Base::LoadOwnSettings(reader);
        UpdateProperties();
    }

    void OnPropertyChanged(CProperty* property, const void* oldValue) override {
        if (!m_display.OnChanged(property, oldValue))
            Base::OnPropertyChanged(property, oldValue);
        PublishDrawing();
    }

    // Render workers: the curve is drawn from the properties last published,
    // never from the properties themselves.
    void* BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                       const common::renderer::RectI& area, double xOrigin, std::int64_t startTime, double scale,
                       bool compact, const wchar_t* /*pathText*/, DM::XmlString* /*metaData*/) override {
        const int margin = compact ? NumericDisplayProperties::kCompactMargin : NumericDisplayProperties::kMargin;
        m_display.margin = margin;
        return BeginNumericDrawing<T>(m_drawing.Get(), margin, this->GetPluginContext()->defaultMarkerStyle,
                                      renderer, markerRenderer, area, xOrigin, startTime, scale);
    }
    // Pass 0 draws the line, pass 1 the markers (see NumericCurveDrawing).
    int DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer, void* state,
                    int pass, const void* samples, const std::int64_t* times, int count) override {
        return Draw(renderer, markerRenderer, state, pass, samples, times, count, nullptr);
    }
    // The stamps are read where they lie, never copied.
    int DrawSummarizedSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                              void* state, int pass, const void* samples, const DM::StampArray& times, int count,
                              const plotting::SampleSummary* summary) override {
        return Draw(renderer, markerRenderer, state, pass, samples, times, count, summary);
    }
    // Blocks of at least 4,096 samples: the line pass reduces long columns
    // from the summary.
    std::shared_ptr<const plotting::SampleSummary> SummarizeSamples(const void* samples, const DM::StampArray& times,
                                                                    int count) override {
        if (count < 0 || static_cast<std::uint32_t>(count) < plotting::BlockSummary<T>::kMinCount)
            return nullptr;
        return std::make_shared<const plotting::BlockSummary<T>>(static_cast<const T*>(samples), times,
                                                                 static_cast<std::uint32_t>(count));
    }
    // The summary's extremes where a value is the raw number itself: no gap
    // and no value that is not finite in the block.
    bool GetSummaryValueRange(const plotting::SampleSummary& summary, double& min, double& max) override {
        if constexpr (std::is_same_v<Conv, plotting::NoopConversion>) {
            T low{}, high{};
            if (!static_cast<const plotting::BlockSummary<T>&>(summary).WholeRange(low, high))
                return false;
            min = static_cast<double>(low);
            max = static_cast<double>(high);
            return true;
        } else {
            return false;
        }
    }
    bool DrawSummaryOnly(void* state, const plotting::SampleSummary& summary, std::int64_t first, std::int64_t last,
                         std::int64_t end) override {
        auto* drawing = static_cast<NumericCurveDrawing<T>*>(state);
        return drawing != nullptr && DrawNumericLineFromSummary<T, Conv>(*drawing, summary, first, last, end);
    }
    template <class Stamps>
    int Draw(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer, void* state, int pass,
             const void* samples, const Stamps& times, int count, const plotting::SampleSummary* summary) {
        auto* drawing = static_cast<NumericCurveDrawing<T>*>(state);
        if (drawing == nullptr)
            return 3;
        const T* data = static_cast<const T*>(samples);
        return pass != 0 ? DrawNumericMarkers<T, Conv>(*drawing, markerRenderer, data, times, count)
                         : DrawNumericLine<T, Conv>(*drawing, renderer, data, times, count, summary);
    }
    void EndDrawing(void* state) override { EndNumericDrawing<T>(state); }
    // Lines, then markers; one pass when no marker is drawn.
    int GetMarkerMode() override {
        const auto drawing = m_drawing.Get();
        int style = drawing ? drawing->markerStyle : 0;
        if (style == 0)
            style = this->GetPluginContext()->defaultMarkerStyle;
        return style == PluginContext::kNoMarkerStyle ? 1 : 2;
    }

    // The stored sample through the conversion (bool bytes as 0 or 1).
    double GetValue(const void* samples, int index) override {
        return static_cast<double>(Conv::Load(static_cast<const T*>(samples), index));
    }
    // With an enumeration type selected, the sample's scaled value (the raw
    // sample taken as a 64-bit integer); else GetValue.
    double GetDisplayValue(const void* samples, int index) override {
        if constexpr (std::is_integral_v<T>) {
            if (const EnumTypeDefinition* definition = Base::SelectedEnumeration())
                return definition->GetValue(
                    static_cast<std::int64_t>(plotting::LoadStoredSample(static_cast<const T*>(samples), index)));
        }
        return GetValue(samples, index);
    }
    CString FormatValue(const void* samples, int index, bool, bool, const typename Base::SampleLayout*,
                        const typename Base::SampleLayout*) override {
        return Base::FormatSample(plotting::LoadStoredSample(static_cast<const T*>(samples), index));
    }

    // The predicate of the type's own family; bool shares the alarm type's
    // (the same one-byte family).
    UntypedCompareFunction GetCompareFunction(unsigned compareOperator, int operandKind) override {
        return NumericCompareFuncs<T, Conv>::SelectFunction(compareOperator, operandKind);
    }

    // Zero crossings and strict extrema are events (see NumericEventTime).
    bool GetEventTime(double previousValue, std::int64_t previousTime, double value, std::int64_t time,
                      double nextValue, std::int64_t, std::int64_t* eventTime) override {
        const bool interpolate = m_display.interpolate != nullptr && m_display.interpolate->GetValue();
        return FindNumericEventTime(previousValue, previousTime, value, time, nextValue, interpolate, eventTime);
    }

    // The value axis of the row (see ValueMapping); false for the bool type,
    // which has none, and where the range or value gives no row.
    bool ValueToPixel(const common::renderer::RectI& area, double value, int* y) override {
        double min = 0.0;
        double max = 0.0;
        return Base::GetMappedRange(&min, &max) && MapValueToPixel(area, GetMargin(), min, max, value, y);
    }
    bool PixelToValue(const common::renderer::RectI& area, int y, double* value) override {
        double min = 0.0;
        double max = 0.0;
        return Base::GetMappedRange(&min, &max) && MapPixelToValue(area, GetMargin(), min, max, y, value);
    }

    // Pixels kept free above and below the curve.
    int GetMargin() const { return m_display.margin; }

protected:
    static constexpr NumericDisplayProperties::Kind kKind = std::is_same_v<Base, CBoolPluginBase>
                                                                ? NumericDisplayProperties::Kind::Bool
                                                                : NumericDisplayProperties::Kind::Values;

    NumericDisplayProperties m_display;

private:
    // Copies what drawing reads, for the render workers.
    void PublishDrawing() {
        const CColorProperty* fillColor = nullptr;
        if constexpr (kKind == NumericDisplayProperties::Kind::Bool)
            fillColor = this->m_fillColor;
        m_drawing.Publish(MakeNumericDrawingProperties(m_display, fillColor, *this, kKind == NumericDisplayProperties::Kind::Bool));
    }

    DrawingSnapshot<NumericDrawingProperties> m_drawing;
};
