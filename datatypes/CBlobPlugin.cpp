/*
 * Draws a marker per blob sample without looking at its content, and formats the content as
 * hexadecimal text. Drawing needs only the stamps, while formatting needs the sizes and offsets to
 * find a sample among the block's bytes.
 */
#include "datatypes/CBlobPlugin.h"

#include <cstdint>

namespace plugins {

int CBlobPlugin::DrawSamples(common::renderer::Renderer*, common::renderer::Renderer* markerRenderer, void* state,
                             int, const void*, const std::int64_t* times, int count) {
    // Samples with a gap stamp get no marker; the others are drawn at the value 1, whatever they
    // hold.
    return DrawMarkerBlock(markerRenderer, state, count,
                           [&](MarkerRowState& row) { return row.DrawMarkers(markerRenderer, times, count, false); });
}

int CBlobPlugin::DrawSummarizedSamples(common::renderer::Renderer*, common::renderer::Renderer* markerRenderer,
                                       void* state, int, const void*, const DM::StampArray& times, int count,
                                       const plotting::SampleSummary*) {
    return DrawMarkerBlock(markerRenderer, state, count,
                           [&](MarkerRowState& row) { return row.DrawMarkers(markerRenderer, times, count, false); });
}

CString CBlobPlugin::FormatValue(const void* samples, int index, bool, bool, const SampleLayout* sizes,
                                 const SampleLayout* offsets) {
    CString text;
    // The sign is tested before the casts, since a negative index would turn into a huge unsigned
    // one.
    if (sizes == nullptr || offsets == nullptr || index < 0 || static_cast<std::size_t>(index) >= sizes->size() ||
        static_cast<std::size_t>(index) >= offsets->size())
        return text;
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    // Offsets count bytes from the start of the block, as the pointer is cast to bytes before the
    // addition.
    const auto* bytes = static_cast<const std::uint8_t*>(samples) + (*offsets)[index];
    const std::uint32_t size = (*sizes)[index];
    std::wstring hex;
    // Two digits and a blank per byte; the first byte has no blank, so three bytes fill 8 of 9
    // reserved characters.
    hex.reserve(size * 3);
    for (std::uint32_t i = 0; i < size; ++i) {
        if (i != 0)
            hex.push_back(L' ');
        // The upper four bits come first: 0xAF becomes "af".
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 0x0F]);
    }
    // The string holds only digits and blanks, so no embedded zero cuts the copy short. A blob of
    // size 0 gives empty text.
    text = hex.c_str();
    return text;
}

double CBlobPlugin::GetDisplayValue(const void*, int) { return 1.0; }

}  // namespace plugins
