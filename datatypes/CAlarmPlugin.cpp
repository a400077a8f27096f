/*
 * Draws alarm samples as markers and gives their text and numeric value for display. Both drawing
 * entries end in PlotAlarmMarkers and differ only in how the stamps are handed over. Text and
 * display value share one test of the sample byte.
 */
#include "datatypes/CAlarmPlugin.h"

#include "resources/resource.h"

namespace plugins {

namespace {

// Any non-zero byte counts as set, so 1 and 255 are equal here. The index is not range-checked and
// must lie within the block.
bool IsSet(const void* samples, int index) { return static_cast<const BoolSample*>(samples)[index] != 0; }

}  // namespace

int CAlarmPlugin::DrawSamples(common::renderer::Renderer*, common::renderer::Renderer* markerRenderer,
                              void* state, int, const void* samples, const std::int64_t* times, int count) {
    return DrawMarkerBlock(markerRenderer, state, count, [&](MarkerRowState& row) {
        // The final false lets the markers be copied from a cached image. Bytes 0, 1, 0, 255 put
        // markers at the second and fourth stamps if these fall into different pixel columns.
        return row.PlotAlarmMarkers(markerRenderer, static_cast<const BoolSample*>(samples), times, count, false);
    });
}

int CAlarmPlugin::DrawSummarizedSamples(common::renderer::Renderer*, common::renderer::Renderer* markerRenderer,
                                        void* state, int, const void* samples, const DM::StampArray& times,
                                        int count, const plotting::SampleSummary*) {
    return DrawMarkerBlock(markerRenderer, state, count, [&](MarkerRowState& row) {
        // The summary stays unused; the markers come from the sample bytes and stamps.
        return row.PlotAlarmMarkers(markerRenderer, static_cast<const BoolSample*>(samples), times, count, false);
    });
}

CString CAlarmPlugin::FormatValue(const void* samples, int index, bool, bool, const SampleLayout*,
                                  const SampleLayout*) {
    CString text;
    // An unset sample leaves the text empty.
    if (IsSet(samples, index))
        text.LoadString(IDS_ALARM_OCCURRED);
    return text;
}

// The 1.0 matches the value at which PlotAlarmMarkers places its markers.
double CAlarmPlugin::GetDisplayValue(const void* samples, int index) { return IsSet(samples, index) ? 1.0 : 0.0; }

UntypedCompareFunction CAlarmPlugin::GetCompareFunction(unsigned compareOperator, int operandKind) {
    return SelectFunction(compareOperator, operandKind);
}

}  // namespace plugins
