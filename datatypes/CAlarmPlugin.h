// CAlarmPlugin is the data-type plug-in of alarm signals: one byte per sample,
// non-zero meaning that the alarm is set at that sample's time. Its curve is a
// row of markers at mid-height, one for every set sample, drawn in a single
// pass; tables show "occurred". Its "Display" group holds "Marker Style",
// "Marker Color" and "Marker Size".
#pragma once

#include <cstdint>

#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/DrawingSnapshot.h"
#include "datatypes/NumericCompareFuncs.h"
#include "datatypes/SampleTypes.h"

class CColorProperty;
class CFloatProperty;
class CImageChoiceProperty;
class CPropertyGroup;

namespace plugins {

class CAlarmPlugin : public CSignalTypePlugin, public BoolCompareFuncs {
public:
    // Row height of every alarm signal, in pixels.
    static constexpr int kHeight = 20;

    // context may be null (the default marker style is then "no marker"); it
    // must outlive the plug-in.
    explicit CAlarmPlugin(PluginContext* context);
    // The built-in container's factory: a new plug-in owned by the caller.
    static CSignalTypePlugin* Create(void* context);

    int GetMinHeight() override { return kHeight; }
    int GetMaxHeight() override { return kHeight; }

    void* BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                       const common::renderer::RectI& area, double xOrigin, std::int64_t startTime, double scale,
                       bool compact, const wchar_t* pathText, DM::XmlString* metaData) override;
    int DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer, void* state,
                    int pass, const void* samples, const std::int64_t* times, int count) override;
    void EndDrawing(void* state) override;
    int GetMarkerMode() override { return 1; }

    CString FormatValue(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                        const SampleLayout* sizes, const SampleLayout* offsets) override;
    double GetDisplayValue(const void* samples, int index) override;
    bool IsNumeric() override { return false; }

    // Keeps "Marker Size" within 1 to 9 pixels.
    void UpdateProperties() override;
    UntypedCompareFunction GetCompareFunction(unsigned compareOperator, int operandKind) override;
    void SaveSettings(DM::XmlString& writer) override;
    void LoadSettings(DM::XmlString& reader) override;
    // Every set sample is an event at its own time.
    bool GetEventTime(double previousValue, std::int64_t previousTime, double value, std::int64_t time,
                      double nextValue, std::int64_t nextTime, std::int64_t* eventTime) override;

    CImageChoiceProperty* GetMarkerStyleProperty() const { return m_markerStyle; }
    CColorProperty* GetMarkerColorProperty() const { return m_markerColor; }
    CFloatProperty* GetMarkerSizeProperty() const { return m_markerSize; }

private:
    // What the alarm's drawing reads of its properties.
    struct Markers {
        std::int32_t style = 1;
        COLORREF color = 0;
        float size = 1.0f;
    };

    // Copies the three properties for the drawings that start from now on.
    void PublishMarkers();

    CImageChoiceProperty* m_markerStyle = nullptr;
    CColorProperty* m_markerColor = nullptr;
    CFloatProperty* m_markerSize = nullptr;
    CPropertyGroup* m_displayGroup = nullptr;
    DrawingSnapshot<Markers> m_markers;
};

}  // namespace plugins
