// CBlobPlugin is the data-type plug-in of blob signals: samples of any bytes
// and varying length. Tables show a sample as hexadecimal bytes; the curve is
// the marker row it shares with the alarm type, with a marker for every
// sample, at most one per pixel column.
#pragma once

#include <cstdint>

#include "datatypes/CMarkerRowPlugin.h"

namespace plugins {

class CBlobPlugin : public CMarkerRowPlugin {
public:
    explicit CBlobPlugin(PluginContext* context) : CMarkerRowPlugin(context) {}

    int DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer, void* state,
                    int pass, const void* samples, const std::int64_t* times, int count) override;
    // The stamps are read where they lie, never copied.
    int DrawSummarizedSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                              void* state, int pass, const void* samples, const DM::StampArray& times, int count,
                              const plotting::SampleSummary* summary) override;
    // Two lower-case hexadecimal digits per byte, separated by blanks; empty
    // without the block's sizes and offsets.
    CString FormatValue(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                        const SampleLayout* sizes, const SampleLayout* offsets) override;
    // Every sample counts 1, as its marker shows, whatever its bytes.
    double GetDisplayValue(const void* samples, int index) override;
};

}  // namespace plugins
