// Min/max summaries of one block of stored samples, for drawing a pixel
// column that spans thousands of samples from a few entries instead of the
// samples themselves.
//
// A summary is made once from a block (its raw samples and their stamps) and
// is read-only afterwards, so render workers may share it. For every group of
// 64 samples, of 512 and of 4,096 (one level per factor of 8) it keeps the
// smallest and largest raw sample and whether the group holds a gap stamp or
// a value that is not finite. Reduce gives the exact smallest and largest raw
// sample of any run of the block: the largest groups wholly inside the run
// are taken from the summary, the samples at its ends one by one, all in the
// order of the samples, so equal extremes (a -0.0 beside a 0.0) resolve as a
// pass over the samples does. A run reads at most 7 entries of each level at
// each end, and 63 samples.
//
// It also keeps the smallest and largest raw sample of the whole block with
// the same flags, and its last sample, so that the block's value range is
// known without it, and a block within one pixel column is drawn without it.
//
// Memory: (2 x sizeof(T) + 1) bytes per 64 samples, an eighth of that again
// per 512 and a sixty-fourth per 4,096: about 0.3 bytes per sample of 8
// bytes, 3.8 % of the block.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "datatypes/SampleConversions.h"
#include "foundation/TraceTime.h"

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
    // log2 of the samples per group of each level, finest first.
    static constexpr std::array<int, 3> kShifts = {6, 9, 12};
    // Blocks of fewer samples than a group of the largest level are not worth
    // a summary.
    static constexpr std::uint32_t kMinCount = 1u << kShifts.back();

    // The summary of count samples with their stamps (the gap flag read):
    // an array, or the stamps where they lie in the block (DM::StampArray).
    template <class Stamps>
    BlockSummary(const T* samples, const Stamps& times, std::uint32_t count) : SampleSummary(count) {
        constexpr std::uint32_t kFine = 1u << kShifts[0];
        Level& fine = m_levels[0];
        const std::uint32_t fineGroups = count >> kShifts[0];
        fine.Resize(fineGroups);
        for (std::uint32_t g = 0; g < fineGroups; ++g) {
            const std::uint32_t from = g * kFine;
            T low = LoadStoredSample(samples, static_cast<int>(from));
            T high = low;
            const std::uint8_t flags = WidenOver(samples, times, from, from + kFine, low, high);
            fine.Set(g, low, high, flags);
        }
        // The whole block: the fine groups and the samples after the last.
        m_allLow = count > 0 ? LoadStoredSample(samples, 0) : T{};
        m_allHigh = m_allLow;
        for (std::uint32_t g = 0; g < fineGroups; ++g) {
            m_allLow = fine.min[g] < m_allLow ? fine.min[g] : m_allLow;
            m_allHigh = m_allHigh < fine.max[g] ? fine.max[g] : m_allHigh;
            m_allFlags |= fine.flags[g];
        }
        m_allFlags |= WidenOver(samples, times, fineGroups * kFine, count, m_allLow, m_allHigh);
        if (count > 0)
            m_last = LoadStoredSample(samples, static_cast<int>(count - 1));
        // Each further level from the one below it.
        for (std::size_t k = 1; k < kShifts.size(); ++k) {
            const Level& below = m_levels[k - 1];
            Level& level = m_levels[k];
            const std::uint32_t perGroup = 1u << (kShifts[k] - kShifts[k - 1]);
            const std::uint32_t groups = count >> kShifts[k];
            level.Resize(groups);
            for (std::uint32_t c = 0; c < groups; ++c) {
                const std::uint32_t first = c * perGroup;
                T low = below.min[first];
                T high = below.max[first];
                std::uint8_t flags = 0;
                for (std::uint32_t g = first; g < first + perGroup; ++g) {
                    low = below.min[g] < low ? below.min[g] : low;
                    high = high < below.max[g] ? below.max[g] : high;
                    flags |= below.flags[g];
                }
                level.Set(c, low, high, flags);
            }
        }
    }

    std::size_t GetBytes() const override {
        std::size_t bytes = sizeof(*this);
        for (const Level& level : m_levels)
            bytes += level.Bytes();
        return bytes;
    }

    // The smallest and largest raw sample of the whole block; false where a
    // sample has a gap stamp or a value that is not finite (the range of
    // the others is then not known from the summary).
    bool WholeRange(T& low, T& high) const {
        if (GetCount() == 0 || (m_allFlags & (kGap | kNotFinite)) != 0)
            return false;
        low = m_allLow;
        high = m_allHigh;
        return true;
    }

    // The block's last raw sample.
    T GetLast() const { return m_last; }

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
        const auto takeGroups = [&](std::size_t k, std::uint32_t to) {
            const Level& level = m_levels[k];
            const int shift = kShifts[k];
            std::uint8_t flags = 0;
            for (; i + (1u << shift) <= to && (i >> shift) < level.Size(); i += 1u << shift) {
                const std::uint32_t g = i >> shift;
                l = level.min[g] < l ? level.min[g] : l;
                h = h < level.max[g] ? level.max[g] : h;
                flags |= level.flags[g];
            }
            return (flags & refused) == 0;
        };
        // Where a group of level k begins at or after i (end at most).
        const auto nextStart = [&](std::size_t k) {
            const std::uint32_t mask = (1u << kShifts[k]) - 1;
            return std::min(end, (i + mask) & ~mask);
        };
        // Up the levels: the samples up to the first whole fine group, fine
        // groups up to the first whole group of the next level, and so on;
        // the largest groups; then down again to the samples at the end.
        bool clean = takeSamples(nextStart(0));
        for (std::size_t k = 0; clean && k + 1 < kShifts.size(); ++k)
            clean = takeGroups(k, nextStart(k + 1));
        for (std::size_t k = kShifts.size(); clean && k-- > 0;)
            clean = takeGroups(k, end);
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
    // Widens low and high over the samples [from, to), in their order; the
    // flags of those samples (a gap stamp, a value that is not finite).
    template <class Stamps>
    static std::uint8_t WidenOver(const T* samples, const Stamps& times, std::uint32_t from, std::uint32_t to,
                                  T& low, T& high) {
        std::int64_t stamps = 0;
        bool finite = true;
        for (std::uint32_t i = from; i < to; ++i) {
            const T raw = LoadStoredSample(samples, static_cast<int>(i));
            stamps |= times[i];
            if constexpr (std::is_floating_point_v<T>)
                finite &= std::isfinite(raw);
            low = raw < low ? raw : low;
            high = high < raw ? raw : high;
        }
        return Flags((stamps & DM::kGapFlag) != 0, !finite);
    }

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

    std::array<Level, kShifts.size()> m_levels;
    T m_allLow{};
    T m_allHigh{};
    T m_last{};
    std::uint8_t m_allFlags = 0;
};

}  // namespace plotting
