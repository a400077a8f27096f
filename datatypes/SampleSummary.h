// Min/max summaries of one block of stored samples, for drawing a pixel
// column that spans thousands of samples from a few entries instead of the
// samples themselves.
//
// A summary is made once from a block (its raw samples and their stamps) and
// is read-only afterwards, so render workers may share it. For every group of
// 64 samples and every group of 4,096 it keeps the smallest and largest raw
// sample and whether the group holds a gap stamp or a value that is not
// finite. Reduce gives the exact smallest and largest raw sample of any run of
// the block: the groups wholly inside the run are taken from the summary, the
// samples at its ends one by one, all in the order of the samples, so equal
// extremes (a -0.0 beside a 0.0) resolve as a pass over the samples does.
//
// Memory: (2 x sizeof(T) + 1) bytes per 64 samples, and as much again per
// 4,096: about 0.27 bytes per sample of 8 bytes, 3.3 % of the block.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "datatypes/SampleConversions.h"
#include "storage/trace/SignalBlockFormat.h"

namespace plotting {

// What the document keeps of a summary, whatever the sample type.
class SampleSummary {
public:
    virtual ~SampleSummary() = default;
    // The samples summarized.
    std::uint32_t GetCount() const { return m_count; }
    // Bytes the summary holds.
    virtual std::size_t GetBytes() const = 0;

protected:
    explicit SampleSummary(std::uint32_t count) : m_count(count) {}

private:
    std::uint32_t m_count;
};

template <class T>
class BlockSummary final : public SampleSummary {
public:
    static constexpr int kFineShift = 6;     // 64 samples per fine group
    static constexpr int kCoarseShift = 12;  // 4,096 per coarse group
    // Blocks of fewer samples are not worth a summary.
    static constexpr std::uint32_t kMinCount = 1u << kCoarseShift;

    // The summary of count samples with their stamps (the gap flag read):
    // an array, or the stamps where they lie in the block (DM::StampArray).
    template <class Stamps>
    BlockSummary(const T* samples, const Stamps& times, std::uint32_t count) : SampleSummary(count) {
        constexpr std::uint32_t kFine = 1u << kFineShift;
        const std::uint32_t fineGroups = count >> kFineShift;
        m_fine.Resize(fineGroups);
        for (std::uint32_t g = 0; g < fineGroups; ++g) {
            const std::uint32_t from = g * kFine;
            T low = LoadStoredSample(samples, static_cast<int>(from));
            T high = low;
            std::int64_t stamps = 0;
            bool finite = true;
            for (std::uint32_t i = from; i < from + kFine; ++i) {
                const T raw = LoadStoredSample(samples, static_cast<int>(i));
                stamps |= times[i];
                if constexpr (std::is_floating_point_v<T>)
                    finite &= std::isfinite(raw);
                low = raw < low ? raw : low;
                high = high < raw ? raw : high;
            }
            m_fine.Set(g, low, high, Flags((stamps & DM::kGapFlag) != 0, !finite));
        }
        constexpr std::uint32_t kPerCoarse = 1u << (kCoarseShift - kFineShift);
        const std::uint32_t coarseGroups = count >> kCoarseShift;
        m_coarse.Resize(coarseGroups);
        for (std::uint32_t c = 0; c < coarseGroups; ++c) {
            const std::uint32_t first = c * kPerCoarse;
            T low = m_fine.min[first];
            T high = m_fine.max[first];
            std::uint8_t flags = 0;
            for (std::uint32_t g = first; g < first + kPerCoarse; ++g) {
                low = m_fine.min[g] < low ? m_fine.min[g] : low;
                high = high < m_fine.max[g] ? m_fine.max[g] : high;
                flags |= m_fine.flags[g];
            }
            m_coarse.Set(c, low, high, flags);
        }
    }

    std::size_t GetBytes() const override { return sizeof(*this) + m_fine.Bytes() + m_coarse.Bytes(); }

    // Takes the raw samples of [from, end) into low and high (the smallest
    // and largest so far, updated in sample order), unless one of them has a
    // gap stamp or, with checkValues, a value that is not finite: then false,
    // and low and high stay as they were. times are the block's stamps. A
    // group's extremes leave out a NaN that a pass over the samples might
    // have kept, so a run over a whole group with a NaN or infinite value is
    // refused too; the caller then takes its samples one by one.
    template <class Stamps>
    bool Reduce(const T* samples, const Stamps& times, std::uint32_t from, std::uint32_t end,
                bool checkValues, T& low, T& high) const {
        constexpr std::uint8_t refused = kGap | kNotFinite;
        constexpr std::uint32_t kFineMask = (1u << kFineShift) - 1;
        constexpr std::uint32_t kCoarseMask = (1u << kCoarseShift) - 1;
        T l = low;
        T h = high;
        std::uint32_t i = from;
        const auto takeSamples = [&](std::uint32_t to) {
            std::int64_t stamps = 0;
            bool finite = true;
            for (; i < to; ++i) {
                const T raw = LoadStoredSample(samples, static_cast<int>(i));
                stamps |= times[i];
                if constexpr (std::is_floating_point_v<T>)
                    finite &= !checkValues || std::isfinite(raw);
                l = raw < l ? raw : l;
                h = h < raw ? raw : h;
            }
            return (stamps & DM::kGapFlag) == 0 && finite;
        };
        const auto takeGroups = [&](const Level& level, int shift, std::uint32_t to) {
            std::uint8_t flags = 0;
            for (; i + (1u << shift) <= to && (i >> shift) < level.Size(); i += 1u << shift) {
                const std::uint32_t g = i >> shift;
                l = level.min[g] < l ? level.min[g] : l;
                h = h < level.max[g] ? level.max[g] : h;
                flags |= level.flags[g];
            }
            return (flags & refused) == 0;
        };
        // The samples up to the first whole fine group, fine groups up to the
        // first whole coarse group, coarse groups, fine groups, samples.
        bool clean = takeSamples(std::min(end, (from + kFineMask) & ~kFineMask));
        clean = clean && takeGroups(m_fine, kFineShift, std::min(end, (i + kCoarseMask) & ~kCoarseMask));
        clean = clean && takeGroups(m_coarse, kCoarseShift, end);
        clean = clean && takeGroups(m_fine, kFineShift, end);
        clean = clean && takeSamples(end);
        if (!clean)
            return false;
        low = l;
        high = h;
        return true;
    }

private:
    static constexpr std::uint8_t kGap = 1;
    static constexpr std::uint8_t kNotFinite = 2;
    static std::uint8_t Flags(bool gap, bool notFinite) {
        return static_cast<std::uint8_t>((gap ? kGap : 0) | (notFinite ? kNotFinite : 0));
    }

    struct Level {
        std::vector<T> min;
        std::vector<T> max;
        std::vector<std::uint8_t> flags;
        void Resize(std::uint32_t n) {
            min.resize(n);
            max.resize(n);
            flags.resize(n);
        }
        void Set(std::uint32_t g, T low, T high, std::uint8_t f) {
            min[g] = low;
            max[g] = high;
            flags[g] = f;
        }
        std::uint32_t Size() const { return static_cast<std::uint32_t>(flags.size()); }
        std::size_t Bytes() const { return flags.size() * (2 * sizeof(T) + 1); }
    };

    Level m_fine;
    Level m_coarse;
};

}  // namespace plotting
