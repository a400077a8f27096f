// CMarkerRowPlugin is what the alarm and blob data types share: a row of
// fixed height with a marker at mid-height for every sample that counts (set
// alarms, every blob), drawn in a single pass; a "Display" group of "Marker
// Style", "Marker Color" and "Marker Size"; and those three in the settings.
// The types add their texts, display values and the choice of samples.
#pragma once

#include <cstdint>

#include "datatypes/CDrawingState.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/DrawingSnapshot.h"
#include "datatypes/SampleTypes.h"

class CColorProperty;
class CFloatProperty;
class CImageChoiceProperty;
class CPropertyGroup;

namespace plugins {

class CMarkerRowPlugin : public CSignalTypePlugin {
public:
    // Row height of every such signal, in pixels.
    static constexpr int kHeight = 20;

    int GetMinHeight() override { return kHeight; }
    int GetMaxHeight() override { return kHeight; }

    // The drawing state is a MarkerRowState on the value range 0 to 2, so the
    // value 1 lies on the middle row.
    void* BeginDrawing(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                       const common::renderer::RectI& area, double xOrigin, std::int64_t startTime, double scale,
                       bool compact, const wchar_t* pathText, DM::XmlString* metaData) override;
    void EndDrawing(void* state) override;
    int GetMarkerMode() override { return 1; }
    bool IsNumeric() override { return false; }

    // Keeps "Marker Size" within 1 to 9 pixels.
    void UpdateProperties() override;
    void SaveSettings(DM::XmlString& writer) override;
    void LoadSettings(DM::XmlString& reader) override;
    // A sample whose display value is 1 is an event at its own time.
    bool GetEventTime(double previousValue, std::int64_t previousTime, double value, std::int64_t time,
                      double nextValue, std::int64_t nextTime, std::int64_t* eventTime) override;

    CImageChoiceProperty* GetMarkerStyleProperty() const { return m_markerStyle; }
    CColorProperty* GetMarkerColorProperty() const { return m_markerColor; }
    CFloatProperty* GetMarkerSizeProperty() const { return m_markerSize; }

protected:
    using MarkerRowState = CDrawingState<BoolSample>;

    // One block of the row: collect(state) takes the block's markers (false
    // once the right edge is reached); the last column's are drawn when the
    // row is done. Returns what DrawSamples returns.
    template <class Collect>
    static int DrawMarkerBlock(common::renderer::Renderer* markerRenderer, void* state, int count, Collect&& collect) {
        auto* drawing = static_cast<MarkerRowState*>(state);
        if (drawing == nullptr)
            return 3;
        if (count > 0 && collect(*drawing))
            return 1;
        drawing->FlushMarkers(markerRenderer);
        return 3;
    }

    // context may be null (the default marker style is then "no marker"); it
    // must outlive the plug-in.
    explicit CMarkerRowPlugin(PluginContext* context);

private:
    // What the drawing reads of the properties.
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
