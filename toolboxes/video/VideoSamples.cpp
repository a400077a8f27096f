#include "toolboxes/video/VideoSamples.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "document/Signal.h"
#include "foundation/TimeUnits.h"
#include "foundation/TraceTime.h"
#include "platform/media/frame_times.h"

namespace video_samples {

namespace {

// One block locked at a time, with its samples' stamps and its end.
struct LockedBlock {
    LockedBlock(doc::Signal* signal, std::int64_t at)
        : time(at), lock(signal, time, end, data, times, firstIndex) {}

    std::uint32_t Count() const { return lock.GetCount(); }
    // The index of the sample covering t, or -1.
    std::int64_t IndexAt(std::int64_t t) const {
        const std::uint32_t count = Count();
        for (std::uint32_t i = 0; i < count; ++i)
            if (DM::StampTime(times[i]) <= t && t < DM::StampTime(times[i + 1]))
                return i;
        return -1;
    }

    std::int64_t time;
    std::int64_t end = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    std::int64_t firstIndex = 0;
    doc::SignalDataLock lock;
};

// The samples from the one covering a time on, in order, across blocks,
// one block locked at a time.
class SamplesFrom {
public:
    SamplesFrom(doc::Signal* signal, std::int64_t time)
        : m_signal(signal), m_block(std::make_unique<LockedBlock>(signal, time)), m_index(m_block->IndexAt(time)) {}

    // The sample covering the time; none when no locked block holds it.
    std::optional<VideoSample> Covering() const {
        if (m_index < 0)
            return std::nullopt;
        return ReadSample(m_block->data, m_block->times, static_cast<std::uint32_t>(m_index));
    }
    // The sample after the last one given; none once the data end (also at a
    // block that does not lead past the previous one's end, as a damaged
    // file may have: it would hold a walk there for ever).
    std::optional<VideoSample> Next() {
        if (m_index < 0)
            return std::nullopt;
        if (++m_index >= m_block->Count()) {
            // The next block begins where this one ends.
            const std::int64_t end = m_block->end;
            const std::int64_t firstIndex = m_block->firstIndex;
            m_block.reset();
            m_block = std::make_unique<LockedBlock>(m_signal, end);
            if (m_block->Count() == 0 || m_block->end <= end || m_block->firstIndex <= firstIndex) {
                m_index = -1;
                return std::nullopt;
            }
            m_index = 0;
        }
        return ReadSample(m_block->data, m_block->times, static_cast<std::uint32_t>(m_index));
    }

private:
    doc::Signal* m_signal;
    std::unique_ptr<LockedBlock> m_block;
    std::int64_t m_index;  // of the sample given last in the locked block; -1: none
};

bool NotYetPlayed(const VideoSample& sample, double played) { return sample.frameTime >= played; }

// Whether the player shows sample's frame at or before shown seconds: its
// frame time lies at most the file's rounding of its time stamps after
// shown, and less than half the time from its neighbour's frame
// (frame_times.h); the file is not at hand, so its rounding is the
// coarsest a container makes.
bool ShownAtOrBefore(const VideoSample& sample, const VideoSample& neighbour, double shown) {
    const std::int64_t interval = SecondsToHundredNs(std::abs(sample.frameTime - neighbour.frameTime)).value_or(0);
    const std::int64_t rounding =
        platform::media::FrameTimeTolerance(platform::media::kCoarsestTimeStampStep, interval);
    return sample.frameTime - HundredNsToSeconds(rounding) <= shown;
}

// The sample before one: the sample covering the nanosecond before its stamp.
std::optional<VideoSample> SampleBefore(doc::Signal* signal, const VideoSample& sample) {
    if (sample.time == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return SampleAt(signal, sample.time - 1);
}

}  // namespace

VideoSample ReadSample(const void* data, const std::int64_t* times, std::uint32_t index) {
    const auto* bytes = static_cast<const unsigned char*>(data) + std::size_t{index} * kSampleSize;
    VideoSample sample;
    sample.time = DM::StampTime(times[index]);
    sample.file = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[2 + i];
    std::memcpy(&sample.frameTime, &bits, sizeof(bits));
    sample.gap = DM::IsGapStamp(times[index]) || !SecondsToHundredNs(sample.frameTime);
    return sample;
}

std::optional<VideoSample> SampleAt(doc::Signal* signal, std::int64_t time) {
    if (signal == nullptr)
        return std::nullopt;
    LockedBlock block(signal, time);
    const std::int64_t index = block.IndexAt(time);
    if (index < 0)
        return std::nullopt;
    return ReadSample(block.data, block.times, static_cast<std::uint32_t>(index));
}

std::optional<std::int64_t> NextUnplayedTime(doc::Signal* signal, std::int64_t cursor, double played) {
    if (signal == nullptr)
        return std::nullopt;
    SamplesFrom samples(signal, cursor);
    const std::optional<VideoSample> first = samples.Covering();
    if (!first || first->gap || NotYetPlayed(*first, played))
        return std::nullopt;
    while (const std::optional<VideoSample> sample = samples.Next())
        if (sample->gap || sample->file != first->file || NotYetPlayed(*sample, played))
            return sample->time;
    return std::nullopt;
}

std::optional<std::int64_t> ShownFrameTime(doc::Signal* signal, std::int64_t cursor, std::uint16_t file, double shown) {
    if (signal == nullptr)
        return std::nullopt;
    const auto ofFile = [file](const std::optional<VideoSample>& sample) {
        return sample && !sample->gap && sample->file == file;
    };
    std::optional<VideoSample> best;
    {
        SamplesFrom samples(signal, cursor);
        best = samples.Covering();
        if (ofFile(best)) {
            // On to the first sample of the last frame shown by then.
            const std::int64_t covering = best->time;
            for (std::optional<VideoSample> next = samples.Next(); ofFile(next) && ShownAtOrBefore(*next, *best, shown);
                 next = samples.Next())
                if (next->frameTime > best->frameTime)
                    best = next;
            if (best->time != covering)
                return best->time;
        }
    }  // one block locked at a time
    if (best && !ofFile(best))
        best = SampleBefore(signal, *best);  // the walk went on from the file's samples to a gap or another file
    if (!ofFile(best))
        return std::nullopt;
    // Back over the samples of frames not yet shown, as far as the file's first.
    for (std::optional<VideoSample> before = SampleBefore(signal, *best);
         ofFile(before) && !ShownAtOrBefore(*best, *before, shown); before = SampleBefore(signal, *best))
        best = before;
    return best->time;
}

}  // namespace video_samples
