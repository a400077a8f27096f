#include "platform/media/internal/avi_slots.h"

#include <algorithm>
#include <limits>

#include "platform/media/internal/saturating.h"

namespace platform::media {
namespace {

// Pictures kept for telling when the frames decoded show: many more than a
// decoder holds back, or a group of pictures has B-frames.
constexpr size_t kMostPicturesKept = 128;
// The most B-frames in a row FFmpeg's encoders write (MPEG-4 allows any).
constexpr int64_t kMostBFramesInARow = 16;

}  // namespace

void AviSlots::SetStream(Stream stream, bool packed, const Mpeg4Layer& layer, int64_t intervalNumerator,
                         int64_t intervalDenominator) {
    m_stream = stream;
    m_packed = packed;
    m_layer = layer;
    m_intervalNumerator = std::max<int64_t>(0, intervalNumerator);
    m_intervalDenominator = std::max<int64_t>(1, intervalDenominator);
    m_empty.clear();
    m_heldSums.clear();
    m_recordings.clear();
    Restart();
}

int64_t AviSlots::TicksPerFrame() const {
    if (m_layer.ticksPerFrame > 0)
        return m_layer.ticksPerFrame;
    if (m_layer.ticksPerSecond <= 0 || m_intervalNumerator <= 0)
        return 1;
    const int64_t ticks = (m_layer.ticksPerSecond * m_intervalNumerator * 2 + m_intervalDenominator) /
                          (m_intervalDenominator * 2);  // rounded
    return std::max<int64_t>(1, ticks);
}

int64_t AviSlots::FramesBetween(int64_t earlier, int64_t later) const {
    const int64_t ticks = TicksPerFrame();
    const int64_t difference = SaturatingSubtract(later, earlier);
    if (difference < 0)
        return -FramesBetween(later, earlier);
    return difference / ticks + (difference % ticks >= ticks - difference % ticks ? 1 : 0);  // rounded
}

void AviSlots::TakeFirstChunks(const std::vector<ChunkRead>& first) {
    if (m_stream == Stream::Other)
        return;
    for (const ChunkRead& read : first)
        if (m_layer.ticksPerSecond <= 0)
            ReadMpeg4Layer(read.bytes.data(), read.bytes.size(), m_layer);
    // The references read, in order, and a B-frame after the last of them
    // that shows before it. Packed or not by the user data: a packed
    // B-frame stands where its encoder wrote it, so that its references
    // stand as many slots apart as their frames.
    struct Led {
        int64_t slot = 0;
        int64_t time = 0;
    };
    std::optional<Led> before;
    std::optional<Led> latest;
    Clock clock;
    Mpeg4Layer layer = m_layer;
    for (const ChunkRead& read : first) {
        const Mpeg4Chunk chunk = ReadMpeg4Chunk(read.bytes.data(), read.bytes.size(), layer);
        for (const Mpeg4Vop& vop : chunk.vops) {
            int64_t time = 0;
            if (!clock.Time(vop, layer, time) || !vop.coded)
                continue;
            if (vop.Reference()) {
                before = latest;
                latest = Led{read.slot, time};
            } else if (before && latest && time < latest->time) {
                const int64_t apart = SaturatingSubtract(latest->slot, before->slot);
                if (apart < FramesBetween(before->time, latest->time))
                    m_stream = Stream::Mpeg4Ordered;
                return;
            }
        }
    }
}

bool AviSlots::StartsWithKeyFrame(const uint8_t* data, size_t size) const {
    Mpeg4Layer layer = m_layer;  // a key frame's chunk declares its own
    const Mpeg4Chunk chunk = ReadMpeg4Chunk(data, size, layer);
    return FirstPicture(chunk, size) == Mpeg4Picture::Reference &&
           chunk.vops.front().type == Mpeg4CodingType::Intra;
}

bool AviSlots::DecodesWhole(const uint8_t* data, size_t size) const {
    if (m_stream == Stream::Other)
        return false;
    Mpeg4Layer layer = m_layer;
    const Mpeg4Chunk chunk = ReadMpeg4Chunk(data, size, layer);
    return (m_packed && m_kept && TakePackedChunk(chunk, size, true).decodesKept) || chunk.vops.size() > 1;
}

void AviSlots::AddEmptyChunks(int64_t first, int64_t count, int64_t held) {
    if (count <= 0)
        return;
    const size_t at = RunsBefore(first);
    const EmptyRun run{first, count, std::clamp<int64_t>(held, 0, count)};
    if (at < m_empty.size() && m_empty[at].first == first)
        m_empty[at] = run;
    else
        m_empty.insert(m_empty.begin() + static_cast<std::ptrdiff_t>(at), run);
    m_heldSums.clear();
}

void AviSlots::JudgeEmptyChunks(int64_t first, int64_t count, const std::vector<ChunkRead>& around) {
    if (m_stream != Stream::Mpeg4AsCoded) {
        AddEmptyChunks(first, count);
        return;
    }
    // The references that lead chunks around the run, timed in order.
    struct Led {
        int64_t slot = 0;
        bool intra = false;
        int64_t time = 0;
    };
    std::vector<Led> before;
    std::optional<Led> after;
    std::optional<int64_t> firstAfter;  // the slot of the first chunk after the run
    Clock clock;
    Mpeg4Layer layer = m_layer;
    const int64_t last = SaturatingAdd(first, count - 1);
    for (const ChunkRead& read : around) {
        const Mpeg4Chunk chunk = ReadMpeg4Chunk(read.bytes.data(), read.bytes.size(), layer);
        const bool referenceLed = FirstPicture(chunk, read.bytes.size()) == Mpeg4Picture::Reference;
        std::optional<Led> led;
        for (size_t i = 0; i < chunk.vops.size(); ++i) {
            int64_t time = 0;
            if (clock.Time(chunk.vops[i], layer, time) && i == 0 && referenceLed)
                led = Led{read.slot, chunk.vops[i].type == Mpeg4CodingType::Intra, time};
        }
        if (read.slot < first && led)
            before.push_back(*led);
        if (read.slot > last && !firstAfter) {
            firstAfter = read.slot;
            after = led;
        }
    }
    // An intra picture whose time does not come after the reference before
    // it starts a recording of its own, wherever it lies.
    for (size_t at = 1; at < before.size(); ++at)
        if (before[at].intra && before[at].time <= before[at - 1].time)
            AddRecording(before[at].slot);
    int64_t held = 0;
    if (after && !before.empty()) {
        const Led& previous = before.back();
        if (after->time <= previous.time) {
            AddRecording(after->slot);
        } else {
            // The B-frames of the group after the run, less those the
            // encoder's queue held before (it held as many as its largest
            // group so far, each held with nothing to write).
            const int64_t group = FramesBetween(previous.time, after->time) - 1;
            held = group - HeldBefore(RecordingAt(previous.slot), first);
        }
    }
    AddEmptyChunks(first, count, held);
}

int64_t AviSlots::HeldAtStart(int64_t firstSlot) const {
    const size_t at = RunsBefore(SaturatingAdd(firstSlot, 1));
    return at < m_empty.size() && m_empty[at].first == firstSlot + 1 ? m_empty[at].held : 0;
}

size_t AviSlots::RunsBefore(int64_t slot) const {
    return static_cast<size_t>(
        std::lower_bound(m_empty.begin(), m_empty.end(), slot,
                         [](const EmptyRun& run, int64_t at) { return run.first < at; }) -
        m_empty.begin());
}

void AviSlots::Restart() {
    m_lastSent.reset();
    m_lastSlot.reset();
    m_clock = Clock();
    m_references = 0;
    m_pictures.clear();
    m_lastReference.reset();
    m_referenceBefore.reset();
    m_kept.reset();
    m_decodedAt.clear();
    m_lastShown.reset();
    m_drainSlot.reset();
    m_drained = 0;
}

bool AviSlots::Clock::Time(const Mpeg4Vop& vop, const Mpeg4Layer& layer, int64_t& time) {
    if (vop.groupStart)
        timeBase = vop.groupSeconds;
    if (!vop.timed || layer.ticksPerSecond <= 0)
        return false;
    int64_t seconds = 0;
    if (vop.Reference()) {
        lastTimeBase = timeBase;
        timeBase = SaturatingAdd(timeBase, vop.seconds);
        seconds = timeBase;
    } else {
        seconds = SaturatingAdd(lastTimeBase, vop.seconds);
    }
    const int64_t ticksIn = seconds > std::numeric_limits<int64_t>::max() / layer.ticksPerSecond
                                ? std::numeric_limits<int64_t>::max()
                                : seconds * layer.ticksPerSecond;
    time = SaturatingAdd(ticksIn, vop.ticks);
    return true;
}

std::vector<uint64_t> AviSlots::ReadPictures(int64_t slot, const Mpeg4Chunk& chunk) {
    std::vector<uint64_t> numbers;
    for (const Mpeg4Vop& vop : chunk.vops) {
        Picture picture;
        picture.reference = vop.Reference();
        picture.codedAt = slot;
        picture.timed = m_clock.Time(vop, m_layer, picture.time);
        Picture* previous = nullptr;
        if (m_lastReference) {
            const auto found = m_pictures.find(*m_lastReference);
            previous = found != m_pictures.end() ? &found->second : nullptr;
        }
        if (picture.reference && vop.coded) {
            // A reference that does not come after the one before starts a
            // recording of its own.
            if (previous && picture.timed && previous->timed && picture.time <= previous->time)
                AddRecording(slot);
            const bool sameRecording = previous && RecordingAt(previous->codedAt) == RecordingAt(slot);
            if (sameRecording && picture.timed && previous->timed)
                picture.group = std::max<int64_t>(0, FramesBetween(previous->time, picture.time) - 1);
            // The B-frames the stream has after the reference before are
            // its group, unless this one starts another recording: the
            // encoder of the one before never wrote the frames it held at
            // its end, and the time stamps tell its group.
            if (previous && sameRecording)
                previous->groupRead = true;
        } else {
            picture.later = m_lastReference;
            picture.earlier = m_referenceBefore;
            if (previous && vop.coded && vop.type == Mpeg4CodingType::Bidirectional)
                picture.order = previous->bFramesAfter++;
        }
        const uint64_t number = m_nextPicture++;
        m_pictures[number] = picture;
        if (picture.reference && vop.coded) {
            m_referenceBefore = m_lastReference;
            m_lastReference = number;
        }
        numbers.push_back(number);
    }
    return numbers;
}

std::optional<uint64_t> AviSlots::Decode(const Mpeg4Chunk& chunk, size_t size,
                                         const std::vector<uint64_t>& pictures) {
    std::optional<uint64_t> decoded;
    int keep = -1;
    if (m_packed) {
        const PackedChunk taken = TakePackedChunk(chunk, size, m_kept.has_value());
        if (taken.decodesKept)
            decoded = m_kept;
        else if (taken.decoded >= 0)
            decoded = pictures[static_cast<size_t>(taken.decoded)];
        keep = taken.kept;
    } else if (FirstPicture(chunk, size) == Mpeg4Picture::Reference ||
               FirstPicture(chunk, size) == Mpeg4Picture::Bidirectional) {
        decoded = pictures.front();
    }
    m_kept.reset();
    const auto found = decoded ? m_pictures.find(*decoded) : m_pictures.end();
    if (found == m_pictures.end())
        return std::nullopt;
    Picture& picture = found->second;
    // A B-frame decodes from the two references on either side of it; the
    // decoder keeps the packed picture after one it decoded.
    picture.givenOut = picture.reference || m_references >= 2;
    if (picture.reference)
        m_references = std::min(m_references + 1, 2);
    if (keep >= 0 && picture.givenOut)
        m_kept = pictures[static_cast<size_t>(keep)];
    return decoded;
}

void AviSlots::Forget() {
    while (m_pictures.size() > kMostPicturesKept)
        m_pictures.erase(m_pictures.begin());
    while (m_decodedAt.size() > kMostPicturesKept)
        m_decodedAt.erase(m_decodedAt.begin());
}

void AviSlots::Sent(int64_t slot, const uint8_t* data, size_t size) {
    m_lastSent = slot;
    m_lastSlot = slot;
    m_drainSlot.reset();
    m_drained = 0;
    if (m_stream == Stream::Other)
        return;
    const Mpeg4Chunk chunk = ReadMpeg4Chunk(data, size, m_layer);
    const std::vector<uint64_t> pictures = ReadPictures(slot, chunk);
    if (const std::optional<uint64_t> decoded = Decode(chunk, size, pictures))
        m_decodedAt[slot] = *decoded;
    Forget();
}

void AviSlots::Passed(int64_t slot, const uint8_t*, size_t) {
    if (m_stream != Stream::Other || m_drainSlot || !m_lastSent)
        return;
    m_lastSlot = std::max(*m_lastSlot, slot);
    // The frames held come out as the next frame is decoded.
    m_drainSlot = slot;
}

bool AviSlots::DrainPlaced() const { return m_stream != Stream::Other || m_drainSlot.has_value(); }

void AviSlots::AddRecording(int64_t slot) {
    // As many as a damaged stream could make, whose clock goes back at every picture, stay few.
    constexpr size_t kMostRecordings = size_t{1} << 16;
    if (m_recordings.size() >= kMostRecordings)
        return;
    const auto after = std::upper_bound(m_recordings.begin(), m_recordings.end(), slot);
    if (after == m_recordings.begin() || *(after - 1) != slot)
        m_recordings.insert(after, slot);
}

int64_t AviSlots::RecordingAt(int64_t slot) const {
    const auto after = std::upper_bound(m_recordings.begin(), m_recordings.end(), slot);
    return after == m_recordings.begin() ? std::numeric_limits<int64_t>::min() : *(after - 1);
}

int64_t AviSlots::HeldBefore(int64_t recording, int64_t slot) const {
    if (m_heldSums.size() != m_empty.size() + 1) {
        m_heldSums.assign(1, 0);
        for (const EmptyRun& run : m_empty)
            m_heldSums.push_back(SaturatingAdd(m_heldSums.back(), run.held));
    }
    // The runs that start in [recording, slot).
    const size_t from = RunsBefore(recording);
    const size_t to = RunsBefore(slot);
    return to > from ? SaturatingSubtract(m_heldSums[to], m_heldSums[from]) : 0;
}

int64_t AviSlots::StepBack(int64_t slot, int64_t count) const {
    int64_t at = slot;
    for (size_t run = RunsBefore(at); count > 0; --run) {
        if (run == 0)
            return SaturatingSubtract(at, count);
        // From the run before to at, all recorded; then the run's frames
        // held back, before those never recorded.
        const EmptyRun& before = m_empty[run - 1];
        const int64_t recordedFrom = SaturatingAdd(before.first, before.count);
        const int64_t recorded = std::max<int64_t>(0, SaturatingSubtract(at, recordedFrom));
        if (count <= recorded)
            return SaturatingSubtract(at, count);
        count -= recorded;
        at = std::min(at, SaturatingAdd(before.first, before.held));
    }
    return at;
}

int64_t AviSlots::Group(const Picture& reference) {
    const bool toldByTime = reference.group >= 0 && reference.group <= kMostBFramesInARow;
    return reference.groupRead || !toldByTime ? reference.bFramesAfter : reference.group;
}

int64_t AviSlots::StepForward(int64_t slot, int64_t count) const {
    int64_t at = slot;
    // From the run at lies in, if any.
    const size_t after = RunsBefore(SaturatingAdd(at, 1));
    for (size_t run = after > 0 ? after - 1 : 0; run < m_empty.size() && count > 0; ++run) {
        // From at to the run's frames never recorded (after those held): all recorded.
        const EmptyRun& next = m_empty[run];
        const int64_t neverFrom = SaturatingAdd(next.first, next.held);
        const int64_t neverTo = SaturatingAdd(next.first, next.count);
        if (neverTo <= SaturatingAdd(at, 1))
            continue;
        const int64_t recorded = std::max<int64_t>(0, SaturatingSubtract(neverFrom, SaturatingAdd(at, 1)));
        if (count <= recorded)
            return SaturatingAdd(at, count);
        count -= recorded;
        at = std::max(at, neverTo - 1);
    }
    return SaturatingAdd(at, count);
}

std::optional<int64_t> AviSlots::SlotOf(uint64_t number, int delay) const {
    const auto found = m_pictures.find(number);
    if (found == m_pictures.end() || !found->second.timed)
        return std::nullopt;
    const Picture& picture = found->second;
    if (m_stream == Stream::Mpeg4Ordered) {
        // Chunks in decoding order: a B-frame comes out at its own chunk,
        // a reference as far after a B-frame as their times lie apart.
        if (!picture.reference)
            return SaturatingSubtract(picture.codedAt, delay);
        if (delay == 0)
            return picture.codedAt;
        for (auto other = m_pictures.rbegin(); other != m_pictures.rend(); ++other)
            if (!other->second.reference && other->second.timed &&
                RecordingAt(other->second.codedAt) == RecordingAt(picture.codedAt))
                return SaturatingAdd(SaturatingSubtract(other->second.codedAt, delay),
                                     FramesBetween(other->second.time, picture.time));
        return std::nullopt;
    }
    if (picture.reference) {
        const int64_t queued =
            std::max<int64_t>(0, HeldBefore(RecordingAt(picture.codedAt), picture.codedAt) - Group(picture));
        return StepBack(picture.codedAt, queued);
    }
    if (!picture.later)
        return std::nullopt;
    const auto later = m_pictures.find(*picture.later);
    if (later == m_pictures.end() || !later->second.timed ||
        RecordingAt(later->second.codedAt) != RecordingAt(picture.codedAt))
        return std::nullopt;
    // As many frames before its reference as their time stamps lie apart,
    // as a group's B-frames stand; where they lie further (forged), after
    // the reference before it, in the order the stream has its group's
    // B-frames.
    const int64_t apart = FramesBetween(picture.time, later->second.time);
    if ((apart < 1 || apart > kMostBFramesInARow) && picture.earlier) {
        const auto earlier = m_pictures.find(*picture.earlier);
        const bool known = earlier != m_pictures.end() && earlier->second.timed &&
                           RecordingAt(earlier->second.codedAt) == RecordingAt(picture.codedAt);
        if (const std::optional<int64_t> earlierSlot = known ? SlotOf(*picture.earlier, delay) : std::nullopt)
            return StepForward(*earlierSlot, picture.order + 1);
    }
    const std::optional<int64_t> laterSlot = SlotOf(*picture.later, delay);
    if (!laterSlot)
        return std::nullopt;
    return StepBack(*laterSlot, apart);
}

int64_t AviSlots::DrainSlot() const {
    if (m_drainSlot)
        return *m_drainSlot;
    return SaturatingAdd(*m_lastSlot, 1);
}

std::optional<int64_t> AviSlots::NextDrained(int delay) {
    if (!m_lastSent)
        return std::nullopt;
    return ShownAt(SaturatingAdd(DrainSlot(), m_drained++), delay);
}

std::optional<int64_t> AviSlots::Shown(std::optional<int64_t> decodedAt, std::optional<int64_t> givenOutAt,
                                       int delay) {
    if (m_stream == Stream::Other)
        return givenOutAt ? ShownAt(*givenOutAt, delay) : NextDrained(delay);
    std::optional<int64_t> shown;
    // In decoding order a frame shows as many slots before the chunk that
    // gave it out as the decoder holds back; as it drains, by its picture.
    if (m_stream == Stream::Mpeg4Ordered && givenOutAt)
        shown = ShownAt(*givenOutAt, delay);
    if (!shown && decodedAt) {
        const auto found = m_decodedAt.find(*decodedAt);
        if (found != m_decodedAt.end())
            shown = SlotOf(found->second, delay);
    }
    if (!shown && givenOutAt)
        shown = ShownAt(*givenOutAt, delay);
    if (!shown && m_lastShown)
        shown = SaturatingAdd(*m_lastShown, 1);
    if (shown)
        m_lastShown = shown;
    return shown;
}

std::optional<int64_t> AviSlots::End(int delay) const {
    if (!m_lastSent)
        return std::nullopt;
    if (m_stream == Stream::Other) {
        // The last frame: the last one held, or without frames held back the last chunk's.
        const int64_t last = delay > 0 ? SaturatingAdd(DrainSlot(), delay - 1) : *m_lastSent;
        return SaturatingAdd(ShownAt(last, delay), 1);
    }
    std::optional<int64_t> end;
    for (const auto& [slot, number] : m_decodedAt) {
        const auto picture = m_pictures.find(number);
        if (picture == m_pictures.end() || !picture->second.givenOut)
            continue;
        if (const std::optional<int64_t> shown = SlotOf(number, delay))
            end = std::max(end.value_or(std::numeric_limits<int64_t>::min()), SaturatingAdd(*shown, 1));
    }
    return end;
}

}  // namespace platform::media
