#include "toolboxes/video/VideoSamples.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "document/Signal.h"
#include "foundation/TimeUnits.h"
#include "foundation/TraceTime.h"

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

bool NotYetPlayed(const VideoSample& sample, double played) { return sample.frameTime >= played; }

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
    auto block = std::make_unique<LockedBlock>(signal, cursor);
    const std::int64_t at = block->IndexAt(cursor);
    if (at < 0)
        return std::nullopt;
    const VideoSample first = ReadSample(block->data, block->times, static_cast<std::uint32_t>(at));
    if (first.gap || NotYetPlayed(first, played))
        return std::nullopt;
    std::uint32_t next = static_cast<std::uint32_t>(at) + 1;
    for (;;) {
        for (std::uint32_t i = next; i < block->Count(); ++i) {
            const VideoSample sample = ReadSample(block->data, block->times, i);
            if (sample.gap || sample.file != first.file || NotYetPlayed(sample, played))
                return sample.time;
        }
        // The next block begins where this one ends; one that does not lead
        // past it would hold the walk here for ever.
        const std::int64_t end = block->end;
        const std::int64_t firstIndex = block->firstIndex;
        block.reset();
        block = std::make_unique<LockedBlock>(signal, end);
        if (block->Count() == 0 || block->end <= end || block->firstIndex <= firstIndex)
            return std::nullopt;
        next = 0;
    }
}

}  // namespace video_samples
