// CAlarmPlugin is the data-type plug-in of alarm signals: one byte per sample,
// non-zero meaning that the alarm is set at that sample's time. Its curve is a
// row of markers at mid-height, one for every set sample (CMarkerRowPlugin);
// tables show "occurred".
#pragma once

#include <cstdint>

#include "datatypes/CMarkerRowPlugin.h"
#include "datatypes/NumericCompareFuncs.h"

namespace plugins {

class CAlarmPlugin : public CMarkerRowPlugin, public BoolCompareFuncs {
public:
    explicit CAlarmPlugin(PluginContext* context) : CMarkerRowPlugin(context) {}

    int DrawSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer, void* state,
                    int pass, const void* samples, const std::int64_t* times, int count) override;
    // The stamps are read where they lie, never copied.
    int DrawSummarizedSamples(common::renderer::Renderer* renderer, common::renderer::Renderer* markerRenderer,
                              void* state, int pass, const void* samples, const DM::StampArray& times, int count,
                              const plotting::SampleSummary* summary) override;
    CString FormatValue(const void* samples, int index, bool showControlCharacters, bool escapeCharacters,
                        const SampleLayout* sizes, const SampleLayout* offsets) override;
    double GetDisplayValue(const void* samples, int index) override;
    UntypedCompareFunction GetCompareFunction(unsigned compareOperator, int operandKind) override;
};

}  // namespace plugins
