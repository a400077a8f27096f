// TextChangeSummary notes, for every group of 64 samples of one block of
// texts, whether a sample of the group differs in its stored bytes from the
// sample before it, and whether the group holds a gap stamp. The text row
// looks for the first and last change of text in a pixel column: a group
// without a change or gap is passed over whole, so a column of thousands of
// samples costs a few probes instead of a comparison per sample.
//
// Made once from a block, read-only afterwards, so render workers may share
// it. Memory: 2 bits per 64 samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "datatypes/SampleSummary.h"
#include "foundation/TraceTime.h"

namespace plotting {

class TextChangeSummary final : public SampleSummary {
public:
    static constexpr int kShift = 6;  // 64 samples per group
    static constexpr std::uint32_t kGroup = 1u << kShift;
    // Blocks of fewer samples are not worth a summary.
    static constexpr std::uint32_t kMinCount = 4096;

    // sameBytes(i) tells whether sample i (from 1 on) is stored as sample
    // i - 1 is; times are the block's stamps (only the gap flag is read).
    template <class Stamps, class SameBytes>
    TextChangeSummary(const Stamps& times, std::uint32_t count, SameBytes&& sameBytes) : SampleSummary(count) {
        const std::uint32_t groups = (count + kGroup - 1) >> kShift;
        m_changes.resize((groups + 63) / 64);
        m_gaps.resize(m_changes.size());
        for (std::uint32_t g = 0; g < groups; ++g) {
            const std::uint32_t from = g << kShift;
            const std::uint32_t to = from + kGroup < count ? from + kGroup : count;
            std::int64_t stamps = 0;
            bool changed = false;
            for (std::uint32_t i = from; i < to; ++i) {
                stamps |= times[i];
                changed = changed || (i != 0 && !sameBytes(i));
            }
            if (changed)
                m_changes[g / 64] |= std::uint64_t{1} << (g % 64);
            if ((stamps & DM::kGapFlag) != 0)
                m_gaps[g / 64] |= std::uint64_t{1} << (g % 64);
        }
    }

    std::size_t GetBytes() const override {
        return sizeof(*this) + (m_changes.size() + m_gaps.size()) * sizeof(std::uint64_t);
    }

    // Whether group g (samples [64 g, 64 g + 64)) holds a sample whose bytes
    // differ from its predecessor's, or a gap stamp.
    bool HasChange(std::uint32_t g) const { return Bit(m_changes, g); }
    bool HasGap(std::uint32_t g) const { return Bit(m_gaps, g); }

private:
    static bool Bit(const std::vector<std::uint64_t>& bits, std::uint32_t g) {
        return g / 64 < bits.size() && ((bits[g / 64] >> (g % 64)) & 1) != 0;
    }

    std::vector<std::uint64_t> m_changes;
    std::vector<std::uint64_t> m_gaps;
};

}  // namespace plotting
